// UTF-8 sequences, as the encoding guess, the recoder and the messages read
// them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vastrel {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when
// it does not start with one (overlong forms and surrogates are invalid).
size_t Utf8SequenceLength(std::string_view text);

// True when `text` is valid UTF-8 throughout.
bool IsUtf8(std::string_view text);

// The character of a valid sequence of `length` bytes at the start of
// `text` (as Utf8SequenceLength gave it).
char32_t Utf8Character(std::string_view text, size_t length);

// Appends `character` to `out` as UTF-8.
void AppendUtf8(char32_t character, std::string& out);

}  // namespace vastrel
