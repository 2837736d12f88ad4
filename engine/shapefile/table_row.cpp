#include "engine/shapefile/table_row.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "engine/text/shift_jis.h"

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

// Copies `size` bytes, from kSize to 2 kSize, as two moves of kSize bytes
// that overlap unless `size` is 2 kSize.
template <size_t kSize>
void CopyTwoMoves(char* to, const char* from, size_t size) {
  char head[kSize];
  char tail[kSize];
  std::memcpy(head, from, kSize);
  std::memcpy(tail, from + size - kSize, kSize);
  std::memcpy(to, head, kSize);
  std::memcpy(to + size - kSize, tail, kSize);
}

// memcpy for at most 32 bytes (a cell) without a call.
void CopyShort(char* to, const char* from, size_t size) {
  if (size >= 16) {
    CopyTwoMoves<16>(to, from, size);
  } else if (size >= 8) {
    CopyTwoMoves<8>(to, from, size);
  } else if (size >= 4) {
    CopyTwoMoves<4>(to, from, size);
  } else if (size >= 2) {
    CopyTwoMoves<2>(to, from, size);
  } else if (size == 1) {
    *to = *from;
  }
}

// The text printf("%.*f", decimals, value) gives, right before `end` (at
// most 18 bytes), made from the decimal `number` that `value` is the nearest
// double to, where its reading found its digits; its length, or 0 when it is
// not a plain "-?digits.digits" without leading zeros, has more than 15
// digits up to its last decimal or the column's, or is a tie at the column's
// last decimal.
//
// Why its digits are printf's: write D for the text's value, m for its
// decimals, k for the column's and d for the double. |d - D| <= 2^-53 |d|
// and D 10^max(m,k) < 10^15, so d 10^k and D 10^k differ by less than
// 10^15 / 2^53 < 1/9 of 10^-(m-k) when m > k, of 1 otherwise. D 10^k is a
// whole N plus a remainder r: 0 when m <= k, else a multiple of 10^-(m-k),
// which the tie test keeps from being 1/2. So d 10^k lies on the same side
// of N + 1/2 as D 10^k: printf rounds it to N when the dropped digits are
// below "5", to N + 1 above, as the text does; its sign is the text's.
size_t FormatFromText(const DecimalText& number, int decimals, char* end) {
  const auto whole_size = static_cast<size_t>(number.whole_digits);
  if (whole_size == 0) return 0;
  const char* const begin = number.text.data();
  const char* const stop = begin + number.text.size();
  const char* const whole = begin + (*begin == '-');
  if (whole_size > 1 && *whole == '0') return 0;
  const auto integer_size = static_cast<size_t>(whole - begin) + whole_size;  // with the sign
  const auto fraction_size = static_cast<size_t>(number.decimals);
  const char* const fraction = stop - fraction_size;
  const auto kept = static_cast<size_t>(decimals);
  if (whole_size + std::max(fraction_size, kept) > 15) return 0;

  bool round_up = false;
  if (fraction_size > kept) {
    const char first_dropped = fraction[kept];
    round_up = first_dropped > '5';
    if (first_dropped == '5') {
      round_up = std::any_of(fraction + kept + 1, stop, [](char c) { return c != '0'; });
      if (!round_up) return 0;  // a tie: the double decides
    }
  }

  const size_t length = integer_size + (kept > 0 ? 1 + kept : 0);
  char* const cell = end - length;
  if (kept > 0 && fraction_size >= kept) {
    CopyShort(cell, begin, length);  // the text up to the last decimal kept
  } else {
    std::memcpy(cell, begin, integer_size);
    if (kept > 0) {
      cell[integer_size] = '.';
      std::memcpy(cell + integer_size + 1, fraction, fraction_size);
      std::memset(cell + integer_size + 1 + fraction_size, '0', kept - fraction_size);
    }
  }
  if (!round_up) return length;

  // One unit of the last decimal added, carried through the nines.
  char* const first_digit = cell + (whole - begin);
  for (char* digit = end; digit != first_digit;) {
    --digit;
    if (*digit == '.') continue;
    if (*digit != '9') {
      ++*digit;
      return length;
    }
    *digit = '0';
  }
  // All nines: a "1" ahead of the zeros, the sign moved ahead of it.
  if (first_digit != cell) cell[-1] = '-';
  first_digit[-1] = '1';
  return length + 1;
}

// The common cell in one copy: `format` writes its text right before the
// end of a row of blanks and gives its length, or 0 for none; when that fits
// the cell's `width`, the row's last `width` bytes are the whole cell.
// False, with the cell untouched, otherwise.
template <typename Format>
bool PutFittingCell(char* cell, size_t width, Format format) {
  char blanks[32];
  if (width > sizeof blanks) return false;
  std::memset(blanks, ' ', sizeof blanks);
  const size_t length = format(std::end(blanks));
  if (length == 0 || length > width) return false;
  CopyShort(cell, std::end(blanks) - width, width);
  return true;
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

TableRow::TableRow(std::span<const TableColumn> columns) {
  for (const TableColumn& column : columns) {
    offsets_.push_back(static_cast<int>(record_size_));
    widths_.push_back(column.width);
    decimals_.push_back(column.decimals);
    names_.emplace_back(column.name);
    record_size_ += static_cast<size_t>(column.width);
  }
}

void TableRow::SetNumber(int column, const char* text, size_t length) {
  char* cell = CellOf(column);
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
  const int decimals = decimals_[column];
  const bool fits =
      PutFittingCell(CellOf(column), static_cast<size_t>(widths_[column]),
                     [&](char* end) { return FormatFixedExactly(value, decimals, end); });
  if (fits) return;
  char text[kNumberCapacity];
  SetNumber(column, text, FormatFixed(value, decimals, text));
}

void TableRow::SetDouble(int column, double value, const DecimalText& text) {
  const int decimals = decimals_[column];
  const bool fits = PutFittingCell(CellOf(column), static_cast<size_t>(widths_[column]),
                                   [&](char* end) { return FormatFromText(text, decimals, end); });
  if (!fits) SetDouble(column, value);
}

void TableRow::SetString(int column, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  char* cell = CellOf(column);
  const size_t width = static_cast<size_t>(widths_[column]);
  const size_t length = ShiftJisPrefixLength(text, width);
  if (length < text.size()) MarkCut(column);
  if (length > 0) std::memcpy(cell, text.data(), length);
  std::memset(cell + length, ' ', width - length);
}

}  // namespace vastrel
