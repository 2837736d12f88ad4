#include "engine/shapefile/output_layers.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/geometry/polygon_ring.h"
#include "engine/layer_schema.h"
#include "engine/messages.h"
#include "engine/shapefile/block_file.h"

namespace vastrel {
namespace {

// The .cpg tells readers that look there first what the tables declare.
constexpr std::string_view kCodePageFileText = "932";

// The size of the points' files from which they are synced while the lots
// are written.
constexpr uint64_t kSyncAheadSize = uint64_t{1} << 20;

// The table's columns of the layer schema's.
template <size_t N>
constexpr std::array<TableColumn, N> TableColumns(const LayerColumn (&columns)[N]) {
  std::array<TableColumn, N> table{};
  for (size_t i = 0; i < N; ++i) {
    const LayerColumn& column = columns[i];
    table[i] = {column.shift_jis_name,
                column.value == ColumnValue::kText ? ColumnType::kText : ColumnType::kNumber,
                column.width, column.decimals};
  }
  return table;
}

constexpr auto kLotTable = TableColumns(kLotColumns);
constexpr auto kPointTable = TableColumns(kPointColumns);

// Writes `content` as the whole new file `final_path` of `files`.
void WriteWholeFile(ReplacementSet& files, const std::string& final_path,
                    std::string_view content) {
  BlockFile file = BlockFile::Create(files, final_path, 0);
  std::memcpy(file.Append(content.size()), content.data(), content.size());
  file.Finish({});
}

// The files of a layer, with the .cpg and the .prj beside it. A .prj of an
// earlier run would describe the layer wrongly: without a projection it
// goes.
LayerFiles CreateLayer(Env& env, const std::string& layer_name, ShapeType type,
                       std::span<const TableColumn> columns,
                       const std::optional<std::string>& projection, ReplacementSet& files) {
  LayerFiles layer(layer_name, type, columns, env.Today(), files);
  WriteWholeFile(files, layer_name + LayerNames::kCodePageExtension, kCodePageFileText);
  const std::string projection_path = layer_name + LayerNames::kProjectionExtension;
  if (projection) {
    WriteWholeFile(files, projection_path, *projection);
  } else {
    files.RemoveOnCommit(projection_path);
  }
  return layer;
}

}  // namespace

OutputLayerSet::OutputLayerSet(Env& env, const LayerNames& names,
                               const std::optional<std::string>& projection, ReplacementSet& files,
                               CutValueReport& cuts)
    : files_(files),
      cuts_(cuts),
      points_name_(names.Points()),
      polygons_(
          CreateLayer(env, names.Polygons(), ShapeType::kPolygon, kLotTable, projection, files)),
      lines_(CreateLayer(env, names.Lines(), ShapeType::kPolyline, kLotTable, projection, files)),
      points_(
          CreateLayer(env, names.Points(), ShapeType::kPointZ, kPointTable, projection, files)) {}

void OutputLayerSet::ReportCuts(const TableRow& row, int64_t line_number,
                                std::initializer_list<std::string_view> as_read) {
  int column = 0;
  for (const std::string_view value : as_read) {
    if (row.WasCut(column)) {
      cuts_.ValueCut(line_number, row.ColumnName(column), row.Width(column), value);
    }
    ++column;
  }
}

void OutputLayerSet::AddPoint(const PointFeature& point) {
  TableRow& row = points_.NextRow();
  row.SetInteger(0, point.number);
  row.SetString(1, point.name);
  row.SetDouble(2, point.x, point.x_text);
  row.SetDouble(3, point.y, point.y_text);
  row.SetDouble(4, point.z, point.z_text);
  if (row.AnyCut()) {
    ReportCuts(
        row, point.line_number,
        {point.number_text, point.name, point.x_text.text, point.y_text.text, point.z_text.text});
  }
  points_.AddPoint(point.y, point.x, point.z);
}

void OutputLayerSet::AddLot(const LotFeature& lot) {
  LayerFiles& layer = lot.shape == LotShape::kClosedRing ? polygons_ : lines_;
  TableRow& row = layer.NextRow();
  row.SetInteger(0, lot.number);
  row.SetString(1, lot.name);
  row.SetInteger(2, lot.type);
  if (row.AnyCut()) ReportCuts(row, lot.line_number, {lot.number_text, lot.name, lot.type_text});
  // A lot without vertices still gets its row, with a null shape.
  if (lot.shape != LotShape::kClosedRing) {
    layer.AddPath(lot.x, lot.y, lot.vertex_count);
    return;
  }
  // A shapefile's outer ring runs clockwise.
  ring_x_.assign(lot.x, lot.x + lot.vertex_count);
  ring_y_.assign(lot.y, lot.y + lot.vertex_count);
  OrientClockwise(ring_x_.data(), ring_y_.data(), lot.vertex_count);
  layer.AddPath(ring_x_.data(), ring_y_.data(), lot.vertex_count);
}

void OutputLayerSet::EndPoints() {
  points_.Close();
  // A thread pays only for files that keep the disk busy for a while.
  if (points_.Size() < kSyncAheadSize) return;
  std::vector<std::string> point_files;
  for (const char* extension : LayerNames::kShapelibExtensions) {
    point_files.push_back(points_name_ + extension);
  }
  files_.SyncAhead(point_files);
}

void OutputLayerSet::Close() {
  polygons_.Close();
  lines_.Close();
}

}  // namespace vastrel
