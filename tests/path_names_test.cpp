// A path's folder as the platform reads it: the commit record, the lock and
// the sweep of stale temporaries work in that folder, so a Windows path with
// '\' must not be taken for a file of the working folder.
#include "engine/files/path_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vastrel {
namespace {

struct PathCase {
  const char* path;
  const char* linux_folder;
  const char* windows_folder;
};

constexpr PathCase kCases[] = {
    {"site.shp", ".", "."},
    {"out/site.shp", "out/", "out/"},
    {"/site.shp", "/", "/"},
    {"a/b/site.shp", "a/b/", "a/b/"},
    {"out\\site.shp", ".", "out\\"},
    {"C:\\survey\\2024.4\xE6\x9C\x88\\site.shp", ".", "C:\\survey\\2024.4\xE6\x9C\x88\\"},
    {"\\\\server\\share\\site.shp", ".", "\\\\server\\share\\"},
    {"C:site.shp", ".", "C:"},
    // 表 in Shift_JIS ends in 5C: on Linux, where names are bytes, it is no
    // separator.
    {"\x95\x5C\x88\xEA.shp", ".", "\x95\\"},
};

TEST(PathNames, FolderAndFileNameAsThePlatformReadsThem) {
  for (const PathCase& c : kCases) {
#ifdef _WIN32
    const std::string folder = c.windows_folder;
#else
    const std::string folder = c.linux_folder;
#endif
    EXPECT_EQ(FolderOf(c.path), folder) << c.path;
    const std::string name = FileNameOf(c.path);
    EXPECT_EQ(folder == "." ? name : folder + name, c.path) << c.path;
  }
}

}  // namespace
}  // namespace vastrel
