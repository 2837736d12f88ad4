// Windows's place of the settings file.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "engine/files/change_extension.h"
#include "engine/files/path_names.h"
#include "ui/core/name_folder.h"
#include "ui/core/settings_location.h"
#include "ui/core/write_access.h"

namespace vastrel {
namespace {

// The first call only measures, the second fills. The length is passed explicitly, so no
// terminating null is counted or written into the string.
std::string Utf8(std::wstring_view wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::string ExecutablePath() {
  std::wstring executable(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
    if (length == 0) return "";
    // A name that does not fit is cut and the buffer's full size returned, so only a smaller
    // length proves the name whole; otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < executable.size()) {
      executable.resize(length);
      return Utf8(executable);
    }
    executable.resize(executable.size() * 2);
  }
}

// The variable's value, "" when it is unset or empty.
std::string Variable(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    // On success the length leaves out the terminating null; when the buffer is too small it is
    // the size needed, null included. A value of 300 characters first gives 301, then fits and
    // gives 300. An unset variable gives 0 and so "".
    if (length < value.size()) {
      value.resize(length);
      return Utf8(value);
    }
    value.resize(length);
  }
}

// A known folder as the shell gives it, where its variable is unset: a
// program may be started with an environment of its own.
std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  std::string utf8;
  if (SHGetKnownFolderPath(id, 0, nullptr, &folder) == S_OK) utf8 = Utf8(folder);
  // The shell's string is the caller's to free, whether the call succeeded or not; null is
  // accepted.
  CoTaskMemFree(folder);
  return utf8;
}

// Leaves bytes outside A to Z alone, so the bytes of a multibyte UTF-8 character are compared
// exactly, whatever the locale.
char FoldedAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }

// Whether `path` lies under `folder`, in any letter case of ASCII and with
// either separator.
bool LiesUnder(std::string_view path, std::string_view folder) {
  while (!folder.empty() && IsFolderSeparator(folder.back())) folder.remove_suffix(1);
  // The separator right after the folder keeps a longer sibling name out: "C:\Program Files" does
  // not hold "C:\Program Files (x86)\a.exe", where byte 16 is a space.
  if (folder.empty() || path.size() <= folder.size() || !IsFolderSeparator(path[folder.size()])) {
    return false;
  }
  for (size_t i = 0; i < folder.size(); ++i) {
    const bool both_separators = IsFolderSeparator(path[i]) && IsFolderSeparator(folder[i]);
    if (!both_separators && FoldedAscii(path[i]) != FoldedAscii(folder[i])) return false;
  }
  return true;
}

}  // namespace

std::string SettingsFilePath(const SettingsPlaces& places) {
  if (!places.executable.empty()) {
    bool installed = false;
    for (const std::string& folder : places.program_files) {
      installed = installed || LiesUnder(places.executable, folder);
    }
    // The order matters: FolderIsWritable makes a probe file, which an installed copy's folder is
    // spared.
    if (!installed && FolderIsWritable(FolderOfName(places.executable))) {
      return ChangeExtension(places.executable, ".ini");
    }
  }
  std::string folder = places.app_data;
  // An empty folder gets no separator, which would turn the name into one at the current drive's
  // root.
  if (!folder.empty() && !IsFolderSeparator(folder.back())) folder += '\\';
  return folder + "Vastrel\\vastrel.ini";
}

SettingsPlaces CurrentSettingsPlaces() {
  SettingsPlaces places{ExecutablePath(), {}, Variable(L"APPDATA")};
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramW6432"}) {
    if (std::string folder = Variable(name); !folder.empty()) {
      places.program_files.push_back(std::move(folder));
    }
  }
  // The shell is asked only when neither variable gave a folder; without an entry here no copy
  // would count as installed.
  if (places.program_files.empty()) {
    if (std::string folder = KnownFolder(FOLDERID_ProgramFiles); !folder.empty()) {
      places.program_files.push_back(std::move(folder));
    }
  }
  if (places.app_data.empty()) places.app_data = KnownFolder(FOLDERID_RoamingAppData);
  return places;
}

std::string SettingsFilePath() { return SettingsFilePath(CurrentSettingsPlaces()); }

}  // namespace vastrel
