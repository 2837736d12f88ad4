// The two passes over a SIMA input. Each pass reads the lines in order, cuts
// each line's record code, tells its kind once (record_kind.h) and hands it
// to the pass's handler with its place.
//
// The first pass reads the whole input, from its start or, for a caller's
// file, from where it stands. It leaves the lines from the first lot record
// ("D00", "B01", "D99") or the first point its handler leaves, whichever
// comes first, to the second pass, which reads from there on and never the
// lines before. An input that is not a regular file (a pipe, /dev/stdin) is
// copied into an unnamed temporary file as the first pass reads it, and the
// second pass reads the copy; a regular input is read again through the
// file the first pass opened, never through its name, and must not change
// before the second pass ends.
//
// A handler is a class with these members (the passes are templates, so
// that a handler's members inline):
//   first pass:  void SawByteOrderMark();  before line 1, when the input
//                                          starts with a UTF-8 mark
//                void Line(const LinePlace&, std::string_view code,
//                          RecordKind, std::string_view rest);  every line
//                bool Point(const LinePlace&, FieldCursor fields);
//                     an "A01": false when the point is left to the second
//                     pass
//   second pass: void Point(const LinePlace&, FieldCursor fields);
//                void StartLot(const LinePlace&, FieldCursor fields);
//                void AddLotVertex(const LinePlace&, FieldCursor fields);
//                void EndLot(const LinePlace&);
//   both:        void AfterLine();  after every line (the window's turn)
// `fields` are those behind the record code. A failure raised while a line
// is read or handled leaves with that line's number before its message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/sima/fields.h"
#include "engine/sima/line_place.h"
#include "engine/sima/record_kind.h"
#include "engine/sima/sima_reader.h"

namespace vastrel {

class SimaWalk {
 public:
  // Reads through `env`, which must outlive the walk.
  explicit SimaWalk(Env& env) : env_(env), reader_(env) {}

  // Opens the input `name`, or takes `caller_input` to read from where it
  // stands (`name` then only names it in messages). Raises EInOutError for
  // a folder or a file that cannot be opened.
  void Open(const std::string& name, std::unique_ptr<File> caller_input);
  // What the system says of the input as opened: its kind, device, inode,
  // size and modification time.
  const FileStatus& Status() const { return status_; }

  template <typename Handler>
  void ReadFirstPass(Handler& handler);
  // Where line 1 starts: the place of a lot before any "D00".
  int64_t FirstLineStart() const { return first_line_start_; }
  template <typename Handler>
  void ReadSecondPass(Handler& handler);
  // After the second pass: raises Failure when a regular input's size or
  // modification time has changed since it was opened, and closes it.
  void CloseInput();

 private:
  template <typename Handler, typename Handle>
  void Walk(int64_t first_line_number, Handler& handler, Handle handle);
  void LeaveFrom(const LinePlace& place) {
    if (first_left_.number == 0) first_left_ = place;
  }
  // Before the first pass: a copy of an input that can be read only once.
  void StartCopy();
  // After the first pass: the file or copy, at the first line left.
  void KeepForSecondPass();

  Env& env_;
  std::string name_;
  SimaLineReader reader_;
  FileStatus status_;
  int64_t start_ = 0;  // where a caller's file stood; -1 when it cannot tell
  bool regular_ = false;
  std::unique_ptr<File> second_pass_input_;
  LinePlace first_left_ = {0, 0};  // the first line left; number 0 for none
  int64_t first_line_start_ = 0;
  int64_t reader_base_ = 0;  // where the reader's offset 0 stands in the input
};

template <typename Handler, typename Handle>
void SimaWalk::Walk(int64_t first_line_number, Handler& handler, Handle handle) {
  for (int64_t line_number = first_line_number;; ++line_number) {
    try {
      if (reader_.AtEnd()) return;
      reader_.ReadLine();
      FieldCursor fields = reader_.LineFields();
      const std::string_view code = fields.Next();
      handle(LinePlace{line_number, reader_base_ + reader_.LineStart()}, code, fields);
    } catch (Failure& failure) {
      failure.NameLine(line_number);
      throw;
    }
    handler.AfterLine();
  }
}

template <typename Handler>
void SimaWalk::ReadFirstPass(Handler& handler) {
  if (!regular_) StartCopy();
  Walk(1, handler, [&](const LinePlace& place, std::string_view code, FieldCursor fields) {
    if (place.number == 1) {
      first_line_start_ = place.start;
      if (reader_.HadByteOrderMark()) handler.SawByteOrderMark();
    }
    const RecordKind kind = RecordKindOf(code);
    handler.Line(place, code, kind, fields.Rest());
    if (kind == RecordKind::kPoint) {
      if (!handler.Point(place, fields)) LeaveFrom(place);
    } else if (kind != RecordKind::kOther) {
      LeaveFrom(place);
    }
  });
  KeepForSecondPass();
}

template <typename Handler>
void SimaWalk::ReadSecondPass(Handler& handler) {
  reader_.Open(std::move(second_pass_input_));
  if (first_left_.number == 0) return;
  reader_base_ = first_left_.start;
  Walk(first_left_.number, handler,
       [&](const LinePlace& place, std::string_view code, FieldCursor fields) {
         switch (RecordKindOf(code)) {
           case RecordKind::kPoint:
             handler.Point(place, fields);
             break;
           case RecordKind::kLotStart:
             handler.StartLot(place, fields);
             break;
           case RecordKind::kLotVertex:
             handler.AddLotVertex(place, fields);
             break;
           case RecordKind::kLotEnd:
             handler.EndLot(place);
             break;
           case RecordKind::kOther:
             break;
         }
       });
}

}  // namespace vastrel
