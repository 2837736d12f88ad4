// The contract of Env::Default() on the platform it is built for (Linux or
// Windows): files and their positions, identity, renames, folders, the
// folder lock, unnamed files, pipes, links, the names the engine meets
// (Japanese, long, relative) and, on Windows, files that another program
// holds open. Each case works in a fresh folder made through the Env itself
// under its temporary folder, removed with everything in it at the end.
#include "engine/files/env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vastrel {
namespace {

// `name`, UTF-8, as std::filesystem takes it on either platform.
std::filesystem::path FileSystemPath(const std::string& name) {
  // The bytes go through char8_t because a path built from a u8string is read as UTF-8 on both
  // platforms. A plain char string would be taken in the active code page on Windows, and Japanese
  // names would come out wrong.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Removes the empty `folder`, for which the Env has no verb.
void RemoveEmptyFolder(const std::string& folder) {
#ifdef _WIN32
  const std::wstring name = L"\\\\?\\" + FileSystemPath(folder).make_preferred().wstring();
  RemoveDirectoryW(name.c_str());
#else
  rmdir(folder.c_str());
#endif
}

// Removes `folder` with everything in it through `env`, which reaches names
// longer than MAX_PATH, where mingw's std::filesystem does not.
void RemoveAll(Env& env, const std::string& folder) {
  // The names are collected before anything is removed, so the listing is not disturbed by the
  // removals. A failed ASSERT here returns only from this level of the recursion; the caller goes
  // on with its other names.
  std::vector<std::string> names;
  ASSERT_EQ(env.ListFolder(folder, &names), 0);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    FileStatus status;
    // Links are not followed, so a link to a folder is removed as a link. Following it would send
    // the recursion into the target and empty a folder that may lie outside the scratch folder.
    if (env.Status(path, &status, false) == 0 && status.IsFolder()) {
      RemoveAll(env, path);
    } else {
      EXPECT_EQ(env.Remove(path), 0);
    }
  }
  RemoveEmptyFolder(folder);
}

// Takes its argument by value and sorts that copy. Folder listings come in no promised order, so
// the tests compare sorted lists on both sides.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// What is left of `file` from its position.
std::string ReadRest(File& file) {
  std::string content;
  char buffer[4096];
  int64_t count;
  // The loop ends on 0, the end of the file, and on a negative count, a failure. The check after
  // it tells the two apart. Appending by count, not as a C string, keeps zero bytes in the
  // content.
  while ((count = file.Read(buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_EQ(count, 0) << "errno " << errno;
  return content;
}

// True only when the whole of `bytes` was written: a short count fails just as -1 does. Empty
// `bytes` needs a return of 0, which MakeFile() relies on for its empty files.
bool PutAt(File& file, std::string_view bytes, uint64_t offset) {
  return file.WriteAt(bytes.data(), bytes.size(), offset) == static_cast<int64_t>(bytes.size());
}

// GoogleTest builds a new fixture for each test, so `root_` starts empty and no test sees
// another's files. Locals of a test body, such as open files and locks, are destroyed before
// TearDown() removes the folder, which matters on Windows, where open files resist removal.
class EnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = env_.TemporaryFolder();
    if (base.empty()) base = "/tmp";  // where the POSIX engine goes without $TMPDIR
    // CreateFolder() fails on a taken name, so success means that the folder is new and belongs to
    // this test alone. The attempt number changes the name even if the clock has not moved between
    // two tries.
    for (int attempt = 0; root_.empty() && attempt < 100; ++attempt) {
      const std::string folder =
          base + "/vastrel-env-test-" + std::to_string(env_.FileClock()) + std::to_string(attempt);
      if (env_.CreateFolder(folder) == 0) root_ = folder;
    }
    // A fatal failure here makes GoogleTest skip the test body, so the bodies may take `root_` as
    // set.
    ASSERT_FALSE(root_.empty()) << "no scratch folder in " << base << ": errno " << errno;
  }

  void TearDown() override {
    // TearDown() runs even after SetUp() failed. Without this check RemoveAll() would then be
    // called on an empty name.
    if (!root_.empty()) RemoveAll(env_, root_);
  }

  std::string Path(std::string_view name) const { return root_ + "/" + std::string(name); }

  // The name must be free, since CreateNew() refuses a taken one. The ASSERTs end only this
  // helper, not the test that called it, which then goes on and fails at its own checks.
  void MakeFile(const std::string& path, std::string_view content) {
    const std::unique_ptr<File> file = env_.CreateNew(path);
    ASSERT_NE(file, nullptr) << path << ": errno " << errno;
    ASSERT_TRUE(PutAt(*file, content, 0));
    // The file is closed before the test uses its name, so that no handle of ours stands in the
    // way of a rename or removal on Windows, and an error reported only at closing is noticed.
    ASSERT_EQ(file->Close(), 0);
  }

  std::string Content(const std::string& path) {
    const std::unique_ptr<File> file = env_.OpenToRead(path);
    // The failure is returned as text instead of content, so the caller's EXPECT_EQ fails and
    // prints the errno beside what was expected.
    if (file == nullptr) return "<cannot open: errno " + std::to_string(errno) + ">";
    return ReadRest(*file);
  }

  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. StatusOf() is bound by the same rule.
    EXPECT_EQ(env_.ListFolder(folder, &names), 0) << folder << ": errno " << errno;
    return Sorted(names);
  }

  FileStatus StatusOf(const std::string& path, bool follow_links = true) {
    FileStatus status;
    EXPECT_EQ(env_.Status(path, &status, follow_links), 0) << path << ": errno " << errno;
    return status;
  }

  Env& env_ = Env::Default();
  std::string root_;
};

TEST_F(EnvTest, CreateNewMakesAnEmptyFileOnceOnly) {
  const std::unique_ptr<File> file = env_.CreateNew(Path("new"));
  ASSERT_NE(file, nullptr) << "errno " << errno;
  EXPECT_EQ(StatusOf(Path("new")).size, 0u);
  ASSERT_TRUE(PutAt(*file, "first", 0));

  // errno is cleared before a call that should fail, so that the number checked afterwards was set
  // by that call and is not left over from an earlier one. The other tests of failures do the
  // same.
  errno = 0;
  EXPECT_EQ(env_.CreateNew(Path("new")), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(file->Close(), 0);
  // The refused CreateNew() must not have emptied the file on its way to failing.
  EXPECT_EQ(Content(Path("new")), "first");
}

// As the copy of an input that can be read only once is written and read.
TEST_F(EnvTest, ReadKeepsItsOwnPositionThatWriteAtLeaves) {
  const std::unique_ptr<File> file = env_.CreateUnnamed(root_);
  ASSERT_NE(file, nullptr) << "errno " << errno;
  ASSERT_TRUE(PutAt(*file, "0123456789", 0));
  EXPECT_EQ(file->Position(), 0);

  char buffer[4];
  ASSERT_EQ(file->Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string_view(buffer, 4), "0123");
  EXPECT_EQ(file->Position(), 4);
  // The two writes turn "0123456789" into "01234567ab", then two zero bytes at 10 and 11, then
  // "end" at 12 to 14: 15 bytes in all. The reading position stays at 4 throughout.
  ASSERT_TRUE(PutAt(*file, "ab", 8));
  ASSERT_TRUE(PutAt(*file, "end", 12));  // past the end: a hole of zeros
  EXPECT_EQ(file->Position(), 4);

  // From position 4 there remain "4567", "ab", two zeros and "end", 4 + 2 + 2 + 3 = 11 bytes. The
  // length is given because a string made from the literal alone would stop at the first zero.
  EXPECT_EQ(ReadRest(*file), std::string("4567ab\0\0end", 11));
  EXPECT_EQ(file->Position(), 15);
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0);
  // Seek() returns the new position, and works after the end was reached: the two bytes at offset
  // 2 are "23", untouched by the later writes.
  EXPECT_EQ(file->Seek(2), 2);
  ASSERT_EQ(file->Read(buffer, 2), 2);
  EXPECT_EQ(std::string_view(buffer, 2), "23");
  EXPECT_EQ(file->Sync(), 0);
  file->StartSync(0, 15);
  EXPECT_EQ(file->Close(), 0);
}

TEST_F(EnvTest, CreateOrEmptyEmptiesTheSameFileOrMakesOne) {
  MakeFile(Path("settings"), "old settings");
  const FileStatus before = StatusOf(Path("settings"));
  {
    const std::unique_ptr<File> file = env_.CreateOrEmpty(Path("settings"));
    ASSERT_NE(file, nullptr) << "errno " << errno;
    FileStatus emptied;
    ASSERT_EQ(file->Status(&emptied), 0);
    EXPECT_EQ(emptied.size, 0u);
    // The same identity shows that the file was emptied in place and not replaced by a new one
    // under its name.
    EXPECT_TRUE(emptied.SameFileAs(before));
    // Three bytes are written over what were twelve. Had the old content stayed, the file would
    // now read "new settings", which the check after this block would catch.
    ASSERT_TRUE(PutAt(*file, "new", 0));
  }
  EXPECT_EQ(Content(Path("settings")), "new");

  const std::unique_ptr<File> made = env_.CreateOrEmpty(Path("made"));
  ASSERT_NE(made, nullptr) << "errno " << errno;
  EXPECT_TRUE(StatusOf(Path("made")).IsRegular());
}

// Windows's own stat() gives every file the inode 0; the Env must not.
TEST_F(EnvTest, StatusTellsFilesApartAndAgreesAcrossOpens) {
  MakeFile(Path("one"), "12345");
  MakeFile(Path("two"), "1");
  ASSERT_EQ(env_.CreateFolder(Path("folder")), 0);

  const FileStatus one = StatusOf(Path("one"));
  const FileStatus two = StatusOf(Path("two"));
  EXPECT_FALSE(one.SameFileAs(two));
  EXPECT_FALSE(one.SameFileAs(StatusOf(Path("folder"))));
  EXPECT_TRUE(one.IsRegular());
  EXPECT_EQ(one.size, 5u);
  EXPECT_TRUE(StatusOf(Path("folder")).IsFolder());

  const std::unique_ptr<File> first = env_.OpenToRead(Path("one"));
  // The second open does not follow links. For a plain file that must make no difference, so both
  // handles have to report the identity that Status() gave by name.
  const std::unique_ptr<File> second = env_.OpenToRead(Path("one"), false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  FileStatus through_first, through_second;
  ASSERT_EQ(first->Status(&through_first), 0);
  ASSERT_EQ(second->Status(&through_second), 0);
  EXPECT_TRUE(through_first.SameFileAs(one));
  EXPECT_TRUE(through_second.SameFileAs(one));
  // The time must also agree between the two ways of asking, by name and through an open file, or
  // comparing stamps from different sources would mislead.
  EXPECT_EQ(through_first.modified, one.modified);
}

// A folder opens as a file does, and says what it is; the engine tells the
// user so.
TEST_F(EnvTest, FolderOpensToReadAndTellsItIsAFolder) {
  ASSERT_EQ(env_.CreateFolder(Path("folder")), 0);
  const std::unique_ptr<File> folder = env_.OpenToRead(Path("folder"));
  ASSERT_NE(folder, nullptr) << "errno " << errno;
  FileStatus status;
  ASSERT_EQ(folder->Status(&status), 0);
  EXPECT_TRUE(status.IsFolder());
  EXPECT_TRUE(status.SameFileAs(StatusOf(Path("folder"))));
}

// The engine takes the temporaries stamped before its lock's clock reading
// for those of a run that is over.
TEST_F(EnvTest, FileClockNeverRunsAheadOfTheStampOfALaterWrite) {
  // The clock is read first and the file written afterwards. Equality is allowed because both may
  // fall within one tick; what must not happen is a clock finer than the file stamps reading ahead
  // of them.
  const int64_t before = env_.FileClock();
  MakeFile(Path("stamped"), "content");
  EXPECT_LE(before, StatusOf(Path("stamped")).modified);
}

TEST_F(EnvTest, RenameReplacesAndTheFileKeepsItsIdentity) {
  MakeFile(Path("layer.tmp"), "new layer");
  MakeFile(Path("layer"), "old layer");
  // Taken before the rename, as the name "layer.tmp" is gone after it. The identity found under
  // "layer" must be this one and not that of the file replaced.
  const FileStatus moved = StatusOf(Path("layer.tmp"));

  ASSERT_EQ(env_.Rename(Path("layer.tmp"), Path("layer")), 0) << "errno " << errno;
  EXPECT_EQ(Content(Path("layer")), "new layer");
  EXPECT_TRUE(StatusOf(Path("layer")).SameFileAs(moved));
  EXPECT_EQ(Names(root_), std::vector<std::string>{"layer"});
}

TEST_F(EnvTest, RenameNoReplaceLeavesATakenNameAlone) {
  MakeFile(Path("from"), "from");
  MakeFile(Path("taken"), "taken");
  errno = 0;
  const int refused = env_.RenameNoReplace(Path("from"), Path("taken"));
  // EINVAL means that the file system has no rename that checks and moves in one step. The test is
  // then skipped, since there is nothing to hold the Env to; any other failure has to be EEXIST.
  if (refused != 0 && errno == EINVAL) GTEST_SKIP() << "this file system cannot tell in one step";
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Content(Path("from")), "from");
  EXPECT_EQ(Content(Path("taken")), "taken");

  ASSERT_EQ(env_.RenameNoReplace(Path("from"), Path("free")), 0) << "errno " << errno;
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"free", "taken"}));
  EXPECT_EQ(Content(Path("free")), "from");
}

// Windows cannot swap two names: the engine then steps the old file aside.
TEST_F(EnvTest, ExchangeSwapsTheNamesOrLeavesBothAsTheyWere) {
  MakeFile(Path("a"), "first");
  MakeFile(Path("b"), "second");
  errno = 0;
  if (env_.Exchange(Path("a"), Path("b")) == 0) {
    EXPECT_EQ(Content(Path("a")), "second");
    EXPECT_EQ(Content(Path("b")), "first");
  } else {
    // EINVAL is the one failure accepted, and then neither name may have moved. Either outcome
    // passes, but a half-done exchange does not.
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(Content(Path("a")), "first");
    EXPECT_EQ(Content(Path("b")), "second");
  }
}

TEST_F(EnvTest, FoldersListTheirNamesAndRemoveTakesOne) {
  // A new folder lists nothing at all, so the entries "." and ".." must not be reported.
  // RemoveAll() depends on this too, or its recursion would never end.
  EXPECT_EQ(Names(root_), std::vector<std::string>{});
  MakeFile(Path("a.shp"), "");
  MakeFile(Path("b.dbf"), "");
  ASSERT_EQ(env_.CreateFolder(Path("out")), 0) << "errno " << errno;
  MakeFile(Path("out/c.shx"), "");
  // Only the folder's own entries are listed: "out" appears, but not the "c.shx" inside it.
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"a.shp", "b.dbf", "out"}));
  EXPECT_EQ(Names(Path("out")), std::vector<std::string>{"c.shx"});
  EXPECT_EQ(Names(Path("out/")), std::vector<std::string>{"c.shx"});

  ASSERT_EQ(env_.Remove(Path("a.shp")), 0) << "errno " << errno;
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"b.dbf", "out"}));
  EXPECT_EQ(env_.SyncFolder(root_), 0);
}

// Every failure with the POSIX number the engine's messages are chosen by.
TEST_F(EnvTest, FailuresGiveThePosixNumbers) {
  MakeFile(Path("file"), "x");
  ASSERT_EQ(env_.CreateFolder(Path("folder")), 0);
  struct Case {
    const char* what;
    // Returns true when the call failed. The file and lock cases turn a null pointer into true,
    // the others compare the returned int with 0.
    std::function<bool(Env&)> fails;
    int error;
  };
  // Shared by the cases below, which capture them by reference, so they must outlive the array.
  // Their content is not looked at, only whether the call fails.
  FileStatus status;
  std::vector<std::string> names;
  const Case cases[] = {
      {"OpenToRead of an empty name", [&](Env& env) { return !env.OpenToRead(""); }, ENOENT},
      {"OpenToRead of a missing file", [&](Env& env) { return !env.OpenToRead(Path("missing")); },
       ENOENT},
      {"OpenToRead in a missing folder",
       [&](Env& env) { return !env.OpenToRead(Path("missing/file")); }, ENOENT},
      {"CreateNew of a file's name", [&](Env& env) { return !env.CreateNew(Path("file")); },
       EEXIST},
      {"CreateNew of a folder's name", [&](Env& env) { return !env.CreateNew(Path("folder")); },
       EEXIST},
      {"CreateNew in a missing folder",
       [&](Env& env) { return !env.CreateNew(Path("missing/file")); }, ENOENT},
      {"CreateOrEmpty of a folder", [&](Env& env) { return !env.CreateOrEmpty(Path("folder")); },
       EISDIR},
      {"CreateFolder of a taken name",
       [&](Env& env) { return env.CreateFolder(Path("folder")) != 0; }, EEXIST},
      {"Status of a missing file",
       [&](Env& env) { return env.Status(Path("missing"), &status, true) != 0; }, ENOENT},
      {"Rename of a missing file",
       [&](Env& env) { return env.Rename(Path("missing"), Path("file")) != 0; }, ENOENT},
      {"Rename of a file onto a folder",
       [&](Env& env) { return env.Rename(Path("file"), Path("folder")) != 0; }, EISDIR},
      {"Remove of a missing file", [&](Env& env) { return env.Remove(Path("missing")) != 0; },
       ENOENT},
      {"Remove of a folder", [&](Env& env) { return env.Remove(Path("folder")) != 0; }, EISDIR},
      {"ListFolder of a missing folder",
       [&](Env& env) { return env.ListFolder(Path("missing"), &names) != 0; }, ENOENT},
      {"ListFolder of a file", [&](Env& env) { return env.ListFolder(Path("file"), &names) != 0; },
       ENOTDIR},
      {"LockFolder of a missing folder",
       [&](Env& env) { return !env.LockFolder(Path("missing"), false); }, ENOENT},
  };
  // All the cases run on the same "file" and "folder", so each refused call must leave both as
  // they were. Renaming a missing file onto "file", for one, must not remove "file" first. The
  // checks after the loop confirm it.
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_TRUE(c.fails(env_)) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
  }
  EXPECT_EQ(Content(Path("file")), "x");
  EXPECT_TRUE(StatusOf(Path("folder")).IsFolder());
}

TEST_F(EnvTest, FolderLockKeepsOutEveryOtherHolderAndLeavesNothing) {
  ASSERT_EQ(env_.CreateFolder(Path("other")), 0);
  const std::vector<std::string> before = Names(root_);
  std::unique_ptr<FolderLock> held = env_.LockFolder(root_, false);
  ASSERT_NE(held, nullptr) << "errno " << errno;

  errno = 0;
  // The second attempt comes from the same process and must still be refused. Locks that belong to
  // a process, as POSIX fcntl() record locks do, would let it through.
  EXPECT_EQ(env_.LockFolder(root_, false), nullptr);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // The lock returned here is a temporary and is released at the end of the statement. It shows
  // that a lock on one folder does not block its subfolder.
  EXPECT_NE(env_.LockFolder(Path("other"), false), nullptr) << "errno " << errno;

  held.reset();
  // Compared after the release: whatever the lock may have put in the folder has to be gone with
  // it.
  EXPECT_EQ(Names(root_), before);
  EXPECT_NE(env_.LockFolder(root_, false), nullptr) << "errno " << errno;
}

// Where the lock file cannot be made in a folder that takes files, runs
// there go unlocked, and the engine says so.
TEST_F(EnvTest, FolderThatTakesNoLockFileHasNoLocksOnWindows) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX locks the folder itself, which needs no file";
#else
  // A folder already bearing the lock file's name prevents that file from being made, which brings
  // about the case under test.
  ASSERT_EQ(env_.CreateFolder(Path(".vastrel-lock")), 0);
  errno = 0;
  EXPECT_EQ(env_.LockFolder(root_, false), nullptr);
  EXPECT_EQ(errno, ENOLCK);
#endif
}

// The Env is called from this one thread meanwhile; the holder only lets go.
TEST_F(EnvTest, WaitingLockIsTakenOnceTheHolderLetsGo) {
  std::unique_ptr<FolderLock> held = env_.LockFolder(root_, false);
  ASSERT_NE(held, nullptr) << "errno " << errno;
  // Atomic because this thread reads it while the waiter may be writing it.
  std::atomic<bool> taken = false;
  std::thread waiter([&] { taken = env_.LockFolder(root_, true) != nullptr; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // This can fail only if the lock was really taken too early: a waiter that is slow to start also
  // leaves the flag false. It is an EXPECT because returning from the test with the thread
  // unjoined would end the program.
  EXPECT_FALSE(taken) << "taken while another held it";
  held.reset();
  // The join comes before the last check, so the waiter has certainly stored its result. It
  // returns only if the waiting call wakes up after the release; otherwise the test hangs here.
  waiter.join();
  EXPECT_TRUE(taken);
}

TEST_F(EnvTest, UnnamedFileReadsBackAndIsGoneOnceClosed) {
  const std::vector<std::string> before = Names(root_);
  const std::unique_ptr<File> file = env_.CreateUnnamed(root_);
  ASSERT_NE(file, nullptr) << "errno " << errno;
  ASSERT_TRUE(PutAt(*file, "copy of a pipe", 0));
  // Reading starts at 0 although 14 bytes were just written, because WriteAt() does not move the
  // position. No Seek() is needed in between.
  EXPECT_EQ(ReadRest(*file), "copy of a pipe");
  FileStatus status;
  ASSERT_EQ(file->Status(&status), 0);
  EXPECT_TRUE(status.IsRegular());
  EXPECT_EQ(status.size, 14u);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(Names(root_), before);
}

// Names reach the system as UTF-8 (bytes, on Linux) and come back the same.
TEST_F(EnvTest, JapaneseNamesRoundTrip) {
  const std::string folder = "出力フォルダ";
  const std::string layer = "測点_sym.shp";
  ASSERT_EQ(env_.CreateFolder(Path(folder)), 0) << "errno " << errno;
  MakeFile(Path(folder + "/" + layer), "点");
  MakeFile(Path("画地.sim"), "G00");
  // The expected names go through Sorted() as well, so the test does not depend on how these
  // characters are ordered by their bytes.
  EXPECT_EQ(Names(root_), Sorted({folder, "画地.sim"}));
  EXPECT_EQ(Names(Path(folder)), std::vector<std::string>{layer});
  EXPECT_EQ(Content(Path(folder + "/" + layer)), "点");
  ASSERT_EQ(env_.Rename(Path("画地.sim"), Path("画地一.sim")), 0) << "errno " << errno;
  EXPECT_EQ(Names(root_), Sorted({folder, "画地一.sim"}));
}

// Beyond Windows's MAX_PATH of 260 characters.
TEST_F(EnvTest, LongNamesWork) {
  std::string folder = root_;
  for (const char letter : {'a', 'b', 'c'}) {
    folder += "/" + std::string(100, letter);
    ASSERT_EQ(env_.CreateFolder(folder), 0) << "errno " << errno;
  }
  const std::string file = folder + "/" + std::string(60, 'd') + ".shp";
  // Three folders of 101 characters with their slashes make 303, and the file adds 1 + 60 + 4 =
  // 65, so the path has 368 before `root_` is counted. Each single name stays well below the usual
  // limit of 255.
  ASSERT_GT(file.size(), 360u);
  MakeFile(file, "deep");
  EXPECT_EQ(Content(file), "deep");
  EXPECT_EQ(StatusOf(file).size, 4u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{std::string(60, 'd') + ".shp"});
  ASSERT_EQ(env_.Rename(file, folder + "/moved"), 0) << "errno " << errno;
  // Locks and unnamed files may need a path of their own inside the folder, so they are tried at
  // this depth too and not only plain files.
  EXPECT_NE(env_.LockFolder(folder, false), nullptr) << "errno " << errno;
  const std::unique_ptr<File> unnamed = env_.CreateUnnamed(folder);
  EXPECT_NE(unnamed, nullptr) << "errno " << errno;
  EXPECT_EQ(env_.Remove(folder + "/moved"), 0) << "errno " << errno;
}

// The working folder set to another for its lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) {
    std::filesystem::current_path(FileSystemPath(folder));
  }
  // Goes back to the folder that was current at construction. `before_` is initialised before the
  // constructor's body runs, so it holds the old folder and not the new one.
  ~WorkingFolder() { std::filesystem::current_path(before_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  const std::filesystem::path before_ = std::filesystem::current_path();
};

// A name without a folder is in the working folder.
TEST_F(EnvTest, RelativeNamesStartAtTheWorkingFolder) {
  {
    // The inner block restores the working folder before TearDown(), since Windows does not remove
    // a folder that is some process's working folder. It also leaves the last check to an absolute
    // name.
    const WorkingFolder working(root_);
    MakeFile("relative.txt", "here");
    ASSERT_EQ(env_.CreateFolder("sub"), 0) << "errno " << errno;
    ASSERT_EQ(env_.Rename("relative.txt", "sub/relative.txt"), 0) << "errno " << errno;
    EXPECT_EQ(Names("."), std::vector<std::string>{"sub"});
    EXPECT_TRUE(StatusOf("sub/relative.txt").SameFileAs(StatusOf(Path("sub/relative.txt"))));
  }
  EXPECT_EQ(Content(Path("sub/relative.txt")), "here");
}

TEST_F(EnvTest, BothSeparatorsSeparateOnWindows) {
#ifndef _WIN32
  // GTEST_SKIP() returns from the test, so on POSIX the lines below are compiled but not run.
  GTEST_SKIP() << "'\\' is a character of a name on POSIX";
#endif
  ASSERT_EQ(env_.CreateFolder(Path("sub")), 0);
  MakeFile(Path("sub\\back"), "back");
  EXPECT_EQ(Names(Path("sub")), std::vector<std::string>{"back"});
  EXPECT_EQ(Content(Path("sub/back")), "back");
}

// A pipe at a name, written once and closed by WriteAndClose().
class NamedPipe {
 public:
  explicit NamedPipe(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    // Windows keeps pipe names in a space of their own, outside any folder, so the process id
    // keeps test programs running side by side apart. On POSIX the pipe lies in `folder` and is
    // removed with it.
    name_ = "\\\\.\\pipe\\vastrel-env-test-" + std::to_string(GetCurrentProcessId());
    writer_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               4096, 4096, 0, nullptr);
    // CreateNamedPipeA() reports failure with INVALID_HANDLE_VALUE, while this class marks a
    // closed pipe with null, so IsOpen() needs the one turned into the other.
    if (writer_ == INVALID_HANDLE_VALUE) writer_ = nullptr;
#else
    name_ = folder + "/pipe";
    // Open for both, so that neither this nor the reader's open waits (Linux).
    if (mkfifo(name_.c_str(), 0600) == 0) writer_ = open(name_.c_str(), O_RDWR);
#endif
  }
  ~NamedPipe() { Close(); }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  bool IsOpen() const { return writer_ != kClosed; }
  const std::string& Name() const { return name_; }

  // The reader must have opened the pipe already: on Windows ConnectNamedPipe() would otherwise
  // wait for one. The test reads only afterwards, on the same thread, so `text` must fit into the
  // pipe's buffer or the write would block.
  bool WriteAndClose(std::string_view text) {
#ifdef _WIN32
    DWORD written = 0;
    // A reader that opened the pipe before this call makes ConnectNamedPipe() return false with
    // ERROR_PIPE_CONNECTED. That is the usual course in the test below and counts as connected.
    const bool connected =
        ConnectNamedPipe(writer_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    const bool wrote = connected && WriteFile(writer_, text.data(), static_cast<DWORD>(text.size()),
                                              &written, nullptr);
#else
    const bool wrote =
        write(writer_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
#endif
    // The reader meets the end of its input only once the writing end is closed. Left open,
    // ReadRest() would wait for more after the last byte.
    Close();
    return wrote;
  }

 private:
#ifdef _WIN32
  static constexpr HANDLE kClosed = nullptr;
  void Close() {
    if (writer_ != kClosed) CloseHandle(writer_);
    // Marking the handle as closed lets the destructor call Close() again after WriteAndClose()
    // without closing it twice.
    writer_ = kClosed;
  }
  HANDLE writer_ = kClosed;
#else
  static constexpr int kClosed = -1;
  void Close() {
    if (writer_ != kClosed) close(writer_);
    writer_ = kClosed;
  }
  int writer_ = kClosed;
#endif
  std::string name_;
};

TEST_F(EnvTest, PipeReadsAsItComesAndHasNoPosition) {
  NamedPipe pipe(root_);
  ASSERT_TRUE(pipe.IsOpen());
  // Opened before anything is written. On POSIX this open end also keeps the bytes in the pipe
  // after the writer has closed.
  const std::unique_ptr<File> file = env_.OpenToRead(pipe.Name());
  ASSERT_NE(file, nullptr) << "errno " << errno;
  ASSERT_TRUE(pipe.WriteAndClose("G00,01,site,\r\n"));

  errno = 0;
  // Asking for the position and seeking must fail without consuming input: the whole text is still
  // expected at the end of the test.
  EXPECT_EQ(file->Position(), -1);
  EXPECT_EQ(errno, ESPIPE);
  errno = 0;
  EXPECT_EQ(file->Seek(0), -1);
  EXPECT_EQ(errno, ESPIPE);
  FileStatus status;
  ASSERT_EQ(file->Status(&status), 0);
  EXPECT_FALSE(status.IsRegular());
  EXPECT_FALSE(status.IsFolder());
  EXPECT_EQ(ReadRest(*file), "G00,01,site,\r\n");
}

// A link, or false where this system will not make one here (Windows asks
// for a privilege or the developer mode; wine makes none).
bool MakeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  const std::wstring wide_link = FileSystemPath(link).make_preferred().wstring();
  const std::wstring wide_target = FileSystemPath(target).make_preferred().wstring();
  // The attributes are asked for as well, so a call that claims success without leaving a link
  // counts as none. They are those of the link itself, so a dangling link passes too.
  return CreateSymbolicLinkW(wide_link.c_str(), wide_target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
         GetFileAttributesW(wide_link.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

TEST_F(EnvTest, LinksAreFollowedOnlyWhereAsked) {
  MakeFile(Path("target"), "target");
  if (!MakeLink(Path("target"), Path("link")) || !MakeLink(Path("missing"), Path("dangling"))) {
    GTEST_SKIP() << "this system makes no symbolic link here";
  }
  EXPECT_EQ(Content(Path("link")), "target");
  EXPECT_TRUE(StatusOf(Path("link")).SameFileAs(StatusOf(Path("target"))));
  EXPECT_TRUE(StatusOf(Path("link"), false).IsLink());
  EXPECT_TRUE(StatusOf(Path("dangling"), false).IsLink());

  struct Case {
    const char* what;
    std::function<bool(Env&)> fails;
    int error;
  };
  const Case cases[] = {
      {"OpenToRead not following", [&](Env& env) { return !env.OpenToRead(Path("link"), false); },
       ELOOP},
      {"CreateOrEmpty of a link", [&](Env& env) { return !env.CreateOrEmpty(Path("link")); },
       ELOOP},
      {"CreateOrEmpty of a dangling link",
       [&](Env& env) { return !env.CreateOrEmpty(Path("dangling")); }, ELOOP},
      {"CreateNew of a link", [&](Env& env) { return !env.CreateNew(Path("link")); }, EEXIST},
      {"CreateNew of a dangling link", [&](Env& env) { return !env.CreateNew(Path("dangling")); },
       EEXIST},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_TRUE(c.fails(env_)) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
  }
  // The refused calls must neither have emptied the target through the link nor, as the next check
  // shows, created a file where the dangling link points.
  EXPECT_EQ(Content(Path("target")), "target");
  FileStatus missing;
  EXPECT_NE(env_.Status(Path("missing"), &missing, false), 0) << "made through the dangling link";
}

#ifdef _WIN32
// `path` opened as most programs open a file they read, sharing reading and
// writing but not its deletion.
class HeldByAnotherProgram {
 public:
  // FILE_SHARE_DELETE is left out on purpose: without it Windows refuses to delete, rename or
  // replace the file for as long as this handle is open.
  explicit HeldByAnotherProgram(const std::string& path)
      : handle_(CreateFileW(FileSystemPath(path).wstring().c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~HeldByAnotherProgram() { LetGo(); }
  HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
  HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

  bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }
  // May be called more than once: the handle is reset after closing, so the destructor does
  // nothing after an early release.
  void LetGo() {
    if (IsHeld()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};
#endif

// QGIS holds the layers it shows: replacing or removing one fails, after
// the Env's retries, with the number that says the file is in use.
TEST_F(EnvTest, FileHeldByAnotherProgramIsNotReplacedOnWindows) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX replaces and removes an open file";
#else
  MakeFile(Path("layer.shp"), "shown in QGIS");
  MakeFile(Path("layer.shp.new"), "new layer");
  HeldByAnotherProgram held(Path("layer.shp"));
  ASSERT_TRUE(held.IsHeld());

  errno = 0;
  EXPECT_EQ(env_.Rename(Path("layer.shp.new"), Path("layer.shp")), -1);
  EXPECT_EQ(errno, EBUSY);
  errno = 0;
  EXPECT_EQ(env_.Remove(Path("layer.shp")), -1);
  EXPECT_EQ(errno, EBUSY);
  held.LetGo();
  // Both files must have kept name and content: a rename that gives up may not have removed the
  // old layer or lost the new one.
  EXPECT_EQ(Content(Path("layer.shp")), "shown in QGIS");
  EXPECT_EQ(Content(Path("layer.shp.new")), "new layer");
#endif
}

// A virus scanner holds a new file for a moment after it is written.
TEST_F(EnvTest, FileHeldForAMomentIsReplacedOnWindows) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX replaces an open file at once";
#else
  MakeFile(Path("layer.shp"), "old layer");
  MakeFile(Path("layer.shp.new"), "new layer");
  // Here the file being moved is held, not the one being replaced, so the rename has to cope with
  // a hold on its source as well.
  HeldByAnotherProgram held(Path("layer.shp.new"));
  ASSERT_TRUE(held.IsHeld());
  std::thread scanner([&] {
    // The rename starts while the file is still held, so it succeeds only if the Env keeps trying
    // for longer than these 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.LetGo();
  });
  // EXPECT lets the test reach the join even when the rename fails. Leaving earlier would destroy
  // a running thread, which ends the program, and `held` while the thread still uses it.
  EXPECT_EQ(env_.Rename(Path("layer.shp.new"), Path("layer.shp")), 0) << "errno " << errno;
  scanner.join();
  EXPECT_EQ(Content(Path("layer.shp")), "new layer");
#endif
}

}  // namespace
}  // namespace vastrel
