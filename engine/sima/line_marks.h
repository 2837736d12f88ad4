// Where a buffer's lines and fields end, found in one pass over its bytes.
//
// MarkLineBytes sets one bit for every byte of a buffer in each of two
// arrays of marks: in `stops` when the byte is CR, LF or 0x1A (where a line
// stops), in `commas` when it is a comma. Byte i has bit i % 64 of word
// i / 64. The reader marks each buffer once as it is read, and finds its line
// ends and field ends by the marks alone (FindMark), without another look at
// the bytes. An array of marks for `size` bytes has MarkWordsFor(size)
// words, the last of which only FindMark reads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vastrel {

constexpr size_t kBytesPerMarkWord = 64;

constexpr size_t MarkWordsFor(size_t size) { return size / kBytesPerMarkWord + 2; }

// Marks data[kBytesPerMarkWord * first_word, size): the words from
// `first_word` to the one of the last byte are written whole, with 0 for the
// bits past `size`; the words after it are left as they are. SSE2 on
// x86-64, MarkLineBytesPlain elsewhere.
void MarkLineBytes(const char* data, size_t first_word, size_t size, uint64_t* stops,
                   uint64_t* commas);

// The same, a byte at a time: the reference of the fast marking.
void MarkLineBytesPlain(const char* data, size_t first_word, size_t size, uint64_t* stops,
                        uint64_t* commas);

// The marks of the bytes from `at` on: bit k for byte at + k, for k below
// kMarksAhead (the bits above may be 0 where marks are set). Read as bytes,
// 8 from the one that holds bit `at`.
constexpr size_t kMarksAhead = 56;
inline uint64_t MarksFrom(const uint64_t* marks, size_t at) {
  static_assert(std::endian::native == std::endian::little, "bit i of a word is in byte i / 8");
  uint64_t bits;
  std::memcpy(&bits, reinterpret_cast<const char*>(marks) + at / 8, sizeof bits);
  return bits >> (at % 8);
}

// The first marked position in [at, end) of `marks`, which hold the marks of
// the bytes up to `end`; `end` when none is.
inline size_t FindMark(const uint64_t* marks, size_t at, size_t end) {
  for (; at < end; at += kMarksAhead) {
    // A set bit is a mark, also one past kMarksAhead; one past `end` is
    // another line's, or left from an earlier buffer: the minimum drops it.
    if (const uint64_t ahead = MarksFrom(marks, at)) {
      return std::min(at + static_cast<size_t>(std::countr_zero(ahead)), end);
    }
  }
  return end;
}

}  // namespace vastrel
