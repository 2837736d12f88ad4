// Cutting the comma-separated fields of a SIMA record.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/sima/line_marks.h"

namespace vastrel {

// Cuts the first field off `rest` and gives it; `rest` keeps what followed
// the field's comma, or becomes empty when there is none. Nothing is trimmed.
inline std::string_view SplitField(std::string_view& rest) {
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) {
    const std::string_view field = rest;
    rest.remove_prefix(rest.size());  // empty, but still pointing into the line
    return field;
  }
  const std::string_view field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return field;
}

// The fields of a line, cut one at a time from the left as SplitField cuts
// them: at the commas that the reader marked (line_marks.h), or at those
// found by searching the text. The fields are views of the line's bytes.
class FieldCursor {
 public:
  // The fields of `text`, found by searching: any text converts, as a
  // record's text that is not the reader's line (a line recoded into code
  // page 932, say).
  FieldCursor(std::string_view text)  // NOLINT(google-explicit-constructor)
      : data_(text.data()), at_(0), end_(text.size()) {}
  // The fields of data[at, end), whose commas `commas` marks; `commas`
  // must outlive the cursor.
  FieldCursor(const char* data, size_t at, size_t end, const uint64_t* commas)
      : data_(data), at_(at), end_(end), commas_(commas), window_at_(at), window_(Window(at)) {}

  // The next field; Rest() keeps what follows its comma, or becomes empty
  // when there is none. Inline: a line's common field costs a few
  // instructions.
  std::string_view Next() {
    if (commas_ == nullptr || window_ == 0) [[unlikely]]
      return NextOutsideWindow();
    const size_t comma = window_at_ + static_cast<size_t>(std::countr_zero(window_));
    window_ &= window_ - 1;
    const std::string_view field(data_ + at_, comma - at_);
    at_ = comma + 1;
    return field;
  }

  // What follows the fields cut so far.
  std::string_view Rest() const { return {data_ + at_, end_ - at_}; }

 private:
  // The marked commas of [from, from + kMarksAhead) before end_.
  uint64_t Window(size_t from) const {
    if (from >= end_) return 0;
    const size_t span = std::min(end_ - from, kMarksAhead);
    return MarksFrom(commas_, from) & ((uint64_t{1} << span) - 1);
  }
  // Next() when the text is searched, or its window holds no comma; out
  // of line, as it is rare in a marked line.
  [[gnu::noinline]] std::string_view NextOutsideWindow() {
    size_t comma = end_;
    if (commas_ == nullptr) {
      const size_t found = Rest().find(',');
      if (found != std::string_view::npos) comma = at_ + found;
    } else {
      while (window_ == 0 && window_at_ + kMarksAhead < end_) {
        window_at_ += kMarksAhead;
        window_ = Window(window_at_);
      }
      if (window_ != 0) return Next();
    }
    const std::string_view field(data_ + at_, comma - at_);
    at_ = comma < end_ ? comma + 1 : end_;
    return field;
  }

  const char* data_;
  size_t at_;
  size_t end_;
  const uint64_t* commas_ = nullptr;  // none: searched
  // The commas not yet cut of [window_at_, window_at_ + kMarksAhead).
  size_t window_at_ = 0;
  uint64_t window_ = 0;
};

// `text` without the spaces and NUL bytes at its start and end.
inline std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vastrel
