/*
 * Checks how ParseInteger and ParseCoordinate read the fields of a file: which forms they take,
 * the exact value they give, and the exception type and Japanese message for what they refuse.
 * Most tests walk a table of texts, written as `sv` literals so that NULs inside a field keep
 * their place. The coordinate failures sit in a shared function, because on Windows they run a
 * second time under a locale with a decimal comma. The last test compares random plain decimals
 * with strtod, bit for bit apart from the sign of zero.
 */
#include "engine/sima/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "engine/failures.h"
#include "testing/failure_message.h"

namespace vastrel {
namespace {

using namespace std::string_view_literals;

using testing::FailureMessage;

// Makes a field fit for a trace: a NUL becomes the two characters \0, and the result is cut to 60
// bytes after that replacement.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out.size() > 60 ? out.substr(0, 60) + "..." : out;
}

struct IntegerCase {
  std::string_view text;
  int32_t value;
};

TEST(ParseIntegerTest, AcceptsDecimalAndHexForms) {
  // Hex digits fill a 32-bit pattern that is then read as signed, so $80000000 is the minimum and
  // $FFFFFFFF is -1. Leading zeros don't count towards the width: 0x00000000FFFFFFFE has 16 digits
  // and still gives -2. Reading ends at the first NUL, whatever follows it.
  const IntegerCase cases[] = {
      {"42"sv, 42},
      {"  42"sv, 42},
      {"+7"sv, 7},
      {"-7"sv, -7},
      {"0"sv, 0},
      {"-0"sv, 0},
      {"007"sv, 7},
      {"999999999"sv, 999999999},
      {"-999999999"sv, -999999999},
      {"1000000000"sv, 1000000000},
      {"2147483647"sv, 2147483647},
      {"-2147483648"sv, std::numeric_limits<int32_t>::min()},
      {"0000000000002147483647"sv, 2147483647},
      {"$1F"sv, 31},
      {"x1f"sv, 31},
      {"X1F"sv, 31},
      {"0x1F"sv, 31},
      {"0X1f"sv, 31},
      {"  $aB"sv, 171},
      {"$7FFFFFFF"sv, 2147483647},
      {"$80000000"sv, std::numeric_limits<int32_t>::min()},
      {"$FFFFFFFF"sv, -1},
      {"$000000001"sv, 1},
      {"0x00000000FFFFFFFE"sv, -2},
      {"12\0xyz"sv, 12},
      {"5\0"sv, 5},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    EXPECT_EQ(ParseInteger(c.text), c.value);
  }
}

// The limit depends on the form: decimal 2147483648 is refused, though $80000000, the same number
// in hex, is accepted as a negative value.
TEST(ParseIntegerTest, RejectsEverythingElse) {
  // Nothing to read; a sign or prefix without digits, or misplaced; something
  // after the digits, or blanks other than leading spaces; beyond 32 bits.
  const std::string_view cases[] = {
      ""sv,    " "sv,          "   "sv,         "-"sv,           "+"sv,          "- 7"sv,
      "+ 7"sv, "+-1"sv,        "-$1F"sv,        "+0x1"sv,        "$"sv,          "x"sv,
      "0x"sv,  "0X"sv,         "$ 1"sv,         "00x1"sv,        "0x-1"sv,       "42 "sv,
      "4.0"sv, "1e3"sv,        "1,000"sv,       "1 2"sv,         "\t1"sv,        "1\t"sv,
      "$1G"sv, "2147483648"sv, "-2147483649"sv, "99999999999"sv, "$123456789"sv, "0x100000000"sv};
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    // The message quotes the field untrimmed, blanks and tabs included.
    const std::string expected = "'" + std::string(text) + "' は整数ではありません";
    EXPECT_EQ(FailureMessage<EConvertError>([&] { ParseInteger(text); }), expected);
  }
}

TEST(ParseIntegerTest, MessageQuotesTheFieldUpToNul) {
  // Shift_JIS bytes of the field appear in the message as UTF-8: 0x93 0x5F becomes 点. Two literals
  // are split after \0 because "\01" and "\05" would each be a single octal escape.
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {"  12 "sv, "'  12 ' は整数ではありません"sv},
      {" \x93\x5F"sv, "' 点' は整数ではありません"sv},
      {"\0"sv, "'' は整数ではありません"sv},
      {"\0"
       "1"sv,
       "'' は整数ではありません"sv},
      {" 1x\0"
       "5"sv,
       "' 1x' は整数ではありません"sv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    EXPECT_EQ(FailureMessage<EConvertError>([&] { ParseInteger(c.text); }), c.message);
  }
}

struct CoordinateCase {
  std::string_view text;
  double value;
};

TEST(ParseCoordinateTest, AcceptsDecimalForms) {
  // Missing parts count as zero: a blank field, a lone point, and an exponent without digits, so
  // "1E+" is 1. Values too small for a double become 0 without an error, while 4.9E-324 still
  // gives the smallest denormal.
  const CoordinateCase cases[] = {
      {"  -12.345  "sv, -12.345},
      {"-12345.678"sv, -12345.678},
      {""sv, 0.0},
      {"   "sv, 0.0},
      {"\0 \0"sv, 0.0},
      {"1.5E3"sv, 1500.0},
      {"1.5e+3"sv, 1500.0},
      {"2E-3"sv, 0.002},
      {"+.5"sv, 0.5},
      {"-.5"sv, -0.5},
      {"5."sv, 5.0},
      {"."sv, 0.0},
      {"12.5\0\0"sv, 12.5},
      {"12.5\0junk"sv, 12.5},
      {"1E"sv, 1.0},
      {"1E+"sv, 1.0},
      {"1e-"sv, 1.0},
      {".E2"sv, 0.0},
      {"007.50"sv, 7.5},
      {"1E-0000000000002"sv, 0.01},
      {"0E499"sv, 0.0},
      {"1.7976931348623157E308"sv, DBL_MAX},
      {"1E-400"sv, 0.0},
      {"1E-4999"sv, 0.0},
      {"4.9E-324"sv, std::numeric_limits<double>::denorm_min()},
      {"2.2250738585072014E-308"sv, DBL_MIN},
  };
  for (const CoordinateCase& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    // The comparison is exact, with no tolerance. It can't tell -0.0 from 0.0, which is why the
    // sign of zero has a test of its own.
    EXPECT_EQ(ParseCoordinate(c.text), c.value);
  }
}

// `whole_digits` counts the digits before the point, leading zeros included and the sign not: 2
// for "-12.345", 3 for "007.50". With 0 there, `decimals` isn't compared.
struct LayoutCase {
  std::string_view field;
  std::string_view text;
  int whole_digits;
  int decimals;
};

// The digits' places of a plain decimal go with its trimmed text; any other
// text has none, also a plain one that the double does not hold exactly.
TEST(ParseCoordinateTest, GivesTheTextAndWhereAPlainDecimalsDigitsStand) {
  // Without its point, 1234567890.123456 is an integer below 2^53 = 9007199254740992 and keeps its
  // places; 9007199254740993 is one above that and has none. A plus sign, an exponent or a NUL
  // inside the text also leaves it without places, though its value is still read.
  const LayoutCase cases[] = {
      {"  -12.345 \0"sv, "-12.345"sv, 2, 3},
      {"123456"sv, "123456"sv, 6, 0},
      {"5."sv, "5."sv, 1, 0},
      {"007.50"sv, "007.50"sv, 3, 2},
      {"1234567890.123456"sv, "1234567890.123456"sv, 10, 6},
      {".5"sv, ".5"sv, 0, 1},
      {"+1.5"sv, "+1.5"sv, 0, 0},
      {"1.5E3"sv, "1.5E3"sv, 0, 0},
      {"12.5\0junk"sv, "12.5\0junk"sv, 0, 0},
      {"12345678901234567"sv, "12345678901234567"sv, 0, 0},
      {"9007199254740993"sv, "9007199254740993"sv, 0, 0},
      {" "sv, ""sv, 0, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(Printable(c.field));
    // Starting from -1 shows whether the parser really writes 0 for a text without places, rather
    // than leaving the member alone.
    DecimalText text{.text = {}, .whole_digits = -1, .decimals = -1};
    const double value = ParseCoordinate(c.field, text);
    EXPECT_EQ(value, ParseCoordinate(c.field));
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(text.whole_digits, c.whole_digits);
    if (c.whole_digits > 0) {
      EXPECT_EQ(text.decimals, c.decimals);
    }
  }
}

TEST(ParseCoordinateTest, KeepsTheSignOfZero) {
  const std::string_view negative_zeros[] = {"-0"sv, "-0.0E5"sv, "-."sv, "-1E-400"sv};
  for (const std::string_view text : negative_zeros) {
    SCOPED_TRACE(text);
    const double value = ParseCoordinate(text);
    EXPECT_EQ(value, 0.0);
    // -0.0 == 0.0 holds, so only signbit sees the difference. A negative value that underflows,
    // -1E-400, must keep its sign too.
    EXPECT_TRUE(std::signbit(value));
  }
}

TEST(ParseCoordinateTest, ReadsMantissasLongerThanAnyFixedBuffer) {
  // The digits stand for 1E-301, which the exponent brings back to 0.1. A reader that dropped
  // digits past some length would lose the 1 and give 0.
  const std::string tiny = "0." + std::string(300, '0') + "1E300";
  EXPECT_EQ(ParseCoordinate(tiny), 0.1);
  const std::string long_pi = "3.14159265358979323846" + std::string(1000, '0') + "   ";
  EXPECT_EQ(ParseCoordinate(long_pi), 3.14159265358979323846);
  // The value is -(10^300 + 0.5) * 10^-300; the half is far below the precision of a double, so
  // the nearest one is exactly -1.
  const std::string long_whole = "-1" + std::string(300, '0') + ".5E-300";
  EXPECT_EQ(ParseCoordinate(long_whole), -1.0);
}

// The two outcomes differ in exception type as well as in message: EConvertError quotes the field,
// EOverflow doesn't.
enum class Outcome { kNotANumber, kOverflow };

struct CoordinateFailure {
  std::string_view text;
  Outcome outcome;
  std::string_view quoted;  // the field as the message quotes it
};

std::string ExpectedMessage(const CoordinateFailure& c) {
  if (c.outcome == Outcome::kOverflow) return "浮動小数点数のオーバーフロー";
  return "'" + std::string(c.quoted) + "' は浮動小数点数ではありません";
}

// Asks for the exception type that belongs to the outcome, so the right message thrown as the
// wrong type doesn't pass for a match.
std::string MessageFor(const CoordinateFailure& c) {
  auto parse = [&] { ParseCoordinate(c.text); };
  if (c.outcome == Outcome::kOverflow) return FailureMessage<EOverflow>(parse);
  return FailureMessage<EConvertError>(parse);
}

// Every failure of the table with its kind and message.
void ExpectCoordinateFailures() {
  constexpr Outcome kNaN = Outcome::kNotANumber;
  constexpr Outcome kOver = Outcome::kOverflow;
  // Beyond a double but within the 80-bit extended range, up to about 1.19E4932, is an overflow;
  // beyond that the text counts as no number. An exponent of 5000 either way is refused whatever
  // the mantissa, even in 0E5000, while 1E-4999 is still read as 0. The quoted text has lost the
  // spaces and NULs at both ends and is then cut at the first NUL left, so " 1x \0junk" is quoted
  // as "1x " with its space.
  const CoordinateFailure cases[] = {
      {"1 000"sv, kNaN, "1 000"sv},
      {"  12.3.4 "sv, kNaN, "12.3.4"sv},
      {"0x10"sv, kNaN, "0x10"sv},
      {"\t1"sv, kNaN, "\t1"sv},
      {"1\t"sv, kNaN, "1\t"sv},
      {"NaN"sv, kNaN, "NaN"sv},
      {"inf"sv, kNaN, "inf"sv},
      {"-inf"sv, kNaN, "-inf"sv},
      {"E5"sv, kNaN, "E5"sv},
      {"-E5"sv, kNaN, "-E5"sv},
      {"-"sv, kNaN, "-"sv},
      {"+-1"sv, kNaN, "+-1"sv},
      {"- 1"sv, kNaN, "- 1"sv},
      {"1E 5"sv, kNaN, "1E 5"sv},
      {"1E5.0"sv, kNaN, "1E5.0"sv},
      {"1D5"sv, kNaN, "1D5"sv},
      {"1,5"sv, kNaN, "1,5"sv},
      {"\0 \x93\x5F \0"sv, kNaN, "点"sv},
      {" 1x \0junk"sv, kNaN, "1x "sv},
      {"1E400"sv, kOver, {}},
      {"-1E400"sv, kOver, {}},
      {"1E500"sv, kOver, {}},
      {"1E0500"sv, kOver, {}},
      {"1.8E308"sv, kOver, {}},
      {"1.18E4932"sv, kOver, {}},
      {"1.2E4932"sv, kNaN, "1.2E4932"sv},
      {"1E4999"sv, kNaN, "1E4999"sv},
      {"1E5000"sv, kNaN, "1E5000"sv},
      {"0E5000"sv, kNaN, "0E5000"sv},
      {"1E-5000"sv, kNaN, "1E-5000"sv},
      {"1E00000000000000005000"sv, kNaN, "1E00000000000000005000"sv},
  };
  for (const CoordinateFailure& c : cases) {
    SCOPED_TRACE(Printable(c.text));
    EXPECT_EQ(MessageFor(c), ExpectedMessage(c));
  }
}

TEST(ParseCoordinateTest, RejectsOtherFormsAndValuesBeyondDouble) { ExpectCoordinateFailures(); }

#ifdef _WIN32
// Windows's C runtime reads numbers with the decimal point of the locale in
// effect, which a program may have taken from the user's settings.
class ScopedLocale {
 public:
  // The name is copied into a string before the locale changes, as a later setlocale may overwrite
  // the storage that the returned pointer refers to.
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    EXPECT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
  }
  // The locale belongs to the whole process, so it's put back even when an ASSERT leaves the test
  // early.
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::string previous_;
};

TEST(ParseCoordinateTest, JudgesValuesBeyondDoubleUnderACommaLocale) {
  // It needs a name: an unnamed temporary would restore the old locale at the end of this
  // statement.
  const ScopedLocale german("German_Germany.1252");
  // Without a comma in effect the table would pass and prove nothing about the locale.
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  ExpectCoordinateFailures();
}
#endif

// Here the size comes from the count of digits, with no exponent to judge by: 1E400 written out
// overflows, and -1E5000 written out is no number and is quoted in full.
TEST(ParseCoordinateTest, JudgesLongMantissasByTheirValue) {
  const std::string beyond_double = "1" + std::string(400, '0');
  EXPECT_EQ(FailureMessage<EOverflow>([&] { ParseCoordinate(beyond_double); }),
            "浮動小数点数のオーバーフロー");
  const std::string beyond_extended = "-1" + std::string(5000, '0');
  EXPECT_EQ(FailureMessage<EConvertError>([&] { ParseCoordinate(beyond_extended); }),
            "'" + beyond_extended + "' は浮動小数点数ではありません");
}

// Plain decimals, the common coordinate, come out as the nearest double:
// exactly what a correctly rounding strtod gives, digit counts around the
// limit of exact integers included.
TEST(ParseCoordinateTest, PlainDecimalsAreCorrectlyRounded) {
  // 9007199254740993 lies halfway between two doubles, and the tie goes to the even one,
  // 9007199254740992.
  std::vector<std::string> texts = {"9007199254740993",   "9007199254740992",
                                    "9999999999999999",   "0.9999999999999999",
                                    "1234567890123.4567", "-0.000000000000001"};
  std::mt19937_64 random(9);
  for (int i = 0; i < 100'000; ++i) {
    std::string digits = std::to_string(random());
    // Most draws have 19 or 20 digits and are cut to between 1 and 18, on both sides of the 16
    // digits of 2^53.
    digits.resize(1 + random() % 18);
    const size_t point = random() % (digits.size() + 1);
    // The point may fall anywhere: "1234" gives ".1234" at 0, "1.234" at 1, and at 4 stays whole,
    // without a point.
    std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point);
    if (point < digits.size()) text += "." + digits.substr(point);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    // strtod takes its decimal point from the locale in effect, so this relies on the C locale
    // that a program starts in and that ScopedLocale restores.
    ASSERT_EQ(ParseCoordinate(text), std::strtod(text.c_str(), nullptr)) << text;
  }
}

}  // namespace
}  // namespace vastrel
