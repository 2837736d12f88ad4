/*
 * Maps descriptor numbers to open GDAL handles and turns GDAL's results into return values with
 * errno. Calls that take a descriptor look it up with Find, which sets EBADF for an unknown one.
 * Open and Read also pass through Check, which compares the file with the one stamp the table
 * keeps, and Pread gets the same check by calling Read. Lseek, Stat, Fstat and Close do not
 * compare. Once set, changed_ stays set for the life of the table.
 */
#include "gdal/vsi_files.h"

#include <cerrno>
#include <cstdio>

namespace vastrel::ogr_sima {
namespace {

// GDAL's own file systems set no errno: a failure without one is an I/O
// error.
int ErrorOr(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

VsiFiles::File* VsiFiles::Find(int fd) {
  const auto found = files_.find(fd);
  if (found == files_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &found->second;
}

bool VsiFiles::Check(const char* path, VSIStatBufL& status) {
  // Cleared first, because ErrorOr would otherwise take an errno left by some earlier call for the
  // cause of this failure.
  errno = 0;
  if (VSIStatL(path, &status) != 0) {
    errno = ErrorOr(ENOENT);
    return false;
  }
  const Stamp now{static_cast<vsi_l_offset>(status.st_size), status.st_mtim};
  // The first successful stat becomes the stamp and so compares equal to itself. The stamp is not
  // kept per path, so a second file would be measured against the first.
  if (!stamp_) stamp_ = now;
  if (now.size != stamp_->size || now.modified.tv_sec != stamp_->modified.tv_sec ||
      now.modified.tv_nsec != stamp_->modified.tv_nsec) {
    changed_ = true;
    errno = ESTALE;
    return false;
  }
  return true;
}

int VsiFiles::Open(const char* path) {
  VSIStatBufL status;
  if (!Check(path, status)) return -1;
  if (VSI_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  std::unique_ptr<VSILFILE, Closer> handle(VSIFOpenL(path, "rb"));
  if (!handle) {
    errno = ErrorOr(EACCES);
    return -1;
  }
  // Numbers only go up and are not reused, so a descriptor kept after Close gives EBADF instead of
  // reaching another file.
  const int fd = next_descriptor_++;
  files_.emplace(fd, File{path, std::move(handle), static_cast<vsi_l_offset>(status.st_size)});
  return fd;
}

ssize_t VsiFiles::Read(int fd, void* data, size_t size) {
  File* file = Find(fd);
  VSIStatBufL status;
  if (file == nullptr || !Check(file->path.c_str(), status)) return -1;
  const size_t got = VSIFReadL(data, 1, size, file->handle.get());
  // GDAL 3.6 tells a failed read from the end of a file by its end flag,
  // which not every file system sets (/vsizip/ does not): a short read that
  // stops before the size the file had when opened failed.
  if (got < size && !VSIFEofL(file->handle.get()) && VSIFTellL(file->handle.get()) < file->size) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(got);
}

ssize_t VsiFiles::Pread(int fd, void* data, size_t size, off_t offset) {
  File* file = Find(fd);
  if (file == nullptr) return -1;
  // The position is kept and put back, after a failed read too, because pread must not move it.
  const vsi_l_offset position = VSIFTellL(file->handle.get());
  if (VSIFSeekL(file->handle.get(), static_cast<vsi_l_offset>(offset), SEEK_SET) != 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = Read(fd, data, size);
  VSIFSeekL(file->handle.get(), position, SEEK_SET);
  return got;
}

off_t VsiFiles::Lseek(int fd, off_t offset, int whence) {
  File* file = Find(fd);
  if (file == nullptr) return -1;
  VSILFILE* handle = file->handle.get();
  vsi_l_offset base = 0;
  if (whence == SEEK_CUR) {
    base = VSIFTellL(handle);
  } else if (whence == SEEK_END) {
    // The size is found by moving to the end; the seek below then sets the real target. With 100
    // bytes, an offset of -10 gives 90.
    VSIFSeekL(handle, 0, SEEK_END);
    base = VSIFTellL(handle);
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  // The sum is signed, so that a target before the start shows: position 5 with offset -8 gives -3
  // and EINVAL.
  const auto target = static_cast<off_t>(base) + offset;
  if (target < 0 || VSIFSeekL(handle, static_cast<vsi_l_offset>(target), SEEK_SET) != 0) {
    errno = EINVAL;
    return -1;
  }
  return target;
}

int VsiFiles::Stat(const char* path, struct stat* status) {
  errno = 0;
  VSIStatBufL found;
  // Asks GDAL directly and not through Check, so looking at a path neither sets the stamp nor
  // marks the file as changed.
  if (VSIStatL(path, &found) != 0) {
    errno = ErrorOr(ENOENT);
    return -1;
  }
  *status = {};
  // Just these five members are carried over; the others keep the zeros set above.
  status->st_mode = found.st_mode;
  status->st_size = found.st_size;
  status->st_mtim = found.st_mtim;
  status->st_dev = found.st_dev;
  status->st_ino = found.st_ino;
  return 0;
}

int VsiFiles::Fstat(int fd, struct stat* status) {
  File* file = Find(fd);
  if (file == nullptr) return -1;
  return Stat(file->path.c_str(), status);
}

int VsiFiles::Close(int fd) {
  File* file = Find(fd);
  if (file == nullptr) return -1;
  // Released from the unique_ptr because its deleter would discard the result of closing. The
  // entry goes even when closing fails.
  const int result = VSIFCloseL(file->handle.release());
  files_.erase(fd);
  if (result != 0) {
    errno = EIO;
    return -1;
  }
  return 0;
}

}  // namespace vastrel::ogr_sima
