// Files that must not outlive an interruption of the program.
//
// A CleanupEntry lists a path for its lifetime. Once InstallInterruptCleanup()
// has run, SIGINT, SIGTERM, SIGHUP and SIGQUIT remove every listed file and
// then end the program as the signal does by default, so a shell shows 130
// or 143. SIGXFSZ is ignored: a write beyond the file size limit fails as a
// write error, which the run reports. A signal ignored from the start (nohup)
// stays ignored. List a
// path before the file is created, and unlist it only once the file is gone
// or has been given another name: a signal in between then leaves nothing.
//
// The handler reads the list while the program may be changing it: entries
// are linked in and out by single atomic stores, and a path never changes
// while it is listed. The list belongs to the one thread that converts; the
// handler only runs on that thread in a program whose other threads hold
// these signals back (the command-line converter has none; the window
// starts Qt's with them held).
#pragma once

#include <signal.h>

#include <atomic>
#include <string>

namespace vastrel {

class CleanupEntry {
 public:
  explicit CleanupEntry(std::string path);
  ~CleanupEntry();
  CleanupEntry(const CleanupEntry&) = delete;
  CleanupEntry& operator=(const CleanupEntry&) = delete;

  const std::string& Path() const { return path_; }

 private:
  friend void RemoveListedFiles();

  const std::string path_;
  std::atomic<CleanupEntry*> next_{nullptr};
};

// Removes every listed file; async-signal-safe.
void RemoveListedFiles();

// Installs the handlers described above.
void InstallInterruptCleanup();

// The signal that InterruptHold::Defer() took last, or 0; clears it.
int TakeDeferredInterrupt();

// Holds the interrupting signals back on this thread for its lifetime: one that
// arrives meanwhile is delivered when the hold ends, unless Defer() took it.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

  // Takes the interrupting signal that arrived during the hold, if one did,
  // so that it is not delivered: the work it would have stopped is done.
  // TakeDeferredInterrupt() gives it to whoever must tell it.
  void Defer();

 private:
  sigset_t previous_;
};

}  // namespace vastrel
