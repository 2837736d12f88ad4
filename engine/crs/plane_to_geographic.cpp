/*
 * Turns plane metres into degrees with truncated series. The constructor works out once what
 * depends on the zone: the coefficients, the scaled radius and the arc up to the origin. Convert
 * then only reads these, so one object serves any number of points. The angles stay in radians
 * until Convert returns.
 */
#include "engine/crs/plane_to_geographic.h"

#include <cmath>
#include <numbers>

#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

struct Ellipsoid {
  double semi_major_axis;  // metres
  double inverse_flattening;
};

constexpr Ellipsoid kGrs80 = {6378137.0, 298.257222101};
constexpr Ellipsoid kBessel = {6377397.155, 299.1528128};

constexpr double kScaleFactor = 0.9999;

// The origins of zones 1 to 19, in degrees and minutes.
struct Origin {
  int latitude_degrees;
  int longitude_degrees;
  int longitude_minutes;
};

// Indexed by zone number less one, so the order of the rows matters. Zone 9 is {36, 139, 50}: 36°
// north, 139 + 50/60 = 139.8333° east.
constexpr Origin kOrigins[kZoneCount] = {
    {33, 129, 30}, {33, 131, 0},  {36, 132, 10}, {33, 133, 30}, {36, 134, 20},
    {36, 136, 0},  {36, 137, 10}, {36, 138, 30}, {36, 139, 50}, {40, 140, 50},
    {44, 140, 15}, {44, 142, 15}, {44, 144, 15}, {26, 142, 0},  {26, 127, 30},
    {26, 124, 0},  {26, 131, 0},  {20, 136, 0},  {26, 154, 0},
};

constexpr double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
constexpr double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

}  // namespace

PlaneToGeographic::PlaneToGeographic(PlaneZone zone) : zone_(zone) {
  // Comes before the lookup below, where zone 0 would index row -1.
  if (zone.zone < 1 || zone.zone > kZoneCount) {
    throw Failure(MessageText(Message::kZoneOutOfRange, {zone.zone}));
  }
  const Origin& origin = kOrigins[zone.zone - 1];
  // Any datum other than Tokyo gets GRS80, so a new one on another ellipsoid must be added here.
  const Ellipsoid& ellipsoid = zone.datum == Datum::kTokyo ? kBessel : kGrs80;
  // The third flattening, with f = 1 / inverse_flattening; on GRS80 it is 1 / 595.514444202, about
  // 0.00167922. It is small, so the series in its powers converge fast.
  const double n = 1.0 / (2.0 * ellipsoid.inverse_flattening - 1.0);  // f / (2 - f)
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;

  const double a0 = 1.0 + n2 / 4.0 + n4 / 64.0;
  // Coefficients of the meridian arc's sine series, needed only here for the origin's arc.
  const double a[6] = {a0,
                       -1.5 * (n - n3 / 8.0 - n5 / 64.0),
                       15.0 / 16.0 * (n2 - n4 / 4.0),
                       -35.0 / 48.0 * (n3 - 5.0 * n5 / 16.0),
                       315.0 / 512.0 * n4,
                       -693.0 / 1280.0 * n5};
  // The beta terms take plane coordinates back to the conformal sphere; the delta terms below take
  // conformal latitude to geodetic latitude.
  beta_[0] = n / 2.0 - 2.0 * n2 / 3.0 + 37.0 * n3 / 96.0 - n4 / 360.0 - 81.0 * n5 / 512.0;
  beta_[1] = n2 / 48.0 + n3 / 15.0 - 437.0 * n4 / 1440.0 + 46.0 * n5 / 105.0;
  beta_[2] = 17.0 * n3 / 480.0 - 37.0 * n4 / 840.0 - 209.0 * n5 / 4480.0;
  beta_[3] = 4397.0 * n4 / 161280.0 - 11.0 * n5 / 504.0;
  beta_[4] = 4583.0 * n5 / 161280.0;
  delta_[0] = 2.0 * n - 2.0 * n2 / 3.0 - 2.0 * n3 + 116.0 * n4 / 45.0 + 26.0 * n5 / 45.0 -
              2854.0 * n6 / 675.0;
  delta_[1] = 7.0 * n2 / 3.0 - 8.0 * n3 / 5.0 - 227.0 * n4 / 45.0 + 2704.0 * n5 / 315.0 +
              2323.0 * n6 / 945.0;
  delta_[2] = 56.0 * n3 / 15.0 - 136.0 * n4 / 35.0 - 1262.0 * n5 / 105.0 + 73814.0 * n6 / 2835.0;
  delta_[3] = 4279.0 * n4 / 630.0 - 332.0 * n5 / 35.0 - 399572.0 * n6 / 14175.0;
  delta_[4] = 4174.0 * n5 / 315.0 - 144838.0 * n6 / 6237.0;
  delta_[5] = 601676.0 * n6 / 22275.0;

  const double scale = kScaleFactor * ellipsoid.semi_major_axis / (1.0 + n);
  // Includes the scale factor, so dividing plane metres by it gives radians directly.
  scaled_radius_ = scale * a0;
  const double origin_latitude = Radians(origin.latitude_degrees);
  double arc = a0 * origin_latitude;
  for (int j = 1; j <= 5; ++j) arc += a[j] * std::sin(2.0 * j * origin_latitude);
  origin_arc_ = scale * arc;
  origin_longitude_ = Radians(origin.longitude_degrees + origin.longitude_minutes / 60.0);
}

Geographic PlaneToGeographic::Convert(double x, double y) const {
  // x counts from the zone's origin; adding the origin's arc makes it count from the equator, as
  // the series expects.
  const double xi = (x + origin_arc_) / scaled_radius_;
  const double eta = y / scaled_radius_;
  double xi_prime = xi;
  double eta_prime = eta;
  // Each term uses the unchanged xi and eta; feeding the corrected values back in would give a
  // different series.
  for (int j = 1; j <= 5; ++j) {
    xi_prime -= beta_[j - 1] * std::sin(2.0 * j * xi) * std::cosh(2.0 * j * eta);
    eta_prime -= beta_[j - 1] * std::cos(2.0 * j * xi) * std::sinh(2.0 * j * eta);
  }
  // The conformal latitude, which the delta series then corrects.
  const double chi = std::asin(std::sin(xi_prime) / std::cosh(eta_prime));
  double latitude = chi;
  for (int j = 1; j <= 6; ++j) latitude += delta_[j - 1] * std::sin(2.0 * j * chi);
  // On the central meridian y is 0, so eta_prime is 0 and the result is the origin's longitude.
  const double longitude = origin_longitude_ + std::atan2(std::sinh(eta_prime), std::cos(xi_prime));
  return {Degrees(latitude), Degrees(longitude)};
}

std::optional<PlaneToGeographic> PlaneToGeographicOf(int epsg_code) {
  const std::optional<PlaneZone> zone = PlaneZoneOf(epsg_code);
  // Returning here for codes outside the table also means the constructor below gets a zone in
  // range and does not throw.
  if (!zone) return std::nullopt;
  return PlaneToGeographic(*zone);
}

}  // namespace vastrel
