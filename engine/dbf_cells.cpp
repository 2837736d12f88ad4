#include "engine/dbf_cells.h"

#include <charconv>
#include <cstring>

namespace vastrel {
namespace {

// As large as shapelib's own formatting buffer: room for any double with
// its decimals.
constexpr int kCellCapacity = 400;

// Right-aligns `text` in a cell of the column's width, or keeps its first
// `width` bytes when it is wider, and hands the cell to the table as is.
void WriteFormatted(DBFHandle table, int row, int column, const char* text, int length) {
  const int width = table->panFieldSize[column];
  char cell[kCellCapacity + 1];
  if (length >= width) {
    std::memcpy(cell, text, static_cast<size_t>(width));
  } else {
    const int padding = width - length;
    std::memset(cell, ' ', static_cast<size_t>(padding));
    std::memcpy(cell + padding, text, static_cast<size_t>(length));
  }
  cell[width] = '\0';
  DBFWriteAttributeDirectly(table, row, column, cell);
}

}  // namespace

void WriteIntegerCell(DBFHandle table, int row, int column, int32_t value) {
  char text[16];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  WriteFormatted(table, row, column, text, static_cast<int>(end - text));
}

void WriteDoubleCell(DBFHandle table, int row, int column, double value) {
  char text[kCellCapacity];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                    table->panFieldDecimals[column]);
  WriteFormatted(table, row, column, text, static_cast<int>(result.ptr - text));
}

}  // namespace vastrel
