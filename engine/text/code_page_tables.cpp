#include "engine/text/code_page_tables.h"

#include <algorithm>
#include <iterator>

namespace vastrel {
namespace {

struct CodeMapping {
  uint32_t from;
  uint32_t to;
};

#include "engine/text/code_page_tables.inc"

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
  return Find(kCodePage932ToUnicode, code);
}

std::optional<uint32_t> CodePage932Code(char32_t character) {
  return Find(kUnicodeToCodePage932, character);
}

std::optional<char32_t> EucJpCharacter(uint32_t code) { return Find(kEucJpToUnicode, code); }

}  // namespace vastrel
