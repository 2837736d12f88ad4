/*
 * Keeps a map from path to shared inode and answers the file operations from it, reporting
 * failures through errno and a -1 or null result as system calls do. Opening hands out a File that
 * shares the inode with the map, so what one open file writes the others on that inode read at
 * once. Renames, exchanges and removals change only the map and leave open files on the inode they
 * hold. Creates, writes and renames pass through one countdown that can make a chosen one fail
 * before it has changed anything.
 */
#include "fuzz/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace vastrel::fuzz {

struct MemoryFiles::Inode {
  std::string bytes;
  uint64_t number;
  int64_t modified;
};

// An open file: a position in an inode's bytes. Sync() touches nothing
// shared, so that it may run on a thread of its own.
class MemoryFiles::MemoryFile final : public File {
 public:
  MemoryFile(MemoryFiles& files, std::shared_ptr<Inode> inode)
      : files_(files), inode_(std::move(inode)) {
    ++files_.open_files_;
  }
  ~MemoryFile() override { Close(); }

  int64_t Read(void* data, size_t size) override {
    if (!IsOpen()) return -1;
    const std::string& bytes = inode_->bytes;
    // A position past the end is cut back to the end, so such a read returns 0. With 10 bytes, a
    // read of 4 at position 8 gives 2.
    const size_t from = std::min(bytes.size(), static_cast<size_t>(position_));
    const size_t count = std::min(size, bytes.size() - from);
    std::memcpy(data, bytes.data() + from, count);
    position_ += count;
    return static_cast<int64_t>(count);
  }
  int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
    // The closed check comes first, so a write on a closed file doesn't use up a step of the
    // countdown.
    if (!IsOpen() || files_.ChangeFails()) return -1;
    std::string& bytes = inode_->bytes;
    const size_t end = static_cast<size_t>(offset) + size;
    // Writing past the end fills the gap with zero bytes: 2 bytes written at offset 5 of a 3-byte
    // file make it 7 long. The read position stays where it was.
    if (bytes.size() < end) bytes.resize(end);
    std::memcpy(bytes.data() + offset, data, size);
    files_.Touch(*inode_);
    return static_cast<int64_t>(size);
  }
  int64_t Seek(uint64_t offset) override {
    if (!IsOpen()) return -1;
    position_ = offset;
    return static_cast<int64_t>(offset);
  }
  int64_t Position() override { return IsOpen() ? static_cast<int64_t>(position_) : -1; }
  int Status(FileStatus* status) override {
    if (!IsOpen()) return -1;
    Describe(*inode_, status);
    return 0;
  }
  // The files are always on the disk, alone and private.
  int Sync() override { return IsOpen() ? 0 : -1; }
  void StartSync(uint64_t, uint64_t) override {}
  int TakePermissionsOf(const FileStatus&) override { return IsOpen() ? 0 : -1; }
  int Close() override {
    // The destructor closes again after an explicit Close(), and a second decrement would spoil
    // the count of open files.
    if (inode_ == nullptr) return 0;
    inode_.reset();
    --files_.open_files_;
    return 0;
  }

  static void Describe(const Inode& inode, FileStatus* status) {
    *status = {};
    status->kind = FileStatus::Kind::kRegular;
    status->device = 1;
    status->inode = inode.number;
    status->size = inode.bytes.size();
    status->modified = inode.modified;
    status->mode = 0644;
  }

 private:
  bool IsOpen() const {
    if (inode_ != nullptr) return true;
    errno = EBADF;
    return false;
  }

  MemoryFiles& files_;
  std::shared_ptr<Inode> inode_;  // none once closed
  uint64_t position_ = 0;
};

class MemoryFiles::MemoryLock final : public FolderLock {
 public:
  explicit MemoryLock(MemoryFiles& files) : files_(files) { ++files_.open_files_; }
  ~MemoryLock() override { --files_.open_files_; }

 private:
  MemoryFiles& files_;
};

std::map<std::string, std::string> MemoryFiles::Content() const {
  std::map<std::string, std::string> content;
  for (const auto& [path, inode] : names_) content[path] = inode->bytes;
  return content;
}

void MemoryFiles::Reset(const std::map<std::string, std::string>& content) {
  // Files still open keep their old inodes. The new ones get fresh numbers even for the same path
  // and bytes, since the numbering runs on.
  names_.clear();
  for (const auto& [path, bytes] : content) names_[path] = NewInode(bytes);
}

void MemoryFiles::FailChange(int n, int error) {
  changes_until_failure_ = n;
  failure_errno_ = error;
}

std::shared_ptr<MemoryFiles::Inode> MemoryFiles::NewInode(std::string bytes) {
  return std::make_shared<Inode>(Inode{std::move(bytes), next_inode_++, FileClock()});
}

std::unique_ptr<File> MemoryFiles::OpenOn(std::shared_ptr<Inode> inode) {
  return std::make_unique<MemoryFile>(*this, std::move(inode));
}

bool MemoryFiles::ChangeFails() {
  // Zero means no failure is due. With 2 set, the first change takes it to 1 and passes, the
  // second takes it to 0 and fails, and later ones pass again.
  if (changes_until_failure_ == 0 || --changes_until_failure_ != 0) return false;
  errno = failure_errno_;
  return true;
}

void MemoryFiles::Touch(Inode& inode) { inode.modified = FileClock(); }

std::unique_ptr<File> MemoryFiles::OpenToRead(const std::string& path, bool) {
  const auto found = names_.find(path);
  if (found == names_.end()) {
    errno = ENOENT;
    return nullptr;
  }
  return OpenOn(found->second);
}

// The caller's standard input is none of these files.
std::unique_ptr<File> MemoryFiles::StandardInput() {
  errno = EBADF;
  return nullptr;
}

std::unique_ptr<File> MemoryFiles::CreateNew(const std::string& path) {
  if (names_.contains(path)) {
    errno = EEXIST;
    return nullptr;
  }
  // Asked only once the create could succeed, so that a refused one is not counted as a change.
  if (ChangeFails()) return nullptr;
  return OpenOn(names_[path] = NewInode());
}

std::unique_ptr<File> MemoryFiles::CreateOrEmpty(const std::string& path) {
  if (ChangeFails()) return nullptr;
  // An unknown path gets a null entry here, which marks it as new. The failure check has to come
  // before, or a failed create would leave a null inode for Content() to dereference.
  std::shared_ptr<Inode>& inode = names_[path];
  if (inode == nullptr) {
    inode = NewInode();
  } else {
    inode->bytes.clear();
    Touch(*inode);
  }
  return OpenOn(inode);
}

std::unique_ptr<File> MemoryFiles::CreateUnnamed(const std::string&) {
  if (ChangeFails()) return nullptr;
  // No path leads to this inode, so it never shows in Content() and goes away with its File.
  return OpenOn(NewInode());
}

int MemoryFiles::Status(const std::string& path, FileStatus* status, bool) {
  const auto found = names_.find(path);
  if (found != names_.end()) {
    MemoryFile::Describe(*found->second, status);
    return 0;
  }
  // The slash keeps "ab/x" from making "a" a folder. Paths with a common prefix stand together in
  // the map, so the first one at or after it settles the question.
  const std::string folder = path + "/";
  const auto below = names_.lower_bound(folder);
  if (below != names_.end() && below->first.starts_with(folder)) {
    *status = {};
    status->kind = FileStatus::Kind::kFolder;
    status->mode = 0755;
    return 0;
  }
  errno = ENOENT;
  return -1;
}

int MemoryFiles::Move(const std::string& from, const std::string& to, bool replace) {
  const auto source = names_.find(from);
  if (source == names_.end()) {
    errno = ENOENT;
    return -1;
  }
  if (!replace && names_.contains(to)) {
    errno = EEXIST;
    return -1;
  }
  if (ChangeFails()) return -1;
  // The inode is taken out before its entry is erased, which also keeps a file renamed to its own
  // path.
  std::shared_ptr<Inode> inode = std::move(source->second);
  names_.erase(source);
  names_[to] = std::move(inode);
  return 0;
}

int MemoryFiles::Rename(const std::string& from, const std::string& to) {
  return Move(from, to, true);
}

int MemoryFiles::RenameNoReplace(const std::string& from, const std::string& to) {
  return Move(from, to, false);
}

int MemoryFiles::Exchange(const std::string& from, const std::string& to) {
  const auto source = names_.find(from);
  const auto target = names_.find(to);
  if (source == names_.end() || target == names_.end()) {
    errno = ENOENT;
    return -1;
  }
  if (ChangeFails()) return -1;
  std::swap(source->second, target->second);
  return 0;
}

int MemoryFiles::Remove(const std::string& path) {
  if (names_.erase(path) == 1) return 0;
  errno = ENOENT;
  return -1;
}

// A folder is implied by the files under it: only a file can take its name.
int MemoryFiles::CreateFolder(const std::string& path) {
  if (!names_.contains(path)) return 0;
  errno = EEXIST;
  return -1;
}

int MemoryFiles::ListFolder(const std::string& folder, std::vector<std::string>* names) {
  std::string prefix = folder == "." ? "" : folder;
  if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
  names->clear();
  // For "out", the paths "out/a" and "out/sub/b" give "a" and "sub".
  for (auto at = names_.lower_bound(prefix); at != names_.end() && at->first.starts_with(prefix);
       ++at) {
    // A file further down stands for the folder that holds it.
    const std::string_view rest = std::string_view(at->first).substr(prefix.size());
    if (!rest.empty()) names->emplace_back(rest.substr(0, rest.find('/')));
  }
  // Cutting at the slash can undo the map's order: "a", "a-b" and "a/c" give "a", "a-b", "a".
  // Unique drops only neighbouring duplicates, so the names are sorted first.
  std::sort(names->begin(), names->end());
  names->erase(std::unique(names->begin(), names->end()), names->end());
  // The root may be empty, but any other folder exists only through the files under it.
  if (!names->empty() || prefix.empty()) return 0;
  errno = names_.contains(folder) ? ENOTDIR : ENOENT;
  return -1;
}

int MemoryFiles::SyncFolder(const std::string&) { return 0; }

std::unique_ptr<FolderLock> MemoryFiles::LockFolder(const std::string&, bool) {
  return std::make_unique<MemoryLock>(*this);
}

}  // namespace vastrel::fuzz
