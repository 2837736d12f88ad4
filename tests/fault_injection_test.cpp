// Conversions that fail, through bad input, bad names or system calls that
// fail at chosen moments: every failure must end the run with its message,
// close every file, write nothing through a handle that failed, and leave
// the folder exactly as it was, names and bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "engine/files/interrupt_cleanup.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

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
  kExchange,   // every exchange of two names, as on a file system without it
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
    if (RenameFails(from, to, false)) return -1;
    return EnvWrapper::RenameNoReplace(from, to);
  }

  int Remove(const std::string& path) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      unsynced_.erase(path);
    }
    return EnvWrapper::Remove(path);
  }

  // Checks a rename or an exchange of `from` and `to`; true, with errno
  // set, when it is the one that fails.
  bool RenameFails(const std::string& from, const std::string& to, bool exchange) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // No temporary takes a final name before every one is on the disk.
    if (FileOf(from) != from) {
      for (const std::string& path : unsynced_) {
        dead_handle_calls_.push_back("rename of " + from + " before the sync of " + path);
      }
    }
    if ((fault_.call == Call::kExchange && exchange) ||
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

// Converts `survey` in `folder`, as in.sim into out.shp, with nothing in
// the way: the layers a disturbed run must leave, or must not touch.
void ConvertUndisturbed(const TempFolder& folder, const std::string& survey) {
  testing::WriteBytes(folder.Path("in.sim"), survey);
  RecordingLog log;
  RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump});
}

// 30,000 points and, after every tenth, a lot of 60 vertices, closed and
// open by turns: every point file and lot shape file outgrows its first
// block, so each is written while the points or the lots are.
std::string Survey() {
  constexpr int kPoints = 30'000;
  constexpr int kVertices = 60;
  std::string text;
  for (int n = 1; n <= kPoints; ++n) {
    text += "A01," + std::to_string(n) + ",P" + std::to_string(n) + "," + std::to_string(n) +
            ".125," + std::to_string(2 * n) + ".5,1.25\r\n";
    if (n % 10 != 0) continue;
    const bool closed = n % 20 == 0;
    text += "D00," + std::to_string(n / 10) + ",L" + std::to_string(n) + "," +
            (closed ? "1" : "2") + "\r\n";
    for (int v = 0; v < kVertices; ++v) {
      text += "B01," + std::to_string(1 + (n * 7 + v * 131) % kPoints) + "\r\n";
    }
    text += "D99\r\n";
  }
  return text;
}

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

const std::vector<std::string> kOutputFiles = testing::OutputFileNames("out");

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
        RunConversion(folder.Path("earlier.sim"), folder.Path("out.shp"), {log, warnings, pump});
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
          RunConversion(NameIn(folder, c.input), NameIn(folder, c.output), {log, warnings, pump},
                        options);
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
         std::filesystem::rename(in + ".new", in);
       },
       false},
      {"replaced by a folder", kBetweenThePasses,
       [](const std::string& in) {
         std::filesystem::remove(in);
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
        RunConversion(input, folder.Path("out.shp"), {log, warnings, pump});
      }
      testing::WriteBytes(input, kSurvey);
      const std::map<std::string, std::string> before = testing::FolderContent(folder.Root());
      CallbackPump pump(c.on_pump, [&] { c.change(input); });
      RecordingLog log;
      RecordingWarnings warnings;
      const int descriptors = OpenDescriptorCount();
      try {
        RunConversion(input, folder.Path("out.shp"), {log, warnings, pump});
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
      after.erase("in.sim");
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

// A replaced file keeps its mode, owner and group; a new one has the usual
// mode under the umask.
TEST(FaultInjection, ReplacedFilesKeepModeAndOwner) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  RecordingLog log;
  RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump});
  ASSERT_EQ(chmod(folder.Path("out.dbf").c_str(), 0600), 0);
  ASSERT_EQ(chmod(folder.Path("out_sym.shp").c_str(), 0640), 0);
  std::filesystem::remove(folder.Path("out_lin.shp"));
  // Only root may give a file away; anyone may keep a group of their own.
  const bool privileged = geteuid() == 0;
  const uid_t owner = privileged ? 65534 : geteuid();
  ASSERT_EQ(chown(folder.Path("out_sym.shp").c_str(), owner, getegid()), 0);
  const mode_t umask_before = umask(027);
  RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump});
  umask(umask_before);
  const auto status_of = [&](const char* name) {
    struct stat status = {};
    EXPECT_EQ(stat(folder.Path(name).c_str(), &status), 0) << name;
    return status;
  };
  EXPECT_EQ(status_of("out.dbf").st_mode & 07777, 0600u);
  EXPECT_EQ(status_of("out_sym.shp").st_mode & 07777, 0640u);
  EXPECT_EQ(status_of("out_sym.shp").st_uid, owner);
  EXPECT_EQ(status_of("out_lin.shp").st_mode & 07777, 0640u);  // 0666 under umask 027
  EXPECT_EQ(status_of("out_lin.shp").st_uid, geteuid());
}

// What killed runs left of their temporaries goes with the next run into
// the folder, whatever their output names; other files that look alike
// stay.
TEST(FaultInjection, TemporariesOfKilledRunsGo) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  const std::vector<std::string> stale = {"out.shp.vastrel-k3x9qa", "out_sym.dbf.vastrel-000000",
                                          "out_lin.prj.vastrel-zzzzzz", "other.shp.vastrel-k3x9qa"};
  const std::vector<std::string> kept = {".vastrel-k3x9qa", "out.shp.vastrel-k3x9q",
                                         "out.shp.vastrel-K3X9QA", "out.shp.vastrel-fresh1"};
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
  RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump});
  std::vector<std::string> expected = testing::OutputFileNames("out");
  expected.push_back("in.sim");
  expected.insert(expected.end(), kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFiles(folder.Root()), expected);
}

// An Env through which someone who may write to the output folder, at the
// `on_call`th step of a run, swaps every temporary the run has made for a
// link to `target`; 0 swaps none. A step is an opening (of a folder too), a
// file's write, sync, change of permissions or close, and a status, rename
// or removal of a name.
class TemporarySwapper final : public EnvWrapper {
 public:
  TemporarySwapper(std::string target, int on_call)
      : EnvWrapper(Env::Default()), target_(std::move(target)), on_call_(on_call) {}

  int Calls() const { return calls_; }

 private:
  class SteppedFile final : public FileWrapper {
   public:
    SteppedFile(TemporarySwapper& swapper, std::unique_ptr<File> file)
        : FileWrapper(std::move(file)), swapper_(swapper) {}
    // A file that goes unclosed is closed quietly: a step too.
    ~SteppedFile() override {
      if (!closed_) swapper_.Tick();
    }

    int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
      swapper_.Tick();
      return FileWrapper::WriteAt(data, size, offset);
    }
    int Sync() override {
      swapper_.Tick();
      return FileWrapper::Sync();
    }
    int TakePermissionsOf(const FileStatus& old) override {
      swapper_.Tick();
      return FileWrapper::TakePermissionsOf(old);
    }
    int Close() override {
      closed_ = true;
      swapper_.Tick();
      return FileWrapper::Close();
    }

   private:
    TemporarySwapper& swapper_;
    bool closed_ = false;
  };

  void Tick() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (++calls_ != on_call_) return;
    for (const std::string& name : temporaries_) {
      if (::unlink(name.c_str()) == 0) {
        EXPECT_EQ(::symlink(target_.c_str(), name.c_str()), 0);
      }
    }
  }

  // The file that `open` gives for `path`, its calls counted as steps.
  template <typename Open>
  std::unique_ptr<File> Opened(const std::string& path, bool creates, Open open) {
    Tick();
    std::unique_ptr<File> file = open();
    if (file == nullptr) return nullptr;
    if (creates && path.find(".vastrel-") != std::string::npos) {
      const std::lock_guard<std::mutex> lock(mutex_);
      temporaries_.push_back(path);
    }
    return std::make_unique<SteppedFile>(*this, std::move(file));
  }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return Opened(path, false, [&] { return EnvWrapper::OpenToRead(path, follow_links); });
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return Opened(path, true, [&] { return EnvWrapper::CreateNew(path); });
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return Opened(path, true, [&] { return EnvWrapper::CreateOrEmpty(path); });
  }
  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    return Opened(folder, false, [&] { return EnvWrapper::CreateUnnamed(folder); });
  }
  int SyncFolder(const std::string& folder) override {
    Tick();
    return EnvWrapper::SyncFolder(folder);
  }
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    Tick();
    return EnvWrapper::LockFolder(folder, wait);
  }
  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    Tick();
    return EnvWrapper::Status(path, status, follow_links);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::RenameNoReplace(from, to);
  }
  int Remove(const std::string& path) override {
    Tick();
    return EnvWrapper::Remove(path);
  }

  const std::string target_;
  const int on_call_;
  std::mutex mutex_;
  int calls_ = 0;
  std::vector<std::string> temporaries_;
};

// Whatever a temporary is swapped for, at any step of a run over a private
// earlier output, the run writes, syncs, chmods and chowns only the files it
// created, and puts no link in place of a layer file.
TEST(FaultInjection, TemporariesSwappedForLinksAreNeverFollowed) {
  static constexpr char kSurvey[] =
      "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,1\r\nD99\r\n";
  static constexpr char kPrivate[] = "not the run's";
  TempFolder elsewhere;
  const std::string target = elsewhere.Path("private");
  const auto run = [&](const TempFolder& folder, Env& env) {
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump},
                  {.env = env});
  };
  const auto prepare = [&](const TempFolder& folder) {
    testing::WriteBytes(folder.Path("in.sim"), kSurvey);
    run(folder, Env::Default());
    for (const std::string& name : kOutputFiles) chmod(folder.Path(name).c_str(), 0600);
    testing::WriteBytes(target, kPrivate);
    chmod(target.c_str(), 0600);
  };
  int calls;
  {
    TempFolder folder;
    prepare(folder);
    TemporarySwapper counter(target, 0);
    run(folder, counter);
    calls = counter.Calls();
  }
  int refused = 0;
  for (int on_call = 1; on_call <= calls; ++on_call) {
    SCOPED_TRACE("swapped at call " + std::to_string(on_call));
    TempFolder folder;
    prepare(folder);
    TemporarySwapper swapper(target, on_call);
    try {
      run(folder, swapper);
    } catch (const Failure& failure) {
      refused += std::string_view(failure.what())
                     .ends_with("一時ファイルが別のファイルに置き換えられています");
    }
    struct stat status = {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(testing::ReadBytes(target), kPrivate);
    for (const auto& [name, content] : testing::FolderContent(folder.Root())) {
      EXPECT_NE(content, "<other>") << name;
    }
  }
  EXPECT_GT(refused, 0);
}

// An Env through which the run dies, as by SIGKILL, just before its
// `on_call`th rename, exchange or removal once its commit record exists; 0
// never.
class KillDuringCommit final : public EnvWrapper {
 public:
  explicit KillDuringCommit(int on_call) : EnvWrapper(Env::Default()), on_call_(on_call) {}

  int Calls() const { return calls_; }

 private:
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    if (path.ends_with("/.vastrel-commit")) recorded_ = true;
    return EnvWrapper::CreateOrEmpty(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Tick();
    return EnvWrapper::RenameNoReplace(from, to);
  }
  int Remove(const std::string& path) override {
    Tick();
    return EnvWrapper::Remove(path);
  }
  void Tick() {
    if (recorded_ && ++calls_ == on_call_) _exit(0);
  }

  const int on_call_;
  bool recorded_ = false;
  int calls_ = 0;
};

// A run killed at any step of its commit leaves the folder to the next run
// into it, whatever its output name: that run puts the killed run's set in
// place whole, or, when one of its new files is gone, the old set whole.
TEST(FaultInjection, TheNextRunCompletesAKilledCommit) {
  static constexpr char kOld[] = "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n";
  const std::string survey = Survey();
  const auto run = [](const TempFolder& folder, const char* input, const char* output, Env& env,
                      RecordingLog& log) {
    RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path(input), folder.Path(output), {log, warnings, pump}, {.env = env});
  };
  const auto layers_of = [](const TempFolder& folder) {
    std::map<std::string, std::string> layers;
    for (const auto& [name, content] : testing::FolderContent(folder.Root())) {
      if (name.starts_with("out")) layers[name] = content;
    }
    return layers;
  };
  TempFolder reference;
  testing::WriteBytes(reference.Path("in.sim"), survey);
  RecordingLog reference_log;
  run(reference, "in.sim", "out.shp", Env::Default(), reference_log);
  const std::map<std::string, std::string> new_set = layers_of(reference);
  int calls;
  {
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), survey);
    KillDuringCommit counter(0);
    RecordingLog log;
    run(folder, "in.sim", "out.shp", counter, log);
    calls = counter.Calls();
  }
  ASSERT_GT(calls, 12);  // the exchanges and the removal of the old files
  for (const bool lose_a_new_file : {false, true}) {
    for (int on_call = 1; on_call <= calls; ++on_call) {
      SCOPED_TRACE("killed before call " + std::to_string(on_call) +
                   (lose_a_new_file ? ", a new file lost" : ""));
      TempFolder folder;
      testing::WriteBytes(folder.Path("old.sim"), kOld);
      testing::WriteBytes(folder.Path("in.sim"), survey);
      RecordingLog old_log;
      run(folder, "old.sim", "out.shp", Env::Default(), old_log);
      const std::map<std::string, std::string> old_set = layers_of(folder);
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        KillDuringCommit killer(on_call);
        RecordingLog log;
        run(folder, "in.sim", "out.shp", killer, log);
        _exit(1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      // A new file that was not yet in place goes missing.
      bool lost = false;
      if (lose_a_new_file) {
        for (const std::string& name : ListFiles(folder.Root())) {
          if (name.starts_with("out_sym.dbf.vastrel-") &&
              testing::ReadBytes(folder.Path("out_sym.dbf")) == old_set.at("out_sym.dbf")) {
            std::filesystem::remove(folder.Path(name));
            lost = true;
          }
        }
      }
      RecordingLog log;
      run(folder, "old.sim", "other.shp", Env::Default(), log);
      EXPECT_EQ(layers_of(folder), lost ? old_set : new_set);
      for (const std::string& name : ListFiles(folder.Root())) {
        EXPECT_EQ(name.find(".vastrel-"), std::string::npos) << name;
      }
      ASSERT_FALSE(log.lines.empty());
      const bool told = log.lines.front().starts_with("前回中断された ");
      // Once every name is in place, what is left is only debris.
      if (on_call <= 12 || lost) {
        EXPECT_TRUE(told);
      }
      if (lost) {
        EXPECT_TRUE(log.lines.front().ends_with("取り消しました"));
      }
    }
  }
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
  RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump}, {.env = env});
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines.front(),
            "出力先のフォルダ " + folder.Root().string() +
                "/ はロックできません: 同じフォルダへの変換を同時に行わないでください");
}

// An Env through which the program sends itself `signal_number` from its
// first sync of a temporary, while the run's temporaries go to the disk, or
// from its first rename or exchange, once the commit record is.
class SignalOnCall final : public EnvWrapper {
 public:
  enum class At { kSync, kRename };
  SignalOnCall(At at, int signal_number)
      : EnvWrapper(Env::Default()), at_(at), signal_number_(signal_number) {}

 private:
  class SignallingFile final : public FileWrapper {
   public:
    SignallingFile(SignalOnCall& env, std::unique_ptr<File> file)
        : FileWrapper(std::move(file)), env_(env) {}
    int Sync() override {
      if (env_.at_ == At::kSync) env_.Send();
      return FileWrapper::Sync();
    }

   private:
    SignalOnCall& env_;
  };

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    std::unique_ptr<File> file = EnvWrapper::CreateNew(path);
    if (file == nullptr) return nullptr;
    return std::make_unique<SignallingFile>(*this, std::move(file));
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (at_ == At::kRename) Send();
    return EnvWrapper::Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    if (at_ == At::kRename) Send();
    return EnvWrapper::Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (at_ == At::kRename) Send();
    return EnvWrapper::RenameNoReplace(from, to);
  }
  void Send() {
    if (!sent_) ::kill(::getpid(), signal_number_);
    sent_ = true;
  }

  const At at_;
  const int signal_number_;
  bool sent_ = false;
};

// The commit record decides: a signal before it ends the run with the
// folder as it was, as the signal does; one after it lets the run put the
// whole set in place, and is left for the program to tell.
TEST(FaultInjection, TheCommitRecordDecidesWhatASignalDoes) {
  static constexpr char kOld[] = "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n";
  const std::string survey = Survey();
  TempFolder reference;
  ConvertUndisturbed(reference, survey);
  for (const SignalOnCall::At at : {SignalOnCall::At::kSync, SignalOnCall::At::kRename}) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(
          std::string(at == SignalOnCall::At::kSync ? "while syncing" : "after the record") +
          ", signal " + std::to_string(signal_number));
      TempFolder folder;
      testing::WriteBytes(folder.Path("old.sim"), kOld);
      testing::WriteBytes(folder.Path("in.sim"), survey);
      {
        RecordingLog log;
        RecordingWarnings warnings;
        NoEventPump pump;
        RunConversion(folder.Path("old.sim"), folder.Path("out.shp"), {log, warnings, pump});
      }
      const std::map<std::string, std::string> before = testing::FolderContent(folder.Root());
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        InstallInterruptCleanup();
        SignalOnCall env(at, signal_number);
        RecordingLog log;
        RecordingWarnings warnings;
        NoEventPump pump;
        try {
          RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), {log, warnings, pump},
                        {.env = env});
        } catch (const Failure&) {
          _exit(2);
        }
        _exit(TakeDeferredInterrupt() == signal_number ? 0 : 3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      std::map<std::string, std::string> expected = before;
      if (at == SignalOnCall::At::kSync) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (const std::string& name : kOutputFiles) {
          expected[name] = testing::ReadBytes(reference.Path(name));
        }
      }
      EXPECT_TRUE(testing::FolderContent(folder.Root()) == expected)
          << ::testing::PrintToString(ListFiles(folder.Root()));
    }
  }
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
    RunConversion(folder.Path("in.sim"), folder.Path("out/out.shp"), {log, warnings, pump});
    EXPECT_EQ(testing::ReadBytes(folder.Path("victim")), "keep");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/.vastrel-commit")));
    EXPECT_EQ(log.lines.size(), 4u);
  }
}

}  // namespace
}  // namespace vastrel
