// Shift_JIS (code page 932) helpers for the bytes of a SIMA file and of file
// names.
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

// True when `byte` can open a double-byte Shift_JIS character (81-9F, E0-FC).
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when `byte` can close a double-byte Shift_JIS character (40-7E, 80-FC).
constexpr bool IsShiftJisTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The text as UTF-8, for quoting file content in a message and for readers
// that want names as text. A byte that does not decode becomes U+FFFD;
// nothing is dropped silently. Through code_page_tables.h: no system
// conversion is opened.
std::string DecodeShiftJis(std::string_view bytes);

}  // namespace vastrel
