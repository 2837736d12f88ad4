// A file descriptor of the logged device's own, closed when it goes, with
// whole writes at an offset. The device serves a disk image to the kernel:
// it speaks to Linux directly, not through the engine's Env.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace vastrel::tools {

class SystemFile {
 public:
  SystemFile(const std::string& path, int flags, mode_t mode = 0)
      : fd_(::open(path.c_str(), flags | O_CLOEXEC, mode)) {}
  ~SystemFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  SystemFile(SystemFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Closes it; 0, or -1 with errno.
  int Close() { return ::close(std::exchange(fd_, -1)); }

  // Writes all `size` bytes at `offset`; 0, or the errno of the failure.
  int WriteAllAt(const char* data, size_t size, uint64_t offset) const {
    while (size > 0) {
      const ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return written < 0 ? errno : ENOSPC;
      data += written;
      offset += static_cast<uint64_t>(written);
      size -= static_cast<size_t>(written);
    }
    return 0;
  }

 private:
  int fd_;
};

}  // namespace vastrel::tools
