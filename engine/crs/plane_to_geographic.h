// Plane rectangular coordinates of Japan's nineteen zones (系 I to XIX) to
// latitude and longitude, by the Gauss–Krüger inverse series as the
// Geospatial Information Authority of Japan publishes it (Kawase's
// formulas), good to well below a millimetre across a zone. The latitude
// and longitude are on the zone's own datum: GRS80 for JGD2000 and
// JGD2011, Bessel for the Tokyo datum. Each zone is a transverse Mercator
// projection about its origin, scale factor 0.9999, no false easting or
// northing.
#pragma once

#include <optional>

#include "engine/crs/coordinate_system.h"

namespace vastrel {

struct Geographic {
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
};

// The conversion of one zone; a plain value, cheap to copy.
class PlaneToGeographic {
 public:
  // Raises Failure for a zone outside 1 to 19.
  explicit PlaneToGeographic(PlaneZone zone);

  // The point at `x` metres north and `y` metres east of the zone's origin
  // (the survey's order: X north, Y east).
  [[nodiscard]] Geographic Convert(double x, double y) const;

  [[nodiscard]] PlaneZone Zone() const { return zone_; }

 private:
  PlaneZone zone_;
  double origin_longitude_;  // radians
  double scaled_radius_;     // m0 a / (1 + n) A0, the rectifying radius
  double origin_arc_;        // the meridian arc from the equator to the origin, scaled
  double beta_[5];
  double delta_[6];
};

// The conversion of the system `epsg_code` names, when it is one of the 57
// plane rectangular zones (PlaneZoneOf); nothing for any other system.
[[nodiscard]] std::optional<PlaneToGeographic> PlaneToGeographicOf(int epsg_code);

}  // namespace vastrel
