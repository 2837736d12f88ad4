/*
 * Splits a file into lines held in one buffer that is reused from file to file. Both forms of Open
 * end in Start, which resets the positions; AtEnd and ReadLine then pull bytes through ReadMore,
 * which also writes what it reads to the copy set by CopyInto. The unread bytes are [begin_,
 * end_). A returned line points into the buffer, so it holds only until the next AtEnd or
 * ReadLine, which may move or overwrite the bytes.
 */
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
constexpr size_t kLongestLine = size_t{1} << 30;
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
  // Searching only up to the CR leaves a 0x1A of a later line alone: for "ab\rc\x1A" the result is
  // 2, the CR.
  const void* eof = std::memchr(data + from, kEndOfFile, line_end - from);
  return eof != nullptr ? static_cast<const char*>(eof) - data : line_end;
}

}  // namespace

SimaLineReader::SimaLineReader() = default;

SimaLineReader::~SimaLineReader() = default;

bool SimaLineReader::Open(const std::string& name) {
  fd_.Close();
  // An empty name would not name a file; standard input is never read.
  if (name.empty() || name.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  const SystemCalls& calls = CurrentSystemCalls();
  UniqueFd file(calls.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!file.IsOpen()) return false;
  const int error = calls.fstat(file.Get(), &status_) != 0 ? errno
                    : S_ISDIR(status_.st_mode)             ? EISDIR
                                                           : 0;
  // Closing may change errno, so the error is put back afterwards for the caller to read.
  if (error != 0) {
    file.Close();
    errno = error;
    return false;
  }
  Start(std::move(file));
  return true;
}

void SimaLineReader::Open(UniqueFd file) {
  status_ = {};
  CurrentSystemCalls().fstat(file.Get(), &status_);
  Start(std::move(file));
}

void SimaLineReader::Start(UniqueFd file) {
  if (buffer_ == nullptr) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kInitialCapacity);
    capacity_ = kInitialCapacity;
  }
  fd_ = std::move(file);
  begin_ = end_ = 0;
  eof_ = false;
  skip_lf_ = false;
}

void SimaLineReader::CopyInto(UniqueFd copy) {
  copy_ = std::move(copy);
  copied_ = 0;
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
      // At 0x1A begin_ stays on that byte, so AtEnd keeps answering true and nothing after it is
      // taken for a line.
      begin_ = stop;
      if (stop < end_ && data[stop] == kCarriageReturn) {
        ++begin_;
        skip_lf_ = true;
        // Looks only at bytes already in the buffer: a read here could move the bytes `line`
        // points to. When the CR is the last byte held, skip_lf_ stays set and the next AtEnd or
        // ReadLine drops the LF.
        SkipBufferedLf();
      }
      return line;
    }
    // With begin_ 100, end_ 150 and no stop found, the 50 unread bytes move to the front and the
    // search goes on at 50, so no byte is searched twice.
    scanned = stop - begin_;  // ReadMore moves the unread bytes to the front
    ReadMore();
  }
}

void SimaLineReader::Close() {
  // Linux releases the descriptor even when close is interrupted.
  if (fd_.Close() != 0 && errno != EINTR) ThrowForErrno(errno);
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
  if (!fd_.IsOpen()) {
    eof_ = true;
    return;
  }
  // The unread bytes are at the front by now, so a full buffer is one unfinished line. It doubles
  // from 256 KiB up to 1 GiB; without growth the read would ask for 0 bytes, and its 0 would pass
  // for the end of the file.
  if (end_ == capacity_) {
    if (capacity_ >= kLongestLine) throw Failure("行が長すぎます (1 GiB を超えています)");
    auto grown = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(grown.get(), buffer_.get(), end_);
    buffer_ = std::move(grown);
    capacity_ *= 2;
  }
  ssize_t count;
  do {
    count = CurrentSystemCalls().read(fd_.Get(), buffer_.get() + end_, capacity_ - end_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowForErrno(errno);
  if (count == 0) eof_ = true;
  if (copy_.IsOpen()) WriteCopy(buffer_.get() + end_, static_cast<size_t>(count));
  end_ += static_cast<size_t>(count);
}

void SimaLineReader::WriteCopy(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written =
        CurrentSystemCalls().pwrite(copy_.Get(), data, size, static_cast<off_t>(copied_));
    if (written < 0 && errno == EINTR) continue;
    // Writing nothing counts as a full disk; otherwise the loop could go round forever.
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      throw EInOutError(
          EInOutError::NumberForErrno(error),
          "入力の写しを一時ファイルに書き込めません: " + EInOutError::DescribeErrno(error));
    }
    data += written;
    size -= static_cast<size_t>(written);
    copied_ += static_cast<size_t>(written);
  }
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
