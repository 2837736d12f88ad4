/*
 * Exercises SaveSettings and LoadSettings on real files, comparing both the names that come back
 * and the exact bytes on disk. Each test gets its own temporary folder from the fixture, so no
 * settings file carries over from one test to the next. Expected contents are built by FreshFile,
 * and tests that start from an existing file write it first, save over it and compare what is
 * left. Refused saves are turned into their message by RefusalOf, after which the old bytes and
 * the folder's listing are compared. One test passes its own Env to make a write fail partway
 * through a save.
 */
#include "ui/core/settings_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::ListFiles;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Section and key names as the file holds them (Shift_JIS).
const std::string kInputSection = "\x95\xCF\x8A\xB7\x91\x4F";         // 変換前
const std::string kOutputSection = "\x95\xCF\x8A\xB7\x8C\xE3";        // 変換後
const std::string kKey = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC";  // ファイル名
const std::string kInputHeader = "[" + kInputSection + "]";
const std::string kOutputHeader = "[" + kOutputSection + "]";

// The output section comes last, so a test can append a line to this text and have it belong to
// that section. Empty names still give their "key=" lines.
std::string FreshFile(const std::string& input, const std::string& output) {
  return kInputHeader + "\r\n" + kKey + "=" + input + "\r\n" + kOutputHeader + "\r\n" + kKey + "=" +
         output + "\r\n";
}

// A file that cannot be examined gives 0, which differs from every mode expected here, so a
// missing file fails the comparison.
mode_t PermissionsOf(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return 0;
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky, so
  // a stray special bit would also fail a test.
  return status.st_mode & 07777;
}

class SettingsFile : public ::testing::Test {
 protected:
  // The message of the failure that SaveSettings raises, "" when it saves.
  std::string RefusalOf(const std::string& path, const StoredSettings& names,
                        Env& env = Env::Default()) {
    try {
      SaveSettings(path, names, env);
    } catch (const Failure& failure) {
      // Only a Failure becomes a message; an exception of another type leaves the helper and fails
      // the test.
      return failure.what();
    }
    return "";
  }

  TempFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  const std::string path_ = folder_.Path("vastrel.ini");
};

void ExpectNames(const StoredSettings& names, const std::string& input, const std::string& output) {
  EXPECT_EQ(names.input, input);
  EXPECT_EQ(names.output, output);
}

TEST_F(SettingsFile, NamesComeBackAsSaved) {
  // The cases are saved over one another in the same file, so order matters: the short names after
  // the two of 2047 bytes show that nothing of a longer file stays behind. 2047 bytes is also the
  // longest value that loads whole.
  const StoredSettings cases[] = {
      {"/home/user/測量/site.sim", "/home/user/出力/site.shp"},
      // Shift_JIS bytes, one of them a trail byte 5C ('\').
      {"D:\\\x91\xAA\x97\xCA\\\x95\x5C.sim", "D:\\\x8F\x6F\x97\xCD\\a.shp"},
      {"", ""},
      {"", "/data/out.shp"},
      {"/data/a=b;c[d].sim", "[lots]=1;x"},
      {std::string(2047, 'n'), std::string(2047, 'o')},
      {"/back/to/short.sim", "/back/to/short.shp"},
  };
  for (const StoredSettings& names : cases) {
    // The cut keeps a 2047-byte name from flooding the failure output.
    SCOPED_TRACE("input: " + names.input.substr(0, 40));
    SaveSettings(path_, names);
    ExpectNames(LoadSettings(path_), names.input, names.output);
  }
  EXPECT_EQ(ListFiles(folder_.Root()), std::vector<std::string>{"vastrel.ini"});
}

TEST_F(SettingsFile, FreshFileHoldsBothSectionsInShiftJis) {
  SaveSettings(path_, {"/data/site.sim", "/data/site.shp"});
  EXPECT_EQ(ReadBytes(path_), FreshFile("/data/site.sim", "/data/site.shp"));

  // Without the removal the second save would only change the lines of the first instead of making
  // a file.
  std::filesystem::remove(path_);
  SaveSettings(path_, {"", ""});
  EXPECT_EQ(ReadBytes(path_), FreshFile("", ""));
}

TEST_F(SettingsFile, SaveKeepsEveryOtherLine) {
  // The input section has its key, with blanks around it, and the output section has none. The
  // lone LF after "Other=x" and the unended last line are there to be kept as they are.
  const std::string before = "; Vastrel\r\n[Window]\r\nLeft=10\r\n\r\n" + kInputHeader +
                             "\r\nMode=1\r\n  " + kKey +
                             " = old.sim  \r\n; last used\r\nOther=x\n" + kOutputHeader +
                             "\r\nZoom=2\r\n\r\n[Tail]\r\nKey=v";
  // The existing key line is rewritten without its blanks and stays in place. The missing one goes
  // after "Zoom=2", ahead of the blank line that separates the next section.
  const std::string after = "; Vastrel\r\n[Window]\r\nLeft=10\r\n\r\n" + kInputHeader +
                            "\r\nMode=1\r\n" + kKey + "=new.sim\r\n; last used\r\nOther=x\n" +
                            kOutputHeader + "\r\nZoom=2\r\n" + kKey +
                            "=new.shp\r\n\r\n[Tail]\r\nKey=v";
  WriteBytes(path_, before);
  ExpectNames(LoadSettings(path_), "old.sim", "");

  SaveSettings(path_, {"new.sim", "new.shp"});
  EXPECT_EQ(ReadBytes(path_), after);
  // Saving the same names again must change no byte: no second key and no further blank line.
  SaveSettings(path_, {"new.sim", "new.shp"});
  EXPECT_EQ(ReadBytes(path_), after);
  ExpectNames(LoadSettings(path_), "new.sim", "new.shp");
}

TEST_F(SettingsFile, CoordinateSystemHasAKeyOnlyWhileThereIsOne) {
  const std::string kCoordinateKey = "\x8D\xC0\x95\x57\x8C\x6E";  // 座標系
  SaveSettings(path_, {"a.sim", "a.shp", 6677});
  EXPECT_EQ(ReadBytes(path_), FreshFile("a.sim", "a.shp") + kCoordinateKey + "=EPSG:6677\r\n");
  EXPECT_EQ(LoadSettings(path_).epsg_code, 6677);
  // The new code is a digit longer than the old one, and it must replace the line rather than add
  // another.
  SaveSettings(path_, {"a.sim", "a.shp", 30161});
  EXPECT_EQ(ReadBytes(path_), FreshFile("a.sim", "a.shp") + kCoordinateKey + "=EPSG:30161\r\n");

  // Without one, every line of the key goes and the file is as if it never had one.
  WriteBytes(path_, ReadBytes(path_) + kCoordinateKey + "=EPSG:1\r\n");
  // The file holds the key twice here, EPSG:30161 and EPSG:1, so removing just the first would
  // leave a code to be loaded.
  SaveSettings(path_, {"a.sim", "a.shp"});
  EXPECT_EQ(ReadBytes(path_), FreshFile("a.sim", "a.shp"));
  EXPECT_EQ(LoadSettings(path_).epsg_code, std::nullopt);

  // No value, no prefix, no digits, a letter among the digits, and free text: each loads as no
  // coordinate system, not as a failure or as a partial number such as 66.
  for (const char* value : {"", "6677", "EPSG:", "EPSG:66x7", "第 IX 系"}) {
    WriteBytes(path_, FreshFile("a.sim", "a.shp") + kCoordinateKey + "=" + value + "\r\n");
    EXPECT_EQ(LoadSettings(path_).epsg_code, std::nullopt) << value;
  }
}

TEST_F(SettingsFile, MissingSectionIsAddedAtTheEnd) {
  // The last line has no line break of its own.
  WriteBytes(path_, kInputHeader + "\r\n" + kKey + "=a.sim");
  ExpectNames(LoadSettings(path_), "a.sim", "");

  // The save has to end the "b.sim" line before adding the output header, or the header would
  // become part of the name.
  SaveSettings(path_, {"b.sim", "b.shp"});
  EXPECT_EQ(ReadBytes(path_), FreshFile("b.sim", "b.shp"));
}

TEST_F(SettingsFile, LoadFollowsTheUsualIniConventions) {
  struct LoadCase {
    const char* what;
    std::string content;
    std::string input;
    std::string output;
  };
  // Where a case expects "", the key is missing, commented out or in another section; a "no" in
  // the result shows that a wrong line was taken.
  const LoadCase cases[] = {
      {"LF line breaks", kInputHeader + "\n" + kKey + "=a\n" + kOutputHeader + "\n" + kKey + "=b\n",
       "a", "b"},
      {"CR line breaks", kInputHeader + "\r" + kKey + "=a\r" + kOutputHeader + "\r" + kKey + "=b",
       "a", "b"},
      {"blanks around names and '='", " [ " + kInputSection + "\t]\r\n\t" + kKey + " =\ta \t\r\n",
       "a", ""},
      {"blank and comment lines",
       "\r\n; note\r\n" + kInputHeader + "\r\n\r\n;" + kKey + "=no\r\n" + kKey + "=a\r\n", "a", ""},
      {"key outside its section",
       kKey + "=no\r\n[Other]\r\n" + kKey + "=no\r\n" + kOutputHeader + "\r\n" + kKey + "=b\r\n",
       "", "b"},
      {"section without the key", kInputHeader + "\r\nOther=x\r\n[Next]\r\n" + kKey + "=no\r\n", "",
       ""},
      {"value with '=' in it", kInputHeader + "\r\n" + kKey + "=a=b\r\n", "a=b", ""},
      {"empty file", "", "", ""},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path_, c.content);
    ExpectNames(LoadSettings(path_), c.input, c.output);
  }
}

TEST_F(SettingsFile, LoadCutsLongValues) {
  const std::string long_name(3000, 'x');
  WriteBytes(path_, FreshFile(long_name, "short"));
  // Of 3000 bytes the first 2047 are kept, and the rest must not spill into the output name that
  // follows.
  ExpectNames(LoadSettings(path_), long_name.substr(0, 2047), "short");
}

TEST_F(SettingsFile, LoadWithoutFileFindsNothingAndCreatesNothing) {
  ExpectNames(LoadSettings(path_), "", "");
  ExpectNames(LoadSettings(folder_.Path("missing/vastrel.ini")), "", "");
  EXPECT_TRUE(ListFiles(folder_.Root()).empty());
  // is_empty counts entries of every kind, so a "missing" folder created by the second load would
  // show here too.
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Root()));
}

TEST_F(SettingsFile, ReadOnlyFileIsRefusedAndKept) {
  const std::string before = FreshFile("a.sim", "a.shp");
  WriteBytes(path_, before);
  // Only the file loses its write permission. The folder stays writable, so replacing the file by
  // renaming another over it would still succeed on Linux; the refusal has to come from the file's
  // own mode.
  std::filesystem::permissions(path_, std::filesystem::perms(0444));

  EXPECT_EQ(RefusalOf(path_, {"b.sim", "b.shp"}), path_ + " に書き込めません");
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_EQ(PermissionsOf(path_), 0444u);
  EXPECT_EQ(ListFiles(folder_.Root()), std::vector<std::string>{"vastrel.ini"});
}

TEST_F(SettingsFile, MissingFoldersAreCreatedForTheirOwner) {
  const std::string path = folder_.Path("config/vastrel/vastrel.ini");
  SaveSettings(path, {"a.sim", "a.shp"});
  ExpectNames(LoadSettings(path), "a.sim", "a.shp");
  // Both levels are new, and each must be closed to group and others, not just the innermost.
  EXPECT_EQ(PermissionsOf(folder_.Path("config")), 0700u);
  EXPECT_EQ(PermissionsOf(folder_.Path("config/vastrel")), 0700u);
}

TEST_F(SettingsFile, FolderThatCannotBeMadeIsRefused) {
  // A regular file takes the name of the first folder needed, so no folder can be made below it.
  // The message still names the settings file, not the folder.
  WriteBytes(folder_.Path("config"), "a file, not a folder");
  const std::string path = folder_.Path("config/vastrel/vastrel.ini");
  EXPECT_EQ(RefusalOf(path, {"a.sim", "a.shp"}), path + " に書き込めません");
  EXPECT_EQ(ListFiles(folder_.Root()), std::vector<std::string>{"config"});
}

// Stands for a full disk: a write that would take a file past `limit` bytes
// fails with ENOSPC.
class FullDisk final : public EnvWrapper {
 public:
  explicit FullDisk(uint64_t limit) : EnvWrapper(Env::Default()), limit_(limit) {}

  std::unique_ptr<File> CreateNew(const std::string& path) override {
    std::unique_ptr<File> file = EnvWrapper::CreateNew(path);
    // A failed creation is passed on as null, so the caller sees the same result as without the
    // wrapper.
    if (file == nullptr) return nullptr;
    return std::make_unique<LimitedFile>(std::move(file), limit_);
  }

 private:
  class LimitedFile final : public FileWrapper {
   public:
    LimitedFile(std::unique_ptr<File> file, uint64_t limit)
        : FileWrapper(std::move(file)), limit_(limit) {}

    int64_t WriteAt(const void* data, size_t size, uint64_t offset) override {
      // The limit itself is still allowed: with 4096, 96 bytes at offset 4000 fit and 97 do not. A
      // write that does not fit is refused whole, with nothing written.
      if (offset + size > limit_) {
        errno = ENOSPC;
        return -1;
      }
      return FileWrapper::WriteAt(data, size, offset);
    }

   private:
    uint64_t limit_;
  };

  uint64_t limit_;
};

TEST_F(SettingsFile, FailedWriteKeepsTheOldFileAndLeavesNoTempFile) {
  const std::string before = FreshFile("a.sim", "a.shp");
  WriteBytes(path_, before);

  // The input name alone is 10000 bytes, so however the save splits its writes, one of them must
  // pass 4096.
  FullDisk full_disk(4096);
  const std::string refusal = RefusalOf(path_, {std::string(10000, 'b'), "b.shp"}, full_disk);
  EXPECT_EQ(refusal, path_ + " に書き込めません");
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_EQ(ListFiles(folder_.Root()), std::vector<std::string>{"vastrel.ini"});
}

TEST_F(SettingsFile, SaveKeepsPermissionsOrFollowsTheUmask) {
  WriteBytes(path_, "");
  // 0640 differs from the 0644 that a new file gets below, so a replacement that lost the old mode
  // would be noticed.
  std::filesystem::permissions(path_, std::filesystem::perms(0640));
  SaveSettings(path_, {"a.sim", "a.shp"});
  EXPECT_EQ(PermissionsOf(path_), 0640u);

  const std::string fresh_path = folder_.Path("fresh.ini");
  // The mask belongs to the whole process, so it is fixed for this one save and then put back. A
  // new file's usual 0666 without 022 gives 0644.
  const mode_t saved_mask = ::umask(022);
  SaveSettings(fresh_path, {"a.sim", "a.shp"});
  ::umask(saved_mask);
  EXPECT_EQ(PermissionsOf(fresh_path), 0644u);
}

}  // namespace
}  // namespace vastrel
