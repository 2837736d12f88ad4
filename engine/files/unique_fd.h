// Owns one file descriptor and closes it, quietly, through the Env that
// opened it when it goes. Close() is for callers that want to see the
// failure. The Env must outlive the owner.
#pragma once

#include <utility>

#include "engine/files/env.h"

namespace vastrel {

class UniqueFd {
 public:
  UniqueFd() = default;
  UniqueFd(Env& env, int fd) : env_(&env), fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : env_(other.env_), fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      env_ = other.env_;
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
    return env_->Close(Release());
  }

 private:
  void Reset() {
    if (fd_ >= 0) env_->Close(Release());
  }

  Env* env_ = nullptr;
  int fd_ = -1;
};

}  // namespace vastrel
