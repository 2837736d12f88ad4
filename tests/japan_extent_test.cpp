// A site in its own zone lies in Japan; the same plane numbers in a far
// zone put it outside, and the warning names its centre and the zone.
#include "engine/crs/japan_extent.h"

#include <gtest/gtest.h>

#include <string>

namespace vastrel {
namespace {

TEST(JapanExtent, WarnsOfASiteThatItsZonePutsOutsideJapan) {
  struct Case {
    const char* site;
    int zone;
    PlaneBounds bounds;
    // Parts of the warning; none when the site lies in Japan.
    const char* centre = nullptr;
    const char* zone_named = nullptr;
  };
  constexpr PlaneBounds kNaha = {22800, 23200, 17800, 18200};     // in 系 XV
  constexpr PlaneBounds kTokyo = {-35300, -34700, -8300, -7700};  // in 系 IX
  const Case cases[] = {
      {"Naha in its zone", 15, kNaha},
      {"Naha east of 154°", 19, kNaha, "東経 154.1", "(19 系)"},
      {"Tokyo in its zone", 9, kTokyo},
      {"Tokyo south of 20°", 18, kTokyo, "北緯 19.68", "(18 系)"},
      // Only a corner outside: the far end of a site that reaches past 154°.
      {"a site across the eastern edge", 19, {-1000, 1000, -10000, 1000}, "東経 153.9", "(19 系)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    const std::optional<std::string> warning =
        OutsideJapanWarning(PlaneToGeographic({c.zone, Datum::kJgd2011}), c.bounds);
    if (c.centre == nullptr) {
      EXPECT_EQ(warning, std::nullopt) << *warning;
      continue;
    }
    ASSERT_TRUE(warning.has_value());
    EXPECT_TRUE(warning->starts_with("警告: 地物の中心 (")) << *warning;
    EXPECT_NE(warning->find(c.centre), std::string::npos) << *warning;
    EXPECT_NE(warning->find(c.zone_named), std::string::npos) << *warning;
    EXPECT_TRUE(warning->ends_with("が違うかもしれません")) << *warning;
  }
}

}  // namespace
}  // namespace vastrel
