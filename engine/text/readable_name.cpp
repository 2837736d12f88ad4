/*
 * Turns name bytes into text for messages by trying three readings in turn, each seeing only names
 * that the ones before it refused.
 */
#include "engine/text/readable_name.h"

#include <cstdio>
#include <optional>

#include "engine/text/shift_jis.h"
#include "engine/text/utf8.h"

namespace vastrel {
namespace {

// The name decoded from code page 932, when every byte of it decodes.
std::optional<std::string> DecodedFromCodePage932(std::string_view name) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string decoded = DecodeShiftJis(name);
  // DecodeShiftJis reports no failure; U+FFFD in its output is the sign that some byte did not
  // decode.
  if (decoded.find(kReplacement) != std::string::npos) return std::nullopt;
  return decoded;
}

std::string Escaped(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      escaped += c;
      continue;
    }
    // Four characters and the NUL: byte 0x95 gives "\x95".
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    escaped += hex;
  }
  return escaped;
}

}  // namespace

std::string ReadableName(std::string_view name) {
  if (IsUtf8(name)) return std::string(name);
  if (std::optional<std::string> decoded = DecodedFromCodePage932(name)) return *decoded;
  return Escaped(name);
}

}  // namespace vastrel
