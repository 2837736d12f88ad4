/*
 * Gives shapelib its file access through hooks that buffer each file in one movable window.
 * OpenFile() makes a BufferedFile, which shapelib carries as an opaque SAFile until CloseFile()
 * deletes it. Reads and writes go through the window, whose changed bytes FlushWindow() puts on
 * disk before the window moves. The hooks take no context argument, so a ShapelibFiles scope, kept
 * per thread, supplies the Env, the failure watch and the replacement set. Failures reach shapelib
 * as short counts or error returns, and the watch keeps the first for ThrowIfFailed().
 */
#include "engine/shapefile/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/files/unique_fd.h"

namespace vastrel {
namespace {

// The innermost scope of this thread, or null outside one; a scope opened on another thread is not
// seen here.
thread_local ShapelibFiles* current_files = nullptr;

// A window starts small and doubles as the file grows, up to its largest.
constexpr size_t kFirstWindowCapacity = size_t{4} << 10;
constexpr size_t kWindowCapacity = size_t{1} << 20;

// One open file with its window. Positions are absolute file offsets.
class BufferedFile {
 public:
  BufferedFile(Env& env, UniqueFd fd, std::string path, FileFailureWatch* watch)
      : env_(env),
        fd_(std::move(fd)),
        path_(std::move(path)),
        watch_(watch),
        window_(new char[kFirstWindowCapacity]) {}

  // Serves the request from the window when it lies wholly inside; otherwise the window is
  // refilled from the current position. A count below `size` means the end of the file or a
  // failure.
  size_t Read(void* data, size_t size) {
    if (failed_) return 0;
    if (position_ >= window_start_ && position_ + size <= window_start_ + window_length_) {
      std::memcpy(data, window_.get() + (position_ - window_start_), size);
      position_ += size;
      return size;
    }
    // Changed bytes must reach the disk first: the refill overwrites the window, and the read may
    // cover the same part of the file.
    if (!FlushWindow()) return 0;
    size_t got;
    if (size > kWindowCapacity) {
      window_length_ = 0;
      got = ReadAt(static_cast<char*>(data), size, position_);
    } else {
      Reserve(size);
      window_start_ = position_;
      // Reads ahead to the full capacity, so that small reads that follow are served from memory.
      window_length_ = ReadAt(window_.get(), capacity_, position_);
      got = std::min(size, window_length_);
      std::memcpy(data, window_.get(), got);
    }
    position_ += got;
    return got;
  }

  size_t Write(const void* data, size_t size) {
    if (failed_) return 0;
    // A write may start right at the window's end and extend it, but not beyond, since the gap
    // would hold bytes that were never read. With start 0 and length 100, a write at 100 fits,
    // while one at 200 opens a new window.
    const bool inside = position_ >= window_start_ && position_ <= window_start_ + window_length_ &&
                        position_ + size <= window_start_ + kWindowCapacity;
    if (!inside) {
      if (!FlushWindow()) return 0;
      window_start_ = position_;
      window_length_ = 0;
      if (size > kWindowCapacity) {
        if (!WriteAt(static_cast<const char*>(data), size, position_)) return 0;
        position_ += size;
        return size;
      }
    }
    const size_t offset = position_ - window_start_;
    Reserve(offset + size);
    std::memcpy(window_.get() + offset, data, size);
    window_length_ = std::max(window_length_, offset + size);
    // One range covers every change. Writing 0 to 10 and then 50 to 60 makes it 0 to 60; the bytes
    // between are file content already, so writing them again alters nothing.
    dirty_begin_ = std::min(dirty_begin_, offset);
    dirty_end_ = std::max(dirty_end_, offset + size);
    position_ += size;
    return size;
  }

  int Seek(long offset, int whence) {
    switch (whence) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += static_cast<long>(position_);
        break;
      case SEEK_END: {
        // Buffered bytes may lie past the end on disk, and fstat() would miss them.
        if (!FlushWindow()) return -1;
        struct stat status;
        if (env_.Fstat(fd_.Get(), &status) != 0) {
          Fail(errno);
          return -1;
        }
        offset += static_cast<long>(status.st_size);
        break;
      }
      default:
        return -1;
    }
    if (offset < 0) return -1;
    position_ = static_cast<size_t>(offset);
    return 0;
  }

  size_t Tell() const { return position_; }

  bool Flush() { return FlushWindow(); }

  // Flushes and closes; false when either failed.
  bool Close() {
    // The descriptor is closed even when the flush failed, but the flush's error is then the one
    // that counts.
    bool ok = FlushWindow();
    if (fd_.Close() != 0 && ok) {
      Fail(errno);
      ok = false;
    }
    return ok;
  }

 private:
  // Makes the window hold at least `size` bytes, which is at most its
  // largest capacity, keeping its content.
  void Reserve(size_t size) {
    if (size <= capacity_) return;
    // At least doubles, so steady appends copy little: from 4,096 bytes, a need of 5,000 gives
    // 8,192 and a need of 20,000 gives 20,000.
    const size_t capacity = std::min(std::max(size, 2 * capacity_), kWindowCapacity);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(grown.get(), window_.get(), window_length_);
    window_ = std::move(grown);
    capacity_ = capacity;
  }

  bool FlushWindow() {
    if (failed_) return false;
    if (dirty_begin_ >= dirty_end_) return true;
    const size_t offset = window_start_ + dirty_begin_;
    const size_t size = dirty_end_ - dirty_begin_;
    const bool ok = WriteAt(window_.get() + dirty_begin_, size, offset);
    // The disk starts on the block now, so that the sync before the commit
    // finds little left to wait for; a hint, whose failure changes nothing.
    if (ok) {
      env_.SyncFileRange(fd_.Get(), static_cast<off_t>(offset), static_cast<off_t>(size),
                         SYNC_FILE_RANGE_WRITE);
    }
    // An empty range has its begin at the maximum and its end at 0, so the min and max of the next
    // write take that write's bounds.
    dirty_begin_ = kWindowCapacity;
    dirty_end_ = 0;
    return ok;
  }

  bool WriteAt(const char* data, size_t size, size_t offset) {
    const int error = WriteAllAt(env_, fd_.Get(), data, size, offset);
    if (error != 0) Fail(error);
    return error == 0;
  }

  size_t ReadAt(char* data, size_t size, size_t offset) {
    size_t total = 0;
    while (total < size) {
      const ssize_t got =
          env_.Pread(fd_.Get(), data + total, size - total, static_cast<off_t>(offset + total));
      // A signal may interrupt the read before any byte arrives; that is no failure, so it is
      // tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Fail(errno);
        break;
      }
      if (got == 0) break;
      total += static_cast<size_t>(got);
    }
    return total;
  }

  // A failure sticks: later reads and writes return 0 and flushes return false, so nothing more is
  // written after a gap.
  void Fail(int errno_value) {
    failed_ = true;
    if (watch_ != nullptr) {
      watch_->Record(FileFailureWatch::Operation::kWrite, path_, errno_value);
    }
  }

  Env& env_;
  UniqueFd fd_;
  std::string path_;  // the name shapelib knows the file by
  FileFailureWatch* watch_;
  std::unique_ptr<char[]> window_;
  size_t capacity_ = kFirstWindowCapacity;
  size_t window_start_ = 0;
  size_t window_length_ = 0;  // bytes of the window that hold file content
  size_t dirty_begin_ = kWindowCapacity;
  size_t dirty_end_ = 0;
  size_t position_ = 0;
  bool failed_ = false;
};

BufferedFile* FromHandle(SAFile file) { return reinterpret_cast<BufferedFile*>(file); }

void RecordCreateFailure(const char* name, int errno_value) {
  if (ShapelibFiles* scope = ShapelibFiles::Current()) {
    scope->watch.Record(FileFailureWatch::Operation::kCreate, name, errno_value);
  }
}

// Maps the fopen() mode to flags: "rb" reads, "r+b" reads and writes, and "w+b" also creates and
// truncates.
SAFile OpenFile(const char* name, const char* access) {
  const bool update = std::strchr(access, '+') != nullptr;
  const bool create = std::strchr(access, 'w') != nullptr;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_CREAT | O_TRUNC | (update ? O_RDWR : O_WRONLY);
  } else {
    flags |= update ? O_RDWR : O_RDONLY;
  }
  // The files of a replacement set live under their temporaries; no other
  // file may be made while one is being written.
  ShapelibFiles* scope = ShapelibFiles::Current();
  const char* path = name;
  if (const ReplacementSet* set = scope != nullptr ? scope->files : nullptr) {
    const std::string* temporary = set->TemporaryOf(name);
    if (temporary != nullptr) {
      path = temporary->c_str();
    } else if (create) {
      // Refused before open() is reached, so the error code is supplied here.
      RecordCreateFailure(name, EPERM);
      return nullptr;
    }
  }
  Env& env = scope != nullptr ? scope->env : Env::Default();
  UniqueFd fd(env, env.Open(path, flags, 0666));
  if (!fd.IsOpen()) {
    RecordCreateFailure(name, errno);
    return nullptr;
  }
  // The file keeps `name` rather than `path`, so a failure names the final file and not its
  // temporary. The Env and the watch must outlive it.
  return reinterpret_cast<SAFile>(
      new BufferedFile(env, std::move(fd), name, scope != nullptr ? &scope->watch : nullptr));
}

SAOffset ReadFile(void* data, SAOffset size, SAOffset count, SAFile file) {
  if (size == 0 || count == 0) return 0;
  // Counts whole items, as fread() does: 10 bytes of 4-byte items give 2. The check above also
  // keeps the divisor from being 0.
  return FromHandle(file)->Read(data, size * count) / size;
}

SAOffset WriteFile(void* data, SAOffset size, SAOffset count, SAFile file) {
  if (size == 0 || count == 0) return 0;
  return FromHandle(file)->Write(data, size * count) / size;
}

SAOffset SeekFile(SAFile file, SAOffset offset, int whence) {
  return static_cast<SAOffset>(FromHandle(file)->Seek(static_cast<long>(offset), whence));
}

SAOffset TellFile(SAFile file) { return FromHandle(file)->Tell(); }

int FlushFile(SAFile file) { return FromHandle(file)->Flush() ? 0 : EOF; }

int CloseFile(SAFile file) {
  // Takes back ownership from shapelib, so the object is freed whether or not Close() succeeds;
  // the handle is invalid afterwards.
  std::unique_ptr<BufferedFile> owned(FromHandle(file));
  return owned->Close() ? 0 : EOF;
}

int RemoveFile(const char* name) {
  ShapelibFiles* scope = ShapelibFiles::Current();
  if (scope != nullptr && scope->files != nullptr) {
    // The removal is left to the replacement set, and shapelib is told at once that it succeeded.
    scope->files->RemoveOnCommit(name);
    return 0;
  }
  return (scope != nullptr ? scope->env : Env::Default()).Unlink(name);
}

// shapelib's own messages repeat what the watch records; they are not shown.
void IgnoreMessage(const char*) {}

double ParseDouble(const char* text) { return std::strtod(text, nullptr); }

}  // namespace

// Scopes nest: each remembers the one before and restores it on destruction, so they must end in
// reverse order and on the thread that made them.
ShapelibFiles::ShapelibFiles(Env& env, FileFailureWatch& watch, ReplacementSet* files)
    : env(env), watch(watch), files(files), previous_(current_files) {
  current_files = this;
}

ShapelibFiles::~ShapelibFiles() { current_files = previous_; }

ShapelibFiles* ShapelibFiles::Current() { return current_files; }

void FileFailureWatch::Record(Operation operation, const std::string& path, int errno_value) {
  // Later failures are often consequences of the first, so they do not replace it.
  if (Failed()) return;
  operation_ = operation;
  path_ = path;
  // An errno of 0 would describe no error, so EIO stands in for it.
  errno_value_ = errno_value != 0 ? errno_value : EIO;
}

void FileFailureWatch::ThrowIfFailed() const {
  if (!Failed()) return;
  throw FileError(path_,
                  operation_ == Operation::kCreate ? " を作成できません" : " に書き込めません",
                  errno_value_);
}

SAHooks BufferedFileHooks() {
  SAHooks hooks;
  hooks.FOpen = OpenFile;
  hooks.FRead = ReadFile;
  hooks.FWrite = WriteFile;
  hooks.FSeek = SeekFile;
  hooks.FTell = TellFile;
  hooks.FFlush = FlushFile;
  hooks.FClose = CloseFile;
  hooks.Remove = RemoveFile;
  hooks.Error = IgnoreMessage;
  hooks.Atof = ParseDouble;
  return hooks;
}

}  // namespace vastrel
