// The rows of a dBASE table, each set where the layer's writer stores it,
// exactly as shapelib's DBFWrite*Attribute functions would store its cells.
// Numbers are formatted without printf, which would otherwise be most of the
// cost of a row; the bytes are the same, except that a text is never cut
// inside a Shift_JIS character.
//
// A value wider than its column is cut to fit, and the row remembers which
// columns it cut until the next row starts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/decimal_text.h"

namespace vastrel {

// What a column holds: text ('C' in the header) or a number ('N').
enum class ColumnType { kText, kNumber };

// A column of a table as it is declared: its name (Shift_JIS bytes, at most
// 11), its type, its width and its decimals.
struct TableColumn {
  const char* name;
  ColumnType type;
  int width;
  int decimals;
};

class TableRow {
 public:
  TableRow() = default;
  // The rows of a table of `columns`, whose names are kept.
  explicit TableRow(std::span<const TableColumn> columns);

  // The bytes of a row as the table stores them.
  size_t RecordSize() const { return record_size_; }
  // Starts a row at `record`, RecordSize() bytes where the table stores it,
  // with the byte that marks a row as not deleted; the cuts are forgotten.
  // A cell holds what the bytes held until it is set: every cell is set
  // before the row is stored. `record` must outlive the row's cells.
  void Start(char* record) {
    record_ = record;
    *record_ = ' ';
    cut_columns_ = 0;
  }

  // "%*d": right-aligned; when wider, its leftmost digits.
  void SetInteger(int column, int32_t value);
  // "%*.*f" with the column's decimals, right-aligned; cut as above.
  void SetDouble(int column, double value);
  // The same cell for a `value` that is the double nearest to the decimal
  // `text`, as read from a file: a plain decimal gives the cell's digits
  // without formatting the double, nor reading the text again.
  void SetDouble(int column, double value, const DecimalText& text);
  // The text up to its first NUL, blank-padded; when wider, cut after the
  // last whole Shift_JIS character that fits.
  void SetString(int column, std::string_view text);

  // True when any value set since the row started was cut to fit.
  bool AnyCut() const { return cut_columns_ != 0; }
  bool WasCut(int column) const { return (cut_columns_ >> column & 1) != 0; }

  // The column's name as the table holds it (Shift_JIS) and its width.
  const std::string& ColumnName(int column) const { return names_[column]; }
  int Width(int column) const { return widths_[column]; }

 private:
  void SetNumber(int column, const char* text, size_t length);
  char* CellOf(int column) { return record_ + offsets_[column]; }
  void MarkCut(int column) { cut_columns_ |= uint64_t{1} << column; }

  std::vector<int> offsets_, widths_, decimals_;
  std::vector<std::string> names_;
  size_t record_size_ = 1;    // the mark and the cells
  char* record_ = nullptr;    // the row being set
  uint64_t cut_columns_ = 0;  // bit c: column c
};

// The length of the longest start of `text` within `limit` bytes that ends
// on a Shift_JIS character boundary: a lead byte (81-9F, E0-FC) and the byte
// after it count as one character.
size_t ShiftJisPrefixLength(std::string_view text, size_t limit);

// The text printf("%.*f", decimals, value) gives, in `out`, which must hold
// 400 bytes; returns its length.
size_t FormatFixed(double value, int decimals, char* out);

}  // namespace vastrel
