#include "engine/shapefile/output_layers.h"

#include <cerrno>

#include "engine/failures.h"
#include "engine/files/change_extension.h"

namespace vastrel {
namespace {

// The tables declare Shift_JIS: language driver 0x13, code page 932. The
// .cpg says the same to readers that look there first.
constexpr char kShiftJisCodePage[] = "LDID/19";
constexpr std::string_view kCodePageFileText = "932";

struct Column {
  const char* name;  // Shift_JIS bytes
  DBFFieldType type;
  int width;
  int decimals;
};

// 画地番号, 画地名, 画地タイプ
constexpr Column kLotColumns[] = {
    {"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", FTInteger, 9, 0},
    {"\x89\xE6\x92\x6E\x96\xBC", FTString, 61, 0},
    {"\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76", FTInteger, 2, 0},
};

// 点番号, 点名称, X, Y, Z
constexpr Column kPointColumns[] = {
    {"\x93\x5F\x94\xD4\x8D\x86", FTInteger, 6, 0},
    {"\x93\x5F\x96\xBC\x8F\xCC", FTString, 61, 0},
    {"X", FTDouble, 11, 3},
    {"Y", FTDouble, 11, 3},
    {"Z", FTDouble, 8, 2},
};

[[noreturn]] void ThrowCannotCreate(const std::string& path) {
  throw FileError(path, " を作成できません", errno != 0 ? errno : EIO);
}

constexpr const char* kLayerSuffixes[] = {"", "_lin", "_sym"};
constexpr const char* kFileExtensions[] = {".shp", ".shx", ".dbf"};
constexpr const char* kCodePageExtension = ".cpg";
constexpr const char* kProjectionExtension = ".prj";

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
  const std::string code_page_path = layer_name + kCodePageExtension;
  files.Add(code_page_path);
  WriteWholeFile(code_page_path, kCodePageFileText, hooks, watch);
  const std::string projection_path = layer_name + kProjectionExtension;
  if (projection) {
    files.Add(projection_path);
    WriteWholeFile(projection_path, *projection, hooks, watch);
  } else {
    files.RemoveOnCommit(projection_path);
  }
}

// shapelib strips any extension from a name before it adds its own, so each
// file is handed its full name: a layer name with dots keeps them.
template <size_t N>
void CreateLayer(OutputLayer& layer, const std::string& layer_name, int shape_type,
                 const Column (&columns)[N], CalendarDate date, ReplacementSet& files,
                 SAHooks& hooks, const FileFailureWatch& watch) {
  for (const char* extension : kFileExtensions) files.Add(layer_name + extension);
  layer.ShapePath = layer_name + ".shp";
  errno = 0;
  layer.ShapeHandle = SHPCreateLL(layer.ShapePath.c_str(), shape_type, &hooks);
  if (layer.ShapeHandle == nullptr) {
    watch.ThrowIfFailed();
    ThrowCannotCreate(layer.ShapePath);
  }
  const std::string table_path = layer_name + ".dbf";
  errno = 0;
  layer.TableHandle = DBFCreateLL(table_path.c_str(), kShiftJisCodePage, &hooks);
  if (layer.TableHandle == nullptr) {
    watch.ThrowIfFailed();
    ThrowCannotCreate(table_path);
  }
  DBFSetLastModifiedDate(layer.TableHandle, date.year - 1900, date.month, date.day);
  for (const Column& column : columns) {
    DBFAddField(layer.TableHandle, column.name, column.type, column.width, column.decimals);
  }
  layer.Row = TableRow(layer.TableHandle);
  layer.RowCount = 0;
  // shapelib does not look at the results of the writes that make a new
  // file; stop before the next layer replaces files of its own.
  watch.ThrowIfFailed();
}

}  // namespace

std::vector<std::string> LayerFileNames(std::string_view output_name) {
  const std::string base = ChangeExtension(output_name, "");
  std::vector<std::string> names;
  for (const char* suffix : kLayerSuffixes) {
    for (const char* extension : kFileExtensions) names.push_back(base + suffix + extension);
    names.push_back(base + suffix + kCodePageExtension);
    names.push_back(base + suffix + kProjectionExtension);
  }
  return names;
}

void OutputLayerSet::AppendShape(OutputLayer& layer, SHPObject* shape) const {
  if (SHPWriteObject(layer.ShapeHandle, -1, shape) < 0) {
    watch_.ThrowIfFailed();
    // shapelib refuses, without a write, a shape that would take the file
    // past the 4 GiB its offsets can address.
    const uint64_t most_shape_bytes =
        128 + 8 * uint64_t(shape->nParts) + 32 * uint64_t(shape->nVertices);
    if (layer.ShapeHandle->nFileSize + most_shape_bytes > UINT32_MAX) {
      throw EInOutError(
          IoErrorKind::kDiskFull,
          layer.ShapePath + " に書き込めません: シェープファイルの 4 GiB の上限を超えます");
    }
    throw EInOutError(IoErrorKind::kWriteFault, layer.ShapePath + " に書き込めません");
  }
}

OutputLayerSet::OutputLayerSet(Env& env, std::string_view output_name,
                               const std::optional<std::string>& projection, ReplacementSet& files,
                               const SAHooks& hooks)
    : shapelib_files_(env, watch_, &files), hooks_(hooks) {
  const std::string base = ChangeExtension(output_name, "");
  const CalendarDate today = env.Today();
  try {
    CreateLayer(LotPolygonLayer, base + kLayerSuffixes[0], SHPT_POLYGON, kLotColumns, today, files,
                hooks_, watch_);
    WriteSidecarFiles(base + kLayerSuffixes[0], projection, files, hooks_, watch_);
    CreateLayer(LotLineLayer, base + kLayerSuffixes[1], SHPT_ARC, kLotColumns, today, files, hooks_,
                watch_);
    WriteSidecarFiles(base + kLayerSuffixes[1], projection, files, hooks_, watch_);
    CreateLayer(PointLayer, base + kLayerSuffixes[2], SHPT_POINTZ, kPointColumns, today, files,
                hooks_, watch_);
    WriteSidecarFiles(base + kLayerSuffixes[2], projection, files, hooks_, watch_);
  } catch (...) {
    CloseFiles();
    throw;
  }
}

OutputLayerSet::~OutputLayerSet() { CloseFiles(); }

void OutputLayerSet::CloseFiles() {
  for (OutputLayer* layer : {&LotPolygonLayer, &LotLineLayer, &PointLayer}) {
    if (layer->ShapeHandle != nullptr) SHPClose(layer->ShapeHandle);
    if (layer->TableHandle != nullptr) DBFClose(layer->TableHandle);
    layer->ShapeHandle = nullptr;
    layer->TableHandle = nullptr;
  }
}

void OutputLayerSet::Close() {
  CloseFiles();
  watch_.ThrowIfFailed();
}

void OutputLayerSet::ReportCounts(ProgressLog& log) const {
  log.Append("画地面数:" + std::to_string(LotPolygonLayer.RowCount));
  log.Append("画地線数:" + std::to_string(LotLineLayer.RowCount));
  log.Append("座標データ数:" + std::to_string(PointLayer.RowCount));
  log.Append("終了");
}

}  // namespace vastrel
