/*
 * Cuts a path in two at the index FileNameStart() finds, for folder and file name alike.
 */
#include "engine/files/path_names.h"

namespace vastrel {

bool IsFolderSeparator(char byte) {
#ifdef _WIN32
  return byte == '/' || byte == '\\';
#else
  return byte == '/';
#endif
}

size_t FileNameStart(std::string_view path) {
  // Here i is one past the byte tested: "dir/a" stops at 4, where "a" starts.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsFolderSeparator(path[i - 1])) return i;
  }
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':') return 2;
#endif
  return 0;
}

std::string FolderOf(const std::string& path) {
  const size_t start = FileNameStart(path);
  return start == 0 ? "." : path.substr(0, start);
}

std::string FileNameOf(const std::string& path) { return path.substr(FileNameStart(path)); }

}  // namespace vastrel
