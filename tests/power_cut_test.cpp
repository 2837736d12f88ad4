// Power cuts replayed, in the manner of SQLite's crash tests: an Env records
// every write, sync, creation, rename and removal that a run makes in its
// output folder, and every state that a power cut may leave, given the
// syncs made, is built in a folder of its own. The next run into that
// folder must find the old set or the new one, whole.
//
// The disk modelled: a file's bytes are safe once a sync of it has returned,
// and read back as zeros up to its size otherwise (XFS's null files); a
// folder's names are safe once it has been synced, and the changes since
// then reach the disk in their order, any number of them (a journal). Each
// built file stands for the file it was in the run: an Env of the next run
// reports it with that file's device and inode.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::RecordingLog;
using testing::RecordingWarnings;
using testing::TempFolder;

struct FileIdentity {
  uint64_t device;
  uint64_t inode;
  auto operator<=>(const FileIdentity&) const = default;
};

// What happened in the folder, in order.
struct Event {
  enum class Kind { kCreate, kWrite, kSync, kRename, kExchange, kRemove, kFolderSync };
  Kind kind;
  int file = -1;  // an index into the recorder's files
  std::string name = {}, to = {};
  uint64_t offset = 0;
  std::string data = {};
};

// Records what a run does in `folder`, passing every call to the system.
class Recorder final : public EnvWrapper {
 public:
  explicit Recorder(std::string folder) : EnvWrapper(Env::Default()), folder_(std::move(folder)) {
    for (const auto& [name, content] : testing::FolderContent(folder_)) {
      FileStatus status;
      EXPECT_EQ(Target().Status(folder_ + name, &status, false), 0);
      names_[name] = AddFile({status.device, status.inode}, content);
    }
  }

  const std::vector<Event>& Events() const { return events_; }
  const std::map<std::string, int>& FirstNames() const { return names_; }
  FileIdentity IdentityOf(int file) const { return files_[file].identity; }
  const std::string& FirstContent(int file) const { return files_[file].first_content; }
  int FileCount() const { return static_cast<int>(files_.size()); }

 private:
  struct RecordedFile {
    FileIdentity identity;
    std::string first_content;
  };

  // A file of the folder, whose writes and syncs are recorded.
  class RecordingFile final : public FileWrapper {
   public:
    RecordingFile(Recorder& recorder, std::unique_ptr<File> file, int index)
        : FileWrapper(std::move(file)), recorder_(recorder), index_(index) {}

    int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
      const int64_t written = FileWrapper::WriteAt(data, size, offset);
      if (written > 0) {
        recorder_.Record(
            {.kind = Event::Kind::kWrite,
             .file = index_,
             .offset = offset,
             .data = std::string(static_cast<const char*>(data), static_cast<size_t>(written))});
      }
      return written;
    }

    int Sync() override {
      const int result = FileWrapper::Sync();
      if (result == 0) recorder_.Record({.kind = Event::Kind::kSync, .file = index_});
      return result;
    }

   private:
    Recorder& recorder_;
    const int index_;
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

  int FileOf(const FileStatus& status) const {
    for (int i = 0; i < FileCount(); ++i) {
      if (files_[i].identity == FileIdentity{status.device, status.inode}) return i;
    }
    return -1;
  }

  void Record(Event event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }

  // `file`, opened at `path`, recorded when it is in the folder: a file
  // not met before is created there.
  std::unique_ptr<File> Opened(const std::string& path, std::unique_ptr<File> file) {
    const std::optional<std::string> name = NameIn(path);
    if (file == nullptr || !name) return file;
    FileStatus status;
    EXPECT_EQ(file->Status(&status), 0);
    const std::lock_guard<std::mutex> lock(mutex_);
    int index = FileOf(status);
    if (index < 0) {
      index = AddFile({status.device, status.inode});
      events_.push_back({.kind = Event::Kind::kCreate, .file = index, .name = *name});
    }
    return std::make_unique<RecordingFile>(*this, std::move(file), index);
  }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return Opened(path, EnvWrapper::OpenToRead(path, follow_links));
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return Opened(path, EnvWrapper::CreateNew(path));
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return Opened(path, EnvWrapper::CreateOrEmpty(path));
  }

  int SyncFolder(const std::string& folder) override {
    const int result = EnvWrapper::SyncFolder(folder);
    if (result == 0 && (folder == folder_ || folder + "/" == folder_)) {
      Record({.kind = Event::Kind::kFolderSync});
    }
    return result;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return Renamed(Event::Kind::kRename, from, to, EnvWrapper::Rename(from, to));
  }
  int Exchange(const std::string& from, const std::string& to) override {
    return Renamed(Event::Kind::kExchange, from, to, EnvWrapper::Exchange(from, to));
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return Renamed(Event::Kind::kRename, from, to, EnvWrapper::RenameNoReplace(from, to));
  }

  int Renamed(Event::Kind kind, const std::string& from, const std::string& to, int result) {
    const std::optional<std::string> from_name = NameIn(from), to_name = NameIn(to);
    if (result == 0 && from_name && to_name) {
      Record({.kind = kind, .name = *from_name, .to = *to_name});
    }
    return result;
  }

  int Remove(const std::string& path) override {
    const int result = EnvWrapper::Remove(path);
    if (const std::optional<std::string> name = NameIn(path); result == 0 && name) {
      Record({.kind = Event::Kind::kRemove, .name = *name});
    }
    return result;
  }

  const std::string folder_;  // ends in '/'
  std::mutex mutex_;          // the sync of the points' files runs on a thread of its own
  std::vector<RecordedFile> files_;
  std::map<std::string, int> names_;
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
      } else if (event.kind == Event::Kind::kRemove) {
        names.erase(event.name);
      } else if (event.kind == Event::Kind::kExchange) {
        std::swap(names[event.name], names[event.to]);
      } else if (event.kind == Event::Kind::kRename) {
        names[event.to] = names[event.name];
        names.erase(event.name);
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
    FileStatus status;
    EXPECT_EQ(Target().Status(path, &status, false), 0);
    identities_[{status.device, status.inode}] = stands_for;
  }

 private:
  // A file whose status tells the file it stands for.
  class StandInFile final : public FileWrapper {
   public:
    StandInFile(const StandIns& stand_ins, std::unique_ptr<File> file)
        : FileWrapper(std::move(file)), stand_ins_(stand_ins) {}
    int Status(FileStatus* status) override {
      return stand_ins_.Report(FileWrapper::Status(status), status);
    }

   private:
    const StandIns& stand_ins_;
  };

  int Report(int result, FileStatus* status) const {
    if (result != 0) return result;
    const auto found = identities_.find({status->device, status->inode});
    if (found != identities_.end()) {
      status->device = found->second.device;
      status->inode = found->second.inode;
    }
    return result;
  }

  std::unique_ptr<File> StandingIn(std::unique_ptr<File> file) const {
    if (file == nullptr) return nullptr;
    return std::make_unique<StandInFile>(*this, std::move(file));
  }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    return StandingIn(EnvWrapper::OpenToRead(path, follow_links));
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return StandingIn(EnvWrapper::CreateNew(path));
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return StandingIn(EnvWrapper::CreateOrEmpty(path));
  }
  int Status(const std::string& path, FileStatus* status, bool follow_links) override {
    return Report(EnvWrapper::Status(path, status, follow_links), status);
  }

  std::map<FileIdentity, FileIdentity> identities_;
};

// How the states of one run ended after the next run.
struct Outcome {
  int states = 0, old_set = 0, new_set = 0, neither = 0;
};

// An Env that makes a fault of the engine's durable commit: its syncs do
// nothing, or the syncs of its files come only after its first rename
// (a file closed before then is never synced).
class SyncMutant final : public EnvWrapper {
 public:
  enum class Kind { kNoSync, kSyncAfterRename };
  SyncMutant(Env& target, Kind kind) : EnvWrapper(target), kind_(kind) {}

 private:
  class MutantFile final : public FileWrapper {
   public:
    MutantFile(SyncMutant& mutant, std::unique_ptr<File> file)
        : FileWrapper(std::move(file)), mutant_(mutant) {}
    ~MutantFile() override { Drop(); }

    int Sync() override {
      if (mutant_.kind_ == Kind::kNoSync) return 0;
      const std::lock_guard<std::mutex> lock(mutant_.mutex_);
      if (mutant_.renamed_) return FileWrapper::Sync();
      mutant_.held_.push_back(this);
      return 0;
    }
    int Close() override {
      Drop();
      return FileWrapper::Close();
    }

   private:
    void Drop() {
      const std::lock_guard<std::mutex> lock(mutant_.mutex_);
      std::erase(mutant_.held_, this);
    }

    SyncMutant& mutant_;
  };

  std::unique_ptr<File> Mutated(std::unique_ptr<File> file) {
    if (file == nullptr) return nullptr;
    return std::make_unique<MutantFile>(*this, std::move(file));
  }

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return Mutated(EnvWrapper::CreateNew(path));
  }
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    return Mutated(EnvWrapper::CreateOrEmpty(path));
  }
  int SyncFolder(const std::string& folder) override {
    return kind_ == Kind::kNoSync ? 0 : EnvWrapper::SyncFolder(folder);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Renamed(EnvWrapper::Rename(from, to));
  }
  int Exchange(const std::string& from, const std::string& to) override {
    return Renamed(EnvWrapper::Exchange(from, to));
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    return Renamed(EnvWrapper::RenameNoReplace(from, to));
  }

  // After the first rename, the syncs held back are made.
  int Renamed(int result) {
    const int error = errno;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kind_ == Kind::kSyncAfterRename && !renamed_) {
      renamed_ = true;
      for (MutantFile* file : held_) EXPECT_EQ(file->Target().Sync(), 0);
      held_.clear();
    }
    errno = error;
    return result;
  }

  const Kind kind_;
  std::mutex mutex_;
  bool renamed_ = false;
  std::vector<MutantFile*> held_;  // in the order of their syncs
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
    RunConversion(input, ShapefileOutput(output), {log, warnings, pump}, {.env = env});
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
