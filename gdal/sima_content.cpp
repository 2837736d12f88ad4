/*
 * Appends each feature to parallel sequences, so that one index finds both a record and its name.
 */
#include "gdal/sima_content.h"

namespace vastrel::ogr_sima {

void SimaContent::AddPoint(int32_t number, std::string_view name, double x, double y, double z) {
  points.push_back({number, x, y, z});
  point_names.Add(name);
}

void SimaContent::AddLot(int32_t number, std::string_view name, int32_t type, bool closed,
                         std::span<const MapVertex> vertices) {
  LotList& list = closed ? polygons : polylines;
  // Recorded before the vertices are appended: with 10 held, a lot of 4 gets first_vertex 10.
  list.lots.push_back({number, type, list.vertices.size(), vertices.size()});
  list.names.Add(name);
  list.vertices.insert(list.vertices.end(), vertices.begin(), vertices.end());
}

}  // namespace vastrel::ogr_sima
