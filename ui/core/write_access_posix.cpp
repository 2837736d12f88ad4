// Linux's write access: the permission bits, and the kernel's own check for
// the effective user (owner, groups, ACLs, read-only mounts).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/core/write_access.h"

namespace vastrel {

bool FolderIsWritable(const std::string& folder) {
  struct stat status;
  return ::stat(folder.c_str(), &status) == 0 && (status.st_mode & 0222) != 0 &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

bool FileIsWritable(const std::string& path, const FileStatus& status) {
  if ((status.mode & 0222) == 0) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

}  // namespace vastrel
