// File functions for shapelib that buffer its writes, so that writing a
// record costs no system call.
//
// Each file keeps one window of its content in memory. Writes and re-reads
// inside the window stay in memory; the window goes to the disk in large
// blocks when shapelib moves elsewhere, flushes or closes the file. The
// files hold exactly the bytes that shapelib's own file functions write.
//
// A failure of the system (a refused open, a short write, a failed flush or
// close) is recorded in the FileFailureWatch that was installed on this
// thread when the file was opened; shapelib sees the usual failed result.
// Messages name a file by the name shapelib opened it with, also when a
// replacement set (replacement_set.h) has it written under a temporary.
#pragma once

#include <shapefil.h>

#include <string>

namespace vastrel {

// The first file failure among the files opened while it is installed.
// Installing a watch makes it the current one of this thread until it is
// destroyed; watches nest.
class FileFailureWatch {
 public:
  FileFailureWatch();
  ~FileFailureWatch();
  FileFailureWatch(const FileFailureWatch&) = delete;
  FileFailureWatch& operator=(const FileFailureWatch&) = delete;

  bool Failed() const { return errno_value_ != 0; }

  // Raises EInOutError naming the file and the reason, if a failure was seen,
  // e.g. "/out/lots.shp に書き込めません: ディスクがいっぱいです".
  void ThrowIfFailed() const;

  // Records a failure unless one is recorded already.
  enum class Operation { kCreate, kWrite };
  void Record(Operation operation, const std::string& path, int errno_value);

  // The watch installed on this thread, or null.
  static FileFailureWatch* Current();

 private:
  FileFailureWatch* previous_;
  Operation operation_ = Operation::kWrite;
  std::string path_;
  int errno_value_ = 0;
};

// shapelib file functions over the buffered files.
SAHooks BufferedFileHooks();

}  // namespace vastrel
