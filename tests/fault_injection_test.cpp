// Conversions that fail, through bad input, bad names or system calls that
// fail at chosen moments: every failure must end the run with its message,
// close every file, write nothing through a handle that failed, and leave
// the folder exactly as it was, names and bytes. What needs POSIX (killed
// and signalled runs, modes, owners and symbolic links swapped in) is in
// fault_injection_posix_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"
#include "tests/fault_injection_support.h"

namespace vastrel {
namespace {

using fault_injection::ConvertUndisturbed;
using fault_injection::kOutputFiles;
using fault_injection::Survey;
using testing::CallbackPump;
using testing::ListFiles;
using testing::OpenDescriptorCount;
using testing::RecordingLog;
using testing::RecordingWarnings;
using testing::TempFolder;

// The calls a fault may hit, by the system calls they stand for.
enum class Call {
  kOpen,       // any opening: of a file, and of a folder to sync or lock it
  kFstat,      // File::Status
  kRead,       // File::Read
  kPwrite,     // File::WriteAt
  kClose,      // File::Close, or the file's destruction without one
  kRename,     // every rename and exchange from or to the fault's file
  kExchange,   // every exchange of two names and rename that does not replace,
               // as on a file system without either
  kFdatasync,  // File::Sync
  kFsync,      // Env::SyncFolder
};

enum class Effect {
  kFail,           // the call fails with `error`
  kShort,          // a write takes half its bytes
  kShortThenFail,  // the same, and the next write fails with `error`
  kNoProgress,     // a write returns 0
};

// One failing call: the `on_call`th call of its kind on the handle of the
// `opening`th opening of `file` (an open fails on that opening itself;
// a rename on the `on_call`th rename from or to `file`). A temporary counts
// as the file it stands for; a seek back for the second pass counts as an
// opening, and so does each sync and lock of a folder.
struct Fault {
  Call call;
  std::string file;
  int opening;
  int on_call;
  int error;
  Effect effect = Effect::kFail;
};

// An Env that makes `fault` happen once and passes every other call to the
// system. Keeps track of the files and locks it handed out that are still
// open, and of each call made through a dead handle: one that is closed, or
// whose read or write failed for good.
class FaultInjector final : public EnvWrapper {
 public:
  explicit FaultInjector(Fault fault) : EnvWrapper(Env::Default()), fault_(std::move(fault)) {}
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  bool Fired() const { return fired_; }
  const std::vector<std::string>& DeadHandleCalls() const { return dead_handle_calls_; }
  int OpenHandles() const { return open_handles_; }

 private:
  // What one opening of a file or folder has met.
  struct Handle {
    std::string path;
    bool target = false;  // the handle the fault happens on
    int calls = 0;        // calls of the fault's kind so far
    bool dead = false;
  };

  // A file opened through the injector, whose calls it watches.
  class InjectedFile final : public FileWrapper {
   public:
    InjectedFile(FaultInjector& injector, std::unique_ptr<File> file, Handle handle)
        : FileWrapper(std::move(file)), injector_(injector), handle_(std::move(handle)) {}
    // A file that goes unclosed is closed quietly: that counts as a close.
    ~InjectedFile() override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (!closed_) MarkClosed();
    }

    int64_t Read(void* data, size_t size) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (Use("read") && injector_.FailsNow(handle_, Call::kRead)) return -1;
      return FileWrapper::Read(data, size);
    }

    int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (!Use("pwrite")) return FileWrapper::WriteAt(data, size, offset);
      if (fails_next_write_) {
        fails_next_write_ = false;
        handle_.dead = true;
        errno = injector_.fault_.error;
        return -1;
      }
      if (injector_.FailsNow(handle_, Call::kPwrite)) {
        switch (injector_.fault_.effect) {
          case Effect::kFail:
            return -1;
          case Effect::kNoProgress:
            return 0;
          case Effect::kShort:
          case Effect::kShortThenFail:
            handle_.dead = false;
            fails_next_write_ = injector_.fault_.effect == Effect::kShortThenFail;
            return FileWrapper::WriteAt(data, size / 2, offset);
        }
      }
      return FileWrapper::WriteAt(data, size, offset);
    }

    // A seek back to read the file again opens it anew.
    int64_t Seek(uint64_t offset) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (Use("seek")) {
        const int opening = ++injector_.openings_[FileOf(handle_.path)];
        handle_.target = injector_.IsTarget(handle_.path, opening);
        handle_.calls = 0;
      }
      return FileWrapper::Seek(offset);
    }

    int64_t Position() override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      Use("position");
      return FileWrapper::Position();
    }

    int Status(FileStatus* status) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (Use("status") && injector_.FailsNow(handle_, Call::kFstat)) return -1;
      return FileWrapper::Status(status);
    }

    // May run on a thread of the run's own, while other files are written:
    // the injector's state is held only around its own bookkeeping.
    int Sync() override {
      {
        const std::lock_guard<std::mutex> lock(injector_.mutex_);
        if (Use("sync") && injector_.FailsNow(handle_, Call::kFdatasync)) return -1;
      }
      const int result = FileWrapper::Sync();
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (result == 0) injector_.unsynced_.erase(handle_.path);
      return result;
    }

    void StartSync(uint64_t offset, uint64_t size) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      Use("start of a sync");
      FileWrapper::StartSync(offset, size);
    }

    int TakePermissionsOf(const FileStatus& old) override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      Use("taking of permissions");
      return FileWrapper::TakePermissionsOf(old);
    }

    // The file is closed even when its close reports a failure.
    int Close() override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      if (closed_) {
        injector_.dead_handle_calls_.push_back("close of closed " + handle_.path);
        return FileWrapper::Close();
      }
      const int result = FileWrapper::Close();
      if (MarkClosed()) return -1;
      return result;
    }

   private:
    // False, recording the call, when the file is closed; a call through a
    // dead handle is recorded too.
    bool Use(const char* call) {
      if (closed_) {
        injector_.dead_handle_calls_.push_back(std::string(call) + " on closed " + handle_.path);
        return false;
      }
      if (handle_.dead) {
        injector_.dead_handle_calls_.push_back(std::string(call) + " after failure on " +
                                               handle_.path);
      }
      return true;
    }

    // Counts the close; true, with errno set, when it is the one that fails.
    bool MarkClosed() {
      closed_ = true;
      --injector_.open_handles_;
      return injector_.FailsNow(handle_, Call::kClose);
    }

    FaultInjector& injector_;
    Handle handle_;
    bool closed_ = false;
    bool fails_next_write_ = false;
  };

  // A folder's lock, counted among the open handles until it goes.
  class InjectedLock final : public FolderLock {
   public:
    InjectedLock(FaultInjector& injector, std::unique_ptr<FolderLock> lock)
        : injector_(injector), lock_(std::move(lock)) {}
    ~InjectedLock() override {
      const std::lock_guard<std::mutex> lock(injector_.mutex_);
      --injector_.open_handles_;
    }

   private:
    FaultInjector& injector_;
    const std::unique_ptr<FolderLock> lock_;
  };

  // The file that `path` stands for: a temporary's final name, or the
  // commit record itself.
  static std::string FileOf(std::string_view path) {
    if (path.ends_with("/.vastrel-commit")) return std::string(path);
    return std::string(path.substr(0, path.find(".vastrel-")));
  }

  bool IsTarget(const std::string& path, int opening) const {
    return FileOf(path) == fault_.file && opening == fault_.opening;
  }

  // Counts an opening of `path`: its handle, or nothing, with errno set,
  // when it is the opening that fails.
  std::optional<Handle> Opening(const std::string& path) {
    const bool target = IsTarget(path, ++openings_[FileOf(path)]);
    if (target && fault_.call == Call::kOpen) {
      fired_ = true;
      errno = fault_.error;
      return std::nullopt;
    }
    return Handle{.path = path, .target = target};
  }

  // The file that `open` gives for `path`, watched, unless this opening is
  // the one that fails.
  template <typename Open>
  std::unique_ptr<File> Opened(const std::string& path, Open open) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Handle> handle = Opening(path);
    if (!handle) return nullptr;
    std::unique_ptr<File> file = open();
    if (file == nullptr) return nullptr;
    ++open_handles_;
    return std::make_unique<InjectedFile>(*this, std::move(file), std::move(*handle));
  }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return Opened(path, [&] { return EnvWrapper::OpenToRead(path, follow_links); });
  }

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    std::unique_ptr<File> file = Opened(path, [&] { return EnvWrapper::CreateNew(path); });
    const std::lock_guard<std::mutex> lock(mutex_);
    if (file != nullptr && FileOf(path) != path) unsynced_.insert(path);
    return file;
  }

  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return Opened(path, [&] { return EnvWrapper::CreateOrEmpty(path); });
  }

  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    return Opened(folder, [&] { return EnvWrapper::CreateUnnamed(folder); });
  }

  // An opening of the folder and its fsync.
  int SyncFolder(const std::string& folder) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Handle> handle = Opening(folder);
    if (!handle || FailsNow(*handle, Call::kFsync)) return -1;
    return EnvWrapper::SyncFolder(folder);
  }

  // An opening of the folder, and the lock held through it.
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!Opening(folder)) return nullptr;
    }
    std::unique_ptr<FolderLock> held = EnvWrapper::LockFolder(folder, wait);
    if (held == nullptr) return nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++open_handles_;
    return std::make_unique<InjectedLock>(*this, std::move(held));
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (RenameFails(from, to, false)) return -1;
    return EnvWrapper::Rename(from, to);
  }

  int Exchange(const std::string& from, const std::string& to) override {
    if (RenameFails(from, to, true)) return -1;
    return EnvWrapper::Exchange(from, to);
  }

  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (RenameFails(from, to, true)) return -1;
    return EnvWrapper::RenameNoReplace(from, to);
  }

  int Remove(const std::string& path) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      unsynced_.erase(path);
    }
    return EnvWrapper::Remove(path);
  }

  // Checks a rename of `from` and `to`, `flagged` for an exchange or one
  // that does not replace; true, with errno set, when it is the one that
  // fails.
  bool RenameFails(const std::string& from, const std::string& to, bool flagged) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // No temporary takes a final name before every one is on the disk.
    if (FileOf(from) != from) {
      for (const std::string& path : unsynced_) {
        dead_handle_calls_.push_back("rename of " + from + " before the sync of " + path);
      }
    }
    if ((fault_.call == Call::kExchange && flagged) ||
        (fault_.call == Call::kRename &&
         (FileOf(from) == fault_.file || FileOf(to) == fault_.file) &&
         ++renames_ == fault_.on_call)) {
      fired_ = true;
      errno = fault_.error;
      return true;
    }
    return false;
  }

  // Counts the call; true with errno set when it is the one that fails.
  bool FailsNow(Handle& handle, Call call) {
    if (!handle.target || call != fault_.call || ++handle.calls != fault_.on_call) return false;
    fired_ = true;
    handle.dead = fault_.error != EINTR;
    errno = fault_.error;
    return true;
  }

  Fault fault_;
  // Held by every call, but for the sync itself: a file's sync may run on
  // the run's own thread.
  std::mutex mutex_;
  std::map<std::string, int> openings_;
  int open_handles_ = 0;
  std::vector<std::string> dead_handle_calls_;
  std::set<std::string> unsynced_;  // temporaries not yet synced
  int renames_ = 0;
  bool fired_ = false;
};

// `text` with every "{}" replaced by `folder` and a '/'.
std::string InFolder(std::string text, const TempFolder& folder) {
  const std::string root = folder.Root().string() + "/";
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
    text.replace(at, 2, root);
    at += root.size();
  }
  return text;
}

// `message` with a leading "#" replaced by the number of the line that
// failed: the one after the last line pumped for, in the first pass or, once
// it has pumped for all `input`'s lines and its end, in the second, which
// starts at the first lot.
std::string AtLine(std::string message, const std::string& input, int pumped) {
  if (!message.starts_with('#')) return message;
  const int lines = static_cast<int>(std::count(input.begin(), input.end(), '\r'));
  const size_t first_lot = input.find("\nD00,");
  const int skipped = static_cast<int>(std::count(input.begin(), input.begin() + first_lot, '\r'));
  const int done = pumped <= lines ? pumped : pumped - (lines + 1) + skipped;
  return message.replace(0, 1, std::to_string(done + 1));
}

// A name in `folder`; the empty name stays empty.
std::string NameIn(const TempFolder& folder, const std::string& name) {
  return name.empty() ? name : folder.Path(name);
}

// What stands in the folder when the run begins, besides its input.
enum class Earlier { kNothing, kOutput };

TEST(FaultInjection, ARunThatFailsLeavesTheFolderAsItWas) {
  struct Case {
    const char* label;
    std::optional<Fault> fault;  // its file in the run's folder
    // "" when the run succeeds; "{}" stands for the run's folder and a '/'.
    std::string message;
    int error_number = 0;  // of an EInOutError
    const char* input = "in.sim";
    const char* output = "out.shp";
    const char* survey_end = "";  // a line after the survey
    std::function<void(const TempFolder&)> prepare = nullptr;
  };
  const auto folder_at = [](const char* name) {
    return [name](const TempFolder& folder) {
      std::filesystem::remove(folder.Path(name));
      std::filesystem::create_directory(folder.Path(name));
    };
  };
  const auto survey_at = [](const char* name) {
    return [name](const TempFolder& folder) {
      std::filesystem::remove(folder.Path(name));
      std::filesystem::copy_file(folder.Path("in.sim"), folder.Path(name));
    };
  };
  const auto write_stale_prj = [](const TempFolder& folder) {
    testing::WriteBytes(folder.Path("out.prj"), "PROJCS[\"of an earlier run\"]");
  };
  // A layer's file is opened once: its temporary is made, written, synced
  // and closed through that one file.
  const Case cases[] = {
      {"bad field in the first pass",
       {},
       "# 行目 A01 の点番号: 'x' は整数ではありません",
       0,
       "in.sim",
       "out.shp",
       "A01,x,P,1,2,3\r\n"},
      {"bad field in the second pass",
       {},
       "# 行目 D00 の画地タイプ: '1 ' は整数ではありません",
       0,
       "in.sim",
       "out.shp",
       "D00,1,L,1 \r\n"},
      {"read fails in the first pass", Fault{Call::kRead, "in.sim", 1, 2, EIO},
       "# 行目: I/O エラー (5)", 5},
      {"read fails in the second pass", Fault{Call::kRead, "in.sim", 2, 3, EIO},
       "# 行目: I/O エラー (5)", 5},
      {"input close fails", Fault{Call::kClose, "in.sim", 2, 1, EIO}, "I/O エラー (5)", 5},
      {"input cannot be examined", Fault{Call::kFstat, "in.sim", 1, 1, EIO},
       "{}in.sim を開けません: I/O エラー (5)", 5},
      {"interrupted read is retried", Fault{Call::kRead, "in.sim", 2, 2, EINTR}, ""},
      {"point shapes fail", Fault{Call::kPwrite, "out_sym.shp", 1, 1, EIO},
       "# 行目: {}out_sym.shp に書き込めません: I/O エラー (5)", 5},
      {"point table fails", Fault{Call::kPwrite, "out_sym.dbf", 1, 2, EIO},
       "# 行目: {}out_sym.dbf に書き込めません: I/O エラー (5)", 5},
      {"polygon shapes fill the disk", Fault{Call::kPwrite, "out.shp", 1, 1, ENOSPC},
       "# 行目: {}out.shp に書き込めません: ディスクがいっぱいです", 101},
      {"short write, then a full disk",
       Fault{Call::kPwrite, "out_sym.dbf", 1, 1, ENOSPC, Effect::kShortThenFail},
       "# 行目: {}out_sym.dbf に書き込めません: ディスクがいっぱいです", 101},
      {"short write goes on", Fault{Call::kPwrite, "out_sym.shp", 1, 1, 0, Effect::kShort}, ""},
      {"write without progress", Fault{Call::kPwrite, "out_lin.shp", 1, 1, 0, Effect::kNoProgress},
       "# 行目: {}out_lin.shp に書き込めません: ディスクがいっぱいです", 101},
      {"interrupted write is retried", Fault{Call::kPwrite, "out_sym.dbf", 1, 2, EINTR}, ""},
      {"final flush fills the disk", Fault{Call::kPwrite, "out.dbf", 1, 3, ENOSPC},
       "{}out.dbf に書き込めません: ディスクがいっぱいです", 101},
      {"index flush fails", Fault{Call::kPwrite, "out_lin.shx", 1, 1, EIO},
       "{}out_lin.shx に書き込めません: I/O エラー (5)", 5},
      {"layer close fails", Fault{Call::kClose, "out_sym.dbf", 1, 1, EIO},
       "{}out_sym.dbf に書き込めません: I/O エラー (5)", 5},
      {"too many open files", Fault{Call::kOpen, "out_lin.dbf", 1, 0, EMFILE},
       "{}out_lin.dbf を作成できません: オープンしたファイルが多すぎます", 4},
      {"lots' file refused", Fault{Call::kOpen, "out_lin.shp", 1, 0, EACCES},
       "{}out_lin.shp を作成できません: ファイルへのアクセスが拒否されました", 5},
      {"points' file refused", Fault{Call::kOpen, "out_sym.shx", 1, 0, EACCES},
       "{}out_sym.shx を作成できません: ファイルへのアクセスが拒否されました", 5},
      // The index fits in one block; its second write is the header.
      {"header of a shape file fills the disk", Fault{Call::kPwrite, "out.shx", 1, 2, ENOSPC},
       "{}out.shx に書き込めません: ディスクがいっぱいです", 101},
      {"lots' table fails amid the lots", Fault{Call::kPwrite, "out_lin.dbf", 1, 1, EIO},
       "# 行目: {}out_lin.dbf に書き込めません: I/O エラー (5)", 5},
      {"first name cannot be replaced", Fault{Call::kRename, "out.shp", 0, 1, EIO},
       "{}out.shp を置き換えられません: I/O エラー (5)", 5},
      {"a name amid the layers' cannot be replaced",
       Fault{Call::kRename, "out_lin.shx", 0, 1, EACCES},
       "{}out_lin.shx を置き換えられません: ファイルへのアクセスが拒否されました", 5},
      {"last name cannot be replaced", Fault{Call::kRename, "out_sym.dbf", 0, 1, EIO},
       "{}out_sym.dbf を置き換えられません: I/O エラー (5)", 5},
      {"code page file fills the disk", Fault{Call::kPwrite, "out_lin.cpg", 1, 1, ENOSPC},
       "{}out_lin.cpg に書き込めません: ディスクがいっぱいです", 101},
      {"stale projection file cannot be removed", Fault{Call::kRename, "out.prj", 0, 1, EACCES},
       "{}out.prj を削除できません: ファイルへのアクセスが拒否されました", 5, "in.sim", "out.shp",
       "", write_stale_prj},
      {"stale projection file goes", {}, "", 0, "in.sim", "out.shp", "", write_stale_prj},
      {"new table cannot reach the disk", Fault{Call::kFdatasync, "out_lin.dbf", 1, 1, EIO},
       "{}out_lin.dbf に書き込めません: I/O エラー (5)", 5},
      {"points' table cannot reach the disk while the lots are written",
       Fault{Call::kFdatasync, "out_sym.dbf", 1, 1, EIO},
       "{}out_sym.dbf に書き込めません: I/O エラー (5)", 5},
      {"code page file cannot reach the disk", Fault{Call::kFdatasync, "out_sym.cpg", 1, 1, ENOSPC},
       "{}out_sym.cpg に書き込めません: ディスクがいっぱいです", 101},
      // The run looks for a record first, then writes its own.
      {"commit record cannot reach the disk", Fault{Call::kFdatasync, ".vastrel-commit", 2, 1, EIO},
       "{}.vastrel-commit に書き込めません: I/O エラー (5)", 5},
      {"folder cannot reach the disk after the commit record", Fault{Call::kFsync, "", 2, 1, EIO},
       "{} の変更をディスクに書き込めません: I/O エラー (5)", 5},
      {"folder cannot reach the disk after the renames", Fault{Call::kFsync, "", 3, 1, EIO},
       "{} の変更をディスクに書き込めません: I/O エラー (5)", 5},
      {"projection name is a folder",
       {},
       "{}out.prj を削除できません: ファイルへのアクセスが拒否されました",
       5,
       "in.sim",
       "out.shp",
       "",
       folder_at("out.prj")},
      {"code page name is a folder",
       {},
       "{}out_lin.cpg を作成できません: ファイルへのアクセスが拒否されました",
       5,
       "in.sim",
       "out.shp",
       "",
       folder_at("out_lin.cpg")},
      {"file system without exchange", Fault{Call::kExchange, "", 0, 0, EINVAL}, ""},
      {"output folder missing",
       {},
       "出力先のフォルダ {}missing がありません",
       3,
       "in.sim",
       "missing/out.shp"},
      {"output folder is a file",
       {},
       "出力先 {}in.sim はフォルダではありません",
       3,
       "in.sim",
       "in.sim/out.shp"},
      {"layer name is a folder",
       {},
       "{}out_sym.shp を作成できません: ファイルへのアクセスが拒否されました",
       5,
       "in.sim",
       "out.shp",
       "",
       folder_at("out_sym.shp")},
      {"input is a layer file",
       {},
       "入力ファイル {}out_lin.dbf は出力ファイル {}out_lin.dbf と同じファイルです",
       5,
       "out_lin.dbf",
       "out.shp",
       "",
       survey_at("out_lin.dbf")},
      {"input is a layer file by another spelling",
       {},
       "入力ファイル {}./out.shp は出力ファイル {}out.shp と同じファイルです",
       5,
       "./out.shp",
       "out.shp",
       "",
       survey_at("out.shp")},
      {"input is a hard link of a layer file",
       {},
       "入力ファイル {}in.sim は出力ファイル {}out_sym.shx と同じファイルです",
       5,
       "in.sim",
       "out.shp",
       "",
       [](const TempFolder& folder) {
         std::filesystem::remove(folder.Path("out_sym.shx"));
         std::filesystem::create_hard_link(folder.Path("in.sim"), folder.Path("out_sym.shx"));
       }},
#ifndef _WIN32
      // Windows makes symbolic links only for a privileged user, wine none.
      {"input is a link that leads nowhere",
       {},
       "{}loop.sim を開けません: シンボリックリンクをたどれません",
       40,
       "loop.sim",
       "out.shp",
       "",
       [](const TempFolder& folder) {
         std::filesystem::create_symlink("loop.sim", folder.Path("loop.sim"));
       }},
#endif
      {"empty input name", {}, "入力ファイル名が空です", 3, ""},
      {"empty output name", {}, "出力ファイル名が空です", 3, "in.sim", ""},
      {"output name of a folder",
       {},
       "出力ファイル名 '{}sub/' はファイルを指していません",
       3,
       "in.sim",
       "sub/"},
      {"output name of an extension alone",
       {},
       "出力ファイル名 '{}sub/.shp' はファイルを指していません",
       3,
       "in.sim",
       "sub/.shp"},
  };
  const std::string survey = Survey();
  // The same survey, converted undisturbed.
  TempFolder reference;
  ConvertUndisturbed(reference, survey);
  for (const Case& c : cases) {
    for (const Earlier earlier : {Earlier::kNothing, Earlier::kOutput}) {
      SCOPED_TRACE(std::string(c.label) +
                   (earlier == Earlier::kOutput ? ", over an earlier output" : ""));
      TempFolder folder;
      if (earlier == Earlier::kOutput) {
        testing::WriteBytes(folder.Path("earlier.sim"),
                            "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n");
        RecordingLog log;
        RecordingWarnings warnings;
        NoEventPump pump;
        RunConversion(folder.Path("earlier.sim"), ShapefileOutput(folder.Path("out.shp")),
                      {log, warnings, pump});
      }
      testing::WriteBytes(folder.Path("in.sim"), survey + c.survey_end);
      if (c.prepare) c.prepare(folder);
      const std::map<std::string, std::string> before = testing::FolderContent(folder.Root());

      RecordingLog log;
      RecordingWarnings warnings;
      CallbackPump pump(0, [] {});
      const int descriptors = OpenDescriptorCount();
      {
        std::optional<FaultInjector> injector;
        if (c.fault) {
          Fault fault = *c.fault;
          fault.file = folder.Path(fault.file);
          injector.emplace(fault);
        }
        try {
          const ConversionOptions options{.env = injector ? static_cast<Env&>(*injector)
                                                          : Env::Default()};
          RunConversion(NameIn(folder, c.input), ShapefileOutput(NameIn(folder, c.output)),
                        {log, warnings, pump}, options);
          EXPECT_EQ(c.message, "") << "no failure";
        } catch (const Failure& failure) {
          EXPECT_EQ(failure.what(),
                    AtLine(InFolder(c.message, folder), survey + c.survey_end, pump.Calls()));
          if (const auto* io_error = dynamic_cast<const EInOutError*>(&failure)) {
            EXPECT_EQ(io_error->ErrorNumber(), c.error_number);
          }
        }
        if (injector) {
          EXPECT_TRUE(injector->Fired());
          EXPECT_EQ(injector->DeadHandleCalls(), std::vector<std::string>{});
          EXPECT_EQ(injector->OpenHandles(), 0);
        }
      }
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      EXPECT_FALSE(ConversionRunning());

      std::map<std::string, std::string> expected = before;
      if (c.message.empty()) {
        EXPECT_EQ(log.lines.size(), 4u);
        for (const std::string& name : kOutputFiles) {
          expected[name] = testing::ReadBytes(reference.Path(name));
        }
        // A run without a coordinate system removes a .prj of the layer names.
        expected.erase("out.prj");
      } else {
        EXPECT_TRUE(log.lines.empty());
      }
      EXPECT_TRUE(testing::FolderContent(folder.Root()) == expected)
          << "the folder holds " << ::testing::PrintToString(ListFiles(folder.Root()));
    }
  }
}

// The input is read as it was when the run opened it: a name that moves on
// changes nothing, and a file that changes fails the run without a trace.
TEST(FaultInjection, TheInputIsReadAsOneSnapshot) {
  static constexpr char kSurvey[] =
      "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,1\r\nD99\r\n";
  constexpr int kBetweenThePasses = 8;  // the pump after the first pass's 7 lines
  constexpr int kInTheSecondPass = 10;  // after its second line
  struct Case {
    const char* label;
    int on_pump;
    std::function<void(const std::string& input)> change;
    bool fails;
  };
  const Case cases[] = {
      {"removed", kBetweenThePasses, [](const std::string& in) { std::filesystem::remove(in); },
       false},
      {"replaced by another file", kBetweenThePasses,
       [](const std::string& in) {
         testing::WriteBytes(in + ".new", "A01,1,P,9,9,9\r\n");
#ifdef _WIN32
         // Windows replaces no file that a program holds open: a program
         // saving there moves the old file's name aside first.
         std::filesystem::rename(in, in + ".old");
#endif
         std::filesystem::rename(in + ".new", in);
       },
       false},
      {"replaced by a folder", kBetweenThePasses,
       [](const std::string& in) {
#ifdef _WIN32
         // The name of a file removed while open may stay until it is
         // closed (under wine, as on Windows before its POSIX deletions).
         std::filesystem::rename(in, in + ".old");
#else
         std::filesystem::remove(in);
#endif
         std::filesystem::create_directory(in);
       },
       false},
      {"truncated", kBetweenThePasses,
       [](const std::string& in) { std::filesystem::resize_file(in, 15); }, true},
      {"line appended", kInTheSecondPass,
       [](const std::string& in) { std::ofstream(in, std::ios::app) << "A01,3,R,7,8,9\r\n"; },
       true},
      {"rewritten in place, same size", kInTheSecondPass,
       [](const std::string& in) {
         testing::WriteBytes(in, std::string(kSurvey).replace(8, 1, "Z"));
       },
       true},
  };
  TempFolder reference;
  ConvertUndisturbed(reference, kSurvey);
  for (const Case& c : cases) {
    for (const Earlier earlier : {Earlier::kNothing, Earlier::kOutput}) {
      SCOPED_TRACE(std::string(c.label) +
                   (earlier == Earlier::kOutput ? ", over an earlier output" : ""));
      TempFolder folder;
      const std::string input = folder.Path("in.sim");
      if (earlier == Earlier::kOutput) {
        testing::WriteBytes(input, "A01,5,E,1,1,1\r\n");
        RecordingLog log;
        RecordingWarnings warnings;
        NoEventPump pump;
        RunConversion(input, ShapefileOutput(folder.Path("out.shp")), {log, warnings, pump});
      }
      testing::WriteBytes(input, kSurvey);
      const std::map<std::string, std::string> before = testing::FolderContent(folder.Root());
      CallbackPump pump(c.on_pump, [&] { c.change(input); });
      RecordingLog log;
      RecordingWarnings warnings;
      const int descriptors = OpenDescriptorCount();
      try {
        RunConversion(input, ShapefileOutput(folder.Path("out.shp")), {log, warnings, pump});
        EXPECT_FALSE(c.fails) << "no failure";
      } catch (const Failure& failure) {
        EXPECT_TRUE(c.fails) << failure.what();
        EXPECT_EQ(failure.what(), "入力ファイル " + input + " が変換中に変更されました");
      }
      EXPECT_GE(pump.Calls(), c.on_pump);
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      // Whatever the change made of the input, the layers are those of the
      // snapshot or as they were.
      std::map<std::string, std::string> after = testing::FolderContent(folder.Root());
      std::map<std::string, std::string> expected = before;
      // The input and what became of its name.
      std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("in.sim"); });
      expected.erase("in.sim");
      if (!c.fails) {
        for (const std::string& name : kOutputFiles) {
          expected[name] = testing::ReadBytes(reference.Path(name));
        }
      }
      EXPECT_TRUE(after == expected) << ::testing::PrintToString(ListFiles(folder.Root()));
      EXPECT_EQ(log.lines.size(), c.fails ? 0u : 4u);
    }
  }
}

// What killed runs left of their temporaries goes with the next run into
// the folder, whatever their output names; other files that look alike
// stay.
TEST(FaultInjection, TemporariesOfKilledRunsGo) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  const std::vector<std::string> stale = {"out.shp.vastrel-k3x9qa", "out_sym.dbf.vastrel-000000",
                                          "out_lin.prj.vastrel-zzzzzz", "other.shp.vastrel-k3x9qa"};
  // Windows's names ignore case: no kept name is a stale one's in other letters.
  const std::vector<std::string> kept = {".vastrel-k3x9qa", "out.shp.vastrel-k3x9q",
                                         "out.dbf.vastrel-K3X9QA", "out.shp.vastrel-fresh1"};
  const auto now = std::filesystem::file_time_type::clock::now();
  // Left by a run killed a minute ago: files stamped within the clock tick
  // of the lock might be a live run's.
  for (const std::string& name : stale) {
    testing::WriteBytes(folder.Path(name), "old");
    std::filesystem::last_write_time(folder.Path(name), now - std::chrono::minutes(1));
  }
  for (const std::string& name : kept) testing::WriteBytes(folder.Path(name), "keep");
  // Changed after the run begins: a live run's, though none holds the lock.
  std::filesystem::last_write_time(folder.Path("out.shp.vastrel-fresh1"),
                                   now + std::chrono::hours(1));
  RecordingLog log;
  RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump});
  std::vector<std::string> expected = testing::OutputFileNames("out");
  expected.push_back("in.sim");
  expected.insert(expected.end(), kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFiles(folder.Root()), expected);
}

// Where the folder's file system has no locks, the run goes unlocked and
// says so once, before anything else.
TEST(FaultInjection, AnUnlockedRunSaysSo) {
  class NoFlock final : public EnvWrapper {
   public:
    NoFlock() : EnvWrapper(Env::Default()) {}
    std::unique_ptr<FolderLock> LockFolder(const std::string&, bool) override {
      errno = ENOLCK;
      return nullptr;
    }
  } env;
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  RecordingLog log;
  RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump}, {.env = env});
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines.front(),
            "出力先のフォルダ " + folder.Root().string() +
                "/ はロックできません: 同じフォルダへの変換を同時に行わないでください");
}

// A commit record that someone else put in the folder names nothing the
// next run touches outside it: the run drops the record and goes on.
TEST(FaultInjection, ACommitRecordNamingFilesElsewhereIsDropped) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("out"));
  testing::WriteBytes(folder.Path("victim"), "keep");
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  const std::string records[] = {
      std::string("vastrel commit 1\nremove 0 0 0 9:../victim0:16:x.vastrel-aaaaaa\nend\n"),
      std::string("vastrel commit 1\nremove 0 0 0 5:a.shp0:9:../victim\nend\n"),
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    testing::WriteBytes(folder.Path("out/.vastrel-commit"), record);
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out/out.shp")),
                  {log, warnings, pump});
    EXPECT_EQ(testing::ReadBytes(folder.Path("victim")), "keep");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/.vastrel-commit")));
    EXPECT_EQ(log.lines.size(), 4u);
  }
}

// A file that takes a final name between the commit's look at it and the
// rename is replaced as an old file would be, and given back when a later
// name fails.
TEST(FaultInjection, AFileThatTakesAFreeNameLateIsReplacedOrGivenBack) {
  struct Case {
    const char* label;
    const char* failing;  // the final name whose rename fails, or none
  };
  const Case cases[] = {{"commit succeeds", ""}, {"a later name fails", "out_sym.dbf"}};
  struct NewcomerOnRename final : EnvWrapper {
    NewcomerOnRename(std::string newcomer, std::string failing)
        : EnvWrapper(Env::Default()), newcomer(std::move(newcomer)), failing(std::move(failing)) {}
    int RenameNoReplace(const std::string& from, const std::string& to) override {
      if (to == newcomer) testing::WriteBytes(newcomer, "newcomer");
      if (to == failing) {
        errno = EIO;
        return -1;
      }
      return EnvWrapper::RenameNoReplace(from, to);
    }
    const std::string newcomer;
    const std::string failing;
  };
  const std::string survey = "A01,1,P,0,0,3\r\n";
  TempFolder reference;
  ConvertUndisturbed(reference, survey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), survey);
    NewcomerOnRename env(folder.Path("out.shp"), *c.failing ? folder.Path(c.failing) : "");
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump pump;
    const bool failed = [&] {
      try {
        RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                      {log, warnings, pump}, {.env = env});
        return false;
      } catch (const Failure&) {
        return true;
      }
    }();
    EXPECT_EQ(failed, *c.failing != '\0');
    std::map<std::string, std::string> expected = testing::FolderContent(reference.Root());
    if (failed) expected = {{"in.sim", survey}, {"out.shp", "newcomer"}};
    EXPECT_EQ(testing::FolderContent(folder.Root()), expected);
  }
}

}  // namespace
}  // namespace vastrel
