// How the settings file holds the names, the platform's way: bytes on
// Linux, code page 932 with UTF-8 beside it where needed on Windows. The
// files are in memory (fuzz/memory_files.h).
#include <gtest/gtest.h>

#include <string>

#include "fuzz/memory_files.h"
#include "ui/core/settings_file.h"

namespace vastrel {
namespace {

constexpr char kPath[] = "/config/vastrel.ini";
const std::string kInputHeader = "[\x95\xCF\x8A\xB7\x91\x4F]\r\n";     // [変換前]
const std::string kOutputHeader = "[\x95\xCF\x8A\xB7\x8C\xE3]\r\n";    // [変換後]
const std::string kKey = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC=";  // ファイル名=
const std::string kUtf8Key = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC(UTF-8)=";

// The file as a fresh save writes it, each section's lines given.
std::string FileOf(const std::string& input_lines, const std::string& output_lines) {
  return kInputHeader + input_lines + kOutputHeader + output_lines;
}

class SettingsNames : public ::testing::Test {
 protected:
  std::string SavedBytes(const StoredSettings& settings) {
    files_.Reset({});
    SaveSettings(kPath, settings, files_);
    return files_.Content().at(kPath);
  }
  StoredSettings Loaded(const std::string& bytes) {
    files_.Reset({{kPath, bytes}});
    return LoadSettings(kPath, files_);
  }

  fuzz::MemoryFiles files_;
};

#ifdef _WIN32

TEST_F(SettingsNames, NamesAreHeldInCodePage932AndInUtf8WhereItCannotHoldThem) {
  struct Case {
    const char* what;
    std::string name;      // UTF-8, as the Env gives it
    std::string stored;    // under ファイル名
    std::string utf8_key;  // under ファイル名(UTF-8); empty: no such key
  };
  const Case cases[] = {
      {"ASCII", "C:\\data\\site.sim", "C:\\data\\site.sim", ""},
      {"Japanese", "C:\\\xE6\xB8\xAC\xE9\x87\x8F\\\xE8\xA1\xA8.sim",  // C:\測量\表.sim
       "C:\\\x91\xAA\x97\xCA\\\x95\x5C.sim", ""},
      {"Korean", "C:\\\xED\x95\x9C.sim", "C:\\\x81\xAC.sim", "C:\\\xED\x95\x9C.sim"},  // 한
      {"a character beyond 16 bits", "C:\\\xF0\x9F\x93\x81\\a.sim", "C:\\\x81\xAC\\a.sim",
       "C:\\\xF0\x9F\x93\x81\\a.sim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string utf8_line = c.utf8_key.empty() ? "" : kUtf8Key + c.utf8_key + "\r\n";
    EXPECT_EQ(SavedBytes({c.name, "C:\\out.shp"}),
              FileOf(kKey + c.stored + "\r\n" + utf8_line, kKey + "C:\\out.shp\r\n"));
    EXPECT_EQ(LoadSettings(kPath, files_).input, c.name);
    EXPECT_EQ(LoadSettings(kPath, files_).output, "C:\\out.shp");
  }
}

TEST_F(SettingsNames, Utf8KeyGoesWhenNoLongerNeededAndCountsOnlyWhileCurrent) {
  SavedBytes({"C:\\\xED\x95\x9C.sim", "C:\\\xED\x95\x9C.shp"});
  SaveSettings(kPath, {"C:\\a.sim", "C:\\\xED\x95\x9C.shp"}, files_);
  EXPECT_EQ(files_.Content().at(kPath),
            FileOf(kKey + "C:\\a.sim\r\n",
                   kKey + "C:\\\x81\xAC.shp\r\n" + kUtf8Key + "C:\\\xED\x95\x9C.shp\r\n"));

  struct Case {
    const char* what;
    std::string input_lines;
    std::string loaded;
  };
  const Case cases[] = {
      // Written by a program that knows only ファイル名, in Shift_JIS.
      {"Shift_JIS alone", kKey + "C:\\\x95\x5C\x88\xEA.sim\r\n",
       "C:\\\xE8\xA1\xA8\xE4\xB8\x80.sim"},
      {"a stale UTF-8 key", kKey + "C:\\other.sim\r\n" + kUtf8Key + "C:\\\xED\x95\x9C.sim\r\n",
       "C:\\other.sim"},
      {"the UTF-8 key first", kUtf8Key + "C:\\\xED\x95\x9C.sim\r\n" + kKey + "C:\\\x81\xAC.sim\r\n",
       "C:\\\xED\x95\x9C.sim"},
      {"a byte that does not decode", kKey + "C:\\\xFF.sim\r\n", "C:\\\xEF\xBF\xBD.sim"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loaded(FileOf(c.input_lines, "")).input, c.loaded) << c.what;
  }
}

#else

TEST_F(SettingsNames, NamesAreTheirBytesWithoutAKeyOfUtf8) {
  const std::string names[] = {
      "/data/site.sim",
      "/\xE6\xB8\xAC\xE9\x87\x8F/\xED\x95\x9C.sim",  // UTF-8: 測量/한.sim
      "/\x91\xAA\x97\xCA/\x95\x5C.sim",              // Shift_JIS: 測量/表.sim
      "/\xFF\xFE.sim",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(SavedBytes({name, "/out.shp"}), FileOf(kKey + name + "\r\n", kKey + "/out.shp\r\n"));
    EXPECT_EQ(LoadSettings(kPath, files_).input, name);
  }
}

// A file a Windows copy wrote: its UTF-8 key is neither read nor removed.
TEST_F(SettingsNames, Utf8KeyOfAWindowsCopyIsLeftAlone) {
  const std::string utf8_line = kUtf8Key + "C:\\\xED\x95\x9C.sim\r\n";
  EXPECT_EQ(Loaded(FileOf(kKey + "C:\\\x81\xAC.sim\r\n" + utf8_line, "")).input,
            "C:\\\x81\xAC.sim");
  SaveSettings(kPath, {"/a.sim", "/a.shp"}, files_);
  EXPECT_EQ(files_.Content().at(kPath),
            FileOf(kKey + "/a.sim\r\n" + utf8_line, kKey + "/a.shp\r\n"));
}

#endif

}  // namespace
}  // namespace vastrel
