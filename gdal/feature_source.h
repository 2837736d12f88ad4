// What the GDAL driver takes from the conversion engine's run, and nothing
// more: the points and lots of a SIMA file as typed values and the engine's
// decoding of names. Only engine_feature_source.cpp includes the run; the
// coordinate-system options (open_options.cpp) are read by engine/crs/, and
// the layers' names and columns come from engine/layer_schema.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vastrel::ogr_sima {

// A lot vertex on the map: x is the file's Y value, y its X value.
struct MapVertex {
  double x, y;
};

// The rectangle on the map that holds a layer's geometries; Empty() when
// the layer has none.
struct MapExtent {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  bool Empty() const { return min_x > max_x; }
  void Merge(double x, double y) {
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
};

// The three layers, in the order of the dataset.
enum class Layer { kPolygons, kPolylines, kPoints };

// An "A01" point: `x` and `y` are the file's X and Y values (not map axes),
// `name` its bytes as the file gives them.
struct PointValues {
  int32_t number;
  std::string_view name;
  double x, y, z;
};

// A lot as its shapefile layer holds it: a polygon's ring is closed and
// clockwise, a polyline's vertices as listed. A lot without vertices has an
// empty span.
struct LotValues {
  int32_t number;
  std::string_view name;
  int32_t type;
  std::span<const MapVertex> vertices;
};

// A read that failed. The message (UTF-8) is the engine's and names the line
// and the field where it has one ("12 行目 A01 の X: 'x' は浮動小数点数では
// ありません").
class SourceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A SIMA file opened for its features, read one by one from the file when
// they are asked for. Names come in Shift_JIS (code page 932), as the
// shapefiles hold them. It holds where every 16th point's line and every
// lot's lines stand in the file, the bounds of each lot and of each 16
// points, and, for the lots' vertices, the point table: never the features
// themselves. It keeps the file open while it lives. Not for use on several
// threads at once.
class FeatureSource {
 public:
  // Reads the file `name` (any name GDAL's virtual file system opens: a
  // path, /vsimem/..., /vsizip/...) with both of the engine's passes, so
  // that a bad line fails here, and then finds where each feature stands.
  // The file's text is in `encoding` (a name IsEncodingName accepts), or in
  // the one the engine guesses when it is empty. Raises SourceFailure.
  FeatureSource(const std::string& name, std::string_view encoding);
  ~FeatureSource();
  FeatureSource(const FeatureSource&) = delete;
  FeatureSource& operator=(const FeatureSource&) = delete;

  // The warnings of the read, "警告: N 行目: ..." (UTF-8): the first few
  // hundred, then "ほか N 件の警告" when there were more.
  const std::vector<std::string>& Warnings() const;
  // How many warnings the read had in all.
  int64_t WarningCount() const;
  size_t Count(Layer layer) const;
  const MapExtent& Extent(Layer layer) const;

  // Feature `index` (from 0, below Count) of the points, or of one of the
  // lot layers, read again from the file. The values live until the next
  // call. Raises SourceFailure when the file has changed since it was opened
  // or cannot be read.
  PointValues ReadPoint(size_t index);
  LotValues ReadLot(Layer layer, size_t index);

  // The first feature of `layer` from `index` on whose bounds meet `area`
  // (Count(layer) when none): points are judged by the bounds of their
  // block of 16, so some of them may lie outside.
  size_t NextInArea(Layer layer, size_t index, const MapExtent& area) const;
  // Raises SourceFailure when the file's size or modification time is no
  // longer what it was when opened. Reads check that themselves whenever
  // they go to the file; a file small enough to be read at once is checked
  // only here.
  void CheckUnchanged();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True for the encodings of SIMA files the engine reads: "shift_jis",
// "utf-8", "euc-jp", in any letter case.
bool IsEncodingName(std::string_view name);

// A name's Shift_JIS bytes as UTF-8, as the engine decodes them.
std::string DecodeName(std::string_view bytes);

}  // namespace vastrel::ogr_sima
