#include "engine/shapefile/output_layers.h"

#include <cerrno>
#include <string>
#include <vector>

#include "engine/failures.h"

namespace vastrel {
namespace {

// The tables declare Shift_JIS: language driver 0x13, code page 932. The
// .cpg says the same to readers that look there first.
constexpr char kShiftJisCodePage[] = "LDID/19";
constexpr std::string_view kCodePageFileText = "932";

// The size of the points' files from which they are synced while the lots
// are written.
constexpr uint64_t kSyncAheadSize = uint64_t{1} << 20;

// 画地番号, 画地名, 画地タイプ
constexpr TableColumn kLotColumns[] = {
    {"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", FTInteger, 9, 0},
    {"\x89\xE6\x92\x6E\x96\xBC", FTString, 61, 0},
    {"\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76", FTInteger, 2, 0},
};

// 点番号, 点名称, X, Y, Z
constexpr TableColumn kPointColumns[] = {
    {"\x93\x5F\x94\xD4\x8D\x86", FTInteger, 6, 0},
    {"\x93\x5F\x96\xBC\x8F\xCC", FTString, 61, 0},
    {"X", FTDouble, 11, 3},
    {"Y", FTDouble, 11, 3},
    {"Z", FTDouble, 8, 2},
};

[[noreturn]] void ThrowCannotCreate(const std::string& path) {
  throw FileError(path, " を作成できません", errno != 0 ? errno : EIO);
}

// Writes `content` as the whole file `path`, through `hooks`.
void WriteWholeFile(const std::string& path, std::string_view content, SAHooks& hooks,
                    const FileFailureWatch& watch) {
  errno = 0;
  SAFile file = hooks.FOpen(path.c_str(), "wb");
  if (file == nullptr) {
    watch.ThrowIfFailed();
    ThrowCannotCreate(path);
  }
  const bool written =
      hooks.FWrite(const_cast<char*>(content.data()), 1, content.size(), file) == content.size();
  if (hooks.FClose(file) != 0 || !written) {
    watch.ThrowIfFailed();
    throw EInOutError(IoErrorKind::kWriteFault, path + " に書き込めません");
  }
}

// The .cpg and the .prj beside a layer. A .prj of an earlier run would
// describe these layers wrongly: without a projection it goes.
void WriteSidecarFiles(const std::string& layer_name, const std::optional<std::string>& projection,
                       ReplacementSet& files, SAHooks& hooks, const FileFailureWatch& watch) {
  const std::string code_page_path = layer_name + LayerNames::kCodePageExtension;
  files.Add(code_page_path);
  WriteWholeFile(code_page_path, kCodePageFileText, hooks, watch);
  const std::string projection_path = layer_name + LayerNames::kProjectionExtension;
  if (projection) {
    files.Add(projection_path);
    WriteWholeFile(projection_path, *projection, hooks, watch);
  } else {
    files.RemoveOnCommit(projection_path);
  }
}

// shapelib strips any extension from a name before it adds its own, so each
// file is handed its full name: a layer name with dots keeps them.
void CreateLayer(ShapefileLayer& layer, const std::string& layer_name, int shape_type,
                 std::span<const TableColumn> columns, CalendarDate date, ReplacementSet& files,
                 SAHooks& hooks, const FileFailureWatch& watch) {
  for (const char* extension : LayerNames::kShapelibExtensions) files.Add(layer_name + extension);
  layer.shape_path = layer_name + ".shp";
  errno = 0;
  layer.shapes = SHPCreateLL(layer.shape_path.c_str(), shape_type, &hooks);
  if (layer.shapes == nullptr) {
    watch.ThrowIfFailed();
    ThrowCannotCreate(layer.shape_path);
  }
  const std::string table_path = layer_name + ".dbf";
  errno = 0;
  layer.table = DBFCreateLL(table_path.c_str(), kShiftJisCodePage, &hooks);
  if (layer.table == nullptr) {
    watch.ThrowIfFailed();
    ThrowCannotCreate(table_path);
  }
  DBFSetLastModifiedDate(layer.table, date.year - 1900, date.month, date.day);
  for (const TableColumn& column : columns) {
    DBFAddField(layer.table, column.name, column.type, column.width, column.decimals);
  }
  layer.row = TableRow(columns);
  layer.count = 0;
  // shapelib does not look at the results of the writes that make a new
  // file; stop before the next layer replaces files of its own.
  watch.ThrowIfFailed();
}

}  // namespace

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

void OutputLayerSet::Append(ShapefileLayer& layer, SHPObject* shape) {
  if (SHPWriteObject(layer.shapes, -1, shape) < 0) {
    watch_.ThrowIfFailed();
    // shapelib refuses, without a write, a shape that would take the file
    // past the 4 GiB its offsets can address.
    const uint64_t most_shape_bytes =
        128 + 8 * uint64_t(shape->nParts) + 32 * uint64_t(shape->nVertices);
    if (layer.shapes->nFileSize + most_shape_bytes > UINT32_MAX) {
      throw ShapeFileLimitError(layer.shape_path);
    }
    throw EInOutError(IoErrorKind::kWriteFault, layer.shape_path + " に書き込めません");
  }
  layer.row.WriteTo(layer.table, layer.count);
  ++layer.count;
  watch_.ThrowIfFailed();
}

void OutputLayerSet::AddPoint(const PointFeature& point) {
  TableRow& row = points_->Row();
  row.SetInteger(0, point.number);
  row.SetString(1, point.name);
  row.SetDouble(2, point.x, point.x_text);
  row.SetDouble(3, point.y, point.y_text);
  row.SetDouble(4, point.z, point.z_text);
  if (row.AnyCut()) {
    ReportCuts(row, point.line_number,
               {point.number_text, point.name, point.x_text, point.y_text, point.z_text});
  }
  points_->Add(point.y, point.x, point.z);
}

void OutputLayerSet::AddLot(const LotFeature& lot) {
  const bool ring = lot.shape == LotShape::kClosedRing;
  // A lot without vertices still gets its row; a null shape keeps rows and
  // shapes matched by index.
  const int shape_type = lot.vertex_count == 0 ? SHPT_NULL : (ring ? SHPT_POLYGON : SHPT_ARC);
  const ShapeObjectPtr shape(SHPCreateObject(shape_type, -1, 0, nullptr, nullptr, lot.vertex_count,
                                             lot.x, lot.y, lot.z, nullptr));
  ShapefileLayer& layer = ring ? polygons_ : lines_;
  TableRow& row = layer.row;
  row.SetInteger(0, lot.number);
  row.SetString(1, lot.name);
  row.SetInteger(2, lot.type);
  if (row.AnyCut()) ReportCuts(row, lot.line_number, {lot.number_text, lot.name, lot.type_text});
  Append(layer, shape.get());
}

OutputLayerSet::OutputLayerSet(Env& env, const LayerNames& names,
                               const std::optional<std::string>& projection, ReplacementSet& files,
                               CutValueReport& cuts, const SAHooks& hooks)
    : shapelib_files_(env, watch_, &files),
      hooks_(hooks),
      files_(files),
      cuts_(cuts),
      points_name_(names.Points()) {
  const CalendarDate today = env.Today();
  try {
    CreateLayer(polygons_, names.Polygons(), SHPT_POLYGON, kLotColumns, today, files, hooks_,
                watch_);
    WriteSidecarFiles(names.Polygons(), projection, files, hooks_, watch_);
    CreateLayer(lines_, names.Lines(), SHPT_ARC, kLotColumns, today, files, hooks_, watch_);
    WriteSidecarFiles(names.Lines(), projection, files, hooks_, watch_);
    points_.emplace(env, names.Points(), kPointColumns, today, files);
    WriteSidecarFiles(names.Points(), projection, files, hooks_, watch_);
  } catch (...) {
    CloseFiles();
    throw;
  }
}

OutputLayerSet::~OutputLayerSet() { CloseFiles(); }

void OutputLayerSet::CloseFiles() {
  for (ShapefileLayer* layer : {&polygons_, &lines_}) CloseLayer(*layer);
}

void OutputLayerSet::CloseLayer(ShapefileLayer& layer) {
  if (layer.shapes != nullptr) SHPClose(layer.shapes);
  if (layer.table != nullptr) DBFClose(layer.table);
  layer.shapes = nullptr;
  layer.table = nullptr;
}

void OutputLayerSet::EndPoints() {
  points_->Close();
  // A thread pays only for files that keep the disk busy for a while.
  if (points_->Size() < kSyncAheadSize) return;
  std::vector<std::string> point_files;
  for (const char* extension : LayerNames::kShapelibExtensions) {
    point_files.push_back(points_name_ + extension);
  }
  files_.SyncAhead(point_files);
}

void OutputLayerSet::Close() {
  CloseFiles();
  watch_.ThrowIfFailed();
}

void OutputLayerSet::ReportCounts(ProgressLog& log) const {
  log.Append("画地面数:" + std::to_string(polygons_.count));
  log.Append("画地線数:" + std::to_string(lines_.count));
  log.Append("座標データ数:" + std::to_string(points_->Count()));
  log.Append("終了");
}

}  // namespace vastrel
