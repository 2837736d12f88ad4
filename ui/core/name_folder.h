// The folder a file name lies in, as a name of its own: for a file dialog
// to open in, and for the settings file's missing folders. Read as the
// platform's paths are (path_names.h).
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

// The folder that holds `path`, without a separator at its end unless it is
// a root ("/", "C:\"): "/data" for "/data/site.sim"; "" for a bare name.
std::string FolderOfName(std::string_view path);

}  // namespace vastrel
