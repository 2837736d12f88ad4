/*
 * Reads a shapefile's three files and checks them strictly against each other. The constructor
 * opens them, checks the headers and keeps the counts, sizes and column widths that ReadShape and
 * ReadRow need to find a record by its index; ReadAll collects every shape and row. All reads go
 * through ReadAt, which moves the position of a shared stream but sets it anew each time, so
 * records can be read in any order. A mismatch ends in Fail, which throws.
 */
#include "testing/shapefile_reader.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "testing/scratch_files.h"

namespace vastrel::testing {
namespace {

constexpr uint64_t kShapeHeaderSize = 100;
// An entry holds a record's offset and its content length, 4 bytes each.
constexpr uint64_t kIndexEntrySize = 8;
constexpr uint32_t kTableHeaderSize = 32;
constexpr uint32_t kColumnSize = 32;

// The first byte is the highest: 00 00 27 0A gives 9994. at() throws std::out_of_range past the
// end of `bytes`.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// Goes from the last byte to the first, since the lowest is stored first: the two bytes 41 01 give
// 0x0141, 321. `size` is at most 4, the width of the result.
uint32_t LittleEndian(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i > 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + i - 1));
  }
  return value;
}

int32_t LittleEndian32(const std::string& bytes, size_t at) {
  return static_cast<int32_t>(LittleEndian(bytes, at, 4));
}

// The bits are put together as an integer and then copied, so the result does not depend on the
// machine's own byte order for the file's bytes.
double LittleDouble(const std::string& bytes, size_t at) {
  uint64_t bits = 0;
  for (size_t i = 8; i > 0; --i)
    bits = bits << 8 | static_cast<unsigned char>(bytes.at(at + i - 1));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::ifstream Opened(const std::string& name) {
  std::ifstream file(FileSystemPath(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + name);
  return file;
}

uint64_t SizeOf(const std::string& name) {
  return std::filesystem::file_size(FileSystemPath(name));
}

}  // namespace

// A file that cannot be opened throws already in the initializers. The body then checks what the
// later reads take for granted: whole index entries, column widths that fill a row, and a table
// long enough for its rows.
ShapefileReader::ShapefileReader(const std::string& base)
    : base_(base),
      shapes_(Opened(base + ".shp")),
      index_(Opened(base + ".shx")),
      table_(Opened(base + ".dbf")),
      shapes_size_(SizeOf(base + ".shp")) {
  // The .shp and the .shx: the same header but for the file's length.
  const auto shape_type_of = [&](std::ifstream& file, const char* extension, uint64_t size) {
    const std::string header = ReadAt(file, extension, 0, kShapeHeaderSize);
    if (BigEndian32(header, 0) != 9994) Fail(extension, "the file code is not 9994");
    if (LittleEndian32(header, 28) != 1000) Fail(extension, "the version is not 1000");
    // The header gives the length in 16-bit words, so 50 stands for 100 bytes. It is widened
    // before doubling, which could overflow 32 bits.
    if (uint64_t{BigEndian32(header, 24)} * 2 != size) {
      Fail(extension, "the header's length is not the file's, " + std::to_string(size));
    }
    return LittleEndian32(header, 32);
  };
  const uint64_t index_size = SizeOf(base + ".shx");
  shape_type_ = shape_type_of(shapes_, ".shp", shapes_size_);
  if (shape_type_of(index_, ".shx", index_size) != shape_type_) {
    Fail(".shx", "its shape type is not the .shp's");
  }
  // The header was read in full above, so the index has at least 100 bytes and the subtraction
  // cannot wrap.
  if ((index_size - kShapeHeaderSize) % kIndexEntrySize != 0) {
    Fail(".shx", "its entries are not 8 bytes each");
  }
  // An index of 124 bytes has (124 - 100) / 8 = 3 shapes.
  shape_count_ = static_cast<int>((index_size - kShapeHeaderSize) / kIndexEntrySize);

  const uint64_t table_size = SizeOf(base + ".dbf");
  const std::string header = ReadAt(table_, ".dbf", 0, kTableHeaderSize);
  // The row count takes 4 bytes; the header's and the row's sizes take 2 each.
  row_count_ = static_cast<int>(LittleEndian(header, 4, 4));
  header_size_ = LittleEndian(header, 8, 2);
  row_size_ = LittleEndian(header, 10, 2);
  language_driver_ = static_cast<unsigned char>(header.at(29));
  // At least the terminator must follow the fixed 32 bytes; this also keeps the subtraction below
  // from wrapping.
  if (header_size_ < kTableHeaderSize + 1) Fail(".dbf", "the header is too short");
  const std::string columns =
      ReadAt(table_, ".dbf", kTableHeaderSize, header_size_ - kTableHeaderSize);
  // As shapelib, the columns end at the header's end or at its terminator.
  uint32_t row_size = 1;  // the deletion flag
  // Two columns and a terminator make 65 bytes: the loop takes those at 0 and 32 and stops at 64,
  // where no whole column is left.
  for (size_t at = 0; at + kColumnSize <= columns.size() && columns[at] != '\x0D';
       at += kColumnSize) {
    std::string name = columns.substr(at, 11);
    // Cuts the name at its first null; c_str() adds one for a name that fills all 11 bytes.
    name.resize(std::strlen(name.c_str()));
    // For a name of blanks alone, npos + 1 is 0 and everything is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    const char type = columns.at(at + 11);
    const auto width = static_cast<unsigned char>(columns.at(at + 16));
    // In a text column, a width byte of 44 and a 1 here make 44 + 256 = 300 bytes; in a number
    // column this byte leaves the width alone.
    const auto decimals = static_cast<unsigned char>(columns.at(at + 17));
    column_names_.push_back(std::move(name));
    // A text column's width may go on in the decimals' byte.
    column_widths_.push_back(type == 'N' || type == 'F' ? width : width + 256u * decimals);
    row_size += column_widths_.back();
  }
  // ReadRow cuts its cells by these widths, so they must fill the row exactly: widths of 4 and 10
  // need a row of 15. A row thus has at least its deletion flag.
  if (row_size != row_size_) {
    Fail(".dbf", "the row length " + std::to_string(row_size_) + " is not its columns', " +
                     std::to_string(row_size));
  }
  // Bytes after the last row, such as an end-of-file mark, are allowed.
  if (uint64_t{header_size_} + uint64_t{row_size_} * row_count_ > table_size) {
    Fail(".dbf", "it holds fewer than its " + std::to_string(row_count_) + " rows");
  }
}

// Goes from the index entry to the record, checks that the two agree, and decodes the content by
// its type. Each branch checks the content's size before it reads coordinates, so a damaged count
// fails with a message instead of reading past the record.
Shape ShapefileReader::ReadShape(int index) {
  const std::string label = ".shp, shape " + std::to_string(index);
  if (index < 0 || index >= shape_count_) Fail(label, "no such shape");
  const std::string entry =
      ReadAt(index_, ".shx", kShapeHeaderSize + kIndexEntrySize * index, kIndexEntrySize);
  // Offset and length are in 16-bit words too: the first record, right after the header, has
  // offset 50.
  const uint64_t offset = uint64_t{BigEndian32(entry, 0)} * 2;
  const uint64_t content_size = uint64_t{BigEndian32(entry, 4)} * 2;
  // The 8 bytes are the record's own header, its number and length, which the content length
  // leaves out. In 64 bits the sum cannot overflow.
  if (offset < kShapeHeaderSize || offset + 8 + content_size > shapes_size_) {
    Fail(label, "its index entry points outside the file");
  }
  const std::string record = ReadAt(shapes_, ".shp", offset, 8 + content_size);
  // Records are numbered from 1, `index` from 0.
  if (BigEndian32(record, 0) != static_cast<uint32_t>(index) + 1) {
    Fail(label, "its record is numbered " + std::to_string(BigEndian32(record, 0)));
  }
  if (uint64_t{BigEndian32(record, 4)} * 2 != content_size) {
    Fail(label, "its record's length is not its index entry's");
  }
  if (content_size < 4) Fail(label, "its record has no shape type");
  Shape shape;
  shape.type = LittleEndian32(record, 8);
  // The content starts after the record's header; the offsets added to it below count from the
  // shape type.
  const size_t content = 8;
  const auto expect_size = [&](uint64_t size) {
    if (content_size != size) {
      Fail(label, "its record holds " + std::to_string(content_size) + " bytes, not " +
                      std::to_string(size));
    }
  };
  // A null shape may stand in a layer of another type, so it is tested before the types are
  // compared. It holds nothing but its type.
  if (shape.type == kNullShape) {
    expect_size(4);
  } else if (shape.type != shape_type_) {
    Fail(label, "its type " + std::to_string(shape.type) + " is not the layer's");
  } else if (shape.type == kPointZShape) {
    // The measure may be left out.
    if (content_size != 28) expect_size(36);
    // The type and three doubles make 4 + 24 = 28 bytes, and the measure makes it 36; without it m
    // is 0.
    const double x = LittleDouble(record, content + 4), y = LittleDouble(record, content + 12);
    shape.vertices.push_back({x, y, LittleDouble(record, content + 20),
                              content_size == 36 ? LittleDouble(record, content + 28) : 0.0});
    // A point's record stores no bounds, so its own position gives them.
    shape.x_min = shape.x_max = x;
    shape.y_min = shape.y_max = y;
  } else if (shape.type == kPolyLineShape || shape.type == kPolygonShape) {
    // The two counts end at byte 44 and must be there before they are read; anything shorter fails
    // in this call.
    if (content_size < 44) expect_size(44);
    shape.x_min = LittleDouble(record, content + 4);
    shape.y_min = LittleDouble(record, content + 12);
    shape.x_max = LittleDouble(record, content + 20);
    shape.y_max = LittleDouble(record, content + 28);
    // By way of uint32_t a negative count becomes a large positive one, which the size check then
    // turns down; the 64-bit sum there cannot overflow.
    const uint64_t parts = static_cast<uint32_t>(LittleEndian32(record, content + 36));
    const uint64_t vertices = static_cast<uint32_t>(LittleEndian32(record, content + 40));
    // One part and five vertices need 44 + 4 + 80 = 128 bytes. Past this check the counts are
    // bounded by the record, and so is the memory reserved below.
    expect_size(44 + 4 * parts + 16 * vertices);
    for (uint64_t p = 0; p < parts; ++p) {
      shape.part_starts.push_back(LittleEndian32(record, content + 44 + 4 * p));
    }
    // The vertices follow the list of part starts.
    const size_t points = content + 44 + 4 * parts;
    shape.vertices.reserve(vertices);
    for (uint64_t v = 0; v < vertices; ++v) {
      shape.vertices.push_back(
          {LittleDouble(record, points + 16 * v), LittleDouble(record, points + 16 * v + 8), 0, 0});
    }
  } else {
    Fail(label, "shapes of type " + std::to_string(shape.type) + " are not read");
  }
  return shape;
}

std::vector<std::string> ShapefileReader::ReadRow(int index) {
  const std::string label = ".dbf, row " + std::to_string(index);
  if (index < 0 || index >= row_count_) Fail(label, "no such row");
  const std::string row =
      ReadAt(table_, ".dbf", header_size_ + uint64_t{row_size_} * index, row_size_);
  // A deleted row, marked '*', fails as well: it is not skipped, so row numbers stay those of the
  // file.
  if (row[0] != ' ') Fail(label, "its deletion flag is not a blank");
  std::vector<std::string> cells;
  size_t at = 1;
  for (const uint32_t width : column_widths_) {
    // The cell keeps its padding.
    cells.push_back(row.substr(at, width));
    at += width;
  }
  return cells;
}

Layer ShapefileReader::ReadAll() {
  Layer layer{.shape_type = shape_type_,
              .shapes = {},
              .cells = {},
              .column_names = column_names_,
              .language_driver = language_driver_};
  // The number of shapes comes from the .shx and that of rows from the .dbf; they are not compared
  // here, so the two lists may differ in length.
  for (int i = 0; i < shape_count_; ++i) layer.shapes.push_back(ReadShape(i));
  for (int i = 0; i < row_count_; ++i) layer.cells.push_back(ReadRow(i));
  return layer;
}

std::string ShapefileReader::ReadAt(std::ifstream& file, const std::string& name, uint64_t offset,
                                    size_t size) {
  std::string bytes(size, '\0');
  // After a failed read the stream would ignore the seek and fail again; clearing it lets a later
  // read succeed.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  // A read that ends early sets the failed state too, so no partly filled bytes are returned.
  if (!file) {
    Fail(name, std::to_string(size) + " bytes at " + std::to_string(offset) + " cannot be read");
  }
  return bytes;
}

// `name` starts with the extension and follows the base directly: base "a" and ".shp, shape 3"
// give "a.shp, shape 3: no such shape".
void ShapefileReader::Fail(const std::string& name, const std::string& what) const {
  throw std::runtime_error(base_ + name + ": " + what);
}

}  // namespace vastrel::testing
