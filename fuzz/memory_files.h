// An Env whose files are in memory, so that a whole conversion runs without
// touching the disk: the same reader, block files and replacement of the
// outputs, a thousand times faster than on a disk. The date and the
// temporary folder are the system's.
//
// Paths are plain keys: every path may hold a file, and a folder is only
// implied by the files under it, which Stat reports as a folder. A file
// keeps its identity (its inode) across renames and lives on while a
// descriptor holds it, as on a disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/files/env.h"

namespace vastrel::fuzz {

class MemoryFiles final : public EnvWrapper {
 public:
  MemoryFiles() : EnvWrapper(Env::Default()) {}
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  // Every file by path, with its bytes.
  std::map<std::string, std::string> Content() const;
  // Makes the files exactly `content`; closes nothing.
  void Reset(const std::map<std::string, std::string>& content);

  // Makes the `n`th change from now on (an open that creates or truncates,
  // a write or a rename) fail with `error`; 0 makes none fail.
  void FailChange(int n, int error);

  size_t OpenDescriptors() const { return descriptors_.size(); }

 private:
  struct File {
    std::string bytes;
    ino_t inode;
  };
  struct Descriptor {
    std::shared_ptr<File> file;
    off_t offset = 0;
  };

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* data, size_t size) override;
  ssize_t Pread(int fd, void* data, size_t size, off_t offset) override;
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override;
  int Fstat(int fd, struct stat* status) override;
  int Close(int fd) override;
  int Stat(const char* path, struct stat* status) override;
  // No file here is a link.
  int Lstat(const char* path, struct stat* status) override { return Stat(path, status); }
  int Rename(const char* from, const char* to, unsigned flags) override;
  int Unlink(const char* path) override;
  off_t Lseek(int fd, off_t offset, int whence) override;
  int Fdatasync(int fd) override;
  int Fsync(int fd) override;
  int Flock(int fd, int operation) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int SyncFileRange(int fd, off_t offset, off_t size, unsigned flags) override;

  std::shared_ptr<File> NewFile(std::string bytes = {});
  Descriptor* Find(int fd);
  // True, with errno set, when this change is the one that fails.
  bool ChangeFails();
  static void Describe(const File& file, struct stat* status);

  std::map<std::string, std::shared_ptr<File>> names_;
  std::map<int, Descriptor> descriptors_;
  // Held by the calls that may meet across threads: an fdatasync of the
  // run's own thread, and the openings and closings that change
  // `descriptors_`.
  std::mutex descriptors_mutex_;
  int next_descriptor_ = 1000;
  ino_t next_inode_ = 1;
  int changes_until_failure_ = 0;
  int failure_errno_ = 0;
};

}  // namespace vastrel::fuzz
