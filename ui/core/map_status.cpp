/*
 * Builds the texts for a pointer position, a feature's table row, a point's name and the centre of
 * the layers. Rows come from one table per layer, whose reader is opened on first use and kept;
 * paths, readers and failure flags are all indexed by the layer's value. Reads go through
 * FromTable, which turns a table that throws into empty text.
 */
#include "ui/core/map_status.h"

#include "engine/shapefile/layer_names.h"
#include "engine/text/shift_jis.h"
#include "ui/core/map/map_texts.h"
#include "ui/core/map/pointer_text.h"

namespace vastrel {

MapStatus::MapStatus(Env& env, const std::string& output, std::optional<int> epsg_code)
    : env_(env), zone_(epsg_code ? PlaneToGeographicOf(*epsg_code) : std::nullopt) {
  const LayerNames names(output);
  tables_[static_cast<size_t>(MapLayer::kPoints)] = names.Points() + LayerNames::kTableExtension;
  tables_[static_cast<size_t>(MapLayer::kPolygons)] =
      names.Polygons() + LayerNames::kTableExtension;
  tables_[static_cast<size_t>(MapLayer::kLines)] = names.Lines() + LayerNames::kTableExtension;
}

std::optional<Geographic> MapStatus::Degrees(MapPoint map) const {
  if (!zone_) return std::nullopt;
  return zone_->Convert(map.y, map.x);  // the survey's X is north
}

std::string MapStatus::PointerLine(MapPoint map, std::optional<MapHit> feature) {
  std::string line = PointerText(map, Degrees(map));
  if (feature) {
    const std::string row = RowText(*feature);
    if (!row.empty()) line += "  " + row;
  }
  return line;
}

// Null once the layer is marked unreadable. If opening throws, the slot stays empty and FromTable
// sets the mark.
TableReader* MapStatus::Reader(MapLayer layer) {
  const auto index = static_cast<size_t>(layer);
  if (!readers_[index] && !unreadable_[index]) {
    readers_[index] = std::make_unique<TableReader>(env_, tables_[index]);
  }
  return readers_[index].get();
}

template <typename Read>
std::string MapStatus::FromTable(MapLayer layer, Read read) {
  try {
    TableReader* reader = Reader(layer);
    return reader != nullptr ? read(*reader) : std::string();
  } catch (const std::exception&) {
    // A table removed or replaced since the run: the map shows no row.
    const auto index = static_cast<size_t>(layer);
    // Dropping the reader alone would make the next call open the table again; the flag stops
    // that, so later calls return empty text.
    readers_[index].reset();
    unreadable_[index] = true;
    return {};
  }
}

std::string MapStatus::PointName(uint32_t point) {
  return FromTable(MapLayer::kPoints, [&](TableReader& reader) {
    const std::vector<TableField> row = reader.Record(point);
    // The name goes out as the table's own bytes, whereas RowText decodes its fields.
    return row.size() > 1 ? row[1].value : std::string();  // 点番号, 点名称, X, Y, Z
  });
}

std::string MapStatus::RowText(const MapHit& feature) {
  return FromTable(feature.layer, [&](TableReader& reader) {
    std::string text;
    for (const TableField& field : reader.Record(feature.record)) {
      if (!text.empty()) text += "  ";
      text += DecodeShiftJis(field.name) + ' ' + DecodeShiftJis(field.value);
    }
    return text;
  });
}

// Empty when the bounds are empty or there is no zone to convert their centre.
std::string MapStatus::CentreText(const MapLayers& layers) const {
  const MapBounds bounds = layers.Bounds();
  if (bounds.Empty()) return {};
  const std::optional<Geographic> centre =
      Degrees({(bounds.min_x + bounds.max_x) / 2, (bounds.min_y + bounds.max_y) / 2});
  if (!centre) return {};
  std::string text(map_texts::kCentre);
  text += ' ';
  // The pointer's text for the centre, less its plane coordinates.
  const std::string pointer = PointerText({0, 0}, centre);
  // The zero point only fills the plane coordinates, which are cut off with everything else before
  // the latitude caption. The caption is certain to be found because centre holds a value here.
  text += pointer.substr(pointer.find(map_texts::kLatitude));
  return text;
}

}  // namespace vastrel
