// Env::Default() on Windows: the Env's verbs through the Win32 API.
//
// Names are UTF-8 for the engine and UTF-16 only here: every call is a wide
// one, on a "\\?\" absolute name (a relative name is made absolute against
// the working folder first, "\\server\share\x" becomes
// "\\?\UNC\server\share\x"), so names longer than MAX_PATH work; '/' and '\'
// both separate. Failures are told with the POSIX errno of one table
// (ErrnoFor); a sharing violation is EBUSY: the file is open in another
// program.
//
// What differs from Linux, and why:
// - Files are opened sharing reading, writing and deletion with other
//   programs, as POSIX files are, so another program may read the input
//   meanwhile and a name may move while the engine holds its file open. A
//   program that holds a file without sharing its deletion (most do) keeps
//   it from being replaced or removed: EBUSY. A file held open, even with
//   its deletion shared and by this program, still keeps its name from
//   being replaced (EACCES: MoveFileExW's renames, and wine's), and the name
//   of a file removed while open may stay until it is closed (wine's, and
//   Windows's before its POSIX deletions): the replacement set moves a new
//   file back to its temporary's name before the old file takes its name
//   back.
// - A virus scanner opens a new file for a moment: a rename or a removal
//   refused by a sharing violation or denied access is tried again for
//   about a second, in growing steps, before it fails. A file with the
//   read-only attribute is never replaced or removed (EACCES).
// - A file put in the place of another does not take the old one's owner
//   and permissions: a new file has those its folder passes on, so
//   TakePermissionsOf() does nothing and Status() gives no mode, owner or
//   group.
// - Windows lets no ordinary program sync a folder: the renames are written
//   through (MOVEFILE_WRITE_THROUGH) instead and SyncFolder() does nothing.
//   Exchange() gives EINVAL: no call swaps two names.
// - StandardInput() takes the handle over: GetStdHandle() gives none
//   afterwards, so that nothing uses it once the file has closed it.
// - CreateUnnamed() makes a hidden file of a name of its own that deletes
//   itself when closed, also when the program dies; it shows in the folder
//   while it is open.
// - LockFolder() holds ".vastrel-lock" in the folder, opened without any
//   sharing and deleted when closed: it exists only while a run holds it,
//   goes with the process however it ends, and holds across machines on a
//   network folder, whose server enforces the sharing. A folder that is
//   missing, not a folder, denied, read-only or full gives that failure (no
//   run can write there; its first create tells why); any other refusal of
//   the lock file (a file system without sharing or deletion on close, a
//   folder named .vastrel-lock) gives ENOLCK: files go there, locks do not.
// - A link is a reparse point that stands for another name (a symbolic
//   link, a junction); other reparse points, such as OneDrive's files, are
//   files. Devices (CON) and pipes are kOther, with no identity.
// - FileClock() is the system time as Windows keeps it between clock ticks,
//   the time the file systems stamp files with: the precise time runs up to
//   a tick ahead of the stamp of a file written after it.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/env.h"

namespace vastrel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr wchar_t kLockFileName[] = L".vastrel-lock";
// The most a single ReadFile or WriteFile is asked for.
constexpr size_t kLargestTransfer = size_t{1} << 30;
constexpr DWORD kLockPollMilliseconds = 100;
constexpr DWORD kRetryMilliseconds = 1000;
// From 1601 to 1970, in the 100 ns units of a FILETIME.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;

int ErrnoFor(DWORD error) {
  struct Translation {
    DWORD error;
    int errno_value;
  };
  static constexpr Translation kTable[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_DRIVE, ENOENT},
      {ERROR_BAD_NETPATH, ENOENT},
      {ERROR_BAD_NET_NAME, ENOENT},
      {ERROR_BAD_PATHNAME, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_PRIVILEGE_NOT_HELD, EPERM},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_FILE_TOO_LARGE, EFBIG},
      {ERROR_SHARING_VIOLATION, EBUSY},
      {ERROR_LOCK_VIOLATION, EBUSY},
      // "The directory name is invalid": a folder was wanted.
      {ERROR_DIRECTORY, ENOTDIR},
      {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_INVALID_NAME, EINVAL},
      {ERROR_INVALID_PARAMETER, EINVAL},
      {ERROR_NEGATIVE_SEEK, EINVAL},
      {ERROR_NO_UNICODE_TRANSLATION, EILSEQ},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
      {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
      {ERROR_OUTOFMEMORY, ENOMEM},
      {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_NOT_SUPPORTED, ENOTSUP},
      {ERROR_INVALID_FUNCTION, ENOTSUP},
  };
  for (const Translation& entry : kTable) {
    if (entry.error == error) return entry.errno_value;
  }
  return EIO;
}

// Sets errno to `errno_value`; gives -1.
int FailWith(int errno_value) {
  errno = errno_value;
  return -1;
}

// Sets errno from the calling thread's last Win32 failure; gives -1.
int FailFromLastError() { return FailWith(ErrnoFor(GetLastError())); }

// Owns a kernel handle and closes it when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != nullptr; }
  // Closes the handle: 0, or -1 with errno. Nothing is open afterwards.
  int Close() {
    if (handle_ == nullptr) return 0;
    return CloseHandle(std::exchange(handle_, nullptr)) ? 0 : FailFromLastError();
  }

 private:
  HANDLE handle_ = nullptr;
};

// Owns a folder listing of FindFirstFileW.
class FolderSearch {
 public:
  explicit FolderSearch(HANDLE search) : search_(search) {}
  ~FolderSearch() {
    if (IsOpen()) FindClose(search_);
  }
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  HANDLE Get() const { return search_; }
  bool IsOpen() const { return search_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE search_;
};

std::wstring Utf16FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length == 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), length);
  return wide;
}

std::string Utf8FromUtf16(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// `path` as the wide calls take it: absolute, with "\\?\" before it so that
// no length limit applies; a device name ("\\.\pipe\x", "CON") as it is.
// Empty, with errno set, when `path` is empty or not UTF-8.
std::wstring SystemName(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return {};
  }
  std::wstring wide = Utf16FromUtf8(path);
  if (wide.empty()) {
    errno = EINVAL;
    return {};
  }
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = size == 0 ? 0 : GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    FailFromLastError();
    return {};
  }
  full.resize(length);
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// `name` in `folder`, a wide system name.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

// Calls `attempt`, a Win32 call's success, again while it fails with one of
// the `transient` errors, for about a second in growing steps. The last
// failure stays in GetLastError().
template <typename Attempt>
bool RetryBriefly(std::initializer_list<DWORD> transient, Attempt attempt) {
  DWORD waited = 0;
  for (DWORD pause = 10;; pause *= 2) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if (std::find(transient.begin(), transient.end(), error) == transient.end() ||
        waited >= kRetryMilliseconds) {
      return false;
    }
    pause = std::min(pause, kRetryMilliseconds - waited);
    Sleep(pause);
    waited += pause;
  }
}

// Retries a call on a name that a scanner may hold a moment.
template <typename Attempt>
bool RetryWhileHeld(Attempt attempt) {
  return RetryBriefly({ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED}, attempt);
}

FileStatus::Kind KindOf(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileStatus::Kind::kFolder
                                                      : FileStatus::Kind::kRegular;
}

int64_t NanosecondsSince1970(const FILETIME& time) {
  const int64_t units =
      static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  return (units - kUnixEpochAsFileTime) * 100;
}

// The status of an open handle; a pipe or a device has a kind alone.
int StatusOf(HANDLE handle, FileStatus* status) {
  *status = FileStatus{};
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    return type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR ? FailFromLastError() : 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return FailFromLastError();
  status->kind = KindOf(info.dwFileAttributes);
  status->device = info.dwVolumeSerialNumber;
  status->inode = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  status->size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  status->modified = NanosecondsSince1970(info.ftLastWriteTime);
  return 0;
}

// Whether `handle`, opened with FILE_FLAG_OPEN_REPARSE_POINT, is a link: a
// reparse point that stands for another name.
bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

// Why Windows denied a change to `name`, as POSIX would tell it: EISDIR for a
// folder, EBUSY for a file that another program holds without sharing its
// deletion (Windows refuses to replace it with denied access), else EACCES.
int WhyDenied(const std::wstring& name) {
  const Handle probe(
      CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!probe.IsOpen()) return GetLastError() == ERROR_SHARING_VIOLATION ? EBUSY : EACCES;
  FileStatus status;
  return StatusOf(probe.Get(), &status) == 0 && status.IsFolder() ? EISDIR : EACCES;
}

// Sets errno for a failed change to `name`; gives -1.
int FailChanging(const std::wstring& name) {
  return GetLastError() == ERROR_ACCESS_DENIED ? FailWith(WhyDenied(name)) : FailFromLastError();
}

// Opens `name` as CreateFileW does, but never through a link (ELOOP); another
// reparse point (a cloud file) is opened through its file system's filter.
// Without `open_folder`, a folder gives EISDIR.
Handle OpenNotThroughLink(const std::wstring& name, DWORD access, DWORD disposition,
                          bool open_folder) {
  const DWORD folders = open_folder ? FILE_FLAG_BACKUP_SEMANTICS : 0;
  Handle handle(CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | folders | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr));
  if (!handle.IsOpen()) {
    FailChanging(name);
    return {};
  }
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof tag)) {
    FailFromLastError();
    return {};
  }
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return handle;
  if (IsReparseTagNameSurrogate(tag.ReparseTag)) {
    errno = ELOOP;
    return {};
  }
  handle = Handle(CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | folders, nullptr));
  if (!handle.IsOpen()) FailFromLastError();
  return handle;
}

class WindowsFile final : public File {
 public:
  // A file or a device starts where its handle stands (the standard input
  // may have been read from before).
  explicit WindowsFile(Handle handle)
      : handle_(std::move(handle)), seekable_(GetFileType(handle_.Get()) == FILE_TYPE_DISK) {
    LARGE_INTEGER position{};
    if (seekable_ && SetFilePointerEx(handle_.Get(), {}, &position, FILE_CURRENT)) {
      position_ = static_cast<uint64_t>(position.QuadPart);
    }
  }

  int64_t Read(void* data, size_t size) override {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (!seekable_) {
      if (ReadFile(handle_.Get(), data, wanted, &count, nullptr)) return count;
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : FailFromLastError();
    }
    OVERLAPPED at = At(position_);
    if (!ReadFile(handle_.Get(), data, wanted, &count, &at)) {
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : FailFromLastError();
    }
    position_ += count;
    return count;
  }

  int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
    DWORD count = 0;
    OVERLAPPED at = At(offset);
    if (!WriteFile(handle_.Get(), data, static_cast<DWORD>(std::min(size, kLargestTransfer)),
                   &count, &at)) {
      return FailFromLastError();
    }
    return count;
  }

  int64_t Seek(uint64_t offset) override {
    if (!seekable_) return FailWith(ESPIPE);
    if (offset > static_cast<uint64_t>(INT64_MAX)) return FailWith(EINVAL);
    position_ = offset;
    return static_cast<int64_t>(offset);
  }

  int64_t Position() override {
    return seekable_ ? static_cast<int64_t>(position_) : FailWith(ESPIPE);
  }

  int Status(FileStatus* status) override { return StatusOf(handle_.Get(), status); }

  int Sync() override { return FlushFileBuffers(handle_.Get()) ? 0 : FailFromLastError(); }

  // Windows has no call that starts the disk on a range without waiting.
  void StartSync(uint64_t, uint64_t) override {}

  // A new file has its folder's permissions already.
  int TakePermissionsOf(const FileStatus&) override { return 0; }

  int Close() override { return handle_.Close(); }

 private:
  static OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  Handle handle_;
  const bool seekable_;
  uint64_t position_ = 0;  // Read's; WriteAt names its own
};

class WindowsFolderLock final : public FolderLock {
 public:
  explicit WindowsFolderLock(Handle lock_file) : lock_file_(std::move(lock_file)) {}

 private:
  Handle lock_file_;  // deleted by the system when closed
};

std::unique_ptr<File> FileOf(Handle handle) {
  if (!handle.IsOpen()) return nullptr;
  return std::make_unique<WindowsFile>(std::move(handle));
}

class WindowsEnv final : public Env {
 public:
  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return nullptr;
    // A folder opens, as on POSIX, and tells so by its status.
    if (!follow_links) return FileOf(OpenNotThroughLink(name, GENERIC_READ, OPEN_EXISTING, true));
    Handle handle(CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsOpen()) FailFromLastError();
    return FileOf(std::move(handle));
  }

  std::unique_ptr<File> StandardInput() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) {
      errno = EBADF;
      return nullptr;
    }
    // The file owns the handle from here on: nothing else finds it closed.
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    return FileOf(Handle(input));
  }

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return nullptr;
    Handle handle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) FailFromLastError();
    return FileOf(std::move(handle));
  }

  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return nullptr;
    Handle handle = OpenNotThroughLink(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, false);
    if (!handle.IsOpen()) return nullptr;
    FILE_END_OF_FILE_INFO empty{};
    if (!SetFileInformationByHandle(handle.Get(), FileEndOfFileInfo, &empty, sizeof empty)) {
      FailFromLastError();
      return nullptr;
    }
    return FileOf(std::move(handle));
  }

  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    const std::wstring folder_name = SystemName(folder);
    if (folder_name.empty()) return nullptr;
    // The next name while one is taken (by a file that a power cut kept).
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name = InFolder(folder_name, UnnamedFileName(++unnamed_files_made_));
      Handle handle(CreateFileW(
          name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      if (handle.IsOpen()) return FileOf(std::move(handle));
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    FailFromLastError();
    return nullptr;
  }

  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return -1;
    const DWORD links = follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
    // Reading attributes needs no share of the file's content: a file held
    // without sharing has a status too.
    const Handle handle(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | links, nullptr));
    if (!handle.IsOpen()) return FailFromLastError();
    if (StatusOf(handle.Get(), status) != 0) return -1;
    if (!follow_links && IsLink(handle.Get())) status->kind = FileStatus::Kind::kLink;
    return 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  int Exchange(const std::string&, const std::string&) override { return FailWith(EINVAL); }

  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return Move(from, to, MOVEFILE_WRITE_THROUGH);
  }

  int Remove(const std::string& path) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return -1;
    if (RetryWhileHeld([&] { return DeleteFileW(name.c_str()); })) return 0;
    return FailChanging(name);
  }

  int CreateFolder(const std::string& path) override {
    const std::wstring name = SystemName(path);
    if (name.empty()) return -1;
    return CreateDirectoryW(name.c_str(), nullptr) ? 0 : FailFromLastError();
  }

  int ListFolder(const std::string& folder, std::vector<std::string>* names) override {
    const std::wstring name = SystemName(folder);
    if (name.empty()) return -1;
    names->clear();
    WIN32_FIND_DATAW found;
    const FolderSearch search(FindFirstFileExW(InFolder(name, L"*").c_str(), FindExInfoBasic,
                                               &found, FindExSearchNameMatch, nullptr,
                                               FIND_FIRST_EX_LARGE_FETCH));
    if (!search.IsOpen()) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(name.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return FailWith(ErrnoFor(error));
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FailWith(ENOTDIR);
      // The root of an empty volume has no entry at all, not even ".".
      return error == ERROR_FILE_NOT_FOUND ? 0 : FailWith(ErrnoFor(error));
    }
    do {
      const std::wstring entry = found.cFileName;
      if (entry != L"." && entry != L"..") names->push_back(Utf8FromUtf16(entry));
    } while (FindNextFileW(search.Get(), &found));
    return GetLastError() == ERROR_NO_MORE_FILES ? 0 : FailFromLastError();
  }

  // Windows gives an ordinary program no sync of a folder's names; the
  // renames are written through instead (MOVEFILE_WRITE_THROUGH), and NTFS
  // journals its names.
  int SyncFolder(const std::string&) override { return 0; }

  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    const std::wstring folder_name = SystemName(folder);
    if (folder_name.empty()) return nullptr;
    const std::wstring name = InFolder(folder_name, kLockFileName);
    for (;;) {
      Handle lock_file;
      // Denied access is the lock file of a run that just ended, which the
      // system is still deleting, or a folder denied to us.
      const bool opened = RetryBriefly({ERROR_ACCESS_DENIED}, [&] {
        lock_file = Handle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                       nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        return lock_file.IsOpen();
      });
      if (opened) return std::make_unique<WindowsFolderLock>(std::move(lock_file));
      if (GetLastError() != ERROR_SHARING_VIOLATION) break;
      if (!wait) {
        errno = EWOULDBLOCK;
        return nullptr;
      }
      Sleep(kLockPollMilliseconds);
    }
    const int error =
        GetLastError() == ERROR_ACCESS_DENIED ? WhyDenied(name) : ErrnoFor(GetLastError());
    const bool folder_refuses_files =
        error == ENOENT || error == ENOTDIR || error == EACCES || error == EROFS || error == ENOSPC;
    errno = folder_refuses_files ? error : ENOLCK;
    return nullptr;
  }

  std::string TemporaryFolder() override {
    const DWORD size = GetTempPathW(0, nullptr);
    std::wstring wide(size, L'\0');
    const DWORD length = size == 0 ? 0 : GetTempPathW(size, wide.data());
    if (length == 0 || length >= size) return {};
    wide.resize(length);
    // "C:\Temp\" without its last separator, but "C:\" as it is.
    if (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
    return Utf8FromUtf16(wide);
  }

  CalendarDate Today() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
  }

  int64_t FileClock() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return NanosecondsSince1970(now);
  }

 private:
  // A name that no other live process makes: this process's id and a count.
  static std::wstring UnnamedFileName(unsigned number) {
    return L".vastrel-unnamed-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(number);
  }

  static int Move(const std::string& from, const std::string& to, DWORD flags) {
    const std::wstring from_name = SystemName(from);
    if (from_name.empty()) return -1;
    const std::wstring to_name = SystemName(to);
    if (to_name.empty()) return -1;
    if (RetryWhileHeld([&] { return MoveFileExW(from_name.c_str(), to_name.c_str(), flags); })) {
      return 0;
    }
    return FailChanging(to_name);
  }

  unsigned unnamed_files_made_ = 0;
};

}  // namespace

Env& Env::Default() {
  static WindowsEnv env;
  return env;
}

}  // namespace vastrel
