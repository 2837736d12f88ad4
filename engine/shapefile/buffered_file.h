// File functions for shapelib that buffer its writes, so that writing a
// record costs no system call.
//
// Each file keeps one window of its content in memory. Writes and re-reads
// inside the window stay in memory; the window goes to the disk in large
// blocks when shapelib moves elsewhere, flushes or closes the file. The
// files hold exactly the bytes that shapelib's own file functions write.
//
// A failure of the system (a refused open, a short write, a failed flush or
// close) is recorded in the FileFailureWatch of the ShapelibFiles in force
// when the file was opened; shapelib sees the usual failed result. Messages
// name a file by the name shapelib opened it with, also when a replacement
// set (replacement_set.h) has it written under a temporary.
#pragma once

#include <shapefil.h>

#include <string>

#include "engine/files/env.h"
#include "engine/files/replacement_set.h"

namespace vastrel {

// The first file failure among the files opened while it is part of the
// ShapelibFiles in force.
class FileFailureWatch {
 public:
  FileFailureWatch() = default;
  FileFailureWatch(const FileFailureWatch&) = delete;
  FileFailureWatch& operator=(const FileFailureWatch&) = delete;

  bool Failed() const { return errno_value_ != 0; }

  // Raises EInOutError naming the file and the reason, if a failure was seen,
  // e.g. "/out/lots.shp に書き込めません: ディスクがいっぱいです".
  void ThrowIfFailed() const;

  // Records a failure unless one is recorded already.
  enum class Operation { kCreate, kWrite };
  void Record(Operation operation, const std::string& path, int errno_value);

 private:
  Operation operation_ = Operation::kWrite;
  std::string path_;
  int errno_value_ = 0;
};

// The one ambient pointer of the engine. shapelib 1.5's file hooks carry no
// pointer of the caller's (FOpen has only a name and an access mode), so the
// files they open find what they need through the ShapelibFiles in force on
// this thread: the Env they reach the disk through, the watch that records
// their failures and, when there is one, the replacement set whose final
// names they open by their temporaries (any other file they then refuse to
// create, and a removal becomes RemoveOnCommit()). The layer set puts one in
// force for its lifetime; scopes nest. Without one, the hooks use
// Env::Default() and record no failure. Everything named must outlive the
// scope, and every file opened under it must be closed before it ends.
class ShapelibFiles {
 public:
  ShapelibFiles(Env& env, FileFailureWatch& watch, ReplacementSet* files = nullptr);
  ~ShapelibFiles();
  ShapelibFiles(const ShapelibFiles&) = delete;
  ShapelibFiles& operator=(const ShapelibFiles&) = delete;

  Env& env;
  FileFailureWatch& watch;
  ReplacementSet* const files;

  // The scope in force on this thread, or null.
  static ShapelibFiles* Current();

 private:
  ShapelibFiles* previous_;
};

// shapelib file functions over the buffered files.
SAHooks BufferedFileHooks();

}  // namespace vastrel
