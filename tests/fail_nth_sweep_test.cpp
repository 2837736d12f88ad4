// Every call a run makes, failed in turn, in the manner of SQLite's I/O
// error tests: a run over an earlier output fails the Nth call of its Env
// (a verb of the Env or a method of a file it handed out) for N = 1, 2, ...
// until a run makes fewer than N calls; once (that call alone fails) and for
// good (that call and every one after it, the roll-back's included). A run
// that fails says so; one that passes over its failure has the new output
// in place and lost no sync. Up to the commit point (every temporary synced,
// then the sync of the commit record asked for) the earlier output stays
// whole, also through the next run; after it, the next run, which fails
// nothing, may complete the commit. A record whose sync failed counts as
// past the point: that sync may have written it all, and a run that cannot
// remove it leaves it whole. The next run leaves no temporary, no record
// and no lock behind, and the old files' modes on the names it replaced.
// The syncs do nothing, but count and can fail: what reaches the disk is
// power_cut_test.cpp's concern, the order of the calls this one's.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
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

namespace vastrel {
namespace {

using testing::TempFolder;

// Whether the failing call is the only one, as a passing fault, or the
// first of all the rest, as a disk that is gone.
enum class Persistence { kOnce, kFromThenOn };

// An Env that fails its `fail_at`th call (counting from 1), and with
// kFromThenOn every later one, each with an errno that call may meet; the
// clocks and the temporary folder's name, which cannot fail, go uncounted.
// A failed close still closes; a failed StartSync drops the hint. Syncs do
// nothing. Without `exchanges`, it is a file system that cannot swap two
// names (Windows's, or an old Linux one). Keeps track of the commit point:
// the sync of the commit record, asked for once every temporary is synced.
class FailNth final : public EnvWrapper {
 public:
  FailNth(int64_t fail_at, Persistence persistence, bool exchanges)
      : EnvWrapper(Env::Default()),
        fail_at_(fail_at),
        persistence_(persistence),
        exchanges_(exchanges) {}

  // The `fail_at` of an Env that fails nothing.
  static constexpr int64_t kNoCall = 0;

  int64_t Calls() const { return calls_; }
  // The first call that failed, as its verb and file name; empty when none
  // did.
  const std::string& FailedCall() const { return failed_call_; }
  bool ReachedCommitPoint() const { return committed_; }
  // A sync that failed before the commit record was let go: the run must
  // not succeed over it.
  bool LostASync() const { return lost_a_sync_; }

 private:
  class FailingFile final : public FileWrapper {
   public:
    FailingFile(FailNth& env, std::unique_ptr<File> file, std::string path)
        : FileWrapper(std::move(file)), env_(env), path_(std::move(path)) {}

    int64_t Read(void* data, size_t size) override {
      if (env_.Fails("Read", path_, EIO)) return -1;
      return FileWrapper::Read(data, size);
    }
    int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
      if (env_.Fails("WriteAt", path_, ENOSPC)) return -1;
      return FileWrapper::WriteAt(data, size, offset);
    }
    int64_t Seek(uint64_t offset) override {
      if (env_.Fails("Seek", path_, EIO)) return -1;
      return FileWrapper::Seek(offset);
    }
    int64_t Position() override {
      if (env_.Fails("Position", path_, EIO)) return -1;
      return FileWrapper::Position();
    }
    int Status(FileStatus* status) override {
      if (env_.Fails("File::Status", path_, EIO)) return -1;
      return FileWrapper::Status(status);
    }
    int Sync() override {
      env_.SyncAskedFor(path_);
      if (env_.Fails("Sync", path_, EIO)) {
        env_.lost_a_sync_ = true;
        return -1;
      }
      env_.Synced(path_);
      return 0;
    }
    void StartSync(uint64_t offset, uint64_t size) override {
      if (!env_.Fails("StartSync", path_, EIO)) FileWrapper::StartSync(offset, size);
    }
    int TakePermissionsOf(const FileStatus& old) override {
      if (env_.Fails("TakePermissionsOf", path_, EPERM)) return -1;
      return FileWrapper::TakePermissionsOf(old);
    }
    int Close() override {
      const int result = FileWrapper::Close();
      if (env_.Fails("Close", path_, EIO)) return -1;
      return result;
    }

   private:
    FailNth& env_;
    const std::string path_;
  };

  static bool IsCommitRecord(std::string_view path) { return path.ends_with("/.vastrel-commit"); }
  static bool IsTemporary(std::string_view path) {
    return !IsCommitRecord(path) && path.find(".vastrel-") != std::string_view::npos;
  }

  // Counts the call; true, with errno set to `error`, when it fails.
  bool Fails(std::string_view verb, std::string_view path, int error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
    if (fail_at_ == kNoCall || calls_ < fail_at_ ||
        (calls_ > fail_at_ && persistence_ == Persistence::kOnce)) {
      return false;
    }
    if (failed_call_.empty()) {
      failed_call_ = std::string(verb) + " " + std::string(path.substr(path.rfind('/') + 1));
    }
    errno = error;
    return true;
  }

  // The commit point, whatever the record's sync then gives.
  void SyncAskedFor(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (IsCommitRecord(path) && unsynced_.empty()) committed_ = true;
  }

  void Synced(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    unsynced_.erase(path);
  }

  std::unique_ptr<File> Opened(const std::string& path, std::unique_ptr<File> file) {
    if (file == nullptr) return nullptr;
    if (IsTemporary(path)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      unsynced_.insert(path);
    }
    return std::make_unique<FailingFile>(*this, std::move(file), path);
  }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    if (Fails("OpenToRead", path, EMFILE)) return nullptr;
    return Opened(path, EnvWrapper::OpenToRead(path, follow_links));
  }
  std::unique_ptr<File> StandardInput() override {
    if (Fails("StandardInput", "-", EBADF)) return nullptr;
    return Opened("-", EnvWrapper::StandardInput());
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    if (Fails("CreateNew", path, ENOSPC)) return nullptr;
    return Opened(path, EnvWrapper::CreateNew(path));
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    if (Fails("CreateOrEmpty", path, ENOSPC)) return nullptr;
    return Opened(path, EnvWrapper::CreateOrEmpty(path));
  }
  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override {
    if (Fails("CreateUnnamed", folder, ENOSPC)) return nullptr;
    return Opened(folder, EnvWrapper::CreateUnnamed(folder));
  }
  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    if (Fails("Status", path, EIO)) return -1;
    return EnvWrapper::Status(path, status, follow_links);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails("Rename", from, EIO)) return -1;
    return EnvWrapper::Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    if (Fails("Exchange", from, EIO)) return -1;
    if (!exchanges_) {
      errno = EINVAL;
      return -1;
    }
    return EnvWrapper::Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (Fails("RenameNoReplace", from, EIO)) return -1;
    return EnvWrapper::RenameNoReplace(from, to);
  }
  int Remove(const std::string& path) override {
    if (IsCommitRecord(path)) record_let_go_ = true;
    if (Fails("Remove", path, EIO)) return -1;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      unsynced_.erase(path);
    }
    return EnvWrapper::Remove(path);
  }
  int CreateFolder(const std::string& path) override {
    if (Fails("CreateFolder", path, ENOSPC)) return -1;
    return EnvWrapper::CreateFolder(path);
  }
  int ListFolder(const std::string& folder, std::vector<std::string>* names) override {
    if (Fails("ListFolder", folder, EIO)) return -1;
    return EnvWrapper::ListFolder(folder, names);
  }
  int SyncFolder(const std::string& folder) override {
    if (Fails("SyncFolder", folder, EIO)) {
      if (!record_let_go_) lost_a_sync_ = true;
      return -1;
    }
    return 0;
  }
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override {
    if (Fails("LockFolder", folder, EMFILE)) return nullptr;
    return EnvWrapper::LockFolder(folder, wait);
  }

  const int64_t fail_at_;
  const Persistence persistence_;
  const bool exchanges_;
  std::mutex mutex_;  // a run may sync files on a thread of its own
  int64_t calls_ = 0;
  std::string failed_call_;
  std::set<std::string> unsynced_;  // temporaries created and not yet synced
  bool committed_ = false;
  bool record_let_go_ = false;
  std::atomic<bool> lost_a_sync_ = false;
};

// The system a minute on: what a failed run left of its temporaries is then
// stale.
class AMinuteLater final : public EnvWrapper {
 public:
  explicit AMinuteLater(Env& target) : EnvWrapper(target) {}
  int64_t FileClock() override {
    return EnvWrapper::FileClock() + std::chrono::nanoseconds(std::chrono::minutes(1)).count();
  }
};

// The one place a run starts: `input` into the layers of `output` through
// `env`, with .prj files of `epsg_code` if given. Gives the log's lines.
std::vector<std::string> Convert(const std::string& input, const std::string& output, Env& env,
                                 std::optional<int> epsg_code) {
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(input, ShapefileOutput(output, epsg_code), {log, warnings, pump}, {.env = env});
  return log.lines;
}

using Folder = std::map<std::string, std::string>;

// The folder without the files of the run that looks at it afterwards.
Folder WithoutTheNextRun(Folder folder) {
  std::erase_if(folder, [](const auto& entry) { return entry.first.starts_with("next"); });
  return folder;
}

// The layers of a folder, without temporaries or a record.
Folder LayersOf(Folder folder) {
  std::erase_if(
      folder, [](const auto& entry) { return entry.first.find(".vastrel-") != std::string::npos; });
  return folder;
}

// Writes the earlier output into `folder`, its files private to their
// owner: a replaced file stays so.
void WriteOldSet(const TempFolder& folder, const Folder& old_set) {
  for (const auto& [name, bytes] : old_set) {
    testing::WriteBytes(folder.Path(name), bytes);
#ifndef _WIN32
    std::filesystem::permissions(folder.Path(name), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
#endif
  }
}

// The names of the earlier output that stand in `folder` and are no longer
// private. Windows's files have no modes to keep.
std::vector<std::string> NoLongerPrivate(const TempFolder& folder, const Folder& old_set) {
  std::vector<std::string> names;
#ifndef _WIN32
  for (const auto& entry : old_set) {
    const std::filesystem::file_status status = std::filesystem::status(folder.Path(entry.first));
    if (std::filesystem::exists(status) &&
        status.permissions() !=
            (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)) {
      names.push_back(entry.first);
    }
  }
#endif
  return names;
}

// What the sweep of one kind of fault over one output found.
struct Sweep {
  int64_t runs = 0;
  int64_t failed = 0;       // runs that said they failed
  int64_t completed = 0;    // failed runs whose commit the next run completed
  int64_t passed_over = 0;  // runs that succeeded over their failed call
};

struct Case {
  const char* label;
  Persistence persistence;
  bool exchanges;
  std::optional<int> old_epsg, new_epsg;  // .prj files the old and the new set have
};

// Its label, for the names of the cases.
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

// A few points, a closed lot and an open one; the earlier output is of a
// smaller survey.
constexpr char kOldSurvey[] = "A01,1,P,1,2,3\r\nD00,1,L,2\r\nB01,1\r\nD99\r\n";
constexpr char kNewSurvey[] =
    "A01,1,P1,10.5,20.5,1.0\r\nA01,2,P2,30.5,20.5,1.5\r\nA01,3,P3,30.5,40.5,2.0\r\n"
    "A01,4,P4,10.5,40.5,2.5\r\nD00,1,A,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nB01,4\r\nB01,1\r\n"
    "D99\r\nD00,2,B,2\r\nB01,2\r\nB01,4\r\nD99\r\n";
constexpr int kZoneIX = 6677;  // JGD2011, plane zone IX: its .prj needs no PROJ

// Each name of `folder` with what it holds: the old set's file, the new
// set's, or neither.
std::string Tell(const Folder& folder, const Folder& old_set, const Folder& new_set) {
  std::string told;
  const auto holds = [](const Folder& set, const auto& entry) {
    const auto found = set.find(entry.first);
    return found != set.end() && found->second == entry.second;
  };
  for (const auto& entry : folder) {
    told += entry.first + (holds(new_set, entry)   ? " (new) "
                           : holds(old_set, entry) ? " (old) "
                                                   : " (neither) ");
  }
  return told;
}

Sweep SweepOf(const Case& c) {
  TempFolder inputs;
  const std::string old_input = inputs.Path("old.sim"), new_input = inputs.Path("new.sim");
  testing::WriteBytes(old_input, kOldSurvey);
  testing::WriteBytes(new_input, kNewSurvey);
  Folder old_set, new_set;
  {
    TempFolder folder;
    Convert(old_input, folder.Path("out.shp"), Env::Default(), c.old_epsg);
    old_set = testing::FolderContent(folder.Root());
    Convert(new_input, folder.Path("out.shp"), Env::Default(), c.new_epsg);
    new_set = testing::FolderContent(folder.Root());
  }
  EXPECT_NE(old_set, new_set);
  const auto tell = [&](const Folder& folder) { return Tell(folder, old_set, new_set); };
  Sweep sweep;
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("N = " + std::to_string(n));
    TempFolder folder;
    WriteOldSet(folder, old_set);
    const int descriptors = testing::OpenDescriptorCount();
    FailNth env(n, c.persistence, c.exchanges);
    std::optional<std::string> failure;
    std::vector<std::string> log;
    try {
      log = Convert(new_input, folder.Path("out.shp"), env, c.new_epsg);
    } catch (const Failure& raised) {
      failure = raised.what();
    }
    ++sweep.runs;
    EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
    EXPECT_FALSE(ConversionRunning());
    const Folder after = testing::FolderContent(folder.Root());
    if (env.Calls() < n) {
      // Nothing failed: the sweep is through.
      EXPECT_EQ(failure, std::nullopt);
      EXPECT_TRUE(after == new_set) << tell(after);
      break;
    }
    SCOPED_TRACE("failed " + env.FailedCall() + (failure ? ": " + *failure : ", run succeeded"));
    if (failure) {
      ++sweep.failed;
      EXPECT_EQ(log, std::vector<std::string>{});
    } else {
      ++sweep.passed_over;
      EXPECT_EQ(log.size(), 4u);
      EXPECT_FALSE(env.LostASync());
      EXPECT_TRUE(LayersOf(after) == new_set) << tell(after);
    }
    if (!env.ReachedCommitPoint()) {
      EXPECT_TRUE(LayersOf(after) == old_set) << "before the commit point: " << tell(after);
    }

    // The next run into the folder, which fails nothing, writes layers of
    // its own and puts the folder right.
    FailNth unfailing(FailNth::kNoCall, Persistence::kOnce, c.exchanges);
    AMinuteLater later(unfailing);
    try {
      Convert(old_input, folder.Path("next.shp"), later, std::nullopt);
    } catch (const Failure& raised) {
      ADD_FAILURE() << "the next run failed: " << raised.what();
    }
    const Folder settled = WithoutTheNextRun(testing::FolderContent(folder.Root()));
    if (failure && settled == new_set) {
      ++sweep.completed;
      EXPECT_TRUE(env.ReachedCommitPoint()) << "the next run completed a commit before its point";
    } else {
      EXPECT_TRUE(settled == (failure ? old_set : new_set))
          << "after the next run: " << tell(settled);
    }
    EXPECT_EQ(NoLongerPrivate(folder, old_set), std::vector<std::string>{});
  }
  return sweep;
}

class FailNthSweep : public ::testing::TestWithParam<Case> {};

TEST_P(FailNthSweep, EveryFailedCallLeavesTheOldSetOrOneTheNextRunCompletes) {
  const Sweep sweep = SweepOf(GetParam());
  std::cout << sweep.runs << " runs, " << sweep.failed << " failed (" << sweep.completed
            << " completed by the next run), " << sweep.passed_over
            << " succeeded over their failed call\n";
  EXPECT_GT(sweep.failed, 0);
}

const Case kCases[] = {
    {"OncePrjFilesGo", Persistence::kOnce, true, kZoneIX, std::nullopt},
    {"FromThenOnPrjFilesGo", Persistence::kFromThenOn, true, kZoneIX, std::nullopt},
#ifndef _WIN32
    // Windows exchanges no names: there the cases above go the way of the
    // last two. Under wine a sweep takes over half a minute: the new names
    // that the .prj files bring are swept on Linux alone.
    {"OncePrjFilesCome", Persistence::kOnce, true, std::nullopt, kZoneIX},
    {"FromThenOnPrjFilesCome", Persistence::kFromThenOn, true, std::nullopt, kZoneIX},
    {"OnceWithoutExchange", Persistence::kOnce, false, kZoneIX, std::nullopt},
    {"FromThenOnWithoutExchange", Persistence::kFromThenOn, false, kZoneIX, std::nullopt},
#endif
};

INSTANTIATE_TEST_SUITE_P(Faults, FailNthSweep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace vastrel
