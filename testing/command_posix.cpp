/*
 * Runs commands through the shell with popen, which carries back the standard output alone, so the
 * standard error goes through a scratch file that is read once the command has ended. RunProgram
 * quotes its words into one command line and leaves the rest to RunCommand.
 */
#include <sys/wait.h>

#include <cstdio>

#include "testing/command.h"
#include "testing/scratch_files.h"

namespace vastrel::testing {
namespace {

// `text` as one word of the shell, quoted.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped within single quotes, so a quote closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CommandResult RunCommand(const std::string& command) {
  const TempFolder folder;
  const std::string err_path = folder.Path("stderr");
  CommandResult result{-1, "", ""};
  FILE* pipe = popen((command + " 2>" + err_path).c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, got);
  const int status = pclose(pipe);
  // When a signal ends the shell itself, the code stays -1.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.err = ReadBytes(err_path);
  return result;
}

CommandResult RunProgram(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& arguments) {
  std::string command = "cd " + Quoted(folder) + " && " + Quoted(program);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  return RunCommand(command + " </dev/null");
}

}  // namespace vastrel::testing
