// vastrel-convert [OPTION]... INPUT OUTPUT: one conversion from the command
// line, with the same engine and the same output files as the window. INPUT
// "-" is the standard input. Interrupted, it leaves no temporary file behind.
// The log goes to standard output; warnings and errors go to standard error.
// Exit status: 0 done, 1 the conversion failed, 2 a wrong command line.
#include <clocale>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "app/convert_manual.h"
#include "app/convert_options.h"
#include "engine/conversion_run.h"
#include "engine/interrupt_cleanup.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Prints each log line as the run appends it.
class StdoutLog final : public vastrel::ProgressLog {
 public:
  void Append(const std::string& line) override { std::cout << line << '\n'; }
};

// Prints every warning of a successful run, one a line.
class StderrWarnings final : public vastrel::WarningLog {
 public:
  void Report(const std::vector<std::string>& warnings) override {
    for (const std::string& warning : warnings) std::cerr << warning << '\n';
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // shapelib writes numbers with printf: they keep "." whatever the locale.
  std::setlocale(LC_NUMERIC, "C");
  vastrel::ConvertCommand command;
  try {
    command = vastrel::ParseConvertArguments(std::span(argv + 1, argv + argc));
  } catch (const vastrel::UsageError& error) {
    std::cerr << "vastrel-convert: " << error.what() << "\n"
              << "Usage: vastrel-convert [OPTION]... INPUT OUTPUT\n"
              << "Try 'vastrel-convert --help' for more information.\n";
    return kUsageError;
  }
  switch (command.action) {
    case vastrel::ConvertCommand::Action::kHelp:
      std::cout << vastrel::ConvertHelpText();
      return 0;
    case vastrel::ConvertCommand::Action::kVersion:
      std::cout << vastrel::ConvertVersionText();
      return 0;
    case vastrel::ConvertCommand::Action::kConvert:
      break;
  }
  vastrel::InstallInterruptCleanup();
  const std::string input = command.input == "-" ? "/dev/stdin" : command.input;
  StdoutLog log;
  StderrWarnings warnings;
  vastrel::NoEventPump pump;
  try {
    vastrel::RunConversion(input, command.output, log, warnings, pump, command.epsg_code,
                           command.encoding);
  } catch (const std::exception& failure) {
    std::cout.flush();
    std::cerr << failure.what() << '\n';
    return kFailed;
  }
  return 0;
}
