// vastrel-convert [OPTION]... INPUT OUTPUT: one conversion from the command
// line, with the same engine and the same output files as the window. INPUT
// "-" is the standard input. With -d FOLDER, any number of inputs into that
// folder as one batch (convert_batch.h). Interrupted, it leaves no temporary file behind.
// The log goes to standard output; warnings and errors go to standard error.
// Exit status: 0 done (also when an interruption, a signal or Ctrl+C, came
// once the output files were being put in place: the run then ends and
// says so), 1 the conversion failed or its log could not be written, 2 a
// wrong command line (for a batch also two inputs whose outputs share a
// name). Its text goes through console_text.h.
#include <clocale>
#include <exception>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/console_text.h"
#include "app/convert_batch.h"
#include "app/convert_manual.h"
#include "app/convert_options.h"
#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/messages.h"
#include "engine/shapefile_output.h"
#include "engine/text/readable_name.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Prints each log line as the run appends it.
class StdoutLog final : public vastrel::ProgressLog {
 public:
  void Append(const std::string& line) override { vastrel::StandardOutput() << line << '\n'; }
};

// Prints every warning of a successful run, one a line, each after the
// input's name, so that a script converting many files can tell them apart.
class StderrWarnings final : public vastrel::WarningLog {
 public:
  explicit StderrWarnings(std::string prefix) : prefix_(std::move(prefix)) {}
  void Report(const std::vector<vastrel::ReportedWarning>& warnings, int64_t) override {
    for (const vastrel::ReportedWarning& warning : warnings) {
      vastrel::StandardError() << prefix_ << warning.text << '\n';
    }
  }

 private:
  std::string prefix_;
};

// Tells a command line that does not fit and how to learn the right one.
int UsageFailure(std::ostream& err, const vastrel::UsageError& error) {
  err << "vastrel-convert: " << error.what() << "\n"
      << "Usage: vastrel-convert [OPTION]... INPUT OUTPUT\n"
      << "Try 'vastrel-convert --help' for more information.\n";
  return kUsageError;
}

// "site.sim: ", the input as the command line named it, before each of its
// failures and warnings.
std::string MessagePrefix(const std::string& input) {
  return (input == "-" ? vastrel::MessageText(vastrel::Message::kStandardInput)
                       : vastrel::ReadableName(input)) +
         ": ";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = vastrel::StartCommandLine(argc, argv);
  std::ostream& out = vastrel::StandardOutput();
  std::ostream& err = vastrel::StandardError();
  std::setlocale(LC_ALL, "");
  // The engine reads and writes numbers alike in every locale; the numeric
  // locale stays "C" so that nothing else the program calls meets a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  vastrel::ConvertCommand command;
  try {
    command = vastrel::ParseConvertArguments(arguments);
  } catch (const vastrel::UsageError& error) {
    return UsageFailure(err, error);
  } catch (const vastrel::Failure& failure) {
    // The coordinate system could not be looked up.
    err << "vastrel-convert: " << failure.what() << '\n';
    return kFailed;
  }
  switch (command.action) {
    case vastrel::ConvertCommand::Action::kHelp:
      out << vastrel::ConvertHelpText();
      return 0;
    case vastrel::ConvertCommand::Action::kVersion:
      out << vastrel::ConvertVersionText();
      return 0;
    case vastrel::ConvertCommand::Action::kConvert:
      break;
  }
  vastrel::InstallInterruptCleanup();
  // A log that cannot be written is reported, not a reason to die.
  vastrel::SurviveBrokenOutput();
  vastrel::ConversionOptions options{.encoding = command.encoding};
  std::string input = command.input;
  if (input == "-") {
    input = "/dev/stdin";
    options.standard_input = true;
  }
  if (command.wait_for_lock) {
    options.wait_for_lock = [&err](const std::string& line) { err << line << std::endl; };
  }
  if (command.output_folder) {
    try {
      return vastrel::RunConvertBatch(command, options);
    } catch (const vastrel::UsageError& error) {
      return UsageFailure(err, error);
    } catch (const std::exception& failure) {
      err << "vastrel-convert: " << failure.what() << '\n';
      return kFailed;
    }
  }
  const std::string prefix = MessagePrefix(command.input);
  StdoutLog log;
  StderrWarnings warnings(prefix);
  vastrel::NoEventPump pump;
  try {
    vastrel::RunConversion(input, vastrel::ShapefileOutput(command.output, command.epsg_code),
                           {log, warnings, pump}, options);
  } catch (const std::exception& failure) {
    out.flush();
    err << prefix << failure.what() << '\n';
    return kFailed;
  }
  // An interruption that came once the commit was under way let it end.
  if (const int interrupt = vastrel::TakeDeferredInterrupt()) {
    err << vastrel::MessageText(vastrel::Message::kInterruptDeferred,
                                {vastrel::InterruptName(interrupt)})
        << '\n';
  }
  // The log waits in the buffer until here.
  if (const int error = vastrel::FlushStandardOutput()) {
    err << vastrel::MessageText(vastrel::Message::kLogNotWritten,
                                {vastrel::EInOutError::DescribeErrno(error)})
        << '\n';
    return kFailed;
  }
  return 0;
}
