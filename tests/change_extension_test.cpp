#include "engine/files/change_extension.h"

#include <gtest/gtest.h>

namespace vastrel {
namespace {

struct ExtensionCase {
  const char* name;
  const char* extension;
  const char* expected;
};

TEST(ChangeExtension, ReplacesOnlyTheLastExtensionOfTheLastPathElement) {
  const ExtensionCase cases[] = {
      {"D:\\gis\\lots.shp", "", "D:\\gis\\lots"},
      {"D:\\gis\\lots", "", "D:\\gis\\lots"},
      {"lots.new.shp", "", "lots.new"},
      {"D:\\gis.old\\lots", "", "D:\\gis.old\\lots"},
      {"lots.", "", "lots"},
      {"", "", ""},
      {"C:\\data\\site.sim", ".shp", "C:\\data\\site.shp"},
      {"C:\\data\\site", ".shp", "C:\\data\\site.shp"},
      {"C:\\data.old\\site", ".shp", "C:\\data.old\\site.shp"},
      {"C:site.sim", ".shp", "C:site.shp"},
      {"a.b:c", ".shp", "a.b:c.shp"},
      // '/' separates folders here as '\' does.
      {"/data.old/site", ".shp", "/data.old/site.shp"},
      {"/data/site.sim", ".shp", "/data/site.shp"},
      {"/usr/bin/vastrel", ".ini", "/usr/bin/vastrel.ini"},
      {"/opt/conv.new", ".ini", "/opt/conv.ini"},
      // 表 ends in 5C, which is no folder separator there.
      {"D:\\gis\\lots.\x95\x5C", "", "D:\\gis\\lots"},
      {"D:\\a.b\\\x95\x5C", ".shp", "D:\\a.b\\\x95\x5C.shp"},
      // A lone 5C after a byte that cannot lead stays a separator.
      {"x.y\x41\\z", ".shp", "x.y\x41\\z.shp"},
      // A lead byte with no valid trail byte after it does not swallow the next byte.
      {"a\x95.shp", "", "a\x95"},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(ChangeExtension(c.name, c.extension), c.expected) << "name: " << c.name;
  }
}

TEST(ChangeExtension, ZeroByteIsAnOrdinaryByte) {
  const std::string name("a.b\0c", 5);
  EXPECT_EQ(ChangeExtension(name, ".x"), "a.x");
  const std::string no_ext("ab\0c", 4);
  EXPECT_EQ(ChangeExtension(no_ext, ".x"), no_ext + ".x");
}

}  // namespace
}  // namespace vastrel
