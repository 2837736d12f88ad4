// Shift_JIS (code page 932) helpers for the bytes of a SIMA file.
#pragma once

#include <memory>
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

// The text as UTF-8, for quoting file content in a message. A byte that does
// not decode becomes U+FFFD; nothing is dropped silently.
std::string DecodeShiftJis(std::string_view bytes);

// DecodeShiftJis through one conversion kept open, for a caller that decodes
// name after name. Not for use on several threads at once.
class ShiftJisDecoder {
 public:
  ShiftJisDecoder();
  ShiftJisDecoder(const ShiftJisDecoder&) = delete;
  ShiftJisDecoder& operator=(const ShiftJisDecoder&) = delete;

  std::string Decode(std::string_view bytes);

 private:
  struct Closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Closer> handle_;  // null when iconv lacks CP932
};

}  // namespace vastrel
