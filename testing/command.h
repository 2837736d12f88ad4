// Running a program, or on Linux a shell command, and reading what it
// prints: for the tests and the fuzz targets.
#pragma once

#include <string>
#include <vector>

namespace vastrel::testing {

// What a program printed and how it ended.
struct CommandResult {
  int exit_code;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in the folder `folder`, with nothing on
// its standard input. What it printed is given as UTF-8: on Windows, where a
// program writes text to a file or a pipe in its console's code page (932
// under cmake/wine-run), it is decoded from that code page.
CommandResult RunProgram(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& arguments);

#ifndef _WIN32
// Runs `command` through the shell.
CommandResult RunCommand(const std::string& command);
#endif

}  // namespace vastrel::testing
