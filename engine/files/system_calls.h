// The system calls through which the input reader, the buffered layer files
// and the replacement of the output files reach the disk, gathered in one
// table so that tests can make them fail at chosen moments, or keep the
// files in memory. The program always runs with the real calls.
//
// Every call keeps the POSIX contract of its namesake: -1 with errno set on
// failure. `rename` is renameat2 on names relative to the working folder,
// with its flags (RENAME_EXCHANGE, RENAME_NOREPLACE or 0). A replacement table stays in force for
// the lifetime of the ScopedSystemCalls that installed it; scopes nest. Install one only while no
// file is being read or written on another thread.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace vastrel {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* data, size_t size);
  ssize_t (*pread)(int fd, void* data, size_t size, off_t offset);
  ssize_t (*pwrite)(int fd, const void* data, size_t size, off_t offset);
  int (*fstat)(int fd, struct stat* status);
  int (*close)(int fd);
  int (*stat)(const char* path, struct stat* status);
  int (*rename)(const char* from, const char* to, unsigned flags);
  int (*unlink)(const char* path);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*fdatasync)(int fd);
  int (*fsync)(int fd);
  int (*flock)(int fd, int operation);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*sync_file_range)(int fd, off_t offset, off_t size, unsigned flags);
};

// The table of the real calls.
const SystemCalls& RealSystemCalls();

// The table in force: the real calls unless a ScopedSystemCalls replaced them.
const SystemCalls& CurrentSystemCalls();

// Puts `calls` in force until it is destroyed. `calls` must outlive it.
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(const SystemCalls& calls);
  ~ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  const SystemCalls* previous_;
};

}  // namespace vastrel
