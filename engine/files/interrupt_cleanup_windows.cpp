// The console's events on Windows. The system calls the handler on a
// thread of its own, while the converting thread goes on: the state of the
// hold, the event it keeps and the end of the program are one atomic word,
// so that an event is either kept for the hold or acted on at once, never
// both, and a hold never begins once the program is ending.
#include <windows.h>

#include <string>

#include "engine/files/interrupt_cleanup.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

// The low bits hold the event kept during a hold, as its number + 1.
constexpr int kEventBits = 0xFF;
constexpr int kHeld = 0x100;
constexpr int kEnding = 0x200;

std::atomic<int> state{0};
std::atomic<int> deferred{0};

[[noreturn]] void AwaitProgramEnd() {
  for (;;) Sleep(INFINITE);
}

// Removes the files and ends the program as the console's own handler
// would for Ctrl+C.
[[noreturn]] void EndProgram() {
  RemoveListedFiles();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int interrupt = static_cast<int>(event) + 1;
  for (int current = state.load();;) {
    if ((current & kEnding) != 0) break;
    if ((current & kHeld) != 0) {
      // The first event of a hold is the one acted on or told.
      if ((current & kEventBits) != 0 ||
          state.compare_exchange_weak(current, current | interrupt)) {
        break;
      }
      continue;
    }
    if (state.compare_exchange_weak(current, kEnding)) EndProgram();
  }
  // The system ends the program as soon as the handler of a closing event
  // returns: it waits for the hold's end, which acts on the event, or for
  // the program's own end once the work is done.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) AwaitProgramEnd();
  return TRUE;
}

}  // namespace

void CleanupEntry::RemoveFile(const std::string& path) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  DeleteFileW(wide.c_str());
}

void WriteInterruptNote(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(error, &mode) == 0) {
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

InterruptHold::InterruptHold() {
  for (int current = state.load();;) {
    if ((current & kEnding) != 0) AwaitProgramEnd();
    if ((current & kHeld) != 0) {
      held_before_ = 1;
      return;
    }
    if (state.compare_exchange_weak(current, kHeld)) return;
  }
}

InterruptHold::~InterruptHold() {
  if (held_before_ != 0) return;
  for (int current = state.load();;) {
    if ((current & kEventBits) == 0) {
      if (state.compare_exchange_weak(current, 0)) return;
    } else if (state.compare_exchange_weak(current, kEnding)) {
      EndProgram();
    }
  }
}

void InterruptHold::Defer() {
  const int taken = state.fetch_and(~kEventBits) & kEventBits;
  if (taken != 0) deferred.store(taken);
}

int TakeDeferredInterrupt() { return deferred.exchange(0); }

void RaiseDeferredInterrupt(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

std::string InterruptName(int interrupt) {
  switch (interrupt - 1) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
      return MessageText(Message::kConsoleEvent, {"CTRL_CLOSE_EVENT"});
    case CTRL_LOGOFF_EVENT:
      return MessageText(Message::kConsoleEvent, {"CTRL_LOGOFF_EVENT"});
    default:  // CTRL_SHUTDOWN_EVENT, the last of the five a console sends
      return MessageText(Message::kConsoleEvent, {"CTRL_SHUTDOWN_EVENT"});
  }
}

}  // namespace vastrel
