#include "engine/text/shift_jis.h"

#include <cstdint>
#include <optional>

#include "engine/text/code_page_tables.h"
#include "engine/text/utf8.h"

namespace vastrel {

std::string DecodeShiftJis(std::string_view bytes) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    std::optional<char32_t> character = CodePage932Character(byte);
    size_t length = 1;
    if (!character && i + 1 < bytes.size()) {
      character = CodePage932Character(static_cast<uint32_t>(byte) << 8 |
                                       static_cast<unsigned char>(bytes[i + 1]));
      length = 2;
    }
    // An undecodable byte, or a lead byte cut short, stands for itself
    // alone: the byte after it is read afresh.
    if (!character) length = 1;
    AppendUtf8(character.value_or(kReplacement), out);
    i += length;
  }
  return out;
}

}  // namespace vastrel
