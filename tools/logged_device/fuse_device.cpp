/*
 * Serves a FUSE folder with two files, "disk" and "mark", and logs what is done to them. Reads and
 * writes of "disk" go to an image file; each write that reaches the image is then appended to the
 * log, an fsync of "disk" appends a flush, and a write to "mark" appends a mark. The callbacks
 * share one Device without a lock, which relies on the single-threaded session that
 * ServeLoggedDevice starts.
 */
#include "tools/logged_device/fuse_device.h"

// Must come before fuse.h, which picks the callback signatures by it.
#define FUSE_USE_VERSION 31
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "tools/logged_device/system_file.h"
#include "tools/logged_device/write_log.h"

namespace vastrel::tools {
namespace {

constexpr std::string_view kDiskPath = "/disk";
constexpr std::string_view kMarkPath = "/mark";

struct Device {
  SystemFile image;
  off_t size;
  WriteLogAppender log;
};

// Works only inside a callback: the pointer is the one given to fuse_main, and it stays as it is
// because no init operation is set.
Device& ServedDevice() { return *static_cast<Device*>(fuse_get_context()->private_data); }

int GetAttributes(const char* path, struct stat* status, fuse_file_info*) {
  *status = {};
  if (path == std::string_view("/")) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
  } else if (path == kDiskPath) {
    status->st_mode = S_IFREG | 0600;
    status->st_nlink = 1;
    status->st_size = ServedDevice().size;
  } else if (path == kMarkPath) {
    status->st_mode = S_IFREG | 0200;
    status->st_nlink = 1;
  } else {
    return -ENOENT;
  }
  return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  if (path != std::string_view("/")) return -ENOENT;
  // Skipping the slash leaves a valid C string, since both views cover whole literals.
  for (const char* name : {".", "..", kDiskPath.data() + 1, kMarkPath.data() + 1}) {
    fill(buffer, name, nullptr, 0, fuse_fill_dir_flags{});
  }
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  if (path == kDiskPath) {
    file->direct_io = 1;  // no page cache between the loop device and the log
    return 0;
  }
  return path == kMarkPath ? 0 : -ENOENT;
}

// Opening "mark" for writing with O_TRUNC truncates it; it stays empty.
int Truncate(const char* path, off_t size, fuse_file_info*) {
  if (path == kMarkPath) return 0;
  // The disk's size is fixed at start, so only a truncation to that same size succeeds, and it
  // changes nothing.
  return path == kDiskPath && size == ServedDevice().size ? 0 : -EPERM;
}

int Read(const char* path, char* data, size_t size, off_t offset, fuse_file_info*) {
  if (path != kDiskPath) return -EBADF;
  Device& device = ServedDevice();
  size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(device.image.Get(), data + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -errno;
    // End of the image: the reader gets the shorter count, or 0 when it starts past the end.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int>(done);
}

int Write(const char* path, const char* data, size_t size, off_t offset, fuse_file_info*) {
  Device& device = ServedDevice();
  if (path == kMarkPath) {
    const int error = device.log.AppendMark();
    return error != 0 ? -error : static_cast<int>(size);
  }
  if (path != kDiskPath) return -EBADF;
  // Subtracting avoids overflow in offset + size. On a disk of 8192 bytes, 4096 bytes at 4096 fit;
  // at 4097 only 4095 are left, so nothing is written.
  if (offset < 0 || static_cast<off_t>(size) > device.size - offset) return -ENOSPC;
  int error = device.image.WriteAllAt(data, size, static_cast<uint64_t>(offset));
  // Logged only after the image took all bytes, so a failed image write leaves no record.
  if (error == 0) error = device.log.AppendWrite(offset, {data, size});
  return error != 0 ? -error : static_cast<int>(size);
}

int Sync(const char* path, int, fuse_file_info*) {
  if (path != kDiskPath) return 0;
  return -ServedDevice().log.AppendFlush();
}

}  // namespace

int ServeLoggedDevice(const std::string& image, const std::string& log,
                      const std::string& mountpoint) {
  SystemFile image_fd(image, O_RDWR);
  struct stat status;
  if (!image_fd.IsOpen() || ::fstat(image_fd.Get(), &status) != 0) {
    throw std::runtime_error(image + ": " + std::strerror(errno));
  }
  Device device{std::move(image_fd), status.st_size, WriteLogAppender(log)};

  fuse_operations operations{};
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.truncate = Truncate;
  operations.read = Read;
  operations.write = Write;
  operations.fsync = Sync;
  // Foreground, one thread.
  std::string program = "logged_device";
  std::string foreground = "-f";
  std::string one_thread = "-s";
  std::string point = mountpoint;
  // fuse_main blocks until the unmount, so these strings and the device on the stack outlive every
  // callback.
  char* arguments[] = {program.data(), foreground.data(), one_thread.data(), point.data()};
  return fuse_main(4, arguments, &operations, &device);
}

}  // namespace vastrel::tools
