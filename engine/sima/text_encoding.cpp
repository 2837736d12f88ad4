/*
 * Tells whether lines read as UTF-8, and turns UTF-8 or EUC-JP lines into code page 932 through
 * iconv. One table ties each encoding to its public name and its iconv name, and lookups in both
 * directions go through it. Utf8SequenceLength decides what counts as a UTF-8 character:
 * EncodingGuess classifies lines by it, and LineRecoder uses it to step over what iconv refuses.
 */
#include "engine/sima/text_encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/failures.h"

namespace vastrel {
namespace {

constexpr std::string_view kGeta = "\x81\xAC";  // 〓 in code page 932

struct NamedEncoding {
  TextEncoding encoding;
  std::string_view name;
  const char* iconv_name;
};

// The names stand in lower case because TextEncodingNamed folds only the caller's letters; the
// first entry is EntryOf's answer for a value not listed.
constexpr NamedEncoding kEncodings[] = {
    {TextEncoding::kShiftJis, "shift_jis", "CP932"},
    {TextEncoding::kUtf8, "utf-8", "UTF-8"},
    {TextEncoding::kEucJp, "euc-jp", "EUC-JP"},
};

const NamedEncoding& EntryOf(TextEncoding encoding) {
  for (const NamedEncoding& entry : kEncodings) {
    if (entry.encoding == encoding) return entry;
  }
  return kEncodings[0];
}

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the EUC-JP character that starts with `lead`.
size_t EucJpLength(unsigned char lead) {
  if (lead == 0x8F) return 3;
  return lead >= 0x8E ? 2 : 1;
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

// The length in bytes of the well-formed character at the start of `text`, or 0 when the text is
// empty, cut short or malformed there: E3 80 93 gives 3, E3 80 alone gives 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrower second bytes shut out overlong forms (E0, F0), surrogates (ED) and anything
    // past U+10FFFF (F4).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

void EncodingGuess::Scan(std::string_view line) {
  size_t i = 0;
  while (i < line.size()) {
    // ASCII eight bytes at a time.
    uint64_t word;
    if (i + sizeof word <= line.size()) {
      std::memcpy(&word, line.data() + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(line[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(line.substr(i));
    if (length == 0) {
      state_ = State::kNotUtf8;
      return;
    }
    // Reached only for characters above 0x7F, so a line of plain ASCII leaves the state as it was.
    state_ = State::kUtf8;
    i += length;
  }
}

void LineRecoder::Closer::operator()(void* handle) const {
  iconv_close(static_cast<iconv_t>(handle));
}

LineRecoder::LineRecoder(TextEncoding from) : from_(from) {
  const iconv_t handle = iconv_open("CP932", EntryOf(from).iconv_name);
  // iconv_open reports failure as -1, not null, so the value is tested before handle_ takes
  // ownership of it.
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    throw Failure("iconv に " + std::string(TextEncodingName(from)) +
                  " から Shift_JIS (CP932) への変換がありません");
  }
  handle_.reset(handle);
}

std::string_view LineRecoder::Recode(std::string_view line, std::string& replaced) {
  replaced.clear();
  // Code page 932 never needs more bytes than UTF-8 or EUC-JP, except for
  // 〓 in place of a single stray byte.
  if (out_.size() < line.size() * 2) out_.resize(line.size() * 2);
  const iconv_t handle = static_cast<iconv_t>(handle_.get());
  char* in = const_cast<char*>(line.data());
  size_t in_left = line.size();
  char* out = out_.data();
  size_t out_left = out_.size();
  while (in_left > 0) {
    // On failure iconv has already written what came before and leaves `in` at the offending
    // character, so the loop replaces that one and resumes behind it.
    if (iconv(handle, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
    // EILSEQ or EINVAL: a character that has no place in code page 932, or
    // bytes that are no character at all.
    const std::string_view rest(in, in_left);
    size_t length = from_ == TextEncoding::kUtf8 ? Utf8SequenceLength(rest)
                                                 : EucJpLength(static_cast<unsigned char>(*in));
    const bool character = length != 0 && length <= in_left;
    // A character cut off by the line's end counts as one stray byte, which keeps in_left from
    // wrapping below zero.
    if (!character) length = 1;
    if (!replaced.empty()) replaced += ' ';
    if (character && from_ == TextEncoding::kUtf8) {
      replaced.append(rest.substr(0, length));
    } else {
      for (size_t k = 0; k < length; ++k) {
        char hex[8];
        // One prefix serves the whole character: the bytes 8F A2 AF are listed as 0x8FA2AF.
        std::snprintf(hex, sizeof hex, "%s%02X", k == 0 ? "0x" : "",
                      static_cast<unsigned char>(in[k]));
        replaced += hex;
      }
    }
    std::memcpy(out, kGeta.data(), kGeta.size());
    out += kGeta.size();
    out_left -= kGeta.size();
    in += length;
    in_left -= length;
  }
  // The view points into out_, which the next call overwrites.
  return std::string_view(out_.data(), out_.size() - out_left);
}

}  // namespace vastrel
