// Where the settings file goes on Windows, and whether it may be written
// there, against the real file system (under wine in the Windows build).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/failures.h"
#include "ui/core/settings_file.h"
#include "ui/core/settings_location.h"

namespace vastrel {
namespace {

namespace fs = std::filesystem;

// A fresh folder in the system's temporary folder, removed with everything
// in it at the end of the test. Its name is ASCII, as are the names below.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("vastrel-place-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path(const std::string& name) const { return (root_ / name).string(); }

 private:
  fs::path root_;
};

std::string Uppercased(std::string text) {
  for (char& byte : text) byte = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
  return text;
}

std::string WithSlashes(std::string text) {
  for (char& byte : text) byte = byte == '\\' ? '/' : byte;
  return text;
}

TEST(SettingsPlaceWindows, BesideTheExecutableOnlyOutsideProgramFilesAndWhereItCanBeWritten) {
  ScratchFolder root;
  for (const char* folder : {"portable", "pf\\Vastrel", "pf2\\Vastrel"}) {
    fs::create_directories(root.Path(folder));
  }
  // An existing file does not make a place: an installed copy keeps its
  // settings per user even with one beside it.
  std::ofstream(root.Path("pf\\Vastrel\\vastrel.ini")) << "";
  const std::string app_data = "C:\\users\\someone\\AppData\\Roaming";
  const std::string per_user = app_data + "\\Vastrel\\vastrel.ini";

  struct Case {
    const char* what;
    std::string executable;
    std::vector<std::string> program_files;
    std::string app_data;
    std::string expected;
  };
  const Case cases[] = {
      {"portable",
       root.Path("portable\\vastrel.exe"),
       {root.Path("pf")},
       app_data,
       root.Path("portable\\vastrel.ini")},
      {"installed", root.Path("pf\\Vastrel\\vastrel.exe"), {root.Path("pf")}, app_data, per_user},
      {"under the second folder",
       root.Path("pf\\Vastrel\\vastrel.exe"),
       {"D:\\Programs", root.Path("pf") + "\\"},
       app_data,
       per_user},
      {"in another letter case",
       root.Path("pf\\Vastrel\\vastrel.exe"),
       {Uppercased(root.Path("pf"))},
       app_data,
       per_user},
      {"with '/' between folders",
       root.Path("pf\\Vastrel\\vastrel.exe"),
       {WithSlashes(root.Path("pf"))},
       app_data,
       per_user},
      {"beside Program Files, not under it",
       root.Path("pf2\\Vastrel\\vastrel.exe"),
       {root.Path("pf")},
       app_data,
       root.Path("pf2\\Vastrel\\vastrel.ini")},
      {"a folder that cannot be written",
       root.Path("missing\\vastrel.exe"),
       {},
       app_data,
       per_user},
      {"no executable", "", {}, app_data + "\\", per_user},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SettingsFilePath({c.executable, c.program_files, c.app_data}), c.expected);
  }
}

TEST(SettingsPlaceWindows, RunningProgramUsesItsOwnPlaces) {
  const SettingsPlaces places = CurrentSettingsPlaces();
  EXPECT_TRUE(places.executable.ends_with("\\settings_place_windows_test.exe"))
      << places.executable;
  EXPECT_FALSE(places.app_data.empty());
  EXPECT_FALSE(places.program_files.empty());
  // The test's build folder can be written and lies outside Program Files.
  EXPECT_EQ(SettingsFilePath(), places.executable.substr(0, places.executable.size() - 4) + ".ini");
}

TEST(SettingsPlaceWindows, ReadOnlyFileIsRefusedAndKept) {
  ScratchFolder root;
  const std::string path = root.Path("vastrel.ini");
  SaveSettings(path, {"C:\\a.sim", "C:\\a.shp"});
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  try {
    SaveSettings(path, {"C:\\b.sim", "C:\\b.shp"});
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), path + " に書き込めません");
  }
  EXPECT_EQ(LoadSettings(path).input, "C:\\a.sim");

  // Missing folders are made.
  const std::string deeper = root.Path("Vastrel\\more\\vastrel.ini");
  SaveSettings(deeper, {"C:\\c.sim", "C:\\c.shp"});
  EXPECT_EQ(LoadSettings(deeper).output, "C:\\c.shp");
}

}  // namespace
}  // namespace vastrel
