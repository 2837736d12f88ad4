// The settings file: the last input and output names, kept from one start
// of the program to the next in an INI file (settings_location.h says where).
//
// Section and key names are Shift_JIS bytes; values are the names' bytes.
// Every other section and key of the file is kept as it stands.
#pragma once

#include <string>

namespace vastrel {

struct FileNames {
  std::string input;
  std::string output;
};

// The names stored in `path`; empty where the file, the section or the key
// is missing. Never fails and never creates the file.
FileNames LoadSettings(const std::string& path);

// Stores both names in `path`, creating it and its missing folders (for
// their owner only) when missing. Raises Failure "<path> に書き込めません"
// when the file or its folder cannot be written; the file then stays as it
// was.
void SaveSettings(const std::string& path, const FileNames& names);

}  // namespace vastrel
