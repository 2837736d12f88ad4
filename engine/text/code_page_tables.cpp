#include "engine/text/code_page_tables.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vastrel {
namespace {

struct CodeMapping {
  uint32_t from;
  uint32_t to;
};

#include "engine/text/code_page_tables.inc"

// Code page 932's two directions as arrays indexed by code and by
// character (code page 932 holds nothing beyond the Basic Multilingual
// Plane, and its codes have two bytes at most), made from the tables at the
// first lookup: a name's characters cost one load each.
class CodePage932Arrays {
 public:
  static constexpr uint16_t kNone = 0xFFFF;  // no code, and no character

  CodePage932Arrays() {
    characters_.fill(kNone);
    codes_.fill(kNone);
    for (const CodeMapping& mapping : kCodePage932ToUnicode) {
      characters_[mapping.from] = static_cast<uint16_t>(mapping.to);
    }
    for (const CodeMapping& mapping : kUnicodeToCodePage932) {
      codes_[mapping.from] = static_cast<uint16_t>(mapping.to);
    }
  }

  uint16_t Character(uint32_t code) const { return code <= 0xFFFF ? characters_[code] : kNone; }
  uint16_t Code(char32_t character) const {
    return character <= 0xFFFF ? codes_[character] : kNone;
  }

 private:
  std::array<uint16_t, 0x10000> characters_;
  std::array<uint16_t, 0x10000> codes_;
};

const CodePage932Arrays& Arrays() {
  static const CodePage932Arrays arrays;
  return arrays;
}

template <size_t kSize>
std::optional<uint32_t> Find(const CodeMapping (&table)[kSize], uint32_t from) {
  const CodeMapping* found =
      std::lower_bound(std::begin(table), std::end(table), from,
                       [](const CodeMapping& mapping, uint32_t key) { return mapping.from < key; });
  if (found == std::end(table) || found->from != from) return std::nullopt;
  return found->to;
}

}  // namespace

std::optional<char32_t> CodePage932Character(uint32_t code) {
  const uint16_t character = Arrays().Character(code);
  if (character == CodePage932Arrays::kNone) return std::nullopt;
  return character;
}

std::optional<uint32_t> CodePage932Code(char32_t character) {
  const uint16_t code = Arrays().Code(character);
  if (code == CodePage932Arrays::kNone) return std::nullopt;
  return code;
}

std::optional<char32_t> EucJpCharacter(uint32_t code) { return Find(kEucJpToUnicode, code); }

}  // namespace vastrel
