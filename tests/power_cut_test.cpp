// Power cuts replayed, in the manner of SQLite's crash tests: an Env records
// every write, sync, creation, rename and removal that a run makes in its
// output folder, and every state that a power cut may leave, given the
// syncs made, is built in a folder of its own. The next run into that
// folder must find the old set or the new one, whole.
//
// The disk modelled: a file's bytes are safe once an fdatasync of it has
// returned, and read back as zeros up to its size otherwise (XFS's null
// files); a folder's names are safe once it has been synced, and the
// changes since then reach the disk in their order, any number of them (a
// journal). Each built file stands for the file it was in the run: an Env
// of the next run reports it with that file's device and inode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/env.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::RecordingLog;
using testing::RecordingWarnings;
using testing::TempFolder;

struct FileIdentity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileIdentity&) const = default;
};

// What happened in the folder, in order.
struct Event {
  enum class Kind { kCreate, kWrite, kSync, kRename, kUnlink, kFolderSync };
  Kind kind;
  int file = -1;  // an index into the recorder's files
  std::string name = {}, to = {};
  unsigned flags = 0;
  uint64_t offset = 0;
  std::string data = {};
};

// Records what a run does in `folder`, passing every call to the system.
class Recorder final : public EnvWrapper {
 public:
  explicit Recorder(std::string folder) : EnvWrapper(Env::Default()), folder_(std::move(folder)) {
    for (const auto& [name, content] : testing::FolderContent(folder_)) {
      struct stat status;
      ::lstat((folder_ + name).c_str(), &status);
      names_[name] = AddFile({status.st_dev, status.st_ino}, content);
    }
  }

  const std::vector<Event>& Events() const { return events_; }
  const std::map<std::string, int>& FirstNames() const { return names_; }
  FileIdentity IdentityOf(int file) const { return files_[file].identity; }
  const std::string& FirstContent(int file) const { return files_[file].first_content; }
  int FileCount() const { return static_cast<int>(files_.size()); }

 private:
  struct File {
    FileIdentity identity;
    std::string first_content;
  };

  // The name within the folder, or nothing for a path elsewhere.
  std::optional<std::string> NameIn(std::string_view path) const {
    if (!path.starts_with(folder_) || path.find('/', folder_.size()) != std::string_view::npos) {
      return std::nullopt;
    }
    return std::string(path.substr(folder_.size()));
  }

  int AddFile(FileIdentity identity, std::string content = {}) {
    files_.push_back({identity, std::move(content)});
    return static_cast<int>(files_.size()) - 1;
  }

  int FileOf(const struct stat& status) {
    for (int i = 0; i < FileCount(); ++i) {
      if (files_[i].identity == FileIdentity{status.st_dev, status.st_ino}) return i;
    }
    return -1;
  }

  void Record(Event event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }

  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = EnvWrapper::Open(path, flags, mode);
    if (fd < 0) return fd;
    const std::string_view text = path;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (text == folder_ || std::string(text) + "/" == folder_) {
      descriptors_[fd] = kFolder;
      return fd;
    }
    const std::optional<std::string> name = NameIn(text);
    if (!name) return fd;
    struct stat status;
    ::fstat(fd, &status);
    int file = FileOf(status);
    if (file < 0) {
      file = AddFile({status.st_dev, status.st_ino});
      events_.push_back({.kind = Event::Kind::kCreate, .file = file, .name = *name});
    }
    descriptors_[fd] = file;
    return fd;
  }

  int Close(int fd) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      descriptors_.erase(fd);
    }
    return EnvWrapper::Close(fd);
  }

  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override {
    const ssize_t written = EnvWrapper::Pwrite(fd, data, size, offset);
    const int file = Tracked(fd);
    if (written > 0 && file >= 0) {
      Record({.kind = Event::Kind::kWrite,
              .file = file,
              .offset = static_cast<uint64_t>(offset),
              .data = std::string(static_cast<const char*>(data), static_cast<size_t>(written))});
    }
    return written;
  }

  int Fdatasync(int fd) override { return Sync(fd, EnvWrapper::Fdatasync(fd)); }
  int Fsync(int fd) override { return Sync(fd, EnvWrapper::Fsync(fd)); }

  int Sync(int fd, int result) {
    const int file = Tracked(fd);
    if (result == 0 && file == kFolder) Record({.kind = Event::Kind::kFolderSync});
    if (result == 0 && file >= 0) Record({.kind = Event::Kind::kSync, .file = file});
    return result;
  }

  int Rename(const char* from, const char* to, unsigned flags) override {
    const int result = EnvWrapper::Rename(from, to, flags);
    const std::optional<std::string> from_name = NameIn(from), to_name = NameIn(to);
    if (result == 0 && from_name && to_name) {
      Record({.kind = Event::Kind::kRename, .name = *from_name, .to = *to_name, .flags = flags});
    }
    return result;
  }

  int Unlink(const char* path) override {
    const int result = EnvWrapper::Unlink(path);
    if (const std::optional<std::string> name = NameIn(path); result == 0 && name) {
      Record({.kind = Event::Kind::kUnlink, .name = *name});
    }
    return result;
  }

  int Tracked(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = descriptors_.find(fd);
    return found == descriptors_.end() ? -1 : found->second;
  }

  static constexpr int kFolder = -2;
  const std::string folder_;  // ends in '/'
  std::mutex mutex_;          // the sync of the points' files runs on a thread of its own
  std::vector<File> files_;
  std::map<std::string, int> names_;
  std::map<int, int> descriptors_;
  std::vector<Event> events_;
};

// A state a power cut may leave: every name with its file's bytes, and the
// file each name stands for.
struct CutState {
  std::map<std::string, std::pair<int, std::string>> names;
  bool operator<(const CutState& other) const { return names < other.names; }
};

// Every state a power cut may leave of what `recorder` saw.
std::set<CutState> PowerCutStates(const Recorder& recorder) {
  const std::vector<Event>& events = recorder.Events();
  std::set<CutState> states;
  for (size_t cut = 0; cut <= events.size(); ++cut) {
    if (cut < events.size() && events[cut].kind == Event::Kind::kWrite) continue;
    // The bytes: written up to the cut, safe as of each file's last sync.
    std::vector<std::string> written(recorder.FileCount()), safe(recorder.FileCount());
    for (int file = 0; file < recorder.FileCount(); ++file) {
      written[file] = safe[file] = recorder.FirstContent(file);
    }
    size_t last_folder_sync = 0;
    for (size_t i = 0; i < cut; ++i) {
      const Event& event = events[i];
      if (event.kind == Event::Kind::kWrite) {
        std::string& bytes = written[event.file];
        if (bytes.size() < event.offset + event.data.size()) {
          bytes.resize(event.offset + event.data.size());
        }
        bytes.replace(event.offset, event.data.size(), event.data);
      } else if (event.kind == Event::Kind::kSync) {
        safe[event.file] = written[event.file];
      } else if (event.kind == Event::Kind::kFolderSync) {
        last_folder_sync = i;
      }
    }
    std::vector<std::string> bytes(recorder.FileCount());
    for (int file = 0; file < recorder.FileCount(); ++file) {
      bytes[file] = safe[file].substr(0, written[file].size());
      bytes[file].resize(written[file].size(), '\0');
    }
    // The names: safe as of the last folder sync, and any run of the
    // changes after it, in order.
    std::map<std::string, int> names = recorder.FirstNames();
    for (size_t i = 0; i <= cut; ++i) {
      if (i >= last_folder_sync) {
        CutState state;
        for (const auto& [name, file] : names) state.names[name] = {file, bytes[file]};
        states.insert(std::move(state));
      }
      if (i == cut) break;
      const Event& event = events[i];
      if (event.kind == Event::Kind::kCreate) {
        names[event.name] = event.file;
      } else if (event.kind == Event::Kind::kUnlink) {
        names.erase(event.name);
      } else if (event.kind == Event::Kind::kRename) {
        if ((event.flags & RENAME_EXCHANGE) != 0) {
          std::swap(names[event.name], names[event.to]);
        } else {
          names[event.to] = names[event.name];
          names.erase(event.name);
        }
      }
    }
  }
  return states;
}

// An Env through which built files are seen as the files they stand for.
class StandIns final : public EnvWrapper {
 public:
  StandIns() : EnvWrapper(Env::Default()) {}
  void Add(const std::string& path, FileIdentity stands_for) {
    struct stat status;
    ::lstat(path.c_str(), &status);
    identities_[{status.st_dev, status.st_ino}] = stands_for;
  }

 private:
  int Report(int result, struct stat* status) const {
    if (result != 0) return result;
    const auto found = identities_.find({status->st_dev, status->st_ino});
    if (found != identities_.end()) {
      status->st_dev = found->second.device;
      status->st_ino = found->second.inode;
    }
    return result;
  }
  int Fstat(int fd, struct stat* status) override {
    return Report(EnvWrapper::Fstat(fd, status), status);
  }
  int Stat(const char* path, struct stat* status) override {
    return Report(EnvWrapper::Stat(path, status), status);
  }
  int Lstat(const char* path, struct stat* status) override {
    return Report(EnvWrapper::Lstat(path, status), status);
  }

  std::map<FileIdentity, FileIdentity> identities_;
};

// How the states of one run ended after the next run.
struct Outcome {
  int states = 0, old_set = 0, new_set = 0, neither = 0;
};

// An Env that makes a fault of the engine's durable commit: its syncs do
// nothing, or the syncs of its temporaries come only after its first
// rename.
class SyncMutant final : public EnvWrapper {
 public:
  enum class Kind { kNoSync, kSyncAfterRename };
  SyncMutant(Env& target, Kind kind) : EnvWrapper(target), kind_(kind) {}

 private:
  int Fdatasync(int fd) override {
    if (kind_ == Kind::kNoSync) return 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (renamed_) return EnvWrapper::Fdatasync(fd);
    held_.push_back(fd);
    return 0;
  }
  int Fsync(int fd) override { return kind_ == Kind::kNoSync ? 0 : EnvWrapper::Fsync(fd); }
  int Rename(const char* from, const char* to, unsigned flags) override {
    const int result = EnvWrapper::Rename(from, to, flags);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kind_ == Kind::kSyncAfterRename && !renamed_) {
      renamed_ = true;
      for (const int fd : held_) EnvWrapper::Fdatasync(fd);
    }
    return result;
  }

  const Kind kind_;
  std::mutex mutex_;
  bool renamed_ = false;
  std::vector<int> held_;
};

// A run over an earlier output, cut by power at every moment, each state
// then met by the next run into the folder.
Outcome ReplayPowerCuts(std::optional<SyncMutant::Kind> mutant) {
  static constexpr char kOld[] = "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n";
  std::string survey;
  for (int n = 1; n <= 40; ++n) {
    survey += "A01," + std::to_string(n) + ",P," + std::to_string(n) + ",2,3\r\n";
  }
  survey += "D00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\nD00,2,M,2\r\nB01,4\r\nB01,5\r\nD99\r\n";
  const auto run = [](const std::string& input, const std::string& output, Env& env) {
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(input, output, {log, warnings, pump}, {.env = env});
  };
  const auto layers_of = [](const std::filesystem::path& folder) {
    std::map<std::string, std::string> layers;
    for (const auto& [name, content] : testing::FolderContent(folder)) {
      if (name.starts_with("out") && name.find(".vastrel-") == std::string::npos) {
        layers[name] = content;
      }
    }
    return layers;
  };
  TempFolder inputs;
  testing::WriteBytes(inputs.Path("old.sim"), kOld);
  testing::WriteBytes(inputs.Path("new.sim"), survey);
  TempFolder folder;
  run(inputs.Path("old.sim"), folder.Path("out.shp"), Env::Default());
  const std::map<std::string, std::string> old_set = layers_of(folder.Root());
  Recorder recorder(folder.Root().string() + "/");
  std::optional<SyncMutant> faulty;
  if (mutant) faulty.emplace(recorder, *mutant);
  run(inputs.Path("new.sim"), folder.Path("out.shp"),
      faulty ? static_cast<Env&>(*faulty) : static_cast<Env&>(recorder));
  const std::map<std::string, std::string> new_set = layers_of(folder.Root());

  Outcome outcome;
  for (const CutState& state : PowerCutStates(recorder)) {
    TempFolder after;
    StandIns stand_ins;
    for (const auto& [name, file_and_bytes] : state.names) {
      testing::WriteBytes(after.Path(name), file_and_bytes.second);
      stand_ins.Add(after.Path(name), recorder.IdentityOf(file_and_bytes.first));
    }
    try {
      run(inputs.Path("old.sim"), after.Path("other.shp"), stand_ins);
    } catch (const Failure& failure) {
      ADD_FAILURE() << "the next run failed: " << failure.what();
    }
    const std::map<std::string, std::string> layers = layers_of(after.Root());
    ++outcome.states;
    if (layers == old_set) {
      ++outcome.old_set;
    } else if (layers == new_set) {
      ++outcome.new_set;
    } else {
      ++outcome.neither;
    }
  }
  return outcome;
}

std::string Describe(const Outcome& outcome) {
  return std::to_string(outcome.states) + " states: " + std::to_string(outcome.old_set) + " old, " +
         std::to_string(outcome.new_set) + " new, " + std::to_string(outcome.neither) + " neither";
}

TEST(PowerCut, EveryStateHoldsTheOldSetOrTheNewOneWhole) {
  const Outcome outcome = ReplayPowerCuts(std::nullopt);
  std::cout << "replayed " << Describe(outcome) << '\n';
  EXPECT_EQ(outcome.neither, 0) << Describe(outcome);
  EXPECT_GT(outcome.old_set, 0);
  EXPECT_GT(outcome.new_set, 0);
}

// The replay sees a commit that does not wait for the disk.
TEST(PowerCut, TheReplayCatchesSyncsThatDoNothingOrComeLate) {
  for (const SyncMutant::Kind kind :
       {SyncMutant::Kind::kNoSync, SyncMutant::Kind::kSyncAfterRename}) {
    const Outcome outcome = ReplayPowerCuts(kind);
    std::cout << (kind == SyncMutant::Kind::kNoSync ? "no sync: " : "sync after the renames: ")
              << Describe(outcome) << '\n';
    EXPECT_GT(outcome.neither, 0) << Describe(outcome);
  }
}

}  // namespace
}  // namespace vastrel
