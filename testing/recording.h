// Hosts of a run that record what it reports, and a pump that acts on a
// chosen call: for the tests and the fuzz targets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/progress.h"

namespace vastrel::testing {

class RecordingLog final : public ProgressLog {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class RecordingWarnings final : public WarningLog {
 public:
  void Report(const std::vector<ReportedWarning>& warnings, int64_t count) override {
    for (const ReportedWarning& warning : warnings) {
      lines.push_back(warning.text);
      line_numbers.push_back(warning.line_number);
    }
    counted += count;
    ++reports;
  }
  std::vector<std::string> lines;
  std::vector<int64_t> line_numbers;  // of `lines`, one each
  int64_t counted = 0;
  int reports = 0;
};

// A pump that runs a callback on a chosen call (counting from 1).
class CallbackPump final : public EventPump {
 public:
  CallbackPump(int on_call, std::function<void()> action)
      : on_call_(on_call), action_(std::move(action)) {}
  void PumpWindowEvents() override {
    if (++calls_ == on_call_) action_();
  }
  int Calls() const { return calls_; }

 private:
  int on_call_;
  std::function<void()> action_;
  int calls_ = 0;
};

}  // namespace vastrel::testing
