// The event pump of a window, without a toolkit: the engine calls it after
// every input line, and it hands the pending window events to the toolkit
// (HandleWindowEvents) at most once per interval, returning at once
// otherwise. The clock is read only on every kCallsPerClockRead-th call, so
// most calls cost a counter decrement; the pump allocates nothing. The
// clock must outlive the pump.
#pragma once

#include <chrono>

#include "engine/progress.h"

namespace vastrel {

// Where the pump reads the time. Tests pass one they move by hand.
class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual time_point Now() = 0;
};

// std::chrono::steady_clock, shared by every window.
MonotonicClock& SystemClock();

class ThrottledEventPump : public EventPump {
 public:
  // A click waits at most this long, plus what the system's scheduler adds,
  // well below the 20 ms in which a window still feels immediate; 200
  // handlings a second cost the run nothing measurable (about 2 us each).
  static constexpr std::chrono::milliseconds kInterval{5};
  // A line takes well under a microsecond: 64 of them are far below kInterval.
  static constexpr int kCallsPerClockRead = 64;

  explicit ThrottledEventPump(MonotonicClock& clock) : clock_(clock) {}

  // Handles every pending window event when kInterval has passed since the
  // last handling (the first call always handles); returns without waiting.
  void PumpWindowEvents() final;

 protected:
  // Hands every pending event to the toolkit and returns without waiting.
  virtual void HandleWindowEvents() = 0;

 private:
  MonotonicClock& clock_;
  MonotonicClock::time_point last_handled_{};
  int calls_until_clock_read_ = 1;
};

}  // namespace vastrel
