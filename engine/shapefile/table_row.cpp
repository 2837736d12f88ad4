#include "engine/shapefile/table_row.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "engine/sima/shift_jis.h"

namespace vastrel {
namespace {

// Room for any double printed with its decimals ("%.3f" of DBL_MAX needs 314).
constexpr size_t kNumberCapacity = 400;

constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// Exact fixed formatting for the common case: the value times 10^decimals,
// rounded half to even as printf rounds, fits 64 bits. The text goes right
// before `end` (at most 22 bytes); returns its length, or 0 for any other
// value.
size_t FormatFixedExactly(double value, int decimals, char* end) {
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return 0;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased_exponent == 0x7FF) return 0;  // infinity or NaN
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent;  // value = mantissa * 2^exponent
  if (biased_exponent == 0) {
    exponent = -1074;
  } else {
    mantissa |= uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }

  using u128 = unsigned __int128;
  const u128 scaled = static_cast<u128>(mantissa) * kPowersOfTen[decimals];
  uint64_t units;  // value * 10^decimals, rounded
  if (exponent >= 0) {
    if (exponent >= 64 || (scaled >> (64 - exponent)) != 0) return 0;
    units = static_cast<uint64_t>(scaled << exponent);
  } else if (-exponent >= 127) {
    units = 0;  // far below half a unit
  } else {
    const int shift = -exponent;
    const u128 quotient = scaled >> shift;
    const u128 remainder = scaled & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    if ((quotient >> 64) != 0 || static_cast<uint64_t>(quotient) == UINT64_MAX) return 0;
    units = static_cast<uint64_t>(quotient);
    if (remainder > half || (remainder == half && (units & 1) != 0)) ++units;
  }

  // Written from the last digit back, dividing by constants only.
  char* p = end;
  for (int i = 0; i < decimals; ++i, units /= 10) *--p = static_cast<char>('0' + units % 10);
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  if (negative) *--p = '-';
  return static_cast<size_t>(end - p);
}

}  // namespace

size_t FormatFixed(double value, int decimals, char* out) {
  char text[24];
  if (const size_t length = FormatFixedExactly(value, decimals, std::end(text))) {
    std::memcpy(out, std::end(text) - length, length);
    return length;
  }
  return static_cast<size_t>(
      std::to_chars(out, out + kNumberCapacity, value, std::chars_format::fixed, decimals).ptr -
      out);
}

size_t ShiftJisPrefixLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t length = 0;
  while (true) {
    const size_t next =
        length + (IsShiftJisLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1);
    if (next > limit) return length;
    length = next;
  }
}

TableRow::TableRow(std::span<const TableColumn> columns) : record_(1, ' ') {
  for (const TableColumn& column : columns) {
    offsets_.push_back(static_cast<int>(record_.size()));
    widths_.push_back(column.width);
    decimals_.push_back(column.decimals);
    names_.emplace_back(column.name);
    record_.resize(record_.size() + static_cast<size_t>(column.width), ' ');
  }
}

void TableRow::SetNumber(int column, const char* text, size_t length) {
  char* cell = record_.data() + offsets_[column];
  const size_t width = static_cast<size_t>(widths_[column]);
  if (length >= width) {
    std::memcpy(cell, text, width);
    if (length > width) MarkCut(column);
  } else {
    std::memset(cell, ' ', width - length);
    std::memcpy(cell + (width - length), text, length);
  }
}

void TableRow::SetInteger(int column, int32_t value) {
  char text[16];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  SetNumber(column, text, static_cast<size_t>(end - text));
}

void TableRow::SetDouble(int column, double value) {
  // The common cell in one copy: its text made right before the end of a
  // row of blanks, which then holds the whole cell.
  char blanks[32];
  std::memset(blanks, ' ', sizeof blanks);
  const size_t width = static_cast<size_t>(widths_[column]);
  const size_t length = FormatFixedExactly(value, decimals_[column], std::end(blanks));
  if (length != 0 && length <= width && width <= sizeof blanks) {
    std::memcpy(record_.data() + offsets_[column], std::end(blanks) - width, width);
    return;
  }
  char text[kNumberCapacity];
  SetNumber(column, text, FormatFixed(value, decimals_[column], text));
}

void TableRow::SetString(int column, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  char* cell = record_.data() + offsets_[column];
  const size_t width = static_cast<size_t>(widths_[column]);
  const size_t length = ShiftJisPrefixLength(text, width);
  if (length < text.size()) MarkCut(column);
  if (length > 0) std::memcpy(cell, text.data(), length);
  std::memset(cell + length, ' ', width - length);
}

}  // namespace vastrel
