// Code page 932 (Shift_JIS as Windows writes it) and EUC-JP as glibc's
// iconv defines them, as tables built into the program, so that every
// platform converts a file's names to the same bytes. The tables are
// generated (scripts/generate-tables); a test compares them with iconv.
//
// A code is its bytes as one number, the first byte highest: 0x41 for "A",
// 0x8160 for 〜, 0x8FA2AF for a three-byte EUC-JP code.
#pragma once

#include <cstdint>
#include <optional>

namespace vastrel {

// The character of a code page 932 code; nothing for a code that stands for
// none.
std::optional<char32_t> CodePage932Character(uint32_t code);

// The code page 932 code of a character; nothing when code page 932 lacks
// it.
std::optional<uint32_t> CodePage932Code(char32_t character);

// The character of an EUC-JP code; nothing for a code that stands for none.
std::optional<char32_t> EucJpCharacter(uint32_t code);

}  // namespace vastrel
