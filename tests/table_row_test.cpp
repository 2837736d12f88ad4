/*
 * Holds the rows that TableRow assembles in memory, and the number formatting beneath them, to
 * independent references. One test writes the same values to two tables, through TableRow and
 * through shapelib's cell writers, and compares the closed files byte for byte. Another holds
 * FormatFixed to snprintf over random bit patterns. The last fills two rows, one helped by the
 * digits ParseCoordinate found in a text and one from the double alone, and wants equal records.
 * In each use Start must name the record's buffer before the cells are set.
 */
#include "engine/shapefile/table_row.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failures.h"
#include "engine/sima/numbers.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

// A column of every shape the layers use.
constexpr TableColumn kColumns[] = {
    {"I6", ColumnType::kNumber, 6, 0}, {"I2", ColumnType::kNumber, 2, 0},
    {"S", ColumnType::kText, 61, 0},   {"X", ColumnType::kNumber, 11, 3},
    {"Z", ColumnType::kNumber, 6, 2},
};

// A table of those columns, closed at the end.
struct Table {
  DBFHandle handle;
  explicit Table(const std::string& path) : handle(DBFCreate(path.c_str())) {
    for (const TableColumn& column : kColumns) {
      // The library declares every kind of number alike ('N').
      const DBFFieldType type = column.type == ColumnType::kText ? FTString : FTDouble;
      // Columns are added in the order of kColumns, so a cell's index means the same column to
      // TableRow and to the library.
      DBFAddField(handle, column.name, type, column.width, column.decimals);
    }
  }
  // Closing writes out what the library still holds, the last row and the header, so the file is
  // complete only after this.
  ~Table() { DBFClose(handle); }
};

// Rows assembled in memory must be byte for byte those of the library's own
// cell writers: ties, negative zero, values wider than their column,
// extremes, names longer than the column or holding a NUL.
TEST(TableRow, MatchesTheLibrarysOwnCellWriters) {
  // 0.125 is stored exactly and is a true tie at two decimals, while 1.005 is stored slightly
  // below itself and rounds to 1.00. Both kinds are needed, as a writer that rounds the decimal
  // text would get the second wrong.
  std::vector<double> doubles = {0.0,
                                 -0.0,
                                 0.125,
                                 0.375,
                                 2.5,
                                 -2.5,
                                 1234.5,
                                 -1234.5,
                                 0.0005,
                                 0.0015,
                                 0.0025,
                                 99999.995,
                                 -0.001,
                                 -0.0004,
                                 1e-300,
                                 5e-324,
                                 123456789,
                                 -12345678.9,
                                 1e20,
                                 -1e300,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 999.995,
                                 1.005,
                                 0.5,
                                 1.5,
                                 4503599627370497.0,
                                 9007199254740993.0};
  // Chosen around the widths 6 and 2: 99 fills I2 and -10 is one character too wide for it; -99999
  // fills I6 and 1000000 is one too wide.
  std::vector<int32_t> integers = {0,   1,      -1,     9,       10,        99,       -9,
                                   -10, 999999, -99999, 1000000, INT32_MAX, INT32_MIN};
  // 61 bytes fill the text column and 62 exceed it by one. The explicit length 9 keeps the NUL and
  // what follows it in the string.
  const std::vector<std::string> names = {"",
                                          "P",
                                          "  blanks  ",
                                          "\x8A\xEE\x8F\x80\x93\x5F",
                                          std::string(61, 'n'),
                                          std::string(62, 'w'),
                                          std::string("cut\0after", 9)};
  // The seed is fixed, so a failing run can be repeated.
  std::mt19937_64 random(3);
  for (int i = 0; i < 20'000; ++i) {
    // Thousandths from -150000.000 to 150000.000. The cast to a signed type comes before the
    // subtraction, which would otherwise wrap around instead of going negative.
    doubles.push_back((static_cast<int64_t>(random() % 300'000'001) - 150'000'000) / 1000.0);
    // The shift leaves 53 bits, as many as a double holds exactly, and the scaling by a power of
    // two then spreads them over whole and fractional digits.
    doubles.push_back(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)));
    integers.push_back(static_cast<int32_t>(random()));
  }

  testing::TempFolder folder;
  {
    // Both tables live in this block alone, so that they are closed before their bytes are read
    // below.
    Table ours(folder.Path("ours.dbf"));
    Table library(folder.Path("library.dbf"));
    TableRow row(kColumns);
    // Filled with a visible mark, so that a byte TableRow never sets shows up as a difference.
    std::string record(row.RecordSize(), '?');
    for (size_t i = 0; i < doubles.size(); ++i) {
      const int index = static_cast<int>(i);
      // The doubles are the longest list; integers and names start over when they run out, so each
      // of them is used.
      const int32_t integer = integers[i % integers.size()];
      const std::string& name = names[i % names.size()];
      row.Start(record.data());
      row.SetInteger(0, integer);
      row.SetInteger(1, integer);
      row.SetString(2, name);
      row.SetDouble(3, doubles[i]);
      row.SetDouble(4, doubles[i]);
      // The assembled record goes in whole, deletion mark included, while the library's table is
      // filled cell by cell.
      DBFWriteTuple(ours.handle, index, record.data());
      DBFWriteIntegerAttribute(library.handle, index, 0, integer);
      DBFWriteIntegerAttribute(library.handle, index, 1, integer);
      // c_str() ends at the first NUL for the library, so it writes "cut" alone, and SetString,
      // given all nine bytes, must come to the same cell.
      DBFWriteStringAttribute(library.handle, index, 2, name.c_str());
      DBFWriteDoubleAttribute(library.handle, index, 3, doubles[i]);
      DBFWriteDoubleAttribute(library.handle, index, 4, doubles[i]);
    }
  }
  const std::string ours = testing::ReadBytes(folder.Path("ours.dbf"));
  const std::string library = testing::ReadBytes(folder.Path("library.dbf"));
  // Must stop the test on a difference: std::mismatch below walks the library's bytes for the
  // whole length of ours.
  ASSERT_EQ(ours.size(), library.size());
  const auto differs = std::mismatch(ours.begin(), ours.end(), library.begin()).first;
  EXPECT_EQ(differs, ours.end()) << "first difference at byte " << (differs - ours.begin());
}

TEST(TableRow, FormatsFixedAsPrintfDoes) {
  std::mt19937_64 random(5);
  // Room for the longest result: DBL_MAX has 309 whole digits, and a sign, a point and nine
  // decimals make 320 characters.
  char ours[400];
  char theirs[400];
  for (int i = 0; i < 200'000; ++i) {
    // Random bits reach every exponent, tiny and huge alike; those that make an infinity or a NaN
    // are passed over.
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const int decimals = static_cast<int>(random() % 10);
    const size_t length = FormatFixed(value, decimals, ours);
    std::snprintf(theirs, sizeof theirs, "%.*f", decimals, value);
    ASSERT_EQ(std::string(ours, length), std::string(theirs)) << value << " " << decimals;
  }
}

// A cell made from the text a value was read from, where its reading found
// its digits, must be the cell of the value: the texts round as the double
// does (ties, carries through nines, negative zero), overflow their column
// alike, or leave it to the value.
TEST(TableRow, CellsFromTheTextAreTheCellsOfTheValue) {
  // The widths put the limits at different places: 123456789012.345 fills W exactly with its six
  // decimals, and 99999.996 overflows Z only once rounding carries it to 100000.00, nine
  // characters.
  constexpr TableColumn kDoubles[] = {{"X", ColumnType::kNumber, 11, 3},
                                      {"Z", ColumnType::kNumber, 8, 2},
                                      {"W", ColumnType::kNumber, 19, 6},
                                      {"N", ColumnType::kNumber, 6, 0}};
  // Beside plain decimals stand exponents, stray signs, blanks and texts that are no number, for
  // which the cell must still be that of the value.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.000",
                                    "-0.000",
                                    "-0.0004",
                                    "-0.0005",
                                    "-0.0006",
                                    "0.0005",
                                    "0.00050001",
                                    "1.005",
                                    "1.0049999",
                                    "1.00500001",
                                    "-1.005",
                                    "2.5",
                                    "3.5",
                                    "0.5",
                                    "-0.5",
                                    "0.51",
                                    "5.",
                                    "999.995",
                                    "-999.995",
                                    "999.9995",
                                    "-999.9996",
                                    "9.9996",
                                    "0.9995",
                                    "-0.9996",
                                    "99.995",
                                    "99.996",
                                    "-99.996",
                                    "99999.996",
                                    "-99999.996",
                                    "9999999.9995",
                                    "99999999.999",
                                    "-9999999.999",
                                    "100000000",
                                    "123456789012.345",
                                    "1234567890123.456",
                                    "999999999999999",
                                    "9999999999999995",
                                    "0.00000000000001",
                                    "0.000000000000001",
                                    "12345678901234.5",
                                    "4503599627370497.5",
                                    ".5",
                                    "-.5",
                                    "007.5",
                                    "00.5",
                                    "+1.5",
                                    "1e3",
                                    "1.5E1",
                                    "",
                                    "-",
                                    ".",
                                    "-.",
                                    "1.2.3",
                                    "1 ",
                                    " 1",
                                    "1,5",
                                    "--1",
                                    "0x1"};
  std::mt19937_64 random(11);
  for (int i = 0; i < 100'000; ++i) {
    std::string whole = std::to_string(random() % 1'000'000'000'000);
    // Keeps 1 to 12 leading digits, so short numbers come up as often as long ones: 482910374655
    // cut to four becomes 4829.
    whole.resize(1 + random() % std::min<size_t>(whole.size(), 12));
    std::string fraction = std::to_string(random());
    fraction.resize(random() % 9);
    // A quarter of the fractions get a final 5 or 50, which makes decimal ties frequent: 456
    // becomes 4565, halfway at three decimals.
    if (random() % 4 == 0) fraction += random() % 2 ? "5" : "50";
    std::string text = (random() % 2 ? "-" : "") + whole;
    // Some texts without a fraction still get their point, as in "12.".
    if (!fraction.empty() || random() % 8 == 0) text += "." + fraction;
    texts.push_back(text);
  }

  TableRow from_text(kDoubles);
  TableRow from_value(kDoubles);
  std::string text_record(from_text.RecordSize(), '?');
  std::string value_record(from_value.RecordSize(), '?');
  for (const std::string& text : texts) {
    from_text.Start(text_record.data());
    from_value.Start(value_record.data());
    // strtod takes the longest number the text starts with and gives 0 where there is none, so
    // even "1.2.3" and "-" have a value to compare.
    const double value = std::strtod(text.c_str(), nullptr);
    // Made anew for each text, so no digits of the text before can reach this one's cells.
    DecimalText read;
    try {
      ParseCoordinate(text, read);
    } catch (const Failure&) {
      // No number: the text has no digits' places, and the value decides.
    }
    for (int column = 0; column < static_cast<int>(std::size(kDoubles)); ++column) {
      from_text.SetDouble(column, value, read);
      from_value.SetDouble(column, value);
      // Equal bytes are not enough: both ways must also agree on whether the value was too wide.
      ASSERT_EQ(from_text.WasCut(column), from_value.WasCut(column)) << text << " " << column;
      const TableColumn& shape = kDoubles[column];
      char printed[400];
      const int length =
          std::snprintf(printed, sizeof printed, "%*.*f", shape.width, shape.decimals, value);
      // snprintf returns the full length even when that exceeds the column, so only values that
      // fit are held to it; for wider ones the two rows are compared with each other alone.
      if (length <= shape.width) {
        // Starts at 1 to pass the deletion mark, then adds the widths before the column: W begins
        // at 1 + 11 + 8 = 20.
        size_t offset = 1;
        for (int before = 0; before < column; ++before) offset += kDoubles[before].width;
        ASSERT_EQ(text_record.substr(offset, shape.width), printed) << text << " " << column;
      }
    }
    ASSERT_EQ(text_record, value_record) << text;
  }
}

}  // namespace
}  // namespace vastrel
