/*
 * Implements Env by handing each file operation straight to the system, with its return value and
 * errno as they come. The two helpers at the end work over whichever Env they are given and hide
 * short counts and EINTR from their callers. They report errors differently: ReadWholeFile leaves
 * the cause in errno, while WriteAllAt returns it.
 */
#include "engine/files/env.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "engine/files/unique_fd.h"

namespace vastrel {
namespace {

class SystemEnv final : public Env {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t Read(int fd, void* data, size_t size) override { return ::read(fd, data, size); }
  ssize_t Pread(int fd, void* data, size_t size, off_t offset) override {
    return ::pread(fd, data, size, offset);
  }
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override {
    return ::pwrite(fd, data, size, offset);
  }
  int Fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
  int Close(int fd) override { return ::close(fd); }
  int Stat(const char* path, struct stat* status) override { return ::stat(path, status); }
  int Lstat(const char* path, struct stat* status) override { return ::lstat(path, status); }
  int Rename(const char* from, const char* to, unsigned flags) override {
    // Plain rename takes no flags, and callers need RENAME_EXCHANGE; AT_FDCWD resolves relative
    // paths against the working directory, as rename does.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
  }
  int Unlink(const char* path) override { return ::unlink(path); }
  off_t Lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
  int Fdatasync(int fd) override { return ::fdatasync(fd); }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Flock(int fd, int operation) override { return ::flock(fd, operation); }
  int Fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int Fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int SyncFileRange(int fd, off_t offset, off_t size, unsigned flags) override {
    return ::sync_file_range(fd, offset, size, flags);
  }

  std::string TemporaryFolder() override {
    const char* folder = ::getenv("TMPDIR");
    // A std::string must not be built from a null pointer, so an unset TMPDIR gives the empty
    // string.
    return folder != nullptr ? folder : "";
  }

  CalendarDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

}  // namespace

Env& Env::Default() {
  static SystemEnv env;
  return env;
}

std::optional<std::string> ReadWholeFile(Env& env, const std::string& path, int flags) {
  UniqueFd file(env, env.Open(path.c_str(), O_RDONLY | O_CLOEXEC | flags, 0));
  if (!file.IsOpen()) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t count = env.Read(file.Get(), buffer, sizeof buffer);
    // Zero marks the end of the file, so an empty file gives an empty string, distinct from the
    // nullopt of a failure.
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      // Closing may overwrite errno, so the error of the read is saved first and put back for the
      // caller.
      const int error = errno;
      file.Close();
      errno = error;
      return std::nullopt;
    }
    content.append(buffer, static_cast<size_t>(count));
  }
}

int WriteAllAt(Env& env, int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t written = env.Pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing while bytes remain would repeat forever, so it is reported as a
    // full disk.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    // After a short write the three move together: 4 of 10 bytes written at offset 100 leaves 6 to
    // write at 104.
    data += written;
    offset += static_cast<uint64_t>(written);
    size -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace vastrel
