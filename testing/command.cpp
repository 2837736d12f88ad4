/*
 * Runs a shell command, taking its standard output through a pipe and its error output through a
 * temporary file, so that reading one cannot block on the other.
 */
#include "testing/command.h"

#include <sys/wait.h>

#include <cstdio>

#include "testing/scratch_files.h"

namespace vastrel::testing {

CommandResult RunCommand(const std::string& command) {
  const TempFolder folder;
  const std::string err_path = folder.Path("stderr");
  CommandResult result{-1, "", ""};
  FILE* pipe = popen((command + " 2>" + err_path).c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, got);
  // Waits for the shell to end, so the error file is read only afterwards.
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.err = ReadBytes(err_path);
  return result;
}

}  // namespace vastrel::testing
