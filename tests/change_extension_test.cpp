#include "engine/files/change_extension.h"

#include <gtest/gtest.h>

namespace vastrel {
namespace {

struct ExtensionCase {
  const char* name;
  const char* extension;
  const char* shift_jis_pairs;  // what NameBytes::kShiftJisPairs gives
  const char* utf8;             // what NameBytes::kUtf8 gives
};

// Both readings, on every platform; the platform's own reading is the one a
// plain call takes.
TEST(ChangeExtension, ReplacesOnlyTheLastExtensionOfTheLastPathElement) {
  const ExtensionCase cases[] = {
      {"D:\\gis\\lots.shp", "", "D:\\gis\\lots", "D:\\gis\\lots"},
      {"D:\\gis\\lots", "", "D:\\gis\\lots", "D:\\gis\\lots"},
      {"lots.new.shp", "", "lots.new", "lots.new"},
      {"D:\\gis.old\\lots", "", "D:\\gis.old\\lots", "D:\\gis.old\\lots"},
      {"lots.", "", "lots", "lots"},
      {"", "", "", ""},
      {"C:\\data\\site.sim", ".shp", "C:\\data\\site.shp", "C:\\data\\site.shp"},
      {"C:\\data\\site", ".shp", "C:\\data\\site.shp", "C:\\data\\site.shp"},
      {"C:\\data.old\\site", ".shp", "C:\\data.old\\site.shp", "C:\\data.old\\site.shp"},
      {"C:site.sim", ".shp", "C:site.shp", "C:site.shp"},
      {"a.b:c", ".shp", "a.b:c.shp", "a.b:c.shp"},
      // '/' separates folders as '\' does.
      {"/data.old/site", ".shp", "/data.old/site.shp", "/data.old/site.shp"},
      {"/data/site.sim", ".shp", "/data/site.shp", "/data/site.shp"},
      {"/usr/bin/vastrel", ".ini", "/usr/bin/vastrel.ini", "/usr/bin/vastrel.ini"},
      {"/opt/conv.new", ".ini", "/opt/conv.ini", "/opt/conv.ini"},
      {"C:/data.old/site", ".shp", "C:/data.old/site.shp", "C:/data.old/site.shp"},
      // Shift_JIS 表 is 95 5C: in a pair, 5C is no folder separator.
      {"D:\\gis\\lots.\x95\x5C", "", "D:\\gis\\lots", "D:\\gis\\lots.\x95\x5C"},
      {"D:\\a.b\\\x95\x5C", ".shp", "D:\\a.b\\\x95\x5C.shp", "D:\\a.b\\\x95\x5C.shp"},
      // A lone 5C after a byte that cannot lead stays a separator.
      {"x.y\x41\\z", ".shp", "x.y\x41\\z.shp", "x.y\x41\\z.shp"},
      // A lead byte with no valid trail byte after it does not swallow the next byte.
      {"a\x95.shp", "", "a\x95", "a\x95"},
      // UTF-8 月 ends in 88, which leads a Shift_JIS pair with the '\' after it.
      {"2024.4\xE6\x9C\x88\\site", ".shp", "2024.shp", "2024.4\xE6\x9C\x88\\site.shp"},
      // UTF-8 表一.sim: its bytes hold no mark in either reading.
      {"\xE8\xA1\xA8\xE4\xB8\x80.sim", ".shp", "\xE8\xA1\xA8\xE4\xB8\x80.shp",
       "\xE8\xA1\xA8\xE4\xB8\x80.shp"},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangeExtension(c.name, c.extension, NameBytes::kShiftJisPairs), c.shift_jis_pairs);
    EXPECT_EQ(ChangeExtension(c.name, c.extension, NameBytes::kUtf8), c.utf8);
    const char* platform = kPlatformNameBytes == NameBytes::kUtf8 ? c.utf8 : c.shift_jis_pairs;
    EXPECT_EQ(ChangeExtension(c.name, c.extension), platform);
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
