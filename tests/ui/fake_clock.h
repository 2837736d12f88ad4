// A clock for the window's event pump that moves only as the test says: by
// hand, and by a fixed step after every reading.
#pragma once

#include "ui/qt/event_pump.h"

namespace vastrel::testing {

class FakeClock final : public MonotonicClock {
 public:
  explicit FakeClock(std::chrono::microseconds step_per_read = {}) : step_(step_per_read) {}

  time_point Now() override {
    ++reads;
    const time_point now = now_;
    now_ += step_;
    return now;
  }
  void Advance(std::chrono::microseconds by) { now_ += by; }

  int reads = 0;

 private:
  std::chrono::microseconds step_;
  time_point now_ = time_point{} + std::chrono::hours(1);
};

}  // namespace vastrel::testing
