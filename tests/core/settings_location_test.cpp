/*
 * Checks which path SettingsFilePath picks for the settings file: beside the executable, or in the
 * user's configuration folder. The first test passes made-up places over real temporary folders,
 * since the answer depends on what exists and can be written there. The second uses the places
 * that CurrentSettingsPlaces finds for the running test program.
 */
#include "ui/core/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

namespace fs = std::filesystem;

TEST(SettingsLocation, BesideTheExecutableOnlyWhereItCanStay) {
  TempFolder root;
  // A build folder; a program unpacked where it cannot write, with and
  // without a settings file; the folder the build installs into, with and
  // without one.
  for (const char* folder : {"build", "readonly", "readonly-kept", "usr/bin", "opt/bin"}) {
    fs::create_directories(root.Path(folder));
  }
  // The files must be written before the folders become read-only below, as nothing can be created
  // in them afterwards.
  WriteBytes(root.Path("readonly-kept/vastrel.ini"), "");
  WriteBytes(root.Path("opt/bin/vastrel.ini"), "");
  for (const char* folder : {"readonly", "readonly-kept"}) {
    fs::permissions(root.Path(folder), fs::perms(0555));
  }
  const std::string home = "/home/user";
  const std::string per_user = home + "/.config/vastrel/vastrel.ini";

  struct Case {
    std::string executable;
    std::string install_folder;
    std::string xdg_config_home;
    std::string expected;
  };
  // An existing vastrel.ini wins even in a read-only or install folder. Otherwise those two lead
  // to the per-user path, where a relative XDG_CONFIG_HOME counts as unset. A trailing '/' on the
  // install folder makes no difference, and "vastrel.new" gives "vastrel.ini", its extension
  // replaced.
  const Case cases[] = {
      {root.Path("build/vastrel"), "/usr/bin", "/xdg", root.Path("build/vastrel.ini")},
      {root.Path("build/vastrel.new"), "/usr/bin", "", root.Path("build/vastrel.ini")},
      {root.Path("readonly/vastrel"), "/usr/bin", "", per_user},
      {root.Path("readonly/vastrel"), "/usr/bin", "/xdg", "/xdg/vastrel/vastrel.ini"},
      {root.Path("readonly/vastrel"), "/usr/bin", "relative/xdg", per_user},
      {root.Path("readonly-kept/vastrel"), "/usr/bin", "/xdg",
       root.Path("readonly-kept/vastrel.ini")},
      {root.Path("usr/bin/vastrel"), root.Path("usr/bin"), "", per_user},
      {root.Path("usr/bin/vastrel"), root.Path("usr/bin/"), "/xdg", "/xdg/vastrel/vastrel.ini"},
      {root.Path("opt/bin/vastrel"), root.Path("opt/bin"), "/xdg",
       root.Path("opt/bin/vastrel.ini")},
      {"", "/usr/bin", "", per_user},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable + " installed in " + c.install_folder +
                 ", XDG_CONFIG_HOME=" + c.xdg_config_home);
    EXPECT_EQ(SettingsFilePath({c.executable, c.install_folder, c.xdg_config_home, home}),
              c.expected);
  }
  for (const char* folder : {"readonly", "readonly-kept"}) {
    // Write permission is given back because the entries of a read-only folder cannot be deleted
    // when the temporary folder is cleaned up.
    fs::permissions(root.Path(folder), fs::perms(0755));
  }
}

TEST(SettingsLocation, RunningProgramUsesItsOwnPlaces) {
  const SettingsPlaces places = CurrentSettingsPlaces();
  EXPECT_TRUE(places.executable.ends_with("/core_tests")) << places.executable;
  EXPECT_TRUE(places.install_folder.starts_with("/")) << places.install_folder;
  EXPECT_FALSE(places.home.empty());
  // The test binary's build folder can be written.
  EXPECT_EQ(SettingsFilePath(), places.executable + ".ini");
}

}  // namespace
}  // namespace vastrel
