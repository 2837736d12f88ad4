// The Win32 window's message handling, shared by the program's message loop
// and the event pump that a run calls after every input line (at most once
// per interval: throttled_event_pump.h), so that the window stays live
// during a run. Keys pass through IsDialogMessage of the window first:
// Tab and Shift+Tab move between its controls, Space presses a button.
#pragma once

#include <windows.h>

#include "ui/core/throttled_event_pump.h"

namespace vastrel {

// Hands `message` to the window's keyboard navigation, else translates
// and dispatches it.
void DispatchWindowMessage(HWND window, MSG& message);

// Dispatches the messages waiting for this thread. A WM_QUIT among them is
// posted again for the message loop and ends the handling. `window` is the
// handle of the window whose keyboard navigation keys pass through; it is
// read at each handling and must outlive the pump (a null handle is no
// window).
class Win32EventPump final : public ThrottledEventPump {
 public:
  Win32EventPump(MonotonicClock& clock, const HWND& window)
      : ThrottledEventPump(clock), window_(window) {}

 private:
  void HandleWindowEvents() override;

  const HWND& window_;
};

}  // namespace vastrel
