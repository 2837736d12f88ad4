#include "ui/win32/wide_text.h"

#include <gtest/gtest.h>

namespace vastrel {
namespace {

TEST(WideTextTest, ConvertsBetweenUtf8AndUtf16) {
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"site.sim", L"site.sim"},
      {"C:\\測量\\表一.sim", L"C:\\測量\\表一.sim"},
      {"\u3000", L"\u3000"},
      // Beyond the basic plane: a surrogate pair.
      {"\xF0\xA0\xAE\xB7野家", std::wstring{0xD842, 0xDFB7} + L"野家"},
      {"\xF4\x8F\xBF\xBF", std::wstring{0xDBFF, 0xDFFF}},
  };
  for (const auto& [utf8, utf16] : cases) {
    EXPECT_EQ(WideText(utf8), utf16) << utf8;
    EXPECT_EQ(Utf8Text(utf16), utf8) << utf8;
  }
}

TEST(WideTextTest, ReplacesWhatIsNoCharacter) {
  // A Shift_JIS byte pair, a cut sequence and a surrogate in UTF-8 each
  // become U+FFFD, byte by byte where no sequence starts.
  EXPECT_EQ(WideText("a\x95\x5C"), L"a\uFFFD\\");
  EXPECT_EQ(WideText("\xE8\xA1"), L"\uFFFD\uFFFD");
  EXPECT_EQ(WideText("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");
  // Lone surrogates in UTF-16, either half.
  EXPECT_EQ(Utf8Text(std::wstring{L'a', 0xD842}), "a\uFFFD");
  EXPECT_EQ(Utf8Text(std::wstring{0xDFB7, L'b'}), "\uFFFDb");
  EXPECT_EQ(Utf8Text(std::wstring{0xDFB7, 0xD842}), "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace vastrel
