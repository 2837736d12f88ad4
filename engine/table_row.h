// One row of a dBASE table, assembled in memory exactly as shapelib's
// DBFWrite*Attribute functions would store its cells, and handed to the
// table in one call. Numbers are formatted without printf, which would
// otherwise be most of the cost of a row; the bytes are the same.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vastrel {

class TableRow {
 public:
  TableRow() = default;
  // A row of blanks, shaped after `table`'s columns.
  explicit TableRow(DBFHandle table);

  // "%*d": right-aligned, cut to the column width when wider.
  void SetInteger(int column, int32_t value);
  // "%*.*f" with the column's decimals, right-aligned, cut when wider.
  void SetDouble(int column, double value);
  // The text up to its first NUL, blank-padded, cut when wider.
  void SetString(int column, std::string_view text);

  // Writes the row at index `row` (the next index appends a row).
  void WriteTo(DBFHandle table, int row);

 private:
  void SetNumber(int column, const char* text, size_t length);

  std::vector<int> offsets_, widths_, decimals_;
  std::vector<char> record_;
};

// The text printf("%.*f", decimals, value) gives, in `out`, which must hold
// 400 bytes; returns its length.
size_t FormatFixed(double value, int decimals, char* out);

}  // namespace vastrel
