// Files that must not outlive an interruption of the program.
//
// A CleanupEntry lists a path for its lifetime. Once InstallInterruptCleanup()
// has run, an interruption removes every listed file and then ends the
// program as the interruption does by default:
// - on Linux, SIGINT, SIGTERM, SIGHUP and SIGQUIT, so a shell shows 130 or
//   143. SIGXFSZ is ignored: a write beyond the file size limit fails as a
//   write error, which the run reports. A signal ignored from the start
//   (nohup) stays ignored;
// - on Windows, the console's Ctrl+C and Ctrl+Break, its closing, a logoff
//   and a shutdown, with the exit code STATUS_CONTROL_C_EXIT, as a console
//   shows for Ctrl+C. Ctrl+C ignored from the start stays ignored.
// List a path before the file is created, and unlist it only once the file
// is gone or has been given another name: an interruption in between then
// leaves nothing.
//
// The removal reads the list while the program may be changing it: entries
// are linked in and out by single atomic stores, and a path never changes
// while it is listed. The list belongs to the one thread that converts. On
// Linux the handler runs on that thread: every other thread holds these
// signals back (the replacement set starts its sync thread with them held,
// the window starts Qt's the same way). On Windows it runs on a thread of its own:
// once a removal has begun, the converting thread waits for the program's
// end as soon as it lists or unlists a path, so that no entry goes while it
// is read and no file is created unseen. A file whose creation is under way
// at that moment may stay behind, as after a kill; the next run into its
// folder removes it (RemoveStaleTemporaries).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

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
  // Removes the file at `path` at once; async-signal-safe on Linux.
  static void RemoveFile(const std::string& path);

  const std::string path_;
  std::atomic<CleanupEntry*> next_{nullptr};
};

// Removes every listed file; async-signal-safe. The program must end after
// it: from then on, listing or unlisting a path waits for that end.
void RemoveListedFiles();

// Installs the handlers described above.
void InstallInterruptCleanup();

// The text an interruption writes to the standard error once it has removed
// the listed files, before the program ends: what the program had done by
// then (UTF-8, its line end included). Each call replaces the one before;
// call it from the converting thread.
void SetInterruptNote(std::string note);

// Writes `text` to the standard error at once: async-signal-safe on Linux;
// on Windows a console gets it as UTF-16, anything else its bytes.
void WriteInterruptNote(std::string_view text);

// The interruption that InterruptHold::Defer() took last, or 0; clears it:
// a signal's number on Linux, a console event on Windows, which
// InterruptName() tells.
int TakeDeferredInterrupt();

// Ends the program for `interrupt` (as TakeDeferredInterrupt() gives it, not
// 0), as the interruption itself would have ended it, once the work it was
// deferred for is done: on Linux the signal is raised again (its handler
// finds nothing left to remove), on Windows the program ends with
// STATUS_CONTROL_C_EXIT, removing nothing more. On Linux it returns only
// when the signal is held back on this thread (an InterruptHold): the hold's
// end acts on it.
void RaiseDeferredInterrupt(int interrupt);

// What `interrupt` (as TakeDeferredInterrupt() gives it) was, for a
// message: "シグナル SIGTERM", "Ctrl+C".
std::string InterruptName(int interrupt);

// Holds the interruptions back for its lifetime: on Linux the signals of
// this thread, on Windows the console's events for the whole program (a
// closing event waits for the hold's end; the system ends the program a few
// seconds after the event in any case). One that arrives meanwhile is acted
// on when the hold ends, unless Defer() took it.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

  // Takes the interruption that arrived during the hold, if one did, so
  // that it is not acted on: the work it would have stopped is done.
  // TakeDeferredInterrupt() gives it to whoever must tell it.
  void Defer();

 private:
  // What was held back before the hold, which its end leaves held: a bit
  // for each of the interrupting signals on Linux, whether an outer hold is
  // in force on Windows.
  unsigned held_before_ = 0;
};

}  // namespace vastrel
