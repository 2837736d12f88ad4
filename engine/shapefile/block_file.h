// A new file written from its start to its end in large blocks: Append()
// hands out room at the end of a buffer, which goes to the disk whole when
// it is full (and the disk starts on it at once); Finish() writes the last
// block, then the header, whose values are known only at the end, over the
// room kept for it at the start.
//
// A failure raises EInOutError naming the file by `name` ("<name> に書き込
// めません: <reason>"), also when it is written under a temporary. The
// replacement set that holds the temporary must outlive the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/replacement_set.h"

namespace vastrel {

class BlockFile {
 public:
  // Small enough that the buffers stay in the cache, and few pages are
  // touched for the first time.
  static constexpr size_t kBlockSize = size_t{256} << 10;

  // The new file `final_path` of `files`, written through its temporary,
  // which `files` owns and must keep open to Finish(); the first
  // `header_size` bytes are kept for the header. Raises EInOutError naming
  // `final_path` when it cannot be created.
  static BlockFile Create(ReplacementSet& files, const std::string& final_path,
                          size_t header_size);
  BlockFile(BlockFile&&) = default;

  // Room for `size` bytes at the end of the file, to be filled before the
  // next call; more than a block gets a buffer of its size. Inline: it runs
  // for every record.
  char* Append(size_t size) {
    if (used_ + size > capacity_) MakeRoom(size);
    char* room = buffer_.get() + used_;
    used_ += size;
    return room;
  }

  // The file's size so far.
  uint64_t Size() const { return written_ + used_; }

  // Writes what is left and `header` at the start.
  void Finish(std::string_view header);

  const std::string& Name() const { return name_; }

 private:
  BlockFile(File& file, std::string name, size_t header_size);
  void MakeRoom(size_t size);
  void WriteBlock();
  void WriteAt(const char* data, size_t size, uint64_t offset);

  File& file_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // bytes that went to the disk before the buffer's
  uint64_t hinted_ = 0;   // bytes the disk was started on
};

}  // namespace vastrel
