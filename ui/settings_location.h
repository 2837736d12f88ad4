// Where the settings file lives.
//
// Beside the executable, as <executable>.ini, when the executable's folder can
// be written or that file already exists there: a build folder or a program
// unpacked into a folder of its own keeps its settings with it. A program
// installed into the folder it was built for (/usr/bin for the package) or
// into any other folder it cannot write keeps them per user instead, in
// $XDG_CONFIG_HOME/vastrel/vastrel.ini, or ~/.config/vastrel/vastrel.ini when
// XDG_CONFIG_HOME is unset, empty or not an absolute path.
#pragma once

#include <string>

namespace vastrel {

// What the choice depends on besides the file system.
struct SettingsPlaces {
  std::string executable;       // the running program's full path; "" when unknown
  std::string install_folder;   // the folder an installed copy runs from
  std::string xdg_config_home;  // "" when unset
  std::string home;
};

// The settings file for `places`, looking at the executable's folder now.
std::string SettingsFilePath(const SettingsPlaces& places);

// The places of the running program: /proc/self/exe, the build's install
// folder, XDG_CONFIG_HOME, and HOME (the password database's home when unset).
SettingsPlaces CurrentSettingsPlaces();

// SettingsFilePath(CurrentSettingsPlaces()).
std::string SettingsFilePath();

}  // namespace vastrel
