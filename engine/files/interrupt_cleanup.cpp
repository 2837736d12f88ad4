/*
 * Unlinks registered paths when a terminating signal arrives, and lets a thread hold such signals
 * back. The entries form a linked list headed by `listed`, newest first, which the handler walks.
 * A hold blocks the same four signals; Defer() takes pending ones into `deferred`, which
 * TakeDeferredInterrupt() reads and clears.
 */
#include "engine/files/interrupt_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <utility>

namespace vastrel {
namespace {

std::atomic<CleanupEntry*> listed{nullptr};
std::atomic<int> deferred{0};

// An atomic with a lock inside could deadlock the handler against the code it interrupted.
static_assert(std::atomic<CleanupEntry*>::is_always_lock_free);

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGQUIT);
  return signals;
}

void OnInterrupt(int signal_number) {
  RemoveListedFiles();
  // The action is back at its default: the signal raised again is delivered
  // as the handler returns and ends the program as if none were installed.
  ::raise(signal_number);
}

}  // namespace

CleanupEntry::CleanupEntry(std::string path) : path_(std::move(path)) {
  // Linked onward first: a signal between the two stores still finds the whole older list.
  next_.store(listed.load());
  listed.store(this);
}

CleanupEntry::~CleanupEntry() {
  // `link` is the pointer that leads here, the head or a predecessor's `next_`, so one store
  // unlinks either.
  std::atomic<CleanupEntry*>* link = &listed;
  while (link->load() != this) link = &link->load()->next_;
  link->store(next_.load());
}

void RemoveListedFiles() {
  for (CleanupEntry* entry = listed.load(); entry != nullptr; entry = entry->next_.load()) {
    ::unlink(entry->path_.c_str());
  }
}

void InstallInterruptCleanup() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  // The other signals wait while the handler runs, so none interrupts the removal.
  action.sa_mask = InterruptSignals();
  action.sa_flags = SA_RESETHAND;
  // A signal that the program was started to ignore (nohup) stays ignored.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction inherited = {};
    sigaction(signal_number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

InterruptHold::InterruptHold() {
  const sigset_t signals = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

InterruptHold::~InterruptHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void InterruptHold::Defer() {
  const sigset_t signals = InterruptSignals();
  // A zero timeout polls: the loop drains what is pending without blocking and keeps the first.
  const struct timespec now = {};
  int first = 0;
  for (int taken; (taken = sigtimedwait(&signals, nullptr, &now)) > 0;) {
    if (first == 0) first = taken;
  }
  if (first != 0) deferred.store(first);
}

int TakeDeferredInterrupt() { return deferred.exchange(0); }

}  // namespace vastrel
