#include "engine/batch_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/files/path_names.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/files/interrupt_cleanup.h"
#endif

namespace vastrel {
namespace {

using testing::RecordingLog;
using testing::RecordingWarnings;
using testing::TempFolder;

constexpr char kGood[] =
    "A01,1,P,1.5,2.5,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,2\r\nB01,1\r\nB01,2\r\nD99\r\n";
constexpr char kBad[] = "A01,x,P,1,2,3\r\n";
// What an earlier run left, which a file that fails must keep.
constexpr char kEarlier[] = "A01,9,E,9,9,9\r\n";

// Fails the group's sync of the whole file system, and then the sync of the
// temporaries whose names start with `prefix`, which names the file; counts
// the renames in the folder of those temporaries.
class FailingSyncEnv final : public EnvWrapper {
 public:
  explicit FailingSyncEnv(std::string prefix)
      : EnvWrapper(Env::Default()),
        prefix_(std::move(prefix)),
        folder_(prefix_.substr(0, prefix_.rfind('/') + 1)) {}
  int RenamesInFolder() const { return renames_in_folder_; }

  int Rename(const std::string& from, const std::string& to) override {
    Count(to);
    return EnvWrapper::Rename(from, to);
  }
  int Exchange(const std::string& from, const std::string& to) override {
    Count(to);
    return EnvWrapper::Exchange(from, to);
  }
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    Count(to);
    return EnvWrapper::RenameNoReplace(from, to);
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    std::unique_ptr<File> file = EnvWrapper::CreateNew(path);
    if (file == nullptr || !path.starts_with(prefix_)) return file;
    return std::make_unique<FailingSyncFile>(std::move(file));
  }
  std::unique_ptr<FileSystemSync> OpenFileSystemSync(const std::string&) override {
    return std::make_unique<FailingFileSystemSync>();
  }

 private:
  class FailingFileSystemSync final : public FileSystemSync {
   public:
    int Sync() override {
      errno = EIO;
      return -1;
    }
  };
  class FailingSyncFile final : public FileWrapper {
   public:
    using FileWrapper::FileWrapper;
    int Sync() override {
      errno = EIO;
      return -1;
    }
  };
  void Count(const std::string& to) {
    if (to.starts_with(folder_)) ++renames_in_folder_;
  }

  std::string prefix_;
  std::string folder_;
  int renames_in_folder_ = 0;
};

// The files of `root` and of its folders, as "folder/name".
std::map<std::string, std::string> TreeContent(const TempFolder& root) {
  std::map<std::string, std::string> content;
  for (const auto& [name, bytes] : testing::FolderContent(root.Root())) {
    if (bytes != "<folder>") {
      content[name] = bytes;
      continue;
    }
    for (const auto& [inner, inner_bytes] : testing::FolderContent(root.Path(name))) {
      content[name + "/" + inner] = inner_bytes;
    }
  }
  return content;
}

// The names of `content`.
std::vector<std::string> Names(const std::map<std::string, std::string>& content) {
  std::vector<std::string> names;
  for (const auto& entry : content) names.push_back(entry.first);
  return names;
}

// One file of a case: its input's name in "in/" and survey, and its output
// folder in the case's folder.
struct CaseFile {
  const char* name;
  const char* survey;
  const char* output_folder = "out";
  // "" when the file converts; else a part of its failure's message.
  const char* failure = "";
};

// Converts `files` as one batch in `folder`, over the outputs of an earlier
// run, and checks each file's outcome and layers.
void CheckBatch(const TempFolder& folder, const std::vector<CaseFile>& files, Env& env) {
  NoEventPump pump;
  std::filesystem::create_directories(folder.Path("in"));
  for (const CaseFile& file : files) {
    testing::WriteBytes(folder.Path(std::string("in/") + file.name + ".sim"), file.survey);
    if (!std::filesystem::is_directory(folder.Path(file.output_folder))) continue;
    testing::WriteBytes(folder.Path("earlier.sim"), kEarlier);
    RecordingLog log;
    RecordingWarnings warnings;
    RunConversion(folder.Path("earlier.sim"),
                  ShapefileOutput(folder.Path(std::string(file.output_folder) + "/" + file.name)),
                  {log, warnings, pump});
    std::filesystem::remove(folder.Path("earlier.sim"));
  }
  std::map<std::string, std::string> expected = TreeContent(folder);
  // The layers of each file that converts, as it converts alone.
  TempFolder reference;
  std::vector<RecordingLog> logs(files.size());
  std::vector<RecordingWarnings> warnings(files.size());
  std::vector<BatchFile> batch;
  for (size_t i = 0; i < files.size(); ++i) {
    const CaseFile& file = files[i];
    const std::string input = folder.Path(std::string("in/") + file.name + ".sim");
    const std::string output = std::string(file.output_folder) + "/" + file.name + ".shp";
    batch.push_back({input, ShapefileOutput(folder.Path(output)), {logs[i], warnings[i], pump}});
    if (file.failure[0] != '\0') continue;
    RecordingLog log;
    RecordingWarnings alone_warnings;
    RunConversion(input, ShapefileOutput(reference.Path(output.substr(output.find('/') + 1))),
                  {log, alone_warnings, pump});
    for (const std::string& name : testing::OutputFileNames(file.name)) {
      expected[std::string(file.output_folder) + "/" + name] =
          testing::ReadBytes(reference.Path(name));
    }
  }
  std::vector<size_t> told;
  RunBatch(std::move(batch), ConversionOptions{.env = env},
           [&](size_t index, std::exception_ptr failure) {
             told.push_back(index);
             const CaseFile& file = files[index];
             SCOPED_TRACE(file.name);
             if (failure == nullptr) {
               EXPECT_STREQ(file.failure, "");
               EXPECT_EQ(logs[index].lines.size(), 4u);
               return;
             }
             try {
               std::rethrow_exception(failure);
             } catch (const Failure& error) {
               EXPECT_NE(file.failure[0], '\0') << error.what();
               EXPECT_NE(std::string(error.what()).find(file.failure), std::string::npos)
                   << error.what();
             }
             EXPECT_TRUE(logs[index].lines.empty());
           });
  std::vector<size_t> in_order(files.size());
  for (size_t i = 0; i < files.size(); ++i) in_order[i] = i;
  EXPECT_EQ(told, in_order);
  EXPECT_FALSE(ConversionRunning());
  const std::map<std::string, std::string> content = TreeContent(folder);
  EXPECT_TRUE(content == expected)
      << "the folder holds " << ::testing::PrintToString(Names(content)) << ", not "
      << ::testing::PrintToString(Names(expected));
}

TEST(BatchRun, EachFileIsConvertedOrLeftAsItWas) {
  struct Case {
    const char* label;
    std::vector<CaseFile> files;
    // The temporaries whose sync fails, in the case's folder; none for none.
    const char* failing_sync = nullptr;
    std::function<void(const TempFolder&)> prepare = nullptr;
  };
  const Case cases[] = {
      {"all good", {{"a", kGood}, {"b", kGood}, {"c", kGood}}},
      {"one bad among good ones",
       {{"a", kGood}, {"b", kBad, "out", "1 行目 A01 の点番号"}, {"c", kGood}}},
      {"an output folder that is not a folder",
       {{"a", kGood, "file", "フォルダではありません"}, {"b", kGood, "out"}},
       nullptr,
       [](const TempFolder& folder) { testing::WriteBytes(folder.Path("file"), "x"); }},
      {"the group's shared sync fails",
       {{"a", kGood, "out", "out/b.shp"},
        {"b", kGood, "out", "out/b.shp"},
        {"c", kGood, "out", "out/b.shp"}},
       "out/b.shp.vastrel-"},
      {"a later group fails, the one before stays",
       {{"a", kGood, "one"}, {"b", kGood, "two", "two/b.shp"}, {"c", kGood, "two", "two/b.shp"}},
       "two/b.shp.vastrel-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    for (const CaseFile& file : c.files) {
      if (!std::filesystem::exists(folder.Path(file.output_folder)) &&
          std::string_view(file.output_folder) != "file") {
        std::filesystem::create_directories(folder.Path(file.output_folder));
      }
    }
    if (c.prepare) c.prepare(folder);
    std::optional<FailingSyncEnv> failing;
    if (c.failing_sync != nullptr) failing.emplace(folder.Path(c.failing_sync));
    CheckBatch(folder, c.files, failing ? static_cast<Env&>(*failing) : Env::Default());
    // The group whose sync failed never came to its renames.
    if (failing) EXPECT_EQ(failing->RenamesInFolder(), 0);
  }
}

// Tells, for each folder, how many files had been created in it when the
// handle of its group's shared sync was opened, and how often each handle
// synced; the handles sync through the Env's own.
class SyncOrderEnv final : public EnvWrapper {
 public:
  SyncOrderEnv() : EnvWrapper(Env::Default()) {}
  std::map<std::string, std::vector<int>> created_at_open;
  std::vector<int> syncs;

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    ++created_[FolderOf(path)];
    return EnvWrapper::CreateNew(path);
  }
  std::unique_ptr<FileSystemSync> OpenFileSystemSync(const std::string& folder) override {
    created_at_open[folder].push_back(created_[folder]);
    syncs.push_back(0);
    return std::make_unique<CountedSync>(Env::Default().OpenFileSystemSync(folder), syncs.back());
  }

 private:
  class CountedSync final : public FileSystemSync {
   public:
    CountedSync(std::unique_ptr<FileSystemSync> target, int& count)
        : target_(std::move(target)), count_(count) {}
    int Sync() override {
      ++count_;
      return target_ != nullptr ? target_->Sync() : -1;
    }

   private:
    std::unique_ptr<FileSystemSync> target_;
    int& count_;
  };
  std::map<std::string, int> created_;
};

// The shared sync tells the write-back failures met since its handle was
// opened: a group opens it before it creates any file of its own.
TEST(BatchRun, AGroupOpensItsSharedSyncBeforeItsFiles) {
  TempFolder folder;
  for (const char* name : {"one", "two"}) std::filesystem::create_directories(folder.Path(name));
  NoEventPump pump;
  RecordingLog log;
  RecordingWarnings warnings;
  std::vector<BatchFile> files;
  for (const char* name : {"one/a", "one/b", "two/c", "two/d"}) {
    const std::string input = folder.Path(std::string(name) + ".sim");
    testing::WriteBytes(input, kGood);
    files.push_back(
        {input, ShapefileOutput(folder.Path(std::string(name) + ".shp")), {log, warnings, pump}});
  }
  SyncOrderEnv env;
  RunBatch(std::move(files), ConversionOptions{.env = env},
           [](size_t index, std::exception_ptr failure) {
             EXPECT_EQ(failure, nullptr) << "file " << index;
           });
  const std::map<std::string, std::vector<int>> expected = {
      {FolderOf(folder.Path("one/a.shp")), {0}}, {FolderOf(folder.Path("two/c.shp")), {0}}};
  EXPECT_EQ(env.created_at_open, expected);
  EXPECT_EQ(env.syncs, (std::vector<int>{1, 1}));
}

#ifndef _WIN32
// An interruption during a file: the groups committed before stay whole,
// the group under way is as it was before the batch.
TEST(BatchRun, AnInterruptionKeepsTheGroupsCommitted) {
  TempFolder folder;
  for (const char* name : {"one", "two"}) std::filesystem::create_directories(folder.Path(name));
  NoEventPump pump;
  // Earlier outputs in the second folder, which the interruption keeps.
  testing::WriteBytes(folder.Path("earlier.sim"), kEarlier);
  for (const char* name : {"two/c.shp", "two/d.shp"}) {
    RecordingLog log;
    RecordingWarnings warnings;
    RunConversion(folder.Path("earlier.sim"), ShapefileOutput(folder.Path(name)),
                  {log, warnings, pump});
  }
  std::filesystem::remove(folder.Path("earlier.sim"));
  for (const char* name : {"a", "b", "c", "d"}) {
    testing::WriteBytes(folder.Path(std::string(name) + ".sim"), kGood);
  }
  const std::map<std::string, std::string> second_before =
      testing::FolderContent(folder.Path("two"));

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    InstallInterruptCleanup();
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump quiet;
    // The interruption comes in the middle of the fourth file.
    testing::CallbackPump interrupting(3, [] { raise(SIGTERM); });
    std::vector<BatchFile> files;
    files.push_back(
        {folder.Path("a.sim"), ShapefileOutput(folder.Path("one/a.shp")), {log, warnings, quiet}});
    files.push_back(
        {folder.Path("b.sim"), ShapefileOutput(folder.Path("one/b.shp")), {log, warnings, quiet}});
    files.push_back(
        {folder.Path("c.sim"), ShapefileOutput(folder.Path("two/c.shp")), {log, warnings, quiet}});
    files.push_back({folder.Path("d.sim"),
                     ShapefileOutput(folder.Path("two/d.shp")),
                     {log, warnings, interrupting}});
    RunBatch(std::move(files), {}, [](size_t, std::exception_ptr) {});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  TempFolder reference;
  testing::WriteBytes(reference.Path("a.sim"), kGood);
  RecordingLog log;
  RecordingWarnings warnings;
  RunConversion(reference.Path("a.sim"), ShapefileOutput(reference.Path("a.shp")),
                {log, warnings, pump});
  // A layer's bytes do not name it: both are the reference's.
  const std::vector<std::string> alone = testing::OutputFileNames("a");
  for (const char* name : {"a", "b"}) {
    const std::vector<std::string> written = testing::OutputFileNames(name);
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(testing::ReadBytes(folder.Path("one/" + written[i])),
                testing::ReadBytes(reference.Path(alone[i])))
          << written[i];
    }
  }
  EXPECT_TRUE(testing::FolderContent(folder.Path("two")) == second_before)
      << ::testing::PrintToString(testing::ListFiles(folder.Path("two")));
}
#endif

}  // namespace
}  // namespace vastrel
