// Whether the program may write where the settings file goes, asked of the
// system itself (write_access_posix.cpp, write_access_windows.cpp): the Env
// knows files, not the user's rights over them.
#pragma once

#include <string>

#include "engine/files/env.h"

namespace vastrel {

// Whether a new file may be made in the existing folder `folder`. On Linux
// a folder with no write permission bit at all counts as read-only even for
// root, who could write there.
bool FolderIsWritable(const std::string& folder);

// Whether the existing file at `path`, of `status` (as the Env told it), may
// be replaced. On Linux a file with no write permission bit at all counts as
// read-only even for root; on Windows a file with the read-only attribute
// does. A file the system does not find at `path` (gone meanwhile, or kept
// by an Env of its own) is no refusal: a replacement makes it anew.
bool FileIsWritable(const std::string& path, const FileStatus& status);

}  // namespace vastrel
