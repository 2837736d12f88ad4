// The conversions that fail or are disturbed in ways that need POSIX: runs
// killed (in a child process) or signalled during their commit, replaced
// files' modes and owners, and temporaries swapped for symbolic links. The
// rest of the fault injection, which Windows runs too, is in
// fault_injection_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"
#include "tests/fault_injection_support.h"

namespace vastrel {
namespace {

using fault_injection::ConvertUndisturbed;
using fault_injection::kOutputFiles;
using fault_injection::Survey;
using testing::ListFiles;
using testing::RecordingLog;
using testing::RecordingWarnings;
using testing::TempFolder;

// A replaced file keeps its mode, owner and group; a new one has the usual
// mode under the umask.
TEST(FaultInjection, ReplacedFilesKeepModeAndOwner) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\n");
  RecordingLog log;
  RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump});
  ASSERT_EQ(chmod(folder.Path("out.dbf").c_str(), 0600), 0);
  ASSERT_EQ(chmod(folder.Path("out_sym.shp").c_str(), 0640), 0);
  std::filesystem::remove(folder.Path("out_lin.shp"));
  // Only root may give a file away; anyone may keep a group of their own.
  const bool privileged = geteuid() == 0;
  const uid_t owner = privileged ? 65534 : geteuid();
  ASSERT_EQ(chown(folder.Path("out_sym.shp").c_str(), owner, getegid()), 0);
  const mode_t umask_before = umask(027);
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump});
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
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                  {log, warnings, pump}, {.env = env});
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
    RunConversion(folder.Path(input), ShapefileOutput(folder.Path(output)), {log, warnings, pump},
                  {.env = env});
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
        RunConversion(folder.Path("old.sim"), ShapefileOutput(folder.Path("out.shp")),
                      {log, warnings, pump});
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
          RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                        {log, warnings, pump}, {.env = env});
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

}  // namespace
}  // namespace vastrel
