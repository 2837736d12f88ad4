// Where the settings file lives (settings_location_posix.cpp,
// settings_location_windows.cpp).
//
// Beside the executable, as <executable>.ini, for a copy that keeps its
// settings with it: a build folder, or a program unpacked into a folder of
// its own. An installed copy keeps them per user instead:
// - on Linux beside the executable when that file already exists there, or
//   when its folder can be written and is not the one the program was built
//   to be installed into (/usr/bin for the package, which not even root, who
//   could write there, uses); otherwise in $XDG_CONFIG_HOME/vastrel/vastrel.ini,
//   or ~/.config/vastrel/vastrel.ini when XDG_CONFIG_HOME is unset, empty or
//   not an absolute path;
// - on Windows beside the executable when its folder can be written and it
//   lies outside Program Files; otherwise, for a copy installed there (even
//   where it could be written) or one in a folder it cannot write, in
//   %APPDATA%\Vastrel\vastrel.ini.
#pragma once

#include <string>
#include <vector>

namespace vastrel {

// What the choice depends on besides the file system.
struct SettingsPlaces {
  std::string executable;  // the running program's full path; "" when unknown
#ifdef _WIN32
  // %ProgramFiles% and %ProgramW6432% (the 64-bit one, as a 32-bit program
  // sees it), those that are set: an installed copy lies under one of them.
  std::vector<std::string> program_files;
  std::string app_data;  // %APPDATA%, the user's roaming application data
#else
  std::string install_folder;   // the folder an installed copy runs from
  std::string xdg_config_home;  // "" when unset
  std::string home;
#endif
};

// The settings file for `places`, looking at the executable's folder now.
std::string SettingsFilePath(const SettingsPlaces& places);

// The places of the running program: on Linux /proc/self/exe, the build's
// install folder, XDG_CONFIG_HOME, and HOME (the password database's home
// when unset); on Windows the module's file name and the environment's
// folders (the shell's roaming application data folder where APPDATA is
// unset).
SettingsPlaces CurrentSettingsPlaces();

// SettingsFilePath(CurrentSettingsPlaces()).
std::string SettingsFilePath();

}  // namespace vastrel
