// The generated tables are what this system's iconv and PROJ give, and the
// engine converts with them exactly as iconv converts: the same bytes on
// every platform as on Linux.
#include "testing/generated_tables.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/esri_wkt.h"
#include "engine/text/code_page_tables.h"
#include "engine/text/shift_jis.h"
#include "engine/text/text_encoding.h"
#include "engine/text/utf8.h"

namespace vastrel {
namespace {

// Reads a file under the source root byte for byte: binary mode keeps Windows from turning CR LF
// into LF. A file that can't be opened gives an empty string, so a missing table shows up as a
// failed comparison.
std::string ReadSource(const std::string& path) {
  std::ifstream file(std::string(VASTREL_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(GeneratedTables, AreWhatIconvAndProjGive) {
  // scripts/generate-tables writes them anew.
  EXPECT_TRUE(ReadSource("engine/text/code_page_tables.inc") == testing::CodePageTablesSource());
  // EXPECT_TRUE over `==` keeps a mismatch from printing both tables in full, which EXPECT_EQ
  // would do.
  EXPECT_TRUE(ReadSource("engine/crs/zone_projections.inc") == testing::ZoneProjectionsSource());
}

TEST(GeneratedTables, AZonesPrjIsProjsOwn) {
  for (const Datum datum : kDatums) {
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      const int code = EpsgCodeOf({zone, datum});
      // The two texts must match to the character; the code printed on failure tells which zone
      // and datum differ.
      EXPECT_EQ(EsriWktForEpsg(code), EsriWktFromProj(code)) << code;
    }
  }
}

// What glibc's iconv gives, converting as the engine did before it had
// tables: a byte or character iconv refuses becomes `replacement` and the
// conversion goes on `skip(rest)` bytes later.
template <typename Skip>
std::string IconvConvert(const char* to, const char* from, std::string_view in,
                         std::string_view replacement, Skip skip) {
  const iconv_t handle = iconv_open(to, from);
  EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
  // Four bytes of room per input byte is more than these conversions need: one byte grows to at
  // most three, as when a refused byte becomes U+FFFD. Running out of room would also make iconv
  // return -1, and the loop would take that for a refusal.
  std::string out(in.size() * 4 + 16, '\0');
  char* in_pointer = const_cast<char*>(in.data());
  size_t in_left = in.size();
  char* out_pointer = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    // On success iconv has used up the input, so the loop ends. On -1 it has moved the pointers
    // past what it did convert, and `in_pointer` stands at the refused byte or at a sequence cut
    // short by the end.
    if (iconv(handle, &in_pointer, &in_left, &out_pointer, &out_left) != static_cast<size_t>(-1)) {
      break;
    }
    // `skip` must return at least 1 and at most `rest.size()`: with 0 the loop would never end,
    // and with more `in_left` would wrap around.
    const size_t skipped = skip(std::string_view(in_pointer, in_left));
    std::memcpy(out_pointer, replacement.data(), replacement.size());
    out_pointer += replacement.size();
    out_left -= replacement.size();
    in_pointer += skipped;
    in_left -= skipped;
  }
  iconv_close(handle);
  out.resize(out_pointer - out.data());
  return out;
}

// Random text of the bytes that matter: ASCII, and everything above 0x7F.
std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    // About one byte in three is ASCII, so lead bytes often meet a wrong follower as well as a
    // fitting one.
    const unsigned value = random() % 3 == 0 ? random() % 0x80 : 0x80 + random() % 0x80;
    byte = static_cast<char>(value);
  }
  return bytes;
}

// Random UTF-8: code points across the planes, and now and then a stray byte.
std::string RandomUtf8(std::mt19937& random, size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) {
    if (random() % 16 == 0) {
      text += static_cast<char>(0x80 + random() % 0x80);
      continue;
    }
    char32_t character = random() % 4 == 0 ? random() % 0x80 : random() % 0x10000;
    if (random() % 32 == 0) character = 0x10000 + random() % 0x100000;
    // Surrogates have no valid UTF-8 form, so U+3042 takes their place; the stray bytes above are
    // the source of malformed input.
    if (character >= 0xD800 && character <= 0xDFFF) character = 0x3042;
    AppendUtf8(character, text);
  }
  return text;
}

TEST(GeneratedTables, DecodingShiftJisGivesIconvsText) {
  std::mt19937 random(932);
  // After a refused byte only that byte is dropped, and the next is read afresh: 0x81 before '1'
  // gives U+FFFD and then '1'.
  const auto one_byte = [](std::string_view) { return size_t{1}; };
  for (int round = 0; round < 2000; ++round) {
    const std::string bytes = RandomBytes(random, 1 + random() % 40);
    ASSERT_EQ(DecodeShiftJis(bytes),
              IconvConvert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD", one_byte))
        << ::testing::PrintToString(bytes);
  }
}

TEST(GeneratedTables, RecodingGivesIconvsBytes) {
  std::mt19937 random(20);
  // A well-formed character that CP932 lacks is skipped whole and so leaves one 0x81 0xAC, not one
  // per byte. Length 0, for a malformed sequence, becomes a skip of one byte.
  const auto utf8_skip = [](std::string_view rest) {
    const size_t length = Utf8SequenceLength(rest);
    return length == 0 ? size_t{1} : length;
  };
  const auto euc_jp_skip = [](std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    // The lead byte alone decides the length, without a look at the bytes after it. A code cut
    // short by the end counts as one byte: for a final 0x8F the length 3 exceeds the 1 byte left,
    // so 1 is returned.
    const size_t length = lead == 0x8F ? 3 : lead >= 0x8E ? 2 : 1;
    return length <= rest.size() ? length : size_t{1};
  };
  // Both recoders and `replaced` serve all rounds, so a result that depended on an earlier line
  // would show as a mismatch.
  LineRecoder from_utf8(TextEncoding::kUtf8);
  LineRecoder from_euc_jp(TextEncoding::kEucJp);
  std::string replaced;
  for (int round = 0; round < 2000; ++round) {
    const std::string utf8 = RandomUtf8(random, 1 + random() % 30);
    ASSERT_EQ(from_utf8.Recode(utf8, replaced),
              IconvConvert("CP932", "UTF-8", utf8, "\x81\xAC", utf8_skip))
        << ::testing::PrintToString(utf8);
    const std::string euc_jp = RandomBytes(random, 1 + random() % 40);
    ASSERT_EQ(from_euc_jp.Recode(euc_jp, replaced),
              IconvConvert("CP932", "EUC-JP", euc_jp, "\x81\xAC", euc_jp_skip))
        << ::testing::PrintToString(euc_jp);
  }
  // Every character of the Basic Multilingual Plane, and every code of
  // EUC-JP, in one line each.
  std::string every_character;
  // U+0000 is left out, and so are the surrogates, which UTF-8 can't carry.
  for (char32_t character = 1; character <= 0xFFFF; ++character) {
    if (character < 0xD800 || character > 0xDFFF) AppendUtf8(character, every_character);
  }
  EXPECT_TRUE(from_utf8.Recode(every_character, replaced) ==
              IconvConvert("CP932", "UTF-8", every_character, "\x81\xAC", utf8_skip));
  std::string every_code;
  // Leads 0x90 to 0xA0 fall through both branches and add nothing. 0x8F takes two further bytes,
  // 94 * 94 = 8836 codes; 0x8E and 0xA1 to 0xFE take one.
  for (unsigned first = 0x8E; first <= 0xFE; ++first) {
    for (unsigned second = 0xA1; second <= 0xFE; ++second) {
      if (first == 0x8F) {
        for (unsigned third = 0xA1; third <= 0xFE; ++third) {
          every_code += {'\x8F', static_cast<char>(second), static_cast<char>(third)};
        }
      } else if (first == 0x8E || first >= 0xA1) {
        every_code += {static_cast<char>(first), static_cast<char>(second)};
      }
    }
  }
  EXPECT_TRUE(from_euc_jp.Recode(every_code, replaced) ==
              IconvConvert("CP932", "EUC-JP", every_code, "\x81\xAC", euc_jp_skip));
}

}  // namespace
}  // namespace vastrel
