// What a conversion needs from whoever runs it: a log to report to, a place
// for its warnings and a way to let the window handle its events between two
// input lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vastrel {

// The log lines of the window; the engine only appends (UTF-8).
class ProgressLog {
 public:
  virtual ~ProgressLog() = default;
  virtual void Append(const std::string& line) = 0;
};

// One warning as a run reports it: a line of text ready to show, "警告: N
// 行目: ..." (UTF-8), and the number of the input line it names, 0 for the
// input as a whole.
struct ReportedWarning {
  int64_t line_number;
  std::string text;
};

// The warnings of a run that succeeded: things in the input that the user
// must know of, such as a value cut to fit its column, in the order of the
// input. A run that fails reports none. A run keeps only its first few
// hundred warnings by line: the list then ends with a warning of line 0
// that counts the rest ("ほか N 件の警告").
class WarningLog {
 public:
  virtual ~WarningLog() = default;
  // Called once, before the count lines, and only when there are warnings;
  // `count` is how many there were in all, kept or not.
  virtual void Report(const std::vector<ReportedWarning>& warnings, int64_t count) = 0;
};

// Handles every pending window event and returns without waiting.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void PumpWindowEvents() = 0;
};

// The pump of a program without a window: it has nothing to do.
class NoEventPump final : public EventPump {
 public:
  void PumpWindowEvents() override {}
};

// Whoever runs a conversion, as the run sees it; all three outlive the run.
struct ConversionHost {
  ProgressLog& log;
  WarningLog& warnings;
  EventPump& pump;
};

}  // namespace vastrel
