// Linux's place of the settings file.
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/files/change_extension.h"
#include "ui/core/settings_location.h"
#include "ui/core/write_access.h"

namespace vastrel {
namespace {

// Follows symbolic links, so a dangling one counts as missing, as does a path that cannot be
// examined.
bool Exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

std::string ExecutablePath() {
  std::string executable(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size());
    if (length < 0) return "";
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete: 256 bytes in the first buffer lead to another try with 512.
    if (static_cast<size_t>(length) < executable.size()) {
      executable.resize(static_cast<size_t>(length));
      return executable;
    }
    executable.resize(executable.size() * 2);
  }
}

std::string HomeFolder() {
  if (const char* home = ::getenv("HOME"); home != nullptr && *home != '\0') return home;
  const passwd* user = ::getpwuid(::geteuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

}  // namespace

std::string SettingsFilePath(const SettingsPlaces& places) {
  if (!places.executable.empty()) {
    const std::filesystem::path executable(places.executable);
    const std::string folder = executable.parent_path().string();
    const std::string beside = ChangeExtension(places.executable, ".ini");
    // Comes before the install folder is looked at, so a file already there is taken even for an
    // installed copy.
    if (Exists(beside)) return beside;
    // With an error code equivalent() does not throw: a folder that does not exist gives false,
    // and the copy counts as not installed. It compares the folders themselves, not their
    // spelling, so a link to the install folder matches too.
    std::error_code no_such_folder;
    const bool installed =
        std::filesystem::equivalent(folder, places.install_folder, no_such_folder);
    if (!installed && FolderIsWritable(folder)) return beside;
  }
  const std::filesystem::path config = places.xdg_config_home.starts_with('/')
                                           ? std::filesystem::path(places.xdg_config_home)
                                           : std::filesystem::path(places.home) / ".config";
  return (config / "vastrel" / "vastrel.ini").string();
}

SettingsPlaces CurrentSettingsPlaces() {
  const char* xdg_config_home = ::getenv("XDG_CONFIG_HOME");
  // The values go by position, in the order of the fields of SettingsPlaces; a swap of two strings
  // would still compile.
  return {ExecutablePath(), VASTREL_INSTALL_BINDIR, xdg_config_home ? xdg_config_home : "",
          HomeFolder()};
}

std::string SettingsFilePath() { return SettingsFilePath(CurrentSettingsPlaces()); }

}  // namespace vastrel
