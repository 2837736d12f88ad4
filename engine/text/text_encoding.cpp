#include "engine/text/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/text/code_page_tables.h"
#include "engine/text/shift_jis.h"
#include "engine/text/utf8.h"

namespace vastrel {
namespace {

constexpr std::string_view kGeta = "\x81\xAC";  // 〓 in code page 932

struct NamedEncoding {
  TextEncoding encoding;
  std::string_view name;
};

constexpr NamedEncoding kEncodings[] = {
    {TextEncoding::kShiftJis, "shift_jis"},
    {TextEncoding::kUtf8, "utf-8"},
    {TextEncoding::kEucJp, "euc-jp"},
};

const NamedEncoding& EntryOf(TextEncoding encoding) {
  for (const NamedEncoding& entry : kEncodings) {
    if (entry.encoding == encoding) return entry;
  }
  return kEncodings[0];
}

// The length of the EUC-JP character that starts with `lead`.
size_t EucJpLength(unsigned char lead) {
  if (lead == 0x8F) return 3;
  return lead >= 0x8E ? 2 : 1;
}

// The length of the EUC-JP character at the start of `text`, which starts
// above 0x7F: 0 when it is none.
size_t EucJpCharacterLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto in_row = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  if (byte(0) == 0x8E) return text.size() >= 2 && byte(1) >= 0xA1 && byte(1) <= 0xDF ? 2 : 0;
  if (byte(0) == 0x8F) return text.size() >= 3 && in_row(byte(1)) && in_row(byte(2)) ? 3 : 0;
  return in_row(byte(0)) && text.size() >= 2 && in_row(byte(1)) ? 2 : 0;
}

// The first position from `i` on that holds a byte above 0x7F, or the end.
size_t SkipAscii(std::string_view line, size_t i) {
  while (i + sizeof(uint64_t) <= line.size()) {
    uint64_t word;
    std::memcpy(&word, line.data() + i, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
    i += sizeof word;
  }
  while (i < line.size() && static_cast<unsigned char>(line[i]) < 0x80) ++i;
  return i;
}

// True when every byte above 0x7F of `text` is a half-width katakana or
// opens a double-byte Shift_JIS character that the next byte closes.
bool IsShiftJis(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
    if (!IsShiftJisLeadByte(byte) || i + 1 == text.size() ||
        !IsShiftJisTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    ++i;
  }
  return true;
}

// Lead bytes to which code page 932 assigns characters (not the user-defined
// F0-F9).
constexpr bool IsAssignedLead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x84) || (byte >= 0x87 && byte <= 0x9F) ||
         (byte >= 0xE0 && byte <= 0xEA) || byte == 0xED || byte == 0xEE ||
         (byte >= 0xFA && byte <= 0xFC);
}

// True when the half-width katakana `kana` may follow `before`, the
// half-width katakana before it (0 after anything else): a sound mark only
// after a kana that takes it, a small kana, "ｰ" or a mark never first.
constexpr bool FitsAfter(unsigned char kana, unsigned char before) {
  const bool takes_voiced =
      before == 0xB3 || (before >= 0xB6 && before <= 0xC4) || (before >= 0xCA && before <= 0xCE);
  if (kana == 0xDE) return takes_voiced;                      // ﾞ
  if (kana == 0xDF) return before >= 0xCA && before <= 0xCE;  // ﾟ
  if (kana >= 0xA7 && kana <= 0xB0) return before != 0;       // ｧ to ｯ, ｰ
  return true;
}

// True when the Shift_JIS reading of `line` shows that no Shift_JIS writer
// made it: see EucJpSuspicion. "｡", "､" and "･" before a kana are how
// EUC-JP's symbols, hiragana and katakana read.
bool OddAsShiftJis(std::string_view line) {
  unsigned char before = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x80) {
      before = 0;
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      if (!FitsAfter(byte, before)) return true;
      const bool punctuation = byte == 0xA1 || byte == 0xA4 || byte == 0xA5;
      if (punctuation && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0xA1)
        return true;
      before = byte;
    } else {
      if (!IsAssignedLead(byte) || i + 1 == line.size() ||
          !IsShiftJisTrailByte(static_cast<unsigned char>(line[i + 1]))) {
        return true;
      }
      ++i;
      before = 0;
    }
  }
  return false;
}

}  // namespace

std::string_view TextEncodingName(TextEncoding encoding) { return EntryOf(encoding).name; }

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
  for (const NamedEncoding& entry : kEncodings) {
    if (name.size() != entry.name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); ++i) {
      const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      same = same && c == entry.name[i];
    }
    if (same) return entry.encoding;
  }
  return std::nullopt;
}

void EncodingGuess::Scan(std::string_view line) {
  const bool marked = state_ == State::kMarkedAscii || state_ == State::kMarkedUtf8;
  size_t i = 0;
  while (i < line.size()) {
    i = SkipAscii(line, i);
    if (i == line.size()) break;
    const size_t length = Utf8SequenceLength(line.substr(i));
    if (length == 0) {
      SawNonUtf8(line.substr(i));
      return;
    }
    state_ = marked ? State::kMarkedUtf8 : State::kUtf8;
    i += length;
  }
}

void EncodingGuess::SawNonUtf8(std::string_view rest_of_line) {
  const bool marked = state_ == State::kMarkedAscii || state_ == State::kMarkedUtf8;
  if (!marked) {
    state_ = State::kNotUtf8;
  } else {
    state_ = IsShiftJis(rest_of_line) ? State::kMarkedShiftJis : State::kMarkedNotShiftJis;
  }
}

void EucJpSuspicion::Scan(int64_t line_number, std::string_view line) {
  bool any_character = false;
  for (size_t i = SkipAscii(line, 0); i < line.size(); i = SkipAscii(line, i)) {
    const size_t length = EucJpCharacterLength(line.substr(i));
    if (length == 0) {
      valid_euc_jp_ = false;
      return;
    }
    any_character = true;
    i += length;
  }
  if (any_character && first_suspect_line_ == 0 && OddAsShiftJis(line)) {
    first_suspect_line_ = line_number;
  }
}

std::string_view LineRecoder::Recode(std::string_view line, std::string& replaced) {
  replaced.clear();
  // Code page 932 never needs more bytes than UTF-8 or EUC-JP, except for
  // 〓 in place of a single stray byte.
  if (out_.size() < line.size() * 2) out_.resize(line.size() * 2);
  char* out = out_.data();
  for (size_t i = 0; i < line.size();) {
    const std::string_view rest = line.substr(i);
    const auto lead = static_cast<unsigned char>(rest.front());
    // ASCII is itself in all three encodings.
    if (lead < 0x80) {
      *out++ = static_cast<char>(lead);
      ++i;
      continue;
    }
    size_t length;
    std::optional<char32_t> character;
    if (from_ == TextEncoding::kUtf8) {
      length = Utf8SequenceLength(rest);
      if (length != 0) character = Utf8Character(rest, length);
    } else {
      length = EucJpLength(lead);
      if (length <= rest.size()) {
        uint32_t code = 0;
        for (size_t k = 0; k < length; ++k) code = code << 8 | static_cast<unsigned char>(rest[k]);
        character = EucJpCharacter(code);
      }
    }
    if (const std::optional<uint32_t> code =
            character ? CodePage932Code(*character) : std::nullopt) {
      if (*code > 0xFF) *out++ = static_cast<char>(*code >> 8);
      *out++ = static_cast<char>(*code & 0xFF);
      i += length;
      continue;
    }
    // A character that has no place in code page 932, or bytes that are no
    // character at all.
    const bool whole = length != 0 && length <= rest.size();
    if (!whole) length = 1;
    if (!replaced.empty()) replaced += ' ';
    if (whole && character && from_ == TextEncoding::kUtf8) {
      replaced.append(rest.substr(0, length));
    } else {
      for (size_t k = 0; k < length; ++k) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s%02X", k == 0 ? "0x" : "",
                      static_cast<unsigned char>(rest[k]));
        replaced += hex;
      }
    }
    out = std::copy(kGeta.begin(), kGeta.end(), out);
    i += length;
  }
  return std::string_view(out_.data(), out - out_.data());
}

}  // namespace vastrel
