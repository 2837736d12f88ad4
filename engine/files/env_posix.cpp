// The Env of Linux: each verb is the system call it has always been, so that
// the order of writes, syncs and renames on which the commit's durability
// rests is the kernel's own.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "engine/files/env.h"

namespace vastrel {
namespace {

// Opens `folder` and calls `sync` (fsync, syncfs) on it: 0, or -1 with the
// errno of the step that failed.
int SyncThrough(const std::string& folder, int (*sync)(int fd)) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (sync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return ::close(fd);
}

FileStatus StatusOf(const struct stat& status) {
  FileStatus result;
  switch (status.st_mode & S_IFMT) {
    case S_IFREG:
      result.kind = FileStatus::Kind::kRegular;
      break;
    case S_IFDIR:
      result.kind = FileStatus::Kind::kFolder;
      break;
    case S_IFLNK:
      result.kind = FileStatus::Kind::kLink;
      break;
    default:
      result.kind = FileStatus::Kind::kOther;
      break;
  }
  result.device = status.st_dev;
  result.inode = status.st_ino;
  result.size = static_cast<uint64_t>(status.st_size);
  result.modified = int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
  result.mode = status.st_mode & 07777;
  result.owner = status.st_uid;
  result.group = status.st_gid;
  return result;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int64_t Read(void* data, size_t size) override { return ::read(fd_, data, size); }
  int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
    return ::pwrite(fd_, data, size, static_cast<off_t>(offset));
  }
  int64_t Seek(uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
  }
  int64_t Position() override { return ::lseek(fd_, 0, SEEK_CUR); }
  int Status(FileStatus* status) override {
    struct stat result;
    if (::fstat(fd_, &result) != 0) return -1;
    *status = StatusOf(result);
    return 0;
  }
  int Sync() override { return ::fdatasync(fd_); }
  void StartSync(uint64_t offset, uint64_t size) override {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
  }
  int TakePermissionsOf(const FileStatus& old) override {
    // The owner goes first, since a change of owner clears the set-user-ID
    // bit; only a privileged run may give a file away.
    (void)::fchown(fd_, old.owner, old.group);
    return ::fchmod(fd_, old.mode & 07777);
  }
  // Linux releases the descriptor even when close fails.
  int Close() override {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 ? 0 : ::close(fd);
  }

 private:
  int fd_;
};

std::unique_ptr<File> Opened(int fd) {
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

// A flock on a folder, given back with its descriptor.
class PosixFolderLock final : public FolderLock {
 public:
  explicit PosixFolderLock(int fd) : fd_(fd) {}
  ~PosixFolderLock() override { ::close(fd_); }

 private:
  int fd_;
};

class PosixFileSystemSync final : public FileSystemSync {
 public:
  explicit PosixFileSystemSync(int fd) : fd_(fd) {}
  ~PosixFileSystemSync() override { ::close(fd_); }
  int Sync() override { return ::syncfs(fd_); }

 private:
  int fd_;
};

int FlockRetried(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

class PosixEnv final : public Env {
 public:
  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return Opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW)));
  }
  std::unique_ptr<File> StandardInput() override { return Opened(STDIN_FILENO); }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return Opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return Opened(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  }
  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    return Opened(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
  }

  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    struct stat result;
    const int failed =
        follow_links ? ::stat(path.c_str(), &result) : ::lstat(path.c_str(), &result);
    if (failed != 0) return -1;
    *status = StatusOf(result);
    return 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int Exchange(const std::string& from, const std::string& to) override {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  }
  int Remove(const std::string& path) override { return ::unlink(path.c_str()); }
  int CreateFolder(const std::string& path) override { return ::mkdir(path.c_str(), 0700); }

  int ListFolder(const std::string& folder, std::vector<std::string>* names) override {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (listing == nullptr) return -1;
    names->clear();
    errno = 0;
    while (const dirent* item = ::readdir(listing.get())) {
      const std::string_view name = item->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    return errno == 0 ? 0 : -1;
  }

  int SyncFolder(const std::string& folder) override { return SyncThrough(folder, ::fsync); }

  // syncfs tells the write-back failures met since its descriptor was
  // opened: the descriptor is opened now, before the group's files exist.
  std::unique_ptr<FileSystemSync> OpenFileSystemSync(const std::string& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFileSystemSync>(fd);
  }

  // The lock lives on the folder itself and leaves no file behind.
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (FlockRetried(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : ENOLCK;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    return std::make_unique<PosixFolderLock>(fd);
  }

  std::string TemporaryFolder() override {
    const char* folder = ::getenv("TMPDIR");
    return folder != nullptr ? folder : "";
  }

  CalendarDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  // The coarse clock is the one that stamps files.
  int64_t FileClock() override {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  }
};

}  // namespace

Env& Env::Default() {
  static PosixEnv env;
  return env;
}

}  // namespace vastrel
