// Running a shell command and reading what it prints: for the tests and
// the fuzz targets.
#pragma once

#include <string>

namespace vastrel::testing {

// What a shell command printed and how it ended.
struct CommandResult {
  int exit_code;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` through the shell.
CommandResult RunCommand(const std::string& command);

}  // namespace vastrel::testing
