// Everything the engine asks of the world outside it, in the manner of
// LevelDB's Env: the system calls through which the input reader, the
// layers' block files, the replacement of the output files and the
// settings file reach the disk, the folder for temporary files and today's
// date. The engine takes an Env by reference wherever it needs one and
// keeps no Env of its own; tests hand it one that fails at chosen moments
// or keeps the files in memory. The program always runs with Default().
//
// Every call keeps the POSIX contract of its namesake: -1 with errno set on
// failure. `Rename` is renameat2 on names relative to the working folder,
// with its flags (RENAME_EXCHANGE, RENAME_NOREPLACE or 0). An Env must
// outlive everything it was handed to. Calls come from one thread, except
// `Fdatasync`, which a run may also call on a thread of its own while other
// calls go on (on another descriptor): an Env must take that.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vastrel {

// A day of the calendar: the year as such (2026), the month and the day
// from 1.
struct CalendarDate {
  int year, month, day;
};

class Env {
 public:
  Env() = default;
  virtual ~Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The real system: the kernel's calls, $TMPDIR and the local clock. It
  // lives as long as the program.
  static Env& Default();

  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* data, size_t size) = 0;
  virtual ssize_t Pread(int fd, void* data, size_t size, off_t offset) = 0;
  virtual ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) = 0;
  virtual int Fstat(int fd, struct stat* status) = 0;
  virtual int Close(int fd) = 0;
  virtual int Stat(const char* path, struct stat* status) = 0;
  virtual int Lstat(const char* path, struct stat* status) = 0;
  virtual int Rename(const char* from, const char* to, unsigned flags) = 0;
  virtual int Unlink(const char* path) = 0;
  virtual off_t Lseek(int fd, off_t offset, int whence) = 0;
  virtual int Fdatasync(int fd) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Flock(int fd, int operation) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int SyncFileRange(int fd, off_t offset, off_t size, unsigned flags) = 0;

  // The folder the user chose for temporary files ($TMPDIR), or an empty
  // text when none is chosen.
  virtual std::string TemporaryFolder() = 0;

  // Today in local time.
  virtual CalendarDate Today() = 0;
};

// Writes all `size` bytes of `data` to `fd` at `offset` through `env`,
// going on after short and interrupted writes. Gives 0, or the errno of the
// failure (ENOSPC for a write that made no progress).
int WriteAllAt(Env& env, int fd, const char* data, size_t size, uint64_t offset);

// The whole content of the file at `path` through `env`, opened read-only
// with `flags` besides (O_NOFOLLOW, say), going on after interrupted reads;
// nothing, with errno set, when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(Env& env, const std::string& path, int flags = 0);

// An Env that hands every call to another, for fakes that change only a
// few of them. `target` must outlive it.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}

  Env& Target() const { return target_; }

  int Open(const char* path, int flags, mode_t mode) override {
    return target_.Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* data, size_t size) override { return target_.Read(fd, data, size); }
  ssize_t Pread(int fd, void* data, size_t size, off_t offset) override {
    return target_.Pread(fd, data, size, offset);
  }
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override {
    return target_.Pwrite(fd, data, size, offset);
  }
  int Fstat(int fd, struct stat* status) override { return target_.Fstat(fd, status); }
  int Close(int fd) override { return target_.Close(fd); }
  int Stat(const char* path, struct stat* status) override { return target_.Stat(path, status); }
  int Lstat(const char* path, struct stat* status) override { return target_.Lstat(path, status); }
  int Rename(const char* from, const char* to, unsigned flags) override {
    return target_.Rename(from, to, flags);
  }
  int Unlink(const char* path) override { return target_.Unlink(path); }
  off_t Lseek(int fd, off_t offset, int whence) override {
    return target_.Lseek(fd, offset, whence);
  }
  int Fdatasync(int fd) override { return target_.Fdatasync(fd); }
  int Fsync(int fd) override { return target_.Fsync(fd); }
  int Flock(int fd, int operation) override { return target_.Flock(fd, operation); }
  int Fchmod(int fd, mode_t mode) override { return target_.Fchmod(fd, mode); }
  int Fchown(int fd, uid_t owner, gid_t group) override { return target_.Fchown(fd, owner, group); }
  int SyncFileRange(int fd, off_t offset, off_t size, unsigned flags) override {
    return target_.SyncFileRange(fd, offset, size, flags);
  }
  std::string TemporaryFolder() override { return target_.TemporaryFolder(); }
  CalendarDate Today() override { return target_.Today(); }

 private:
  Env& target_;
};

}  // namespace vastrel
