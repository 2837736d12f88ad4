#include "gdal/vsi_files.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

namespace vastrel::ogr_sima {
namespace {

// GDAL's own file systems set no errno: a failure without one is an I/O
// error.
int ErrorOr(int fallback) { return errno != 0 ? errno : fallback; }

FileStatus StatusOf(const VSIStatBufL& found) {
  FileStatus status;
  // VSIStatL follows links.
  status.kind = VSI_ISREG(found.st_mode)   ? FileStatus::Kind::kRegular
                : VSI_ISDIR(found.st_mode) ? FileStatus::Kind::kFolder
                                           : FileStatus::Kind::kOther;
  status.device = found.st_dev;
  status.inode = found.st_ino;
  status.size = static_cast<uint64_t>(found.st_size);
  status.modified = int64_t{found.st_mtim.tv_sec} * 1'000'000'000 + found.st_mtim.tv_nsec;
  status.mode = found.st_mode & 07777;
  return status;
}

// VSIStatL's status of `path`; -1, with errno set, when there is none.
int StatusOfPath(const std::string& path, FileStatus* status) {
  errno = 0;
  VSIStatBufL found;
  if (VSIStatL(path.c_str(), &found) != 0) {
    errno = ErrorOr(ENOENT);
    return -1;
  }
  *status = StatusOf(found);
  return 0;
}

// Closes quietly; VsiFile::Close() tells a failure.
struct VsiCloser {
  void operator()(VSILFILE* handle) const { VSIFCloseL(handle); }
};
using VsiHandle = std::unique_ptr<VSILFILE, VsiCloser>;

}  // namespace

// A VSILFILE opened for reading, whose every read first checks that the
// file is unchanged.
class VsiEnv::VsiFile final : public File {
 public:
  VsiFile(VsiEnv& env, std::string path, VsiHandle handle, uint64_t size)
      : env_(env), path_(std::move(path)), handle_(std::move(handle)), size_(size) {}

  int64_t Read(void* data, size_t size) override {
    FileStatus status;
    if (!IsOpen() || !env_.Check(path_, &status)) return -1;
    const size_t got = VSIFReadL(data, 1, size, handle_.get());
    // GDAL 3.6 tells a failed read from the end of a file by its end flag,
    // which not every file system sets (/vsizip/ does not): a short read
    // that stops before the size the file had when opened failed.
    if (got < size && !VSIFEofL(handle_.get()) && VSIFTellL(handle_.get()) < size_) {
      errno = EIO;
      return -1;
    }
    return static_cast<int64_t>(got);
  }
  int64_t WriteAt(const void*, size_t, uint64_t) override { return ReadOnly(); }
  int64_t Seek(uint64_t offset) override {
    if (!IsOpen()) return -1;
    if (VSIFSeekL(handle_.get(), offset, SEEK_SET) != 0) {
      errno = EINVAL;
      return -1;
    }
    return static_cast<int64_t>(offset);
  }
  int64_t Position() override {
    return IsOpen() ? static_cast<int64_t>(VSIFTellL(handle_.get())) : -1;
  }
  int Status(FileStatus* status) override { return IsOpen() ? StatusOfPath(path_, status) : -1; }
  int Sync() override { return ReadOnly(); }
  void StartSync(uint64_t, uint64_t) override {}
  int TakePermissionsOf(const FileStatus&) override { return ReadOnly(); }
  int Close() override {
    if (handle_ == nullptr || VSIFCloseL(handle_.release()) == 0) return 0;
    errno = EIO;
    return -1;
  }

 private:
  bool IsOpen() const {
    if (handle_ != nullptr) return true;
    errno = EBADF;
    return false;
  }

  VsiEnv& env_;
  const std::string path_;
  VsiHandle handle_;     // none once closed
  const uint64_t size_;  // when opened
};

int VsiEnv::ReadOnly() {
  errno = EROFS;
  return -1;
}

bool VsiEnv::Check(const std::string& path, FileStatus* status) {
  if (StatusOfPath(path, status) != 0) return false;
  const Stamp now{status->size, status->modified};
  if (!stamp_) stamp_ = now;
  if (now.size != stamp_->size || now.modified != stamp_->modified) {
    changed_ = true;
    errno = ESTALE;
    return false;
  }
  return true;
}

// GDAL's file systems always follow links.
std::unique_ptr<File> VsiEnv::OpenToRead(const std::string& path, bool) {
  FileStatus status;
  if (!Check(path, &status)) return nullptr;
  if (status.IsFolder()) {
    errno = EISDIR;
    return nullptr;
  }
  errno = 0;
  VsiHandle handle(VSIFOpenL(path.c_str(), "rb"));
  if (handle == nullptr) {
    errno = ErrorOr(EACCES);
    return nullptr;
  }
  return std::make_unique<VsiFile>(*this, path, std::move(handle), status.size);
}

std::unique_ptr<File> VsiEnv::StandardInput() {
  errno = EBADF;
  return nullptr;
}

// Links followed, as for OpenToRead.
int VsiEnv::Status(const std::string& path, FileStatus* status, bool) {
  return StatusOfPath(path, status);
}

int VsiEnv::ListFolder(const std::string& folder, std::vector<std::string>* names) {
  FileStatus status;
  if (StatusOfPath(folder, &status) != 0) return -1;
  if (!status.IsFolder()) {
    errno = ENOTDIR;
    return -1;
  }
  // VSIReadDir gives no list for an empty folder.
  char** listing = VSIReadDir(folder.c_str());
  names->clear();
  for (char** name = listing; name != nullptr && *name != nullptr; ++name) {
    const std::string_view found = *name;
    if (found != "." && found != "..") names->emplace_back(found);
  }
  CSLDestroy(listing);
  return 0;
}

std::unique_ptr<FolderLock> VsiEnv::LockFolder(const std::string&, bool) {
  ReadOnly();
  return nullptr;
}

}  // namespace vastrel::ogr_sima
