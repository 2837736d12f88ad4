// The files of one shapefile layer, written without shapelib's work per
// record: each shape's record, its index entry and its table row are laid
// out in large blocks (block_file.h), byte for byte as shapelib 1.5 writes
// them; the reference-output test compares every byte. The headers, which
// hold the bounds and the counts, are written at Close().
//
// The three files (<layer>.shp, .shx, .dbf) are members of a replacement
// set, written under their temporaries, which must outlive the layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/shapefile/block_file.h"
#include "engine/shapefile/table_row.h"

namespace vastrel {

// The shape types of the layers, as the files number them.
enum class ShapeType : int32_t { kNull = 0, kPolyline = 3, kPolygon = 5, kPointZ = 11 };

class LayerFiles {
 public:
  // Creates the files of `layer_name` in `files` for shapes of `type`, with
  // a table of `columns` that carries `date`. Raises EInOutError naming a
  // file that cannot be created.
  LayerFiles(const std::string& layer_name, ShapeType type, std::span<const TableColumn> columns,
             CalendarDate date, ReplacementSet& files);

  // Starts row k, of the next shape, where the table stores it: every cell
  // is set before AddPoint() or AddPath() writes shape k.
  TableRow& NextRow() {
    row_.Start(table_.Append(row_.RecordSize()));
    return row_;
  }

  // Writes a point (x east, y north, z height, m 0) as shape k, in a layer
  // of points.
  void AddPoint(double x, double y, double z);
  // Writes a path of `count` vertices, one part, as shape k, in a layer of
  // polygons or polylines; without vertices, a null shape.
  void AddPath(const double* x, const double* y, int count);
  // Each raises EInOutError when a file cannot be written or the .shp would
  // pass the 4 GiB that its offsets can address.

  // Writes the headers and closes the files. Raises EInOutError.
  void Close();

  // The bytes of the three files so far.
  uint64_t Size() const { return shapes_.Size() + index_.Size() + table_.Size(); }

 private:
  // Room for a record of `content_size` bytes after its number and length,
  // with its index entry written.
  char* AppendRecord(size_t content_size);
  // Widens the layer's bounds by a vertex (x, y, z, m).
  void Widen(const double (&vertex)[4], bool first_of_shape);

  ShapeType type_;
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
