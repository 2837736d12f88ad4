// GDAL's virtual file system (plain paths, /vsimem/, /vsizip/, ...) behind
// calls of POSIX's contracts, for the engine's reading of the input: open
// for reading, read, pread, lseek, fstat, stat and close, each giving -1
// with errno set on failure. Descriptors are the table's own numbers, not
// the system's. Files are opened for reading only. The table closes what is
// left open when it goes; it serves one read at a time.
#pragma once

#include <cpl_vsi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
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

 private:
  struct Closer {
    void operator()(VSILFILE* file) const { VSIFCloseL(file); }
  };
  struct File {
    std::string path;
    std::unique_ptr<VSILFILE, Closer> handle;
    vsi_l_offset size;  // when opened
  };

  File* Find(int fd);

  std::map<int, File> files_;
  int next_descriptor_ = 1000;
};

}  // namespace vastrel::ogr_sima
