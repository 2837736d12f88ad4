// Fuzzes ParseCoordinate against a slow reference of the same rules written
// out plainly here. The input is the field; the decimal separator is '.'.
//
// The reference checks the form itself and takes the value from strtold_l in
// the C locale on a normalized copy, then narrows it to double. Both must fail
// alike (EConvertError with the same message, or EOverflow), or give values
// of the same sign that differ by at most one unit in the last place: the
// reference rounds twice (to 80 bits, then to 64), the engine may round once.
#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/failures.h"
#include "engine/sima/numbers.h"
#include "engine/text/shift_jis.h"
#include "fuzz/fuzz_support.h"

namespace vastrel::fuzz {
namespace {

enum class Kind { kValue, kNotANumber, kOverflow };

struct Outcome {
  Kind kind = Kind::kValue;
  double value = 0.0;
  std::string message;          // of a failure
  long double extended = 0.0L;  // the reference's value before narrowing
};

std::string Describe(const Outcome& outcome) {
  if (outcome.kind != Kind::kValue) return "failure " + outcome.message;
  char text[64];
  std::snprintf(text, sizeof text, "value %.17g (%a)", outcome.value, outcome.value);
  return text;
}

bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string_view WithoutSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The exponent digits are read one by one; once the value has reached 500,
// another digit makes the text no number. The value grows with every digit,
// so only the value before the last digit matters. Gives false for that case.
bool ExponentValue(std::string_view digits, int& value) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() >= 5) return false;
  if (digits.size() == 4 && std::stoi(std::string(digits.substr(0, 3))) >= 500) return false;
  value = digits.empty() ? 0 : std::stoi(std::string(digits));
  return true;
}

// The rules: blanks (spaces, NULs) trimmed at both ends, empty is 0; read up
// to the first NUL; spaces, optional sign, digits, optional separator and
// digits (at least one digit or the separator), optional E or e with an
// optional sign and digits, spaces.
Outcome ReferenceParse(std::string_view field) {
  size_t first = 0;
  size_t last = field.size();
  while (first < last && (field[first] == ' ' || field[first] == '\0')) ++first;
  while (last > first && (field[last - 1] == ' ' || field[last - 1] == '\0')) --last;
  const std::string_view trimmed = field.substr(first, last - first);
  if (trimmed.empty()) return {Kind::kValue, 0.0, "", 0.0L};

  const std::string_view text = trimmed.substr(0, trimmed.find('\0'));
  const Outcome not_a_number{Kind::kNotANumber, 0.0,
                             "'" + DecodeShiftJis(text) + "' は浮動小数点数ではありません", 0.0L};

  const std::string_view body = WithoutSpaces(text);
  const size_t exponent_letter = body.find_first_of("Ee");
  std::string_view mantissa = body.substr(0, exponent_letter);
  bool negative = false;
  if (!mantissa.empty() && (mantissa.front() == '+' || mantissa.front() == '-')) {
    negative = mantissa.front() == '-';
    mantissa.remove_prefix(1);
  }
  const size_t separator_at = mantissa.find('.');
  const bool has_separator = separator_at != std::string_view::npos;
  const std::string_view whole = mantissa.substr(0, separator_at);
  const std::string_view fraction = has_separator ? mantissa.substr(separator_at + 1) : "";
  if (!AllDigits(whole) || !AllDigits(fraction)) return not_a_number;
  if (whole.empty() && !has_separator) return not_a_number;

  int exponent = 0;
  if (exponent_letter != std::string_view::npos) {
    std::string_view digits = body.substr(exponent_letter + 1);
    bool exponent_negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      exponent_negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (!AllDigits(digits) || !ExponentValue(digits, exponent)) return not_a_number;
    if (exponent_negative) exponent = -exponent;
  }

  const std::string normalized =
      std::string(negative ? "-" : "") + (whole.empty() ? "0" : std::string(whole)) + "." +
      (fraction.empty() ? "0" : std::string(fraction)) + "e" + std::to_string(exponent);
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const long double extended = strtold_l(normalized.c_str(), &end, c_locale);
  if (end != normalized.c_str() + normalized.size()) {
    ReportFinding(normalized, "the reference built text that strtold does not read whole");
  }
  if (std::isinf(extended)) return not_a_number;
  const double value = static_cast<double>(extended);
  if (std::isinf(value)) return {Kind::kOverflow, 0.0, "浮動小数点数のオーバーフロー", extended};
  return {Kind::kValue, value, "", extended};
}

Outcome EngineParse(std::string_view field) {
  try {
    return {Kind::kValue, ParseCoordinate(field), "", 0.0L};
  } catch (const EOverflow& failure) {
    return {Kind::kOverflow, 0.0, failure.what(), 0.0L};
  } catch (const EConvertError& failure) {
    return {Kind::kNotANumber, 0.0, failure.what(), 0.0L};
  }
}

bool WithinOneUlp(double actual, double expected) {
  if (std::signbit(actual) != std::signbit(expected)) return false;
  return actual == expected || actual == std::nextafter(expected, INFINITY) ||
         actual == std::nextafter(expected, -INFINITY);
}

// The one value where rounding twice decides the outcome: the midpoint
// between DBL_MAX and the next power of two rounds to infinity as a tie,
// though the text it came from may lie just below it and read as DBL_MAX.
bool OverflowByDoubleRounding(const Outcome& expected, const Outcome& actual) {
  const long double midpoint = static_cast<long double>(DBL_MAX) +
                               (std::ldexp(1.0L, 1024) - static_cast<long double>(DBL_MAX)) / 2;
  return expected.kind == Kind::kOverflow && actual.kind == Kind::kValue &&
         std::fabs(expected.extended) == midpoint && std::fabs(actual.value) == DBL_MAX &&
         std::signbit(actual.value) == std::signbit(expected.extended);
}

bool Agree(const Outcome& actual, const Outcome& expected) {
  if (OverflowByDoubleRounding(expected, actual)) return true;
  if (actual.kind != expected.kind) return false;
  if (actual.kind != Kind::kValue) return actual.message == expected.message;
  return WithinOneUlp(actual.value, expected.value);
}

}  // namespace
}  // namespace vastrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vastrel::fuzz;
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const Outcome expected = ReferenceParse(field);
  const Outcome actual = EngineParse(field);
  if (!Agree(actual, expected)) {
    ReportFinding(field, "ParseCoordinate(field) gives " + Describe(actual) + ", the rules " +
                             Describe(expected));
  }
  return 0;
}
