// GDAL's virtual file system (plain paths, /vsimem/, /vsizip/, ...) behind
// calls of POSIX's contracts, for the engine's reading of the input: open
// for reading, read, pread, lseek, fstat, stat and close, each giving -1
// with errno set on failure. Descriptors are the table's own numbers, not
// the system's. Files are opened for reading only. The table closes what is
// left open when it goes; it serves one file at a time.
//
// The file must stay as it was at the table's first open: every later open
// and every read first compares its size and modification time with what
// they were then, and fails with ESTALE, and Changed() true, when either
// differs.
#pragma once

#include <cpl_vsi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vastrel::ogr_sima {

class VsiFiles {
 public:
  VsiFiles() = default;
  VsiFiles(const VsiFiles&) = delete;
  VsiFiles& operator=(const VsiFiles&) = delete;

  int Open(const char* path);
  ssize_t Read(int fd, void* data, size_t size);
  ssize_t Pread(int fd, void* data, size_t size, off_t offset);
  off_t Lseek(int fd, off_t offset, int whence);
  int Fstat(int fd, struct stat* status);
  int Stat(const char* path, struct stat* status);
  int Close(int fd);

  // True when `path` still has the size and modification time that the
  // first open found; sets Changed() otherwise.
  bool Unchanged(const char* path) {
    VSIStatBufL status;
    return Check(path, status);
  }
  // True once an open, a read or Unchanged has found the file changed.
  bool Changed() const { return changed_; }

 private:
  struct Closer {
    void operator()(VSILFILE* file) const { VSIFCloseL(file); }
  };
  struct File {
    std::string path;
    std::unique_ptr<VSILFILE, Closer> handle;
    vsi_l_offset size;  // when opened
  };

  struct Stamp {
    vsi_l_offset size;
    struct timespec modified;
  };

  File* Find(int fd);
  // Stats `path` into `status`; the first call keeps its size and
  // modification time as the stamp. False, with errno set, when the file
  // cannot be found or differs from the stamp (ESTALE).
  bool Check(const char* path, VSIStatBufL& status);

  std::map<int, File> files_;
  std::optional<Stamp> stamp_;
  bool changed_ = false;
  int next_descriptor_ = 1000;
};

}  // namespace vastrel::ogr_sima
