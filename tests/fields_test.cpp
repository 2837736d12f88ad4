/*
 * Runs tables of byte strings through the field splitter, the cursor and the blank trimmer,
 * comparing what each returns with the expected text.
 */
#include "engine/sima/fields.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vastrel {
namespace {

using namespace std::string_view_literals;

struct SplitCase {
  std::string_view record;
  std::string_view field;
  std::string_view rest;
};

// A cursor over a text searches it as SplitField does.
TEST(FieldsTest, SplitFieldAndASearchingCursorCutAtTheFirstCommaOnly) {
  // The sv suffix keeps the length, so "a\0,b" reaches the code as four bytes instead of ending at
  // the NUL.
  const SplitCase cases[] = {
      {"A01,1,pt"sv, "A01"sv, "1,pt"sv},
      {" a ,b"sv, " a "sv, "b"sv},
      {",b"sv, ""sv, "b"sv},
      {"a,"sv, "a"sv, ""sv},
      {"last"sv, "last"sv, ""sv},
      {""sv, ""sv, ""sv},
      {"a\0,b"sv, "a\0"sv, "b"sv},
      {"\x93\x5F,x"sv, "\x93\x5F"sv, "x"sv},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.record);
    // SplitField moves its argument past the comma, so it works on a copy and c.record stays whole
    // for the cursor.
    std::string_view rest = c.record;
    EXPECT_EQ(SplitField(rest), c.field);
    EXPECT_EQ(rest, c.rest);
    FieldCursor fields(c.record);
    EXPECT_EQ(fields.Next(), c.field);
    EXPECT_EQ(fields.Rest(), c.rest);
    // Views compare by content, so empty rests would match wherever they point; this also demands
    // the same position.
    EXPECT_EQ(fields.Rest().data(), rest.data());
  }
}

struct TrimCase {
  std::string_view text;
  std::string_view trimmed;
};

TEST(FieldsTest, TrimBlanksRemovesOnlySpacesAndNulsAtTheEnds) {
  // Blanks and NULs go in mixed runs: "\0 1 2\0\0" loses two bytes in front and two behind, but
  // keeps its inner blank.
  const TrimCase cases[] = {
      {"  12.5  "sv, "12.5"sv},
      {"\0 1 2\0\0"sv, "1 2"sv},
      {"   "sv, ""sv},
      {"\0\0"sv, ""sv},
      {""sv, ""sv},
      {"\t1\t"sv, "\t1\t"sv},
      {" \r\n1\n"sv, "\r\n1\n"sv},
      {"a\0b"sv, "a\0b"sv},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
  }
}

}  // namespace
}  // namespace vastrel
