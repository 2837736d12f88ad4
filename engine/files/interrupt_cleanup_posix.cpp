// The interrupting signals on Linux: their handler runs on the converting
// thread, the one that holds them.
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <iterator>
#include <string>

#include "engine/files/interrupt_cleanup.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> deferred{0};

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kInterruptSignals) sigaddset(&signals, signal_number);
  return signals;
}

void OnInterrupt(int signal_number) {
  RemoveListedFiles();
  // The action is back at its default: the signal raised again is delivered
  // as the handler returns and ends the program as if none were installed.
  ::raise(signal_number);
}

}  // namespace

void CleanupEntry::RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

void WriteInterruptNote(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

void InstallInterruptCleanup() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSignals();
  action.sa_flags = SA_RESETHAND;
  // A signal that the program was started to ignore (nohup) stays ignored.
  for (const int signal_number : kInterruptSignals) {
    struct sigaction inherited = {};
    sigaction(signal_number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

InterruptHold::InterruptHold() {
  const sigset_t signals = InterruptSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
    if (sigismember(&previous, kInterruptSignals[i]) == 1) held_before_ |= 1u << i;
  }
}

InterruptHold::~InterruptHold() {
  sigset_t released;
  sigemptyset(&released);
  for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
    if ((held_before_ & 1u << i) == 0) sigaddset(&released, kInterruptSignals[i]);
  }
  pthread_sigmask(SIG_UNBLOCK, &released, nullptr);
}

void InterruptHold::Defer() {
  const sigset_t signals = InterruptSignals();
  const struct timespec now = {};
  int first = 0;
  for (int taken; (taken = sigtimedwait(&signals, nullptr, &now)) > 0;) {
    if (first == 0) first = taken;
  }
  if (first != 0) deferred.store(first);
}

int TakeDeferredInterrupt() { return deferred.exchange(0); }

void RaiseDeferredInterrupt(int interrupt) { ::raise(interrupt); }

std::string InterruptName(int interrupt) {
  return MessageText(Message::kSignal, {sigabbrev_np(interrupt)});
}

}  // namespace vastrel
