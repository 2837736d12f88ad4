#include "engine/shapefile/table_row.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace vastrel {
namespace {

// A column of every shape the layers use.
constexpr TableColumn kColumns[] = {
    {"I6", FTInteger, 6, 0}, {"I2", FTInteger, 2, 0}, {"S", FTString, 61, 0},
    {"X", FTDouble, 11, 3},  {"Z", FTDouble, 6, 2},
};

// A table of those columns, closed at the end.
struct Table {
  DBFHandle handle;
  explicit Table(const std::string& path) : handle(DBFCreate(path.c_str())) {
    for (const TableColumn& column : kColumns) {
      DBFAddField(handle, column.name, column.type, column.width, column.decimals);
    }
  }
  ~Table() { DBFClose(handle); }
};

// Rows assembled in memory must be byte for byte those of the library's own
// cell writers: ties, negative zero, values wider than their column,
// extremes, names longer than the column or holding a NUL.
TEST(TableRow, MatchesTheLibrarysOwnCellWriters) {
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
  std::vector<int32_t> integers = {0,   1,      -1,     9,       10,        99,       -9,
                                   -10, 999999, -99999, 1000000, INT32_MAX, INT32_MIN};
  const std::vector<std::string> names = {"",
                                          "P",
                                          "  blanks  ",
                                          "\x8A\xEE\x8F\x80\x93\x5F",
                                          std::string(61, 'n'),
                                          std::string(62, 'w'),
                                          std::string("cut\0after", 9)};
  std::mt19937_64 random(3);
  for (int i = 0; i < 20'000; ++i) {
    doubles.push_back((static_cast<int64_t>(random() % 300'000'001) - 150'000'000) / 1000.0);
    doubles.push_back(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)));
    integers.push_back(static_cast<int32_t>(random()));
  }

  testing::TempFolder folder;
  {
    Table ours(folder.Path("ours.dbf"));
    Table library(folder.Path("library.dbf"));
    TableRow row(kColumns);
    for (size_t i = 0; i < doubles.size(); ++i) {
      const int index = static_cast<int>(i);
      const int32_t integer = integers[i % integers.size()];
      const std::string& name = names[i % names.size()];
      row.SetInteger(0, integer);
      row.SetInteger(1, integer);
      row.SetString(2, name);
      row.SetDouble(3, doubles[i]);
      row.SetDouble(4, doubles[i]);
      DBFWriteTuple(ours.handle, index, const_cast<char*>(row.TakeRecord().data()));
      DBFWriteIntegerAttribute(library.handle, index, 0, integer);
      DBFWriteIntegerAttribute(library.handle, index, 1, integer);
      DBFWriteStringAttribute(library.handle, index, 2, name.c_str());
      DBFWriteDoubleAttribute(library.handle, index, 3, doubles[i]);
      DBFWriteDoubleAttribute(library.handle, index, 4, doubles[i]);
    }
  }
  const std::string ours = testing::ReadBytes(folder.Path("ours.dbf"));
  const std::string library = testing::ReadBytes(folder.Path("library.dbf"));
  ASSERT_EQ(ours.size(), library.size());
  const auto differs = std::mismatch(ours.begin(), ours.end(), library.begin()).first;
  EXPECT_EQ(differs, ours.end()) << "first difference at byte " << (differs - ours.begin());
}

TEST(TableRow, FormatsFixedAsPrintfDoes) {
  std::mt19937_64 random(5);
  char ours[400];
  char theirs[400];
  for (int i = 0; i < 200'000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const int decimals = static_cast<int>(random() % 10);
    const size_t length = FormatFixed(value, decimals, ours);
    std::snprintf(theirs, sizeof theirs, "%.*f", decimals, value);
    ASSERT_EQ(std::string(ours, length), std::string(theirs)) << value << " " << decimals;
  }
}

}  // namespace
}  // namespace vastrel
