// What the window tells of its map beside the picture, for the layers of
// one run: the pointer's place (plane coordinates, and latitude and
// longitude when the run had a zone) with the row of the feature under it,
// read from the written table by its record number (table_reader.h: each
// layer's .dbf opened at its first row asked for, held open after), and
// the site's centre in degrees for the map's corner. The Env must outlive
// it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/crs/plane_to_geographic.h"
#include "engine/files/env.h"
#include "engine/shapefile/table_reader.h"
#include "ui/core/map/map_hit.h"
#include "ui/core/map/map_layers.h"

namespace vastrel {

class MapStatus {
 public:
  // `output` is the run's output name; `epsg_code` its coordinate system.
  MapStatus(Env& env, const std::string& output, std::optional<int> epsg_code);

  // "X 1.000  Y 2.000", with "  緯度 …°  経度 …°" for a zone, then for a
  // feature its row, "  点番号 1  点名称 P1  X …": the table's own texts. A
  // table that cannot be read leaves the row out.
  std::string PointerLine(MapPoint map, std::optional<MapHit> feature);
  // "中心 緯度 …°  経度 …°" of the layers' bounds; empty without a zone or
  // without features.
  std::string CentreText(const MapLayers& layers) const;
  // The name of point `point` (its record) as its table holds it; empty
  // when the table cannot be read.
  std::string PointName(uint32_t point);
  // The zone's conversion of a map point (x east, y north), if the run had one.
  std::optional<Geographic> Degrees(MapPoint map) const;

 private:
  std::string RowText(const MapHit& feature);
  // The table of `layer`, opened at its first use; null once it could not
  // be opened or read (removed or replaced since the run): the labels of a
  // picture ask for thousands of names, which are not tried again.
  TableReader* Reader(MapLayer layer);
  template <typename Read>
  std::string FromTable(MapLayer layer, Read read);

  Env& env_;
  std::array<std::string, 3> tables_;  // by MapLayer
  std::array<std::unique_ptr<TableReader>, 3> readers_;
  std::array<bool, 3> unreadable_{};
  std::optional<PlaneToGeographic> zone_;
};

}  // namespace vastrel
