/*
 * Writes the same numbers into two DBF tables, one through WriteIntegerCell and WriteDoubleCell,
 * the other through the library's own attribute writers, and expects two identical files. Table
 * gives both the same four columns and closes its file on destruction. Both tables live in an
 * inner block, because the bytes may be read back only after that close.
 */
#include "engine/dbf_cells.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "tests/test_support.h"

namespace vastrel {
namespace {

struct Table {
  DBFHandle handle;
  explicit Table(const std::string& path) : handle(DBFCreate(path.c_str())) {
    DBFAddField(handle, "I6", FTInteger, 6, 0);
    // Two characters hold 99 and -9 but not 100 or -10, so the too-wide case is reached often
    // here.
    DBFAddField(handle, "I2", FTInteger, 2, 0);
    DBFAddField(handle, "X", FTDouble, 11, 3);
    DBFAddField(handle, "Z", FTDouble, 6, 2);
  }
  ~Table() { DBFClose(handle); }
};

// The cells must be byte for byte those of the library's own writers, also
// for ties, negative zero, values wider than the column and extremes.
TEST(DbfCells, MatchTheLibrarysOwnFormatting) {
  std::vector<double> doubles = {0.0,    -0.0,    0.125,   0.375,    2.5,       -2.5,
                                 1234.5, -1234.5, 0.0005,  0.0015,   0.0025,    99999.995,
                                 -0.001, -0.0004, 1e-300,  5e-324,   123456789, -12345678.9,
                                 1e20,   -1e300,  DBL_MAX, -DBL_MAX, 999.995,   1.005};
  std::vector<int32_t> integers = {0,   1,      -1,     9,       10,        99,       -9,
                                   -10, 999999, -99999, 1000000, INT32_MAX, INT32_MIN};
  std::mt19937_64 random(3);
  for (int i = 0; i < 20'000; ++i) {
    // Thousandths from -150000.000 to 150000.000: the lowest takes exactly the 11 characters of X,
    // while Z, with 6, is too narrow from 1000.00 on.
    doubles.push_back((static_cast<int64_t>(random() % 300'000'001) - 150'000'000) / 1000.0);
    doubles.push_back(
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
    integers.push_back(static_cast<int32_t>(random()));
  }

  testing::TempFolder folder;
  {
    Table ours(folder.Path("ours.dbf"));
    Table library(folder.Path("library.dbf"));
    for (size_t row = 0; row < doubles.size(); ++row) {
      const int r = static_cast<int>(row);
      // There are 40,024 doubles but 20,013 integers, so the integers start over at row 20013.
      const int32_t integer = integers[row % integers.size()];
      WriteIntegerCell(ours.handle, r, 0, integer);
      WriteIntegerCell(ours.handle, r, 1, integer);
      WriteDoubleCell(ours.handle, r, 2, doubles[row]);
      WriteDoubleCell(ours.handle, r, 3, doubles[row]);
      DBFWriteIntegerAttribute(library.handle, r, 0, integer);
      DBFWriteIntegerAttribute(library.handle, r, 1, integer);
      DBFWriteDoubleAttribute(library.handle, r, 2, doubles[row]);
      DBFWriteDoubleAttribute(library.handle, r, 3, doubles[row]);
    }
  }
  const std::string ours = testing::ReadBytes(folder.Path("ours.dbf"));
  const std::string library = testing::ReadBytes(folder.Path("library.dbf"));
  // Must stop the test on unequal sizes: the three-iterator std::mismatch below would read past
  // the end of a shorter library file.
  ASSERT_EQ(ours.size(), library.size());
  const auto [differs, unused] = std::mismatch(ours.begin(), ours.end(), library.begin());
  EXPECT_EQ(differs, ours.end()) << "first difference at byte " << (differs - ours.begin());
}

}  // namespace
}  // namespace vastrel
