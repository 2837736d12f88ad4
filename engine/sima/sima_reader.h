// Reads a SIMA file line by line through a buffer of its own.
//
// A line ends at CR LF, at a lone CR or at a lone LF (CR CR LF is a line and
// an empty line). A 0x1A byte ends the input wherever it stands. The last
// line is read without a line end. A line longer than 1 GiB fails: no survey
// has one, and /dev/zero must not take all memory. A UTF-8 byte-order mark at
// the start of the file is skipped; otherwise the file is never decoded:
// lines are the file's bytes. Each buffer is marked once as it is read
// (line_marks.h): its line ends and field ends are found by the marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/env.h"
#include "engine/sima/fields.h"
#include "engine/sima/line_marks.h"

namespace vastrel {

class SimaLineReader {
 public:
  // Reads through `env`, which must outlive the reader.
  explicit SimaLineReader(Env& env);
  ~SimaLineReader();
  SimaLineReader(const SimaLineReader&) = delete;
  SimaLineReader& operator=(const SimaLineReader&) = delete;

  // Opens `name` for reading. False, with errno set, when it cannot be
  // opened: no such file, access denied, a folder, an empty name.
  [[nodiscard]] bool Open(const std::string& name);

  // Reads `file` from its current offset.
  void Open(std::unique_ptr<File> file);

  // What the system says of the open file: its kind, device and inode.
  const FileStatus& Status() const { return status_; }

  // From now on every byte read from the file is also written to `copy`,
  // from its start, without moving its offset; a failed write raises
  // EInOutError. ReleaseCopy() gives it back, read to where the reader was.
  void CopyInto(std::unique_ptr<File> copy);
  std::unique_ptr<File> ReleaseCopy() { return std::move(copy_); }

  // True when the file started with a UTF-8 byte-order mark; known once
  // AtEnd or ReadLine has been called.
  bool HadByteOrderMark() const { return byte_order_mark_; }

  // True at the end of the file or at a 0x1A byte. Does not move the reader.
  // Raises EInOutError when the system fails to read. Inline, as ReadLine:
  // a line within the buffer costs no call.
  bool AtEnd() {
    if (at_start_ || skip_lf_ || begin_ == end_) [[unlikely]]
      return AtEndRefilling();
    return buffer_[begin_] == kEndOfFile;
  }

  // The next line without its line end. The view stays valid until the next
  // call on the reader. Raises EInOutError when the system fails to read;
  // a line is given whole or not at all.
  std::string_view ReadLine() {
    const size_t stop = FindMark(stops_.get(), begin_, end_);
    // A line end of the buffer's last byte may be a CR whose LF is to come.
    if (at_start_ || skip_lf_ || stop + 1 >= end_) [[unlikely]]
      return ReadLineRefilling();
    const char* const data = buffer_.get();
    line_start_ = buffer_offset_ + static_cast<int64_t>(begin_);
    line_begin_ = begin_;
    line_end_ = stop;
    // Past CR, LF or CR LF; a 0x1A stays, to end the input.
    const char stop_byte = data[stop];
    begin_ = stop + (stop_byte != kEndOfFile) + (stop_byte == '\r' && data[stop + 1] == '\n');
    return {data + line_begin_, stop - line_begin_};
  }

  // The fields of the line that ReadLine gave last, cut at the marks of its
  // commas; valid as long as that line's view.
  FieldCursor LineFields() const {
    return FieldCursor(buffer_.get(), line_begin_, line_end_, commas_.get());
  }

  // Where the line that ReadLine gave last begins, as a byte offset from
  // where the reader began reading (the file's start for Open(name)).
  int64_t LineStart() const { return line_start_; }

  // Moves the reader to `offset`, the start of a line that LineStart gave,
  // of a file opened by name. An offset within the bytes the buffer holds
  // costs no system call. Raises EInOutError when the system fails to seek.
  void Seek(int64_t offset);

  // Gives the file back, open, read to where the reader has read it.
  std::unique_ptr<File> ReleaseFile() { return std::move(file_); }

  // Closes the file; raises EInOutError when the system reports a failure.
  // The destructor closes a file left open, quietly.
  void Close();

 private:
  static constexpr char kEndOfFile = '\x1A';
  // AtEnd and ReadLine at the start, after a CR at the buffer's end, and
  // where the buffer needs more of the file.
  bool AtEndRefilling();
  std::string_view ReadLineRefilling();
  // Makes at least one unread byte available unless the file is exhausted.
  // Returns false at the end of the file.
  bool Fill();
  // Moves the unread bytes to the front of the buffer, grows it when they
  // fill it, reads once from the file and marks what changed. Sets eof_
  // when nothing came.
  void ReadMore();
  // A buffer of `capacity` bytes with its marks, holding the first `kept`
  // bytes of the one before, marked.
  void Allocate(size_t capacity, size_t kept);
  // Appends what ReadMore read to the copy.
  void WriteCopy(const char* data, size_t size);
  void Start(std::unique_ptr<File> file);
  // Drops the LF that completes a CR LF line end once the next byte is known.
  void SkipPendingLf();
  // The same, when the next byte is already in the buffer.
  void SkipBufferedLf();
  // Skips a byte-order mark at the start of the file; called while
  // at_start_.
  void SkipByteOrderMark();

  Env& env_;
  std::unique_ptr<File> file_;
  FileStatus status_;
  std::unique_ptr<File> copy_;
  size_t copied_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  // The marks of buffer_[0, end_) (line_marks.h), for capacity_ bytes.
  std::unique_ptr<uint64_t[]> stops_, commas_;
  size_t begin_ = 0;           // first unread byte
  size_t end_ = 0;             // one past the last byte read from the file
  int64_t buffer_offset_ = 0;  // where the buffer's first byte stands in the file
  int64_t line_start_ = 0;
  size_t line_begin_ = 0, line_end_ = 0;  // the last line ReadLine gave, in the buffer
  bool eof_ = false;
  bool skip_lf_ = false;  // the last line ended in CR: an LF next belongs to it
  bool at_start_ = true;  // nothing read yet: a byte-order mark may follow
  bool byte_order_mark_ = false;
};

}  // namespace vastrel
