// Everything the engine asks of the world outside it, in the manner of
// LevelDB's Env: files and folders as objects and verbs (open to read,
// create a file beside a name and keep it open, write at, sync, rename,
// exchange, lock a folder, list one), the folder for temporary files and
// the clocks. The engine takes an Env by reference wherever it needs one
// and keeps no Env of its own; tests hand it one that fails at chosen
// moments or keeps the files in memory. The program runs with Default(),
// which is env_posix.cpp on Linux and env_windows.cpp on Windows.
//
// Names are bytes on Linux and UTF-8 on Windows. A call that fails gives
// -1 (or nothing) with errno set to the POSIX number of the failure, which
// the Windows Env translates its system's failures into. An Env must
// outlive every file and lock it handed out. Calls come from one thread,
// except File::Sync(), which a run may also call on a thread of its own
// while other calls go on (on another file): an Env must take that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vastrel {

// A day of the calendar: the year as such (2026), the month and the day
// from 1.
struct CalendarDate {
  int year, month, day;
};

// What the Env tells of a file. Two statuses with the same device and
// inode are the same file for as long as either is open.
struct FileStatus {
  enum class Kind { kRegular, kFolder, kLink, kOther };
  Kind kind = Kind::kOther;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  // The last change of the content, in nanoseconds since 1970 UTC.
  int64_t modified = 0;
  // The POSIX permission bits, owner and group; 0 where the system has none.
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;

  bool IsRegular() const { return kind == Kind::kRegular; }
  bool IsFolder() const { return kind == Kind::kFolder; }
  bool IsLink() const { return kind == Kind::kLink; }
  bool SameFileAs(const FileStatus& other) const {
    return device == other.device && inode == other.inode;
  }
};

// An open file, closed (quietly) when it goes.
class File {
 public:
  File() = default;
  virtual ~File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Up to `size` bytes from the current position: the count, 0 at the end.
  [[nodiscard]] virtual int64_t Read(void* data, size_t size) = 0;
  // Up to `size` bytes at `offset`, without moving the position: the count.
  [[nodiscard]] virtual int64_t WriteAt(const void* data, size_t size, uint64_t offset) = 0;
  // Moves the position to `offset` from the start; gives it.
  [[nodiscard]] virtual int64_t Seek(uint64_t offset) = 0;
  // The current position; -1 (ESPIPE) for a pipe, a socket or a terminal.
  [[nodiscard]] virtual int64_t Position() = 0;
  [[nodiscard]] virtual int Status(FileStatus* status) = 0;
  // Puts the content on the disk (fdatasync); 0 on success.
  [[nodiscard]] virtual int Sync() = 0;
  // Starts the disk on `size` bytes at `offset`, so that a later Sync()
  // finds little left; a hint, whose failure changes nothing.
  virtual void StartSync(uint64_t offset, uint64_t size) = 0;
  // Gives the file the owner, group and permissions of `old`, as far as
  // the program may (only a privileged run gives a file away); fails only
  // when the permissions do not take. Does nothing where files have none.
  [[nodiscard]] virtual int TakePermissionsOf(const FileStatus& old) = 0;
  // Closes the file; 0, or -1 with errno. The file is closed either way.
  [[nodiscard]] virtual int Close() = 0;
};

// A handle on one file system, opened before a batch's group writes its
// files, through which the group syncs them all at once. Sync() writes
// everything of the file system to the disk, files and names (syncfs on
// Linux), and tells a failure to write back anything of it since the handle
// was opened, also one the kernel met before the call.
class FileSystemSync {
 public:
  FileSystemSync() = default;
  virtual ~FileSystemSync() = default;
  FileSystemSync(const FileSystemSync&) = delete;
  FileSystemSync& operator=(const FileSystemSync&) = delete;
  [[nodiscard]] virtual int Sync() = 0;
};

// A lock held for its lifetime.
class FolderLock {
 public:
  FolderLock() = default;
  virtual ~FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
};

class Env {
 public:
  Env() = default;
  virtual ~Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The real system: its files, $TMPDIR (%TEMP% on Windows) and the local
  // clock. It lives as long as the program.
  static Env& Default();

  // `path` opened for reading, following a link unless `follow_links` is
  // false (ELOOP then).
  [[nodiscard]] virtual std::unique_ptr<File> OpenToRead(const std::string& path,
                                                         bool follow_links = true) = 0;
  // The standard input, read from where it stands; closing the file closes
  // the standard input.
  [[nodiscard]] virtual std::unique_ptr<File> StandardInput() = 0;
  // A new, empty file at `path`, open for writing; EEXIST when the name is
  // taken, by anything, a link included. Readable and writable by all, but
  // for the user's mask of permissions.
  [[nodiscard]] virtual std::unique_ptr<File> CreateNew(const std::string& path) = 0;
  // The file at `path`, created or emptied, open for writing, readable by
  // all and writable by its owner; never through a link (ELOOP).
  [[nodiscard]] virtual std::unique_ptr<File> CreateOrEmpty(const std::string& path) = 0;
  // A file without a name in `folder`, open for reading and writing, gone
  // once closed.
  [[nodiscard]] virtual std::unique_ptr<File> CreateUnnamed(const std::string& folder) = 0;

  // The status of the file at `path`, or of the link itself when
  // `follow_links` is false.
  [[nodiscard]] virtual int Status(const std::string& path, FileStatus* status,
                                   bool follow_links = true) = 0;
  // Renames `from` to `to`, replacing what `to` names.
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Swaps the two names at once; EINVAL where the file system cannot.
  [[nodiscard]] virtual int Exchange(const std::string& from, const std::string& to) = 0;
  // Renames `from` to `to` unless `to` exists (EEXIST); EINVAL where the
  // file system cannot tell in the same step.
  [[nodiscard]] virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int Remove(const std::string& path) = 0;
  // A new folder, for its owner alone where folders have permissions.
  [[nodiscard]] virtual int CreateFolder(const std::string& path) = 0;
  // The names in `folder`, "." and ".." left out, in no particular order.
  [[nodiscard]] virtual int ListFolder(const std::string& folder,
                                       std::vector<std::string>* names) = 0;
  // Puts the names of `folder` on the disk, as they stand now.
  [[nodiscard]] virtual int SyncFolder(const std::string& folder) = 0;
  // The sync of the file system that holds `folder` in one go: what a
  // batch's group does in place of a sync of each file. Null and ENOTSUP
  // where there is none to be had (Windows, and any Env that does not pass
  // it on): the caller then syncs each file.
  [[nodiscard]] virtual std::unique_ptr<FileSystemSync> OpenFileSystemSync(
      const std::string& folder);
  // Locks `folder` against every other holder of its lock, in this program
  // or another, waiting while another holds it if `wait`; otherwise
  // EWOULDBLOCK then. ENOLCK when the folder's file system has no locks.
  [[nodiscard]] virtual std::unique_ptr<FolderLock> LockFolder(const std::string& folder,
                                                               bool wait) = 0;

  // The folder the user chose for temporary files, or an empty text when
  // none is chosen.
  virtual std::string TemporaryFolder() = 0;
  // Today in local time.
  virtual CalendarDate Today() = 0;
  // Now, by the clock that stamps files (FileStatus::modified).
  virtual int64_t FileClock() = 0;
};

// Writes all `size` bytes of `data` to `file` at `offset`, going on after
// short and interrupted writes. Gives 0, or the errno of the failure
// (ENOSPC for a write that made no progress).
[[nodiscard]] int WriteAllAt(File& file, const char* data, size_t size, uint64_t offset);

// The whole content of the file at `path` through `env`, going on after
// interrupted reads; nothing, with errno set, when it cannot be opened or
// read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(Env& env, const std::string& path,
                                                       bool follow_links = true);

// An Env that hands every call to another, for fakes that change only a
// few of them. `target` must outlive it.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}

  Env& Target() const { return target_; }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return target_.OpenToRead(path, follow_links);
  }
  std::unique_ptr<File> StandardInput() override { return target_.StandardInput(); }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return target_.CreateNew(path);
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return target_.CreateOrEmpty(path);
  }
  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    return target_.CreateUnnamed(folder);
  }
  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    return target_.Status(path, status, follow_links);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return target_.Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    return target_.Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return target_.RenameNoReplace(from, to);
  }
  int Remove(const std::string& path) override { return target_.Remove(path); }
  int CreateFolder(const std::string& path) override { return target_.CreateFolder(path); }
  int ListFolder(const std::string& folder, std::vector<std::string>* names) override {
    return target_.ListFolder(folder, names);
  }
  int SyncFolder(const std::string& folder) override { return target_.SyncFolder(folder); }
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    return target_.LockFolder(folder, wait);
  }
  std::string TemporaryFolder() override { return target_.TemporaryFolder(); }
  CalendarDate Today() override { return target_.Today(); }
  int64_t FileClock() override { return target_.FileClock(); }

 private:
  Env& target_;
};

// A file that hands every call to another, for fakes that watch or change
// a few of them.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}

  File& Target() const { return *target_; }

  int64_t Read(void* data, size_t size) override { return target_->Read(data, size); }
  int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
    return target_->WriteAt(data, size, offset);
  }
  int64_t Seek(uint64_t offset) override { return target_->Seek(offset); }
  int64_t Position() override { return target_->Position(); }
  int Status(FileStatus* status) override { return target_->Status(status); }
  int Sync() override { return target_->Sync(); }
  void StartSync(uint64_t offset, uint64_t size) override { target_->StartSync(offset, size); }
  int TakePermissionsOf(const FileStatus& old) override { return target_->TakePermissionsOf(old); }
  int Close() override { return target_->Close(); }

 private:
  std::unique_ptr<File> target_;
};

}  // namespace vastrel
