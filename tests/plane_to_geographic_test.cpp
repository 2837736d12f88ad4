// The plane zones' latitude and longitude held to PROJ's, over every zone
// and datum, at the origin and out to 300 km from it.
#include "engine/crs/plane_to_geographic.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>

#include "engine/failures.h"

namespace vastrel {
namespace {

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct TransformDeleter {
  void operator()(PJ* transform) const { proj_destroy(transform); }
};

// The geographic system of each datum, whose axes are latitude, longitude.
int GeographicEpsgCode(Datum datum) {
  switch (datum) {
    case Datum::kJgd2011:
      return 6668;
    case Datum::kJgd2000:
      return 4612;
    case Datum::kTokyo:
      return 4301;
  }
  return 0;
}

TEST(PlaneToGeographic, AgreesWithProjInEveryZone) {
  // X north, Y east, in metres from the origin.
  const double points[][2] = {{0, 0},
                              {1234.5, -2345.6},
                              {150000, 100000},
                              {-250000, 200000},
                              {300000, -150000},
                              {-100000, -300000}};
  const std::unique_ptr<PJ_CONTEXT, ContextDeleter> context(proj_context_create());
  for (Datum datum : kDatums) {
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      const int epsg_code = EpsgCodeOf({zone, datum});
      SCOPED_TRACE(epsg_code);
      const std::optional<PlaneToGeographic> conversion = PlaneToGeographicOf(epsg_code);
      ASSERT_TRUE(conversion.has_value());
      EXPECT_EQ(conversion->Zone(), (PlaneZone{zone, datum}));
      // Both systems in their own axis order: X, Y to latitude, longitude.
      const std::unique_ptr<PJ, TransformDeleter> proj(proj_create_crs_to_crs(
          context.get(), ("EPSG:" + std::to_string(epsg_code)).c_str(),
          ("EPSG:" + std::to_string(GeographicEpsgCode(datum))).c_str(), nullptr));
      ASSERT_NE(proj, nullptr);
      for (const auto& point : points) {
        const PJ_COORD expected =
            proj_trans(proj.get(), PJ_FWD, proj_coord(point[0], point[1], 0, 0));
        const Geographic got = conversion->Convert(point[0], point[1]);
        EXPECT_NEAR(got.latitude, expected.v[0], 1e-8) << point[0] << ", " << point[1];
        EXPECT_NEAR(got.longitude, expected.v[1], 1e-8) << point[0] << ", " << point[1];
      }
    }
  }
}

TEST(PlaneToGeographic, OriginsAndSystemsWithoutOne) {
  EXPECT_NEAR(PlaneToGeographic({9, Datum::kJgd2011}).Convert(0, 0).longitude, 139.0 + 50.0 / 60.0,
              1e-12);
  EXPECT_NEAR(PlaneToGeographic({9, Datum::kJgd2011}).Convert(0, 0).latitude, 36.0, 1e-12);
  for (int other : {4326, 3857, 6668, 6688, 2442}) {
    EXPECT_FALSE(PlaneToGeographicOf(other).has_value()) << other;
  }
  EXPECT_THROW(PlaneToGeographic({0, Datum::kJgd2011}), Failure);
  EXPECT_THROW(PlaneToGeographic({20, Datum::kTokyo}), Failure);
}

}  // namespace
}  // namespace vastrel
