// vastrel-convert INPUT OUTPUT: one conversion from the command line, with
// the same engine and the same output files as the window. INPUT "-" is the
// standard input. Interrupted, it leaves no temporary file behind.
#include <clocale>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "engine/conversion_run.h"
#include "engine/interrupt_cleanup.h"

namespace {

constexpr char kUsage[] = "usage: vastrel-convert INPUT OUTPUT";

// Prints each log line as the run appends it.
class StdoutLog final : public vastrel::ProgressLog {
 public:
  void Append(const std::string& line) override { std::cout << line << '\n'; }
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // shapelib writes numbers with printf: they keep "." whatever the locale.
  std::setlocale(LC_NUMERIC, "C");
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage << '\n';
    return 0;
  }
  if (argc != 3) {
    std::cerr << kUsage << '\n';
    return 2;
  }
  vastrel::InstallInterruptCleanup();
  const std::string input = std::strcmp(argv[1], "-") == 0 ? "/dev/stdin" : argv[1];
  StdoutLog log;
  vastrel::NoEventPump pump;
  try {
    vastrel::RunConversion(input, argv[2], log, pump);
  } catch (const std::exception& failure) {
    std::cout.flush();
    std::cerr << failure.what() << '\n';
    return 1;
  }
  return 0;
}
