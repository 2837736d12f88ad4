#include "engine/shapefile/point_layer_files.h"

#include <fcntl.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/failures.h"
#include "engine/files/unique_fd.h"

namespace vastrel {
namespace {

constexpr size_t kShapeHeaderSize = 100;
constexpr int32_t kShapeFileCode = 9994;
constexpr int32_t kShapeFileVersion = 1000;
constexpr int32_t kPointZType = 11;  // SHPT_POINTZ
// A record: its number and length, then the type and x, y, z and m.
constexpr size_t kRecordHeaderSize = 8;
constexpr size_t kRecordSize = kRecordHeaderSize + 4 + 4 * 8;
constexpr size_t kIndexEntrySize = 8;

// dBASE III without memo; the tables declare Shift_JIS as the layer set's
// "LDID/19" does: language driver 0x13, code page 932.
constexpr uint8_t kDbaseVersion = 0x03;
constexpr uint8_t kShiftJisLanguageDriver = 0x13;
constexpr size_t kDbaseHeaderSize = 32;
constexpr size_t kDbaseColumnSize = 32;
constexpr char kEndOfColumns = 0x0D;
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

// The new file `final_path` of `files`, open for writing under its
// temporary.
BlockFile CreateFile(Env& env, ReplacementSet& files, const std::string& final_path,
                     size_t header_size) {
  const std::string& temporary = files.Add(final_path);
  UniqueFd file(env, env.Open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0));
  if (!file.IsOpen()) throw FileError(final_path, " を作成できません", errno);
  return BlockFile(env, std::move(file), final_path, header_size);
}

size_t DbaseHeaderSize(std::span<const TableColumn> columns) {
  return kDbaseHeaderSize + kDbaseColumnSize * columns.size() + 1;
}

// The header of a .shp or .shx of `file_size` bytes with `min` and `max`.
std::string ShapeHeader(uint64_t file_size, const double (&min)[4], const double (&max)[4]) {
  std::string header(kShapeHeaderSize, '\0');
  char* out = header.data();
  PutBig32(out, kShapeFileCode);
  PutBig32(out + 24, static_cast<uint32_t>(file_size / 2));
  PutLittle32(out + 28, kShapeFileVersion);
  PutLittle32(out + 32, kPointZType);
  // Xmin, Ymin, Xmax, Ymax, Zmin, Zmax, Mmin, Mmax.
  const double bounds[8] = {min[0], min[1], max[0], max[1], min[2], max[2], min[3], max[3]};
  for (int i = 0; i < 8; ++i) PutLittleDouble(out + 36 + 8 * i, bounds[i]);
  return header;
}

}  // namespace

PointLayerFiles::PointLayerFiles(Env& env, const std::string& layer_name,
                                 std::span<const TableColumn> columns, CalendarDate date,
                                 ReplacementSet& files)
    : columns_(columns),
      date_(date),
      row_(columns),
      shapes_(CreateFile(env, files, layer_name + ".shp", kShapeHeaderSize)),
      index_(CreateFile(env, files, layer_name + ".shx", kShapeHeaderSize)),
      table_(CreateFile(env, files, layer_name + ".dbf", DbaseHeaderSize(columns))) {}

void PointLayerFiles::Add(double x, double y, double z) {
  const uint64_t offset = shapes_.Size();
  // As shapelib refuses a record that would pass the 4 GiB.
  if (offset + kRecordSize > UINT32_MAX) {
    throw ShapeFileLimitError(shapes_.Name());
  }
  const double values[4] = {x, y, z, 0.0};
  // As shapelib keeps the bounds: while the x and y bounds are all zero, as
  // they are before the first point, a point starts them afresh; then a
  // value equal to a bound takes its place.
  if (min_[0] == 0.0 && max_[0] == 0.0 && min_[1] == 0.0 && max_[1] == 0.0) {
    for (int i = 0; i < 4; ++i) min_[i] = max_[i] = values[i];
  }
  for (int i = 0; i < 4; ++i) {
    min_[i] = min_[i] < values[i] ? min_[i] : values[i];
    max_[i] = max_[i] > values[i] ? max_[i] : values[i];
  }
  ++count_;

  char* record = shapes_.Append(kRecordSize);
  PutBig32(record, static_cast<uint32_t>(count_));
  PutBig32(record + 4, (kRecordSize - kRecordHeaderSize) / 2);
  PutLittle32(record + 8, kPointZType);
  for (int i = 0; i < 4; ++i) PutLittleDouble(record + 12 + 8 * i, values[i]);

  char* entry = index_.Append(kIndexEntrySize);
  PutBig32(entry, static_cast<uint32_t>(offset / 2));
  PutBig32(entry + 4, (kRecordSize - kRecordHeaderSize) / 2);

  const std::string_view row = row_.TakeRecord();
  std::memcpy(table_.Append(row.size()), row.data(), row.size());
}

void PointLayerFiles::Close() {
  *table_.Append(1) = kEndOfFile;

  std::string table_header(DbaseHeaderSize(columns_), '\0');
  char* out = table_header.data();
  out[0] = static_cast<char>(kDbaseVersion);
  out[1] = static_cast<char>(date_.year - 1900);
  out[2] = static_cast<char>(date_.month);
  out[3] = static_cast<char>(date_.day);
  PutLittle32(out + 4, static_cast<uint32_t>(count_));
  PutLittle16(out + 8, static_cast<uint16_t>(table_header.size()));
  PutLittle16(out + 10, static_cast<uint16_t>(row_.TakeRecord().size()));
  out[29] = static_cast<char>(kShiftJisLanguageDriver);
  char* column_out = out + kDbaseHeaderSize;
  for (const TableColumn& column : columns_) {
    std::strncpy(column_out, column.name, 11);
    column_out[11] = column.type == FTString ? 'C' : 'N';
    column_out[16] = static_cast<char>(column.width);
    column_out[17] = static_cast<char>(column.decimals);
    column_out += kDbaseColumnSize;
  }
  *column_out = kEndOfColumns;

  const uint64_t shapes_size = shapes_.Size();
  const uint64_t index_size = index_.Size();
  shapes_.Finish(ShapeHeader(shapes_size, min_, max_));
  index_.Finish(ShapeHeader(index_size, min_, max_));
  table_.Finish(table_header);
}

}  // namespace vastrel
