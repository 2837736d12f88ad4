// A path's folder and file name, read as the platform's paths are: on Linux
// '/' alone separates folders; on Windows '\' and '/' do, and the ':' after
// a drive letter ends the drive ("C:site.shp" is site.shp in drive C's
// current folder).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vastrel {

// True when `byte` separates folders in this platform's paths.
bool IsFolderSeparator(char byte);

// Where the file name of `path` starts: after its last separator, or 0.
size_t FileNameStart(std::string_view path);

// The folder that holds the file `path`, as a name that opens it: "dir/"
// (with the path's own separator), or "." for a bare file name.
std::string FolderOf(const std::string& path);

// The file name of `path`, without its folder.
std::string FileNameOf(const std::string& path);

}  // namespace vastrel
