#include "engine/sima/numbers.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/failures.h"
#include "engine/messages.h"
#include "engine/sima/fields.h"
#include "engine/text/shift_jis.h"

namespace vastrel {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// SIMA numbers use '.' whatever the locale: ',' separates the fields.
constexpr char kDecimalSeparator = '.';

// The value of a hexadecimal digit, or -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `text` up to its first NUL byte.
std::string_view UpToNul(std::string_view text) {
  if (text.empty()) return text;
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) return text;
  return text.substr(0, static_cast<const char*>(nul) - text.data());
}

// The messages quote the field only up to its first NUL: the bytes after it
// are never read, and a NUL would cut the message short.
[[noreturn]] void FailInteger(std::string_view field) {
  throw EConvertError(MessageText(Message::kNotInteger, {DecodeShiftJis(field)}));
}

[[noreturn]] void FailCoordinate(std::string_view field) {
  throw EConvertError(MessageText(Message::kNotFloat, {DecodeShiftJis(field)}));
}

// Reads hex digits from `text` starting at `pos` to its end; false when there
// is none, a byte that is no hex digit, or more than eight significant digits.
bool ReadHex(std::string_view text, size_t pos, uint32_t& value) {
  if (pos == text.size()) return false;
  value = 0;
  int significant = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = HexDigitValue(text[pos]);
    if (digit < 0) return false;
    if (value != 0 || digit != 0) ++significant;
    if (significant > 8) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return true;
}

// Reads decimal digits from `text` starting at `pos` to its end; false when
// there is none, a byte that is no digit, or a magnitude beyond `limit`.
bool ReadDecimal(std::string_view text, size_t pos, uint32_t limit, uint32_t& value) {
  if (pos == text.size()) return false;
  uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[pos] - '0');
    if (magnitude > limit) return false;
  }
  value = static_cast<uint32_t>(magnitude);
  return true;
}

// Exponent digits that keep coming once the exponent has reached this value
// make the text no number at all.
constexpr int kExponentCutoff = 500;

// Room for the normalized text of any ordinary coordinate; longer mantissas
// go through a string.
constexpr size_t kNormalizedCapacity = 128;

// What the normalized text holds besides the mantissa digits.
constexpr size_t kNormalizedOverhead = 10;

// The pieces of a syntactically valid coordinate.
struct CoordinateParts {
  bool negative = false;
  std::string_view whole;     // digits before the separator
  std::string_view fraction;  // digits after it
  int exponent = 0;           // signed
};

// Splits `text` into its pieces; false when it is not of the accepted form.
bool SplitCoordinate(std::string_view text, CoordinateParts& parts) {
  size_t pos = 0;
  const size_t size = text.size();
  auto digits_from = [&](size_t start) {
    while (pos < size && IsDigit(text[pos])) ++pos;
    return text.substr(start, pos - start);
  };

  while (pos < size && text[pos] == ' ') ++pos;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    parts.negative = text[pos] == '-';
    ++pos;
  }
  parts.whole = digits_from(pos);
  bool has_separator = false;
  if (pos < size && text[pos] == kDecimalSeparator) {
    has_separator = true;
    ++pos;
    parts.fraction = digits_from(pos);
  }
  if (parts.whole.empty() && !has_separator) return false;

  if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    bool exponent_negative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
      exponent_negative = text[pos] == '-';
      ++pos;
    }
    int exponent = 0;
    for (; pos < size && IsDigit(text[pos]); ++pos) {
      if (exponent >= kExponentCutoff) return false;
      exponent = exponent * 10 + (text[pos] - '0');
    }
    parts.exponent = exponent_negative ? -exponent : exponent;
  }

  while (pos < size && text[pos] == ' ') ++pos;
  return pos == size;
}

// Writes "-digits.digitse-exponent" to `out`, which has room for `capacity`
// bytes, NUL-terminated; gives the length, or 0 when it does not fit.
size_t WriteNormalized(const CoordinateParts& parts, char* out, size_t capacity) {
  // Sign, a '0' for an empty whole part, '.', 'e', the exponent's sign and at
  // most four digits, and the NUL.
  const size_t needed = parts.whole.size() + parts.fraction.size() + kNormalizedOverhead;
  if (needed > capacity) return 0;
  char* p = out;
  if (parts.negative) *p++ = '-';
  if (parts.whole.empty()) {
    *p++ = '0';
  } else {
    std::memcpy(p, parts.whole.data(), parts.whole.size());
    p += parts.whole.size();
  }
  if (!parts.fraction.empty()) {
    *p++ = '.';
    std::memcpy(p, parts.fraction.data(), parts.fraction.size());
    p += parts.fraction.size();
  }
  *p++ = 'e';
  p = std::to_chars(p, out + capacity - 1, parts.exponent).ptr;
  *p = '\0';
  return static_cast<size_t>(p - out);
}

// Reads the decimal digits at `p` up to `end` or the first other byte into
// `value`; gives where they end.
const char* ReadDigits(const char* p, const char* end, uint64_t& value) {
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  return p;
}

// A decimal of the plain form: an optional "-", then at most 16 digits with
// at most one '.' among them, at least one digit.
struct PlainDecimal {
  bool negative;
  size_t whole_digits;  // before the '.'
  size_t decimals;      // the digits after the '.'
  uint64_t digits;      // all digits read as one integer
};

// `text` as a plain decimal, in one pass; nothing for any other text.
std::optional<PlainDecimal> ReadPlainDecimal(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  const char* const whole_begin = p;
  const char* const whole_end = ReadDigits(p, end, digits);
  const char* fraction_begin = whole_end;
  const char* fraction_end = whole_end;
  if (whole_end != end && *whole_end == kDecimalSeparator) {
    fraction_begin = whole_end + 1;
    fraction_end = ReadDigits(fraction_begin, end, digits);
  }
  // Past 16 digits the integer may have wrapped.
  const size_t count =
      static_cast<size_t>((whole_end - whole_begin) + (fraction_end - fraction_begin));
  if (fraction_end != end || count == 0 || count > 16) return std::nullopt;
  return PlainDecimal{negative, static_cast<size_t>(whole_end - whole_begin),
                      static_cast<size_t>(fraction_end - fraction_begin), digits};
}

// The common coordinate with one division: the digits read as one integer
// within 2^53 and the power of ten of the decimals are both exact doubles,
// so the quotient is the correctly rounded value. Nothing for any other
// text, which then takes the general road; for this one, where its digits
// stand goes to `layout`.
std::optional<double> ParseShortDecimal(std::string_view text, DecimalText& layout) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                            1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
  const std::optional<PlainDecimal> decimal = ReadPlainDecimal(text);
  constexpr uint64_t kExactLimit = uint64_t{1} << 53;
  if (!decimal || decimal->digits > kExactLimit) return std::nullopt;
  layout.whole_digits = static_cast<int>(decimal->whole_digits);
  layout.decimals = static_cast<int>(decimal->decimals);
  const double magnitude = static_cast<double>(decimal->digits) / kPowersOfTen[decimal->decimals];
  return decimal->negative ? -magnitude : magnitude;
}

// A plain decimal integer of at most nine digits, which is always within
// the 32 bits: an optional "-" and the digits. Nothing for any other text,
// which then takes the general road.
std::optional<int32_t> ParseShortInteger(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t magnitude = 0;
  const char* const digits_end = ReadDigits(p, end, magnitude);
  if (digits_end != end || p == end || end - p > 9) return std::nullopt;
  const auto value = static_cast<int32_t>(magnitude);
  return negative ? -value : value;
}

// The value of a coordinate that std::from_chars found beyond the double
// range, judged in extended precision. Its digits are read as one integer,
// the exponent moved to match: without a decimal point the text reads the
// same in every locale.
double ConvertOutOfRange(const CoordinateParts& parts, std::string_view field) {
  std::string integral;
  if (parts.negative) integral += '-';
  integral += parts.whole.empty() ? std::string_view("0") : parts.whole;
  integral += parts.fraction;
  integral += 'e';
  integral += std::to_string(int64_t{parts.exponent} - static_cast<int64_t>(parts.fraction.size()));
  errno = 0;
  const long double value = std::strtold(integral.c_str(), nullptr);
  const bool range_error = errno == ERANGE;
  const long double magnitude = std::fabs(value);
  if (range_error && std::isinf(magnitude)) FailCoordinate(field);
  if (magnitude > static_cast<long double>(DBL_MAX)) throw EOverflow();
  return static_cast<double>(value);
}

double ConvertNormalized(const CoordinateParts& parts, const char* normalized, size_t length,
                         std::string_view field) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(normalized, normalized + length, value);
  if (error == std::errc::result_out_of_range) return ConvertOutOfRange(parts, field);
  if (error != std::errc() || end != normalized + length) FailCoordinate(field);
  return value;
}

// The general roads, out of line: the common fields then take no stack
// frame of theirs.
[[gnu::noinline]] int32_t ParseAnyInteger(std::string_view field) {
  const std::string_view text = UpToNul(field);
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size()) FailInteger(text);

  const char first = text[pos];
  const bool zero_x =
      first == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X');
  if (first == '$' || first == 'x' || first == 'X' || zero_x) {
    uint32_t bits = 0;
    if (!ReadHex(text, pos + (zero_x ? 2 : 1), bits)) FailInteger(text);
    return static_cast<int32_t>(bits);
  }

  const bool negative = first == '-';
  if (first == '+' || first == '-') ++pos;
  const uint32_t limit = negative ? 2147483648u : 2147483647u;
  uint32_t magnitude = 0;
  if (!ReadDecimal(text, pos, limit, magnitude)) FailInteger(text);
  // Two's complement negation keeps -2147483648 exact.
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

[[gnu::noinline]] double ParseAnyCoordinate(std::string_view trimmed) {
  CoordinateParts parts;
  const std::string_view text = UpToNul(trimmed);
  if (!SplitCoordinate(text, parts)) FailCoordinate(text);

  char normalized[kNormalizedCapacity];
  size_t length = WriteNormalized(parts, normalized, sizeof normalized);
  if (length != 0) return ConvertNormalized(parts, normalized, length, text);

  // A mantissa too long for the stack buffer.
  std::string long_normalized(parts.whole.size() + parts.fraction.size() + kNormalizedOverhead,
                              '\0');
  length = WriteNormalized(parts, long_normalized.data(), long_normalized.size());
  return ConvertNormalized(parts, long_normalized.data(), length, text);
}

}  // namespace

int32_t ParseInteger(std::string_view field) {
  if (const std::optional<int32_t> value = ParseShortInteger(field)) return *value;
  return ParseAnyInteger(field);
}

double ParseCoordinate(std::string_view field) {
  DecimalText text;
  return ParseCoordinate(field, text);
}

double ParseCoordinate(std::string_view field, DecimalText& text) {
  text = {.text = TrimBlanks(field)};
  if (text.text.empty()) return 0.0;
  if (const std::optional<double> value = ParseShortDecimal(text.text, text)) return *value;
  return ParseAnyCoordinate(text.text);
}

}  // namespace vastrel
