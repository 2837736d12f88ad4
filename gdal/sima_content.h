// A SIMA file's points and lots held in memory for the driver's layers,
// compactly: the names of a kind share one buffer, the vertices of a kind
// one sequence. The sequences grow in blocks (std::deque), never copying
// what they hold, so that a large file needs no room twice over while it is
// read. Filled once through FeatureReceiver, then only read.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gdal/feature_source.h"

namespace vastrel::ogr_sima {

// Byte strings appended one after another, found by their index.
class NameList {
 public:
  void Add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
  }
  std::string_view operator[](size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
  }

 private:
  std::string bytes_;
  std::deque<size_t> ends_;
};

struct SimaPoint {
  int32_t number;
  double x, y, z;  // the file's X and Y values and the height
};

struct SimaLot {
  int32_t number;
  int32_t type;
  size_t first_vertex;  // into the kind's vertex array
  size_t vertex_count;
};

// The lots of one layer: the closed ones or the others.
struct LotList {
  std::deque<SimaLot> lots;
  NameList names;
  std::deque<MapVertex> vertices;
};

class SimaContent final : public FeatureReceiver {
 public:
  void AddPoint(int32_t number, std::string_view name, double x, double y, double z) override;
  void AddLot(int32_t number, std::string_view name, int32_t type, bool closed,
              std::span<const MapVertex> vertices) override;
  void AddWarning(const std::string& text) override { warnings.push_back(text); }

  std::deque<SimaPoint> points;
  NameList point_names;
  LotList polygons;
  LotList polylines;
  std::vector<std::string> warnings;
};

}  // namespace vastrel::ogr_sima
