#include "engine/shapefile/output_layers.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/shapefile/block_file.h"

namespace vastrel {
namespace {

// The .cpg tells readers that look there first what the tables declare.
constexpr std::string_view kCodePageFileText = "932";

// The size of the points' files from which they are synced while the lots
// are written.
constexpr uint64_t kSyncAheadSize = uint64_t{1} << 20;

// 画地番号, 画地名, 画地タイプ
constexpr TableColumn kLotColumns[] = {
    {"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", ColumnType::kNumber, 9, 0},
    {"\x89\xE6\x92\x6E\x96\xBC", ColumnType::kText, 61, 0},
    {"\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76", ColumnType::kNumber, 2, 0},
};

// 点番号, 点名称, X, Y, Z
constexpr TableColumn kPointColumns[] = {
    {"\x93\x5F\x94\xD4\x8D\x86", ColumnType::kNumber, 6, 0},
    {"\x93\x5F\x96\xBC\x8F\xCC", ColumnType::kText, 61, 0},
    {"X", ColumnType::kNumber, 11, 3},
    {"Y", ColumnType::kNumber, 11, 3},
    {"Z", ColumnType::kNumber, 8, 2},
};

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
          CreateLayer(env, names.Polygons(), ShapeType::kPolygon, kLotColumns, projection, files)),
      lines_(CreateLayer(env, names.Lines(), ShapeType::kPolyline, kLotColumns, projection, files)),
      points_(
          CreateLayer(env, names.Points(), ShapeType::kPointZ, kPointColumns, projection, files)) {}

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
  layer.AddPath(lot.x, lot.y, lot.vertex_count);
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
