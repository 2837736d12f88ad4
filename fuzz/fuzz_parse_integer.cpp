// Fuzzes ParseInteger with the input as one field, against a slow reference
// of the same rules written out plainly here. Both must give the same value,
// or both fail with EConvertError and the same message; anything else is a
// finding.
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

struct Outcome {
  bool converted = false;
  int32_t value = 0;
  std::string message;  // of the failure

  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  return outcome.converted ? "value " + std::to_string(outcome.value)
                           : "failure " + outcome.message;
}

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// The rules: the field is read up to its first NUL; spaces, then either an
// optional sign and decimal digits within the int32 range, or a hex prefix
// and hex digits of which at most eight are significant, taken as the 32-bit
// pattern; then nothing.
Outcome ReferenceParse(std::string_view field) {
  const std::string_view text = field.substr(0, field.find('\0'));
  const Outcome failure{false, 0, "'" + DecodeShiftJis(text) + "' は整数ではありません"};

  std::string_view body = text;
  while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  if (body.empty()) return failure;

  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!body.starts_with(prefix)) continue;
    const std::string_view digits = body.substr(prefix.size());
    if (digits.empty() || !AllOf(digits, "0123456789abcdefABCDEF")) return failure;
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 8) return failure;
    const uint32_t bits =
        significant.empty() ? 0 : std::stoul(std::string(significant), nullptr, 16);
    return {true, static_cast<int32_t>(bits), ""};
  }

  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || !AllOf(body, "0123456789")) return failure;
  const std::string_view significant = WithoutLeadingZeros(body);
  if (significant.size() > 10) return failure;
  int64_t value = significant.empty() ? 0 : std::stoll(std::string(significant));
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return failure;
  return {true, static_cast<int32_t>(value), ""};
}

Outcome EngineParse(std::string_view field) {
  try {
    return {true, ParseInteger(field), ""};
  } catch (const EConvertError& failure) {
    return {false, 0, failure.what()};
  }
}

}  // namespace
}  // namespace vastrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vastrel::fuzz;
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const Outcome expected = ReferenceParse(field);
  const Outcome actual = EngineParse(field);
  if (!(actual == expected)) {
    ReportFinding(field,
                  "ParseInteger gives " + Describe(actual) + ", the rules " + Describe(expected));
  }
  return 0;
}
