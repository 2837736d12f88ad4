/*
 * Serves file calls from two maps: one from path to file, one from descriptor number to file and
 * offset. Both hold shared pointers to the same File, so bytes written through a descriptor are
 * seen at once under the path, and a file without a name lives until its last descriptor closes.
 * Open enters a descriptor, the other descriptor calls look it up with Find, and Close drops it.
 * Failures come back as -1 with errno set, as from the system calls.
 */
#include "fuzz/memory_files.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vastrel::fuzz {

std::map<std::string, std::string> MemoryFiles::Content() const {
  std::map<std::string, std::string> content;
  // Files reached only through a descriptor, such as those from O_TMPFILE or after Unlink, have no
  // entry here and are left out.
  for (const auto& [path, file] : names_) content[path] = file->bytes;
  return content;
}

void MemoryFiles::Reset(const std::map<std::string, std::string>& content) {
  // Open descriptors keep their old files. The inode counter and a pending failure also carry
  // over, so new files never share an inode with those still open.
  names_.clear();
  for (const auto& [path, bytes] : content) names_[path] = NewFile(bytes);
}

void MemoryFiles::FailChange(int n, int error) {
  changes_until_failure_ = n;
  failure_errno_ = error;
}

std::shared_ptr<MemoryFiles::File> MemoryFiles::NewFile(std::string bytes) {
  return std::make_shared<File>(File{std::move(bytes), next_inode_++});
}

MemoryFiles::Descriptor* MemoryFiles::Find(int fd) {
  const auto found = descriptors_.find(fd);
  if (found != descriptors_.end()) return &found->second;
  errno = EBADF;
  return nullptr;
}

bool MemoryFiles::ChangeFails() {
  // With n = 2 the first change lowers the count to 1 and passes, the second lowers it to 0 and
  // fails. The test for 0 comes first, so later changes pass until FailChange is called again.
  if (changes_until_failure_ == 0 || --changes_until_failure_ != 0) return false;
  errno = failure_errno_;
  return true;
}

void MemoryFiles::Describe(const File& file, struct stat* status) {
  *status = {};
  status->st_dev = 1;
  status->st_ino = file.inode;
  status->st_mode = S_IFREG | 0644;
  status->st_nlink = 1;
  status->st_size = static_cast<off_t>(file.bytes.size());
}

int MemoryFiles::Open(const char* path, int flags, mode_t) {
  const std::lock_guard<std::mutex> lock(descriptors_mutex_);
  std::shared_ptr<File> file;
  // On Linux O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared, and before the
  // folder case.
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    if (ChangeFails()) return -1;
    file = NewFile();
  } else if ((flags & O_DIRECTORY) != 0) {
    file = NewFile();  // a folder to lock or sync: any path names one
  } else {
    const auto found = names_.find(path);
    if (found == names_.end()) {
      if ((flags & O_CREAT) == 0) {
        errno = ENOENT;
        return -1;
      }
      if (ChangeFails()) return -1;
      file = names_[path] = NewFile();
    } else {
      if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        errno = EEXIST;
        return -1;
      }
      file = found->second;
      // Truncating keeps the File and its inode, so descriptors already open on it see it empty
      // too.
      if ((flags & O_TRUNC) != 0) {
        if (ChangeFails()) return -1;
        file->bytes.clear();
      }
    }
  }
  const int fd = next_descriptor_++;
  descriptors_[fd] = Descriptor{std::move(file)};
  return fd;
}

ssize_t MemoryFiles::Pread(int fd, void* data, size_t size, off_t offset) {
  Descriptor* descriptor = Find(fd);
  if (descriptor == nullptr) return -1;
  const std::string& bytes = descriptor->file->bytes;
  // Clamped to the end: of 10 bytes, a read of 4 at offset 8 gives 2, and one at offset 12 gives
  // 0.
  const size_t from = std::min(bytes.size(), static_cast<size_t>(offset));
  const size_t count = std::min(size, bytes.size() - from);
  std::memcpy(data, bytes.data() + from, count);
  return static_cast<ssize_t>(count);
}

ssize_t MemoryFiles::Read(int fd, void* data, size_t size) {
  Descriptor* descriptor = Find(fd);
  if (descriptor == nullptr) return -1;
  const ssize_t count = Pread(fd, data, size, descriptor->offset);
  descriptor->offset += count;
  return count;
}

ssize_t MemoryFiles::Pwrite(int fd, const void* data, size_t size, off_t offset) {
  Descriptor* descriptor = Find(fd);
  // A bad descriptor is ruled out first, so it doesn't use up a change.
  if (descriptor == nullptr || ChangeFails()) return -1;
  std::string& bytes = descriptor->file->bytes;
  const size_t end = static_cast<size_t>(offset) + size;
  // A gap before the offset is filled with zero bytes: writing 2 bytes at 6 into a 4-byte file
  // makes it 8 long, with bytes 4 and 5 zero.
  if (bytes.size() < end) bytes.resize(end);
  std::memcpy(bytes.data() + offset, data, size);
  return static_cast<ssize_t>(size);
}

int MemoryFiles::Fstat(int fd, struct stat* status) {
  Descriptor* descriptor = Find(fd);
  if (descriptor == nullptr) return -1;
  Describe(*descriptor->file, status);
  return 0;
}

int MemoryFiles::Close(int fd) {
  const std::lock_guard<std::mutex> lock(descriptors_mutex_);
  if (descriptors_.erase(fd) == 1) return 0;
  errno = EBADF;
  return -1;
}

int MemoryFiles::Stat(const char* path, struct stat* status) {
  const auto& names = names_;
  const auto found = names.find(path);
  if (found != names.end()) {
    Describe(*found->second, status);
    return 0;
  }
  // The slash keeps "a" from matching "ab/c". Keys are sorted, so if any path starts with the
  // folder, lower_bound lands on one.
  const std::string folder = std::string(path) + "/";
  const auto below = names.lower_bound(folder);
  if (below != names.end() && below->first.starts_with(folder)) {
    *status = {};
    status->st_mode = S_IFDIR | 0755;
    return 0;
  }
  errno = ENOENT;
  return -1;
}

int MemoryFiles::Rename(const char* from, const char* to, unsigned flags) {
  auto& names = names_;
  const auto source = names.find(from);
  const auto target = names.find(to);
  if (source == names.end() || (target == names.end() && (flags & RENAME_EXCHANGE) != 0)) {
    errno = ENOENT;
    return -1;
  }
  if (target != names.end() && (flags & RENAME_NOREPLACE) != 0) {
    errno = EEXIST;
    return -1;
  }
  // Comes after the checks and before the maps are touched, so a failed rename leaves both names
  // as they were.
  if (ChangeFails()) return -1;
  if ((flags & RENAME_EXCHANGE) != 0) {
    std::swap(source->second, target->second);
    return 0;
  }
  // Erasing before assigning keeps the file when both paths are equal; the other order would drop
  // it.
  std::shared_ptr<File> file = source->second;
  names.erase(source);
  names[to] = std::move(file);
  return 0;
}

off_t MemoryFiles::Lseek(int fd, off_t offset, int whence) {
  Descriptor* descriptor = Find(fd);
  if (descriptor == nullptr) return -1;
  if (whence == SEEK_END) offset += static_cast<off_t>(descriptor->file->bytes.size());
  if (whence == SEEK_CUR) offset += descriptor->offset;
  return descriptor->offset = offset;
}

// The files are always on the disk, alone and private.
int MemoryFiles::Fdatasync(int fd) {
  const std::lock_guard<std::mutex> lock(descriptors_mutex_);
  return Find(fd) != nullptr ? 0 : -1;
}
// These check only the descriptor: locks are always granted, and Fstat goes on reporting mode 0644
// after Fchmod.
int MemoryFiles::Fsync(int fd) { return Find(fd) != nullptr ? 0 : -1; }
int MemoryFiles::Flock(int fd, int) { return Find(fd) != nullptr ? 0 : -1; }
int MemoryFiles::Fchmod(int fd, mode_t) { return Find(fd) != nullptr ? 0 : -1; }
int MemoryFiles::Fchown(int fd, uid_t, gid_t) { return Find(fd) != nullptr ? 0 : -1; }
int MemoryFiles::SyncFileRange(int fd, off_t, off_t, unsigned) {
  return Find(fd) != nullptr ? 0 : -1;
}

int MemoryFiles::Unlink(const char* path) {
  if (names_.erase(path) == 1) return 0;
  errno = ENOENT;
  return -1;
}

}  // namespace vastrel::fuzz
