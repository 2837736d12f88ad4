#include "engine/shapefile/layer_files.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "engine/failures.h"
#include "engine/shapefile/dbase_layout.h"
#include "engine/shapefile/layer_names.h"

namespace vastrel {
namespace {

constexpr size_t kShapeHeaderSize = 100;
constexpr int32_t kShapeFileCode = 9994;
constexpr int32_t kShapeFileVersion = 1000;
// Each record starts with its number and the length of its content.
constexpr size_t kRecordHeaderSize = 8;
// A point: its type, then x, y, z and m.
constexpr size_t kPointContentSize = 4 + 4 * 8;
// A path: its type, its box, one part and the count of its vertices, the
// part's start, then x and y of each vertex.
constexpr size_t kPathContentSize = 4 + 4 * 8 + 4 + 4 + 4;
constexpr size_t kVertexSize = 2 * 8;
constexpr size_t kNullContentSize = 4;
constexpr size_t kIndexEntrySize = 8;

// dBASE III without memo; the tables declare Shift_JIS: language driver
// 0x13, code page 932.
constexpr uint8_t kDbaseVersion = 0x03;
constexpr uint8_t kShiftJisLanguageDriver = 0x13;
constexpr char kEndOfFile = 0x1A;

void PutBig32(char* out, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
  std::memcpy(out, &value, 4);
}

void PutLittle32(char* out, uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  std::memcpy(out, &value, 4);
}

void PutLittle16(char* out, uint16_t value) {
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>(value >> 8);
}

void PutLittleDouble(char* out, double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  std::memcpy(out, &bits, 8);
}

// shapelib's MIN and MAX: a value equal to the bound takes its place, which
// tells for zeros of both signs.
double Lower(double bound, double value) { return bound < value ? bound : value; }
double Upper(double bound, double value) { return bound > value ? bound : value; }

size_t DbaseHeaderSize(std::span<const TableColumn> columns) {
  return kDbaseHeaderSize + kDbaseColumnSize * columns.size() + 1;
}

// The header of a .shp or .shx of `file_size` bytes with `min` and `max`.
std::string ShapeHeader(ShapeType type, uint64_t file_size, const double (&min)[4],
                        const double (&max)[4]) {
  std::string header(kShapeHeaderSize, '\0');
  char* out = header.data();
  PutBig32(out, kShapeFileCode);
  PutBig32(out + 24, static_cast<uint32_t>(file_size / 2));
  PutLittle32(out + 28, kShapeFileVersion);
  PutLittle32(out + 32, static_cast<uint32_t>(type));
  // Xmin, Ymin, Xmax, Ymax, Zmin, Zmax, Mmin, Mmax.
  const double bounds[8] = {min[0], min[1], max[0], max[1], min[2], max[2], min[3], max[3]};
  for (int i = 0; i < 8; ++i) PutLittleDouble(out + 36 + 8 * i, bounds[i]);
  return header;
}

}  // namespace

LayerFiles::LayerFiles(const std::string& layer_name, ShapeType type,
                       std::span<const TableColumn> columns, CalendarDate date,
                       ReplacementSet& files)
    : type_(type),
      columns_(columns),
      date_(date),
      row_(columns),
      shapes_(BlockFile::Create(files, layer_name + LayerNames::kShapeExtension, kShapeHeaderSize)),
      index_(BlockFile::Create(files, layer_name + LayerNames::kIndexExtension, kShapeHeaderSize)),
      table_(BlockFile::Create(files, layer_name + LayerNames::kTableExtension,
                               DbaseHeaderSize(columns))) {}

char* LayerFiles::AppendRecord(size_t content_size) {
  const uint64_t offset = shapes_.Size();
  const uint64_t record_size = kRecordHeaderSize + content_size;
  // As shapelib refuses a record that would pass the 4 GiB.
  if (offset + record_size > UINT32_MAX) throw ShapeFileLimitError(shapes_.Name());
  ++count_;
  char* record = shapes_.Append(record_size);
  PutBig32(record, static_cast<uint32_t>(count_));
  PutBig32(record + 4, static_cast<uint32_t>(content_size / 2));

  char* entry = index_.Append(kIndexEntrySize);
  PutBig32(entry, static_cast<uint32_t>(offset / 2));
  PutBig32(entry + 4, static_cast<uint32_t>(content_size / 2));
  return record + kRecordHeaderSize;
}

// As shapelib keeps the bounds: while the x and y bounds are all zero, as
// they are before the first shape, a shape's first vertex starts them afresh
// (a null shape leaves them at zero); then every vertex widens them.
void LayerFiles::Widen(const double (&vertex)[4], bool first_of_shape) {
  if (first_of_shape && min_[0] == 0.0 && max_[0] == 0.0 && min_[1] == 0.0 && max_[1] == 0.0) {
    for (int i = 0; i < 4; ++i) min_[i] = max_[i] = vertex[i];
  }
  for (int i = 0; i < 4; ++i) {
    min_[i] = Lower(min_[i], vertex[i]);
    max_[i] = Upper(max_[i], vertex[i]);
  }
}

void LayerFiles::AddPoint(double x, double y, double z) {
  const double vertex[4] = {x, y, z, 0.0};
  Widen(vertex, /*first_of_shape=*/true);
  char* content = AppendRecord(kPointContentSize);
  PutLittle32(content, static_cast<uint32_t>(ShapeType::kPointZ));
  for (int i = 0; i < 4; ++i) PutLittleDouble(content + 4 + 8 * i, vertex[i]);
}

void LayerFiles::AddPath(const double* x, const double* y, int count) {
  if (count == 0) {
    char* content = AppendRecord(kNullContentSize);
    PutLittle32(content, static_cast<uint32_t>(ShapeType::kNull));
    return;
  }
  const size_t vertices = static_cast<size_t>(count);
  char* content = AppendRecord(kPathContentSize + kVertexSize * vertices);
  PutLittle32(content, static_cast<uint32_t>(type_));
  // One part, of all the vertices, from the first.
  PutLittle32(content + 36, 1);
  PutLittle32(content + 40, static_cast<uint32_t>(count));
  PutLittle32(content + 44, 0);
  double box_min[2] = {x[0], y[0]}, box_max[2] = {x[0], y[0]};
  char* out = content + kPathContentSize;
  for (size_t i = 0; i < vertices; ++i, out += kVertexSize) {
    const double vertex[4] = {x[i], y[i], 0.0, 0.0};  // a path in a plane: z and m are 0
    Widen(vertex, /*first_of_shape=*/i == 0);
    for (int k = 0; k < 2; ++k) {
      box_min[k] = Lower(box_min[k], vertex[k]);
      box_max[k] = Upper(box_max[k], vertex[k]);
    }
    PutLittleDouble(out, x[i]);
    PutLittleDouble(out + 8, y[i]);
  }
  // The path's box: Xmin, Ymin, Xmax, Ymax.
  PutLittleDouble(content + 4, box_min[0]);
  PutLittleDouble(content + 12, box_min[1]);
  PutLittleDouble(content + 20, box_max[0]);
  PutLittleDouble(content + 28, box_max[1]);
}

void LayerFiles::Close() {
  *table_.Append(1) = kEndOfFile;

  std::string table_header(DbaseHeaderSize(columns_), '\0');
  char* out = table_header.data();
  out[0] = static_cast<char>(kDbaseVersion);
  out[1] = static_cast<char>(date_.year - 1900);
  out[2] = static_cast<char>(date_.month);
  out[3] = static_cast<char>(date_.day);
  PutLittle32(out + 4, static_cast<uint32_t>(count_));
  PutLittle16(out + 8, static_cast<uint16_t>(table_header.size()));
  PutLittle16(out + 10, static_cast<uint16_t>(row_.RecordSize()));
  out[29] = static_cast<char>(kShiftJisLanguageDriver);
  char* column_out = out + kDbaseHeaderSize;
  for (const TableColumn& column : columns_) {
    std::strncpy(column_out, column.name, kDbaseColumnNameSize);
    column_out[kDbaseColumnNameSize] = column.type == ColumnType::kText ? 'C' : 'N';
    column_out[16] = static_cast<char>(column.width);
    column_out[17] = static_cast<char>(column.decimals);
    column_out += kDbaseColumnSize;
  }
  *column_out = kEndOfColumns;

  const uint64_t shapes_size = shapes_.Size();
  const uint64_t index_size = index_.Size();
  shapes_.Finish(ShapeHeader(type_, shapes_size, min_, max_));
  index_.Finish(ShapeHeader(type_, index_size, min_, max_));
  table_.Finish(table_header);
}

}  // namespace vastrel
