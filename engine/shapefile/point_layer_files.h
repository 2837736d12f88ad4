// The survey points' layer, written without shapelib's work per record:
// the PointZ records, their index entries and their table rows are laid
// out in large blocks (block_file.h), byte for byte as shapelib 1.5 writes
// them; the reference-output test compares every byte. The headers, which
// hold the bounds and the counts, are written at Close().
//
// The three files (<layer>.shp, .shx, .dbf) are members of a replacement
// set, written under their temporaries. The Env must outlive the layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/shapefile/block_file.h"
#include "engine/shapefile/table_row.h"

namespace vastrel {

class PointLayerFiles {
 public:
  // Creates the files of `layer_name` in `files`, with a table of `columns`
  // that carries `date`. Raises EInOutError naming a file that cannot be
  // created.
  PointLayerFiles(Env& env, const std::string& layer_name, std::span<const TableColumn> columns,
                  CalendarDate date, ReplacementSet& files);

  // The row of the next point, to be filled before Add().
  TableRow& Row() { return row_; }

  // Writes a point (x east, y north, z height, m 0) as shape k and Row() as
  // row k. Raises EInOutError when a file cannot be written or the .shp
  // would pass the 4 GiB that its offsets can address.
  void Add(double x, double y, double z);

  // Writes the headers and closes the files. Raises EInOutError.
  void Close();

  int32_t Count() const { return count_; }
  // The bytes of the three files so far.
  uint64_t Size() const { return shapes_.Size() + index_.Size() + table_.Size(); }

 private:
  std::span<const TableColumn> columns_;
  CalendarDate date_;
  TableRow row_;
  BlockFile shapes_;
  BlockFile index_;
  BlockFile table_;
  int32_t count_ = 0;
  double min_[4] = {}, max_[4] = {};  // x, y, z, m
};

}  // namespace vastrel
