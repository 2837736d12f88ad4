// A reader of a layer's three files (<base>.shp, .shx, .dbf) without
// shapelib, for the Windows build, which has none: shapes and rows by their
// index, as shapelib 1.5 gives them, for the shape types the engine writes
// (null, polyline, polygon, PointZ). It holds the files to their format:
// the headers' codes and lengths, each record's number and length as the
// index gives them, the table's row length and each row's deletion flag; a
// file that breaks it throws std::runtime_error, naming the file and what is
// wrong. The files are read as they are asked for, so that a layer of a
// million shapes need not be held in memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testing/layer.h"

namespace vastrel::testing {

class ShapefileReader {
 public:
  // Opens the three files and reads their headers.
  explicit ShapefileReader(const std::string& base);

  int ShapeType() const { return shape_type_; }
  int ShapeCount() const { return shape_count_; }
  Shape ReadShape(int index);

  int RowCount() const { return row_count_; }
  const std::vector<std::string>& ColumnNames() const { return column_names_; }
  unsigned char LanguageDriver() const { return language_driver_; }
  // The row's cells as stored, without its deletion flag.
  std::vector<std::string> ReadRow(int index);

  // Every shape and every row.
  Layer ReadAll();

 private:
  // `size` bytes of `file` at `offset`.
  std::string ReadAt(std::ifstream& file, const std::string& name, uint64_t offset, size_t size);
  [[noreturn]] void Fail(const std::string& name, const std::string& what) const;

  std::string base_;
  std::ifstream shapes_, index_, table_;
  uint64_t shapes_size_ = 0;
  int shape_type_ = 0;
  int shape_count_ = 0;
  int row_count_ = 0;
  uint32_t header_size_ = 0, row_size_ = 0;
  std::vector<std::string> column_names_;
  std::vector<uint32_t> column_widths_;
  unsigned char language_driver_ = 0;
};

}  // namespace vastrel::testing
