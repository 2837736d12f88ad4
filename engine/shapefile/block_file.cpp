#include "engine/shapefile/block_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/failures.h"

namespace vastrel {
namespace {

constexpr char kCannotWrite[] = " に書き込めません";
// A small file needs no more; a large one grows its buffer to a block.
constexpr size_t kFirstCapacity = size_t{16} << 10;

}  // namespace

BlockFile::BlockFile(Env& env, UniqueFd file, std::string name, size_t header_size)
    : env_(env),
      file_(std::move(file)),
      name_(std::move(name)),
      buffer_(std::make_unique_for_overwrite<char[]>(kFirstCapacity)),
      capacity_(kFirstCapacity) {
  std::memset(Append(header_size), 0, header_size);
}

BlockFile BlockFile::Create(Env& env, ReplacementSet& files, const std::string& final_path,
                            size_t header_size) {
  const std::string& temporary = files.Add(final_path);
  UniqueFd file(env, env.Open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0));
  if (!file.IsOpen()) throw FileError(final_path, " を作成できません", errno);
  return BlockFile(env, std::move(file), final_path, header_size);
}

void BlockFile::MakeRoom(size_t size) {
  if (used_ > 0 && used_ + size > kBlockSize) WriteBlock();
  if (used_ + size <= capacity_) return;
  const size_t capacity = std::max(std::min(2 * capacity_, kBlockSize), used_ + size);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void BlockFile::WriteBlock() {
  WriteAt(buffer_.get(), used_, written_);
  // A hint that starts the disk on the block, so that the sync before the
  // commit finds little left; its failure changes nothing.
  env_.SyncFileRange(file_.Get(), static_cast<off_t>(written_), static_cast<off_t>(used_),
                     SYNC_FILE_RANGE_WRITE);
  written_ += used_;
  used_ = 0;
}

void BlockFile::WriteAt(const char* data, size_t size, uint64_t offset) {
  if (const int error = WriteAllAt(env_, file_.Get(), data, size, offset)) {
    throw FileError(name_, kCannotWrite, error);
  }
}

void BlockFile::Finish(std::string_view header) {
  if (used_ > 0) WriteBlock();
  WriteAt(header.data(), header.size(), 0);
  if (file_.Close() != 0 && errno != EINTR) throw FileError(name_, kCannotWrite, errno);
}

}  // namespace vastrel
