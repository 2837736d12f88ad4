// Owns one file descriptor and closes it, quietly, through the system-call
// seam when it goes. Close() is for callers that want to see the failure.
#pragma once

#include <utility>

#include "engine/files/system_calls.h"

namespace vastrel {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }

  // Closes the descriptor; the close's result, with errno set (0 when none
  // was open). Linux releases the descriptor even when close fails.
  int Close() {
    if (fd_ < 0) return 0;
    return CurrentSystemCalls().close(Release());
  }

 private:
  void Reset() {
    if (fd_ >= 0) CurrentSystemCalls().close(Release());
  }

  int fd_ = -1;
};

}  // namespace vastrel
