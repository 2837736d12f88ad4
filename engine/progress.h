// What a conversion needs from whoever runs it: a log to report to and a
// way to let the window handle its events between two input lines.
#pragma once

#include <string>

namespace vastrel {

// The log lines of the window; the engine only appends (UTF-8).
class ProgressLog {
 public:
  virtual ~ProgressLog() = default;
  virtual void Append(const std::string& line) = 0;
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

}  // namespace vastrel
