#include "ui/core/name_folder.h"

#include "engine/files/path_names.h"

namespace vastrel {
namespace {

// "/", or on Windows a drive's root, "C:\", which is not the drive's current
// folder "C:".
bool IsRoot(std::string_view folder) {
#ifdef _WIN32
  if (folder.size() == 3 && folder[1] == ':') return true;
#endif
  return folder.size() == 1;
}

}  // namespace

std::string FolderOfName(std::string_view path) {
  std::string folder(path.substr(0, FileNameStart(path)));
  while (!folder.empty() && IsFolderSeparator(folder.back()) && !IsRoot(folder)) folder.pop_back();
  return folder;
}

}  // namespace vastrel
