/*
 * Cuts a byte stream into lines inside one buffer, keeping the marks of stops and commas in step
 * with buffer_[0, end_). Start resets the positions but keeps a buffer that an earlier input left.
 * The refilling calls first settle a byte-order mark and a pending LF, for both can move begin_.
 * ReadMore alone reads the file: it slides the unread bytes down, grows a full buffer, reads,
 * copies the new bytes out and marks them. Through all this buffer_offset_ + begin_ stays the
 * offset of the next unread byte.
 */
#include "engine/sima/sima_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/messages.h"
#include "engine/sima/line_marks.h"

namespace vastrel {
namespace {

constexpr size_t kInitialCapacity = 128 * 1024;
// A file well below the usual buffer gets one of its own size, at least
// the smallest.
constexpr size_t kSmallFile = 64 * 1024;
constexpr size_t kSmallestCapacity = 4 * 1024;
constexpr size_t kLongestLine = size_t{1} << 30;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void ThrowForErrno(int error) { throw EInOutError::ForErrno(error); }

}  // namespace

SimaLineReader::SimaLineReader(Env& env) : env_(env) {}

SimaLineReader::~SimaLineReader() = default;

bool SimaLineReader::Open(const std::string& name) {
  file_.reset();
  // An empty name would not name a file; standard input is never read.
  if (name.empty() || name.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  std::unique_ptr<File> file = env_.OpenToRead(name);
  if (file == nullptr) return false;
  const int error = file->Status(&status_) != 0 ? errno : status_.IsFolder() ? EISDIR : 0;
  if (error != 0) {
    (void)file->Close();  // the failure told is the status's
    errno = error;
    return false;
  }
  Start(std::move(file));
  return true;
}

void SimaLineReader::Open(std::unique_ptr<File> file) {
  status_ = {};
  (void)file->Status(&status_);  // a file that cannot tell it keeps an empty status
  Start(std::move(file));
}

void SimaLineReader::Start(std::unique_ptr<File> file) {
  if (buffer_ == nullptr) {
    size_t capacity = kInitialCapacity;
    if (status_.IsRegular() && status_.size < kSmallFile) {
      // The extra byte lets the read that finds the end run without growing the buffer: 10,000
      // bytes get a capacity of 10,001.
      capacity = std::max(static_cast<size_t>(status_.size) + 1, kSmallestCapacity);
    }
    Allocate(capacity, 0);
  }
  file_ = std::move(file);
  begin_ = end_ = 0;
  buffer_offset_ = line_start_ = 0;
  eof_ = false;
  skip_lf_ = false;
  at_start_ = true;
  byte_order_mark_ = false;
}

// Bytes already buffered are not written, so a whole copy needs this call before the first read.
void SimaLineReader::CopyInto(std::unique_ptr<File> copy) {
  copy_ = std::move(copy);
  copied_ = 0;
}

bool SimaLineReader::AtEndRefilling() {
  if (at_start_) SkipByteOrderMark();
  SkipPendingLf();
  return !Fill() || buffer_[begin_] == kEndOfFile;
}

std::string_view SimaLineReader::ReadLineRefilling() {
  if (at_start_) SkipByteOrderMark();
  SkipPendingLf();
  // Taken after both skips, so a line does not start at a byte-order mark or at the LF of a CR LF.
  line_start_ = buffer_offset_ + static_cast<int64_t>(begin_);
  size_t scanned = begin_;  // bytes before this hold no line end
  for (;;) {
    const char* const data = buffer_.get();
    const size_t stop = FindMark(stops_.get(), scanned, end_);
    if (stop < end_ || eof_) {
      const std::string_view line(data + begin_, stop - begin_);
      line_begin_ = begin_;
      line_end_ = stop;
      begin_ = stop;
      if (stop < end_ && data[stop] == kCarriageReturn) {
        ++begin_;
        skip_lf_ = true;
        // When the CR is the last buffered byte, skip_lf_ stays set for the next call: reading on
        // here would move the bytes under `line`.
        SkipBufferedLf();
      } else if (stop < end_ && data[stop] == kLineFeed) {
        ++begin_;
      }
      return line;
    }
    // With begin_ 100 and end_ 300, the 200 bytes searched land at 0 to 199, so the search resumes
    // at 200.
    scanned = stop - begin_;  // ReadMore moves the unread bytes to the front
    ReadMore();
  }
}

void SimaLineReader::Seek(int64_t offset) {
  at_start_ = false;
  skip_lf_ = false;
  // The buffer's end counts as inside: the file's own offset stands there, and the next read
  // carries on from it.
  if (offset >= buffer_offset_ && offset <= buffer_offset_ + static_cast<int64_t>(end_)) {
    begin_ = static_cast<size_t>(offset - buffer_offset_);
    return;
  }
  if (file_->Seek(static_cast<uint64_t>(offset)) != offset) ThrowForErrno(errno);
  buffer_offset_ = offset;
  begin_ = end_ = 0;
  eof_ = false;
}

void SimaLineReader::Close() {
  // Linux releases the descriptor even when close is interrupted.
  if (file_ == nullptr) return;
  // Moved out first, so file_ is null even when this throws, and a second call does nothing.
  const std::unique_ptr<File> file = std::move(file_);
  if (file->Close() != 0 && errno != EINTR) ThrowForErrno(errno);
}

bool SimaLineReader::Fill() {
  while (begin_ == end_ && !eof_) ReadMore();
  return begin_ < end_;
}

void SimaLineReader::Allocate(size_t capacity, size_t kept) {
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  if (kept > 0) std::memcpy(buffer.get(), buffer_.get(), kept);
  buffer_ = std::move(buffer);
  // Zero-filled: FindMark may read the word after the last one marked.
  stops_ = std::make_unique<uint64_t[]>(MarkWordsFor(capacity));
  commas_ = std::make_unique<uint64_t[]>(MarkWordsFor(capacity));
  capacity_ = capacity;
  MarkLineBytes(buffer_.get(), 0, kept, stops_.get(), commas_.get());
}

void SimaLineReader::ReadMore() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    buffer_offset_ += static_cast<int64_t>(begin_);
    begin_ = 0;
    // A mark's bit is its byte's position, so the move makes the marks stale, and the marking
    // after the read starts only near the old end.
    MarkLineBytes(buffer_.get(), 0, end_, stops_.get(), commas_.get());
  }
  if (file_ == nullptr) {
    eof_ = true;
    return;
  }
  // begin_ is 0 here, so a full buffer is all unread; from 128 KiB, 13 doublings reach 1 GiB,
  // where the next one fails.
  if (end_ == capacity_) {
    if (capacity_ >= kLongestLine) throw Failure(MessageText(Message::kLineTooLong));
    Allocate(capacity_ * 2, end_);
  }
  int64_t count;
  do {
    count = file_->Read(buffer_.get() + end_, capacity_ - end_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowForErrno(errno);
  if (count == 0) eof_ = true;
  if (copy_ != nullptr) WriteCopy(buffer_.get() + end_, static_cast<size_t>(count));
  // The word that holds end_ may be partly filled and is marked again whole: with end_ 100,
  // marking restarts at word 1, byte 64.
  const size_t first_word = end_ / kBytesPerMarkWord;
  end_ += static_cast<size_t>(count);
  MarkLineBytes(buffer_.get(), first_word, end_, stops_.get(), commas_.get());
}

void SimaLineReader::WriteCopy(const char* data, size_t size) {
  if (const int error = WriteAllAt(*copy_, data, size, copied_)) {
    throw EInOutError::ForErrno(error, MessageText(Message::kCannotCopyInputToTemporary) + ": ");
  }
  copied_ += size;
}

void SimaLineReader::SkipPendingLf() {
  if (!skip_lf_) return;
  if (Fill() && buffer_[begin_] == kLineFeed) ++begin_;
  skip_lf_ = false;
}

// One read may bring fewer than three bytes, so it reads on until the mark can be told or the file
// ends.
void SimaLineReader::SkipByteOrderMark() {
  at_start_ = false;
  while (end_ - begin_ < kByteOrderMark.size() && !eof_) ReadMore();
  if (std::string_view(buffer_.get() + begin_, end_ - begin_).starts_with(kByteOrderMark)) {
    begin_ += kByteOrderMark.size();
    byte_order_mark_ = true;
  }
}

void SimaLineReader::SkipBufferedLf() {
  if (begin_ == end_) return;  // decided after the next read
  if (buffer_[begin_] == kLineFeed) ++begin_;
  skip_lf_ = false;
}

}  // namespace vastrel
