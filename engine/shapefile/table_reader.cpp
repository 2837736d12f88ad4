/*
 * Opens a dBASE table, checks its header against the file's size and its columns against the
 * record length, then serves single records by computed offset. The constructor does the checking,
 * and Record relies on it when it cuts fields by offset and width. Records pass through one buffer
 * and one file position, so calls on the same reader must not overlap.
 */
#include "engine/shapefile/table_reader.h"

#include <cerrno>

#include "engine/failures.h"
#include "engine/messages.h"
#include "engine/shapefile/dbase_layout.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// Builds a little-endian number from its highest byte down: the bytes 2C 01 give 300. The cast
// keeps bytes of 80 and above from being sign-extended. A uint32_t holds at most four bytes.
uint32_t Little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

// Reads all of `size` bytes at `offset` into `data`; false when the file
// ends first, and raises EInOutError when a read fails.
bool ReadAllAt(File& file, const std::string& path, char* data, size_t size, uint64_t offset) {
  if (file.Seek(offset) < 0) throw FileError(path, Message::kCannotRead, errno);
  while (size > 0) {
    const int64_t got = file.Read(data, size);
    // A signal that interrupts the read is no failure; the same range is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(path, Message::kCannotRead, errno);
    if (got == 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// An all-blank cell gives an empty string, so the later search for a first non-blank always finds
// one. "  12 " gives "12" as a number, "  12" as text.
std::string Trimmed(std::string_view cell, bool number) {
  const size_t end = cell.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  const size_t start = number ? cell.find_first_not_of(' ') : 0;
  return std::string(cell.substr(start, end + 1 - start));
}

}  // namespace

TableReader::TableReader(Env& env, const std::string& path)
    : path_(path), file_(env.OpenToRead(path)) {
  if (file_ == nullptr) throw FileError(path, Message::kCannotOpen, errno);
  const auto damaged = [&] {
    return Failure(MessageText(Message::kTableDamaged, {ReadableName(path_)}));
  };
  FileStatus status;
  if (file_->Status(&status) != 0) throw FileError(path, Message::kCannotRead, errno);
  std::string header(kDbaseHeaderSize, '\0');
  if (!ReadAllAt(*file_, path_, header.data(), header.size(), 0)) throw damaged();
  record_count_ = Little(header, 4, 4);
  header_size_ = Little(header, 8, 2);
  record_size_ = Little(header, 10, 2);
  // The smallest header still has the byte that ends the columns, the smallest record its deletion
  // flag. The product is taken in 64 bits, as a 32-bit one could wrap and pass a file that is too
  // short.
  if (header_size_ < kDbaseHeaderSize + 1 || record_size_ < 1 ||
      status.size < header_size_ + static_cast<uint64_t>(record_count_) * record_size_) {
    throw damaged();
  }
  std::string descriptors(header_size_ - kDbaseHeaderSize, '\0');
  if (!ReadAllAt(*file_, path_, descriptors.data(), descriptors.size(), kDbaseHeaderSize)) {
    throw damaged();
  }
  int offset = 0;
  size_t at = 0;
  for (; at + kDbaseColumnSize <= descriptors.size() && descriptors[at] != kEndOfColumns;
       at += kDbaseColumnSize) {
    const std::string_view name(descriptors.data() + at, kDbaseColumnNameSize);
    const char type = descriptors[at + 11];
    const int width = static_cast<unsigned char>(descriptors[at + 16]);
    fields_.push_back(
        {std::string(name.substr(0, name.find('\0'))), type == 'N' || type == 'F', offset, width});
    offset += width;
  }
  // The widths plus the deletion flag must fill the record exactly, which keeps every cell inside
  // the buffer: widths 8 and 10 give offsets 0 and 8 and a record of 19.
  if (at >= descriptors.size() || descriptors[at] != kEndOfColumns ||
      static_cast<uint32_t>(offset) + 1 != record_size_) {
    throw damaged();
  }
  record_.resize(record_size_);
}

std::vector<TableField> TableReader::Record(int64_t index) {
  if (index < 0 || index >= record_count_) {
    throw Failure(MessageText(Message::kNoTableRecord, {ReadableName(path_), index + 1}));
  }
  const uint64_t offset = header_size_ + static_cast<uint64_t>(index) * record_size_;
  if (!ReadAllAt(*file_, path_, record_.data(), record_.size(), offset)) {
    // The constructor found the file long enough, so a short read here means it has shrunk since;
    // no errno describes that, hence EIO.
    throw FileError(path_, Message::kCannotRead, EIO);
  }
  std::vector<TableField> fields;
  fields.reserve(fields_.size());
  const std::string_view record(record_);
  for (const Field& field : fields_) {
    fields.push_back({field.name, Trimmed(record.substr(1 + static_cast<size_t>(field.offset),
                                                        static_cast<size_t>(field.width)),
                                          field.number)});
  }
  return fields;
}

}  // namespace vastrel
