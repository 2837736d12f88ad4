#include "engine/shapefile/block_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/failures.h"

namespace vastrel {
namespace {

// A small file needs no more; a large one's buffer grows to a block.
constexpr size_t kFirstCapacity = size_t{16} << 10;
// The disk is started on every so many bytes written.
constexpr uint64_t kHintSize = uint64_t{1} << 20;

}  // namespace

BlockFile::BlockFile(File& file, std::string name, size_t header_size)
    : file_(file),
      name_(std::move(name)),
      buffer_(std::make_unique_for_overwrite<char[]>(kFirstCapacity)),
      capacity_(kFirstCapacity) {
  std::memset(Append(header_size), 0, header_size);
}

BlockFile BlockFile::Create(ReplacementSet& files, const std::string& final_path,
                            size_t header_size) {
  return BlockFile(files.Add(final_path), final_path, header_size);
}

void BlockFile::MakeRoom(size_t size) {
  // A full buffer goes to the disk first, so that the next one starts empty
  // and nothing is copied. Each is twice the one before, up to a block; a
  // larger record gets one of its size.
  if (used_ > 0) WriteBlock();
  const size_t capacity = std::max(std::min(2 * capacity_, kBlockSize), size);
  if (capacity == capacity_) return;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
  capacity_ = capacity;
}

void BlockFile::WriteBlock() {
  WriteAt(buffer_.get(), used_, written_);
  written_ += used_;
  used_ = 0;
  // A hint that starts the disk on what was written, a few blocks at a
  // time, so that the sync before the commit finds little left; its failure
  // changes nothing.
  if (written_ - hinted_ >= kHintSize) {
    file_.StartSync(hinted_, written_ - hinted_);
    hinted_ = written_;
  }
}

void BlockFile::WriteAt(const char* data, size_t size, uint64_t offset) {
  if (const int error = WriteAllAt(file_, data, size, offset)) {
    throw FileError(name_, Message::kCannotWrite, error);
  }
}

void BlockFile::Finish(std::string_view header) {
  if (used_ > 0) WriteBlock();
  WriteAt(header.data(), header.size(), 0);
}

}  // namespace vastrel
