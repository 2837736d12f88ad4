/*
 * Thins out the calls in two stages: a countdown lets one call in 64 reach the clock, then the
 * interval decides whether the events are handled.
 */
#include "ui/core/throttled_event_pump.h"

namespace vastrel {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  time_point Now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace

MonotonicClock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

void ThrottledEventPump::PumpWindowEvents() {
  if (--calls_until_clock_read_ > 0) return;
  calls_until_clock_read_ = kCallsPerClockRead;
  const MonotonicClock::time_point now = clock_.Now();
  // The default time point stands for no handling yet, so the first call passes whatever the clock
  // says.
  if (last_handled_ != MonotonicClock::time_point{} && now - last_handled_ < kInterval) return;
  last_handled_ = now;
  HandleWindowEvents();
}

}  // namespace vastrel
