#include "ui/qt/event_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/ui/fake_clock.h"

namespace vastrel {
namespace {

using namespace std::chrono_literals;

// Posts an event that counts its own handling.
class PostedEvents {
 public:
  void Post() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { ++handled; }, Qt::QueuedConnection);
  }
  int handled = 0;
};

// Calls the pump until the posted events have been handled; gives the number
// of calls that took, or -1 when `limit` calls did not do it.
int CallsUntilHandled(QtEventPump& pump, const PostedEvents& events, int expected, int limit) {
  for (int call = 1; call <= limit; ++call) {
    pump.PumpWindowEvents();
    if (events.handled == expected) return call;
  }
  return -1;
}

TEST(EventPumpTest, HandlesPendingEventsOncePerIntervalAndReadsTheClockRarely) {
  testing::FakeClock clock;
  QtEventPump pump(clock);
  PostedEvents events;
  constexpr int kMany = 100 * QtEventPump::kCallsPerClockRead;

  // The first call handles what is pending.
  events.Post();
  EXPECT_EQ(CallsUntilHandled(pump, events, 1, 1), 1);

  // Before the interval is over, nothing is handled, however many calls.
  events.Post();
  EXPECT_EQ(CallsUntilHandled(pump, events, 2, kMany), -1);
  clock.Advance(QtEventPump::kInterval - 1us);
  EXPECT_EQ(CallsUntilHandled(pump, events, 2, kMany), -1);

  // Once it is over, the next reading of the clock handles the event.
  clock.Advance(1us);
  const int calls = CallsUntilHandled(pump, events, 2, kMany);
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, QtEventPump::kCallsPerClockRead);

  // The interval starts again from that handling.
  events.Post();
  EXPECT_EQ(CallsUntilHandled(pump, events, 3, kMany), -1);
  clock.Advance(QtEventPump::kInterval);
  EXPECT_GE(CallsUntilHandled(pump, events, 3, QtEventPump::kCallsPerClockRead), 1);

  // The clock is read once every kCallsPerClockRead calls, not per call.
  const int total_calls = 1 + 3 * kMany + calls + QtEventPump::kCallsPerClockRead;
  EXPECT_LE(clock.reads, total_calls / QtEventPump::kCallsPerClockRead + 2);
}

}  // namespace
}  // namespace vastrel
