// The settings file: the last input and output names and the layers'
// coordinate system, kept from one start of the program to the next in an
// INI file (settings_location.h says where).
//
// Section and key names are Shift_JIS bytes; values are the names' bytes.
// The file is read and written through an Env, as the layers are.
// The coordinate system, "EPSG:6677" and the like, has a key only while
// there is one. Every other section and key of the file is kept as it stands.
#pragma once

#include <optional>
#include <string>

#include "engine/files/env.h"

namespace vastrel {

struct StoredSettings {
  std::string input;
  std::string output;
  std::optional<int> epsg_code = std::nullopt;  // the layers' coordinate system, if any
};

// The settings stored in `path`; empty names and no coordinate system where
// the file, the section or the key is missing, or the coordinate system is
// not of the form "EPSG:CODE". Never fails and never creates the file.
StoredSettings LoadSettings(const std::string& path, Env& env = Env::Default());

// Stores the settings in `path`, creating it and its missing folders (for
// their owner only) when missing; without a coordinate system its key is
// removed. The file is replaced as the layers are (replacement_set.h):
// durably, keeping its mode, or, when new, with 0666 under the umask.
// Raises Failure "<path> に書き込めません" when the file or its folder
// cannot be written; the file then stays as it was.
void SaveSettings(const std::string& path, const StoredSettings& settings,
                  Env& env = Env::Default());

}  // namespace vastrel
