// vastrel-convert [OPTION]... INPUT OUTPUT: one conversion from the command
// line, with the same engine and the same output files as the window. INPUT
// "-" is the standard input. Interrupted, it leaves no temporary file behind.
// The log goes to standard output; warnings and errors go to standard error.
// Exit status: 0 done (also when a signal came once the output files were
// being put in place: the run then ends and says so), 1 the conversion
// failed or its log could not be written, 2 a wrong command line.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/convert_manual.h"
#include "app/convert_options.h"
#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/text/readable_name.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Prints each log line as the run appends it.
class StdoutLog final : public vastrel::ProgressLog {
 public:
  void Append(const std::string& line) override { std::cout << line << '\n'; }
};

// Prints every warning of a successful run, one a line, each after the
// input's name, so that a script converting many files can tell them apart.
class StderrWarnings final : public vastrel::WarningLog {
 public:
  explicit StderrWarnings(std::string prefix) : prefix_(std::move(prefix)) {}
  void Report(const std::vector<std::string>& warnings, int64_t) override {
    for (const std::string& warning : warnings) std::cerr << prefix_ << warning << '\n';
  }

 private:
  std::string prefix_;
};

// "site.sim: ", the input as the command line named it, before each of its
// failures and warnings.
std::string MessagePrefix(const std::string& input) {
  return (input == "-" ? std::string("標準入力") : vastrel::ReadableName(input)) + ": ";
}

// A closed standard output or error gets /dev/null opened for reading, so
// that no file of the run takes its number and receives the log; writing
// the log then fails, as it should.
void FillClosedOutputs() {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  FillClosedOutputs();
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
  // A log that cannot be written is reported, not a reason to die.
  signal(SIGPIPE, SIG_IGN);
  vastrel::ConversionOptions options{.epsg_code = command.epsg_code, .encoding = command.encoding};
  std::string input = command.input;
  if (input == "-") {
    input = "/dev/stdin";
    options.standard_input = true;
  }
  if (command.wait_for_lock) {
    options.wait_for_lock = [](const std::string& line) { std::cerr << line << std::endl; };
  }
  const std::string prefix = MessagePrefix(command.input);
  StdoutLog log;
  StderrWarnings warnings(prefix);
  vastrel::NoEventPump pump;
  try {
    vastrel::RunConversion(input, command.output, {log, warnings, pump}, options);
  } catch (const std::exception& failure) {
    std::cout.flush();
    std::cerr << prefix << failure.what() << '\n';
    return kFailed;
  }
  // A signal that came once the commit was under way let it end.
  if (const int signal_number = vastrel::TakeDeferredInterrupt()) {
    std::cerr << "シグナル SIG" << sigabbrev_np(signal_number)
              << " を受けましたが、出力の置き換えが始まっていたため最後まで行いました\n";
  }
  // The log waits in the buffer until here: the write that fails sets errno.
  errno = 0;
  std::cout.flush();
  const int flush_error = errno;
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno != 0 ? errno : flush_error != 0 ? flush_error : EIO;
    std::cerr << "変換は終わりましたが、ログを標準出力に書き込めません: "
              << vastrel::EInOutError::DescribeErrno(error) << '\n';
    return kFailed;
  }
  return 0;
}
