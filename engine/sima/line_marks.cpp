/*
 * Scans text in 64-byte words and records in two parallel bitmaps where line stops and commas lie,
 * bit n of a word standing for its byte n. With SSE2, vector compares do the work; otherwise the
 * byte loop does. Both routes leave the words before first_word untouched, so marking can resume
 * at a word boundary.
 */
#include "engine/sima/line_marks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vastrel {
namespace {

constexpr bool IsLineStop(char byte) { return byte == '\r' || byte == '\n' || byte == '\x1A'; }

#if defined(__SSE2__)

// The marks of the 64 bytes at `data`, 16 at a time.
void MarkWord(const char* data, uint64_t& stops, uint64_t& commas) {
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i end_of_file = _mm_set1_epi8('\x1A');
  const __m128i comma = _mm_set1_epi8(',');
  uint64_t stop_bits = 0;
  uint64_t comma_bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
    const __m128i stop = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, line_feed)),
        _mm_cmpeq_epi8(bytes, end_of_file));
    // The mask has its lowest bit for the first byte in memory, so part 2's byte 3 lands on bit 35
    // of the word.
    const auto stop_mask = static_cast<uint16_t>(_mm_movemask_epi8(stop));
    const auto comma_mask = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    stop_bits |= uint64_t{stop_mask} << (16 * part);
    comma_bits |= uint64_t{comma_mask} << (16 * part);
  }
  stops = stop_bits;
  commas = comma_bits;
}

#endif

}  // namespace

void MarkLineBytesPlain(const char* data, size_t first_word, size_t size, uint64_t* stops,
                        uint64_t* commas) {
  const size_t end_word = (size + kBytesPerMarkWord - 1) / kBytesPerMarkWord;
  // Words are cleared first because the loop below only sets bits. The count is rounded up: 70
  // bytes take two words, the second with 6 bytes in use.
  for (size_t word = first_word; word < end_word; ++word) stops[word] = commas[word] = 0;
  for (size_t at = first_word * kBytesPerMarkWord; at < size; ++at) {
    const uint64_t bit = uint64_t{1} << (at % kBytesPerMarkWord);
    if (IsLineStop(data[at])) stops[at / kBytesPerMarkWord] |= bit;
    if (data[at] == ',') commas[at / kBytesPerMarkWord] |= bit;
  }
}

#if defined(__SSE2__)

void MarkLineBytes(const char* data, size_t first_word, size_t size, uint64_t* stops,
                   uint64_t* commas) {
  const size_t whole_words = size / kBytesPerMarkWord;
  size_t word = first_word;
  for (; word < whole_words; ++word) {
    MarkWord(data + word * kBytesPerMarkWord, stops[word], commas[word]);
  }
  // A size that is a multiple of 64 has no partial word left, and stops and commas need no entry
  // beyond the last whole one.
  if (word * kBytesPerMarkWord >= size) return;
  // The last bytes, padded with bytes that mark nothing.
  char padded[kBytesPerMarkWord] = {};
  // Loading straight from data here would read past its end, since MarkWord takes a full 64 bytes.
  std::memcpy(padded, data + word * kBytesPerMarkWord, size - word * kBytesPerMarkWord);
  MarkWord(padded, stops[word], commas[word]);
}

#else

void MarkLineBytes(const char* data, size_t first_word, size_t size, uint64_t* stops,
                   uint64_t* commas) {
  MarkLineBytesPlain(data, first_word, size, stops, commas);
}

#endif

}  // namespace vastrel
