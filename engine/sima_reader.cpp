#include "engine/sima_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/failures.h"
#include "engine/system_calls.h"

namespace vastrel {
namespace {

constexpr size_t kInitialCapacity = 256 * 1024;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';

[[noreturn]] void ThrowForErrno(int error) {
  throw EInOutError(EInOutError::NumberForErrno(error), EInOutError::DescribeErrno(error));
}

// The position of the first CR or 0x1A byte in data[from, to), or `to`.
size_t FindLineStop(const char* data, size_t from, size_t to) {
  const void* cr = std::memchr(data + from, kCarriageReturn, to - from);
  const size_t line_end = cr != nullptr ? static_cast<const char*>(cr) - data : to;
  const void* eof = std::memchr(data + from, kEndOfFile, line_end - from);
  return eof != nullptr ? static_cast<const char*>(eof) - data : line_end;
}

}  // namespace

SimaLineReader::SimaLineReader() = default;

SimaLineReader::~SimaLineReader() {
  if (fd_ >= 0) CurrentSystemCalls().close(fd_);
}

bool SimaLineReader::Open(const std::string& name) {
  const SystemCalls& calls = CurrentSystemCalls();
  if (fd_ >= 0) {
    calls.close(fd_);
    fd_ = -1;
  }
  // An empty name would not name a file; standard input is never read.
  if (name.empty() || name.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  const int fd = calls.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat status;
  const int error = calls.fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) {
    calls.close(fd);
    errno = error;
    return false;
  }
  if (buffer_ == nullptr) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kInitialCapacity);
    capacity_ = kInitialCapacity;
  }
  fd_ = fd;
  begin_ = end_ = 0;
  eof_ = false;
  skip_lf_ = false;
  return true;
}

bool SimaLineReader::AtEnd() {
  SkipPendingLf();
  return !Fill() || buffer_[begin_] == kEndOfFile;
}

std::string_view SimaLineReader::ReadLine() {
  SkipPendingLf();
  size_t scanned = begin_;  // bytes before this hold no line end
  for (;;) {
    const char* const data = buffer_.get();
    const size_t stop = FindLineStop(data, scanned, end_);
    if (stop < end_ || eof_) {
      const std::string_view line(data + begin_, stop - begin_);
      begin_ = stop;
      if (stop < end_ && data[stop] == kCarriageReturn) {
        ++begin_;
        skip_lf_ = true;
        SkipBufferedLf();
      }
      return line;
    }
    scanned = stop - begin_;  // ReadMore moves the unread bytes to the front
    ReadMore();
  }
}

void SimaLineReader::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // Linux releases the descriptor even when close is interrupted.
  if (CurrentSystemCalls().close(fd) != 0 && errno != EINTR) ThrowForErrno(errno);
}

bool SimaLineReader::Fill() {
  while (begin_ == end_ && !eof_) ReadMore();
  return begin_ < end_;
}

void SimaLineReader::ReadMore() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (fd_ < 0) {
    eof_ = true;
    return;
  }
  if (end_ == capacity_) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(grown.get(), buffer_.get(), end_);
    buffer_ = std::move(grown);
    capacity_ *= 2;
  }
  ssize_t count;
  do {
    count = CurrentSystemCalls().read(fd_, buffer_.get() + end_, capacity_ - end_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowForErrno(errno);
  if (count == 0) eof_ = true;
  end_ += static_cast<size_t>(count);
}

void SimaLineReader::SkipPendingLf() {
  if (!skip_lf_) return;
  if (Fill() && buffer_[begin_] == kLineFeed) ++begin_;
  skip_lf_ = false;
}

void SimaLineReader::SkipBufferedLf() {
  if (begin_ == end_) return;  // decided after the next read
  if (buffer_[begin_] == kLineFeed) ++begin_;
  skip_lf_ = false;
}

}  // namespace vastrel
