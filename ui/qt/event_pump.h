// Qt's event pump, which the engine calls after every input line: it hands
// the pending window events to Qt at most once per interval
// (throttled_event_pump.h). The clock must outlive the pump.
#pragma once

#include "ui/core/throttled_event_pump.h"

namespace vastrel {

class QtEventPump final : public ThrottledEventPump {
 public:
  using ThrottledEventPump::ThrottledEventPump;

 private:
  void HandleWindowEvents() override;
};

}  // namespace vastrel
