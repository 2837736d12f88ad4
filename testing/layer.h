// A shapefile layer as the GoogleTest suites read it back: its shapes and
// its table's cells as stored, with the names of a run's output files.
// ReadLayer() reads with shapelib on Linux, a reader independent of the
// engine's writer; the Windows build, without shapelib, reads with the
// ShapefileReader of shapefile_reader.h, which a Linux test holds to
// shapelib's reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vastrel::testing {

// The shape types of the layers, as the files number them.
enum ShapeTypeNumber : int {
  kNullShape = 0,
  kPolyLineShape = 3,
  kPolygonShape = 5,
  kPointZShape = 11
};

struct Vertex {
  double x, y, z, m;
  bool operator==(const Vertex&) const = default;
};

// A shape as shapelib gives it: every part's vertices in one list (z and m
// 0 for a flat shape), where each part starts, and its x and y bounds (a
// point's own x and y; all 0 for a null shape).
struct Shape {
  int type = kNullShape;
  std::vector<int> part_starts;
  std::vector<Vertex> vertices;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool operator==(const Shape&) const = default;
};

// A layer read back: its shapes and the raw bytes of its cells (fixed
// width, padded as stored).
struct Layer {
  int shape_type = 0;
  std::vector<Shape> shapes;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> column_names;
  unsigned char language_driver = 0;
  bool operator==(const Layer&) const = default;
};

// Reads <base>.shp/.shx/.dbf; fails the test when they cannot be read.
Layer ReadLayer(const std::string& base);

// The cell as stored, without the padding blanks on its right (and for a
// number column, without those on its left).
std::string Trimmed(const std::string& cell);

// The names of the files a run writes for the output base name `base`,
// sorted: the nine layer files, the three .cpg and, `with_prj`, the three
// .prj.
std::vector<std::string> OutputFileNames(std::string_view base, bool with_prj = false);

}  // namespace vastrel::testing
