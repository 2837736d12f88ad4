// The coordinate system that the zone, datum and SRS options name, by the
// same rules wherever they are given: vastrel-convert's --zone, --datum and
// --srs, the GDAL driver's ZONE, DATUM and SRS, the window's lists.
//
// A zone is a plane rectangular zone from 1 to 19 on a datum (JGD2011 when
// none is given); a datum needs a zone; an SRS is the EPSG code of any
// system of plane coordinates, and not with a zone. Each caller reads the
// values from its own texts (ParseZoneNumber, DatumNamed, ParseEpsgName)
// and words the faults itself, in its own language.
#pragma once

#include <optional>
#include <string>

#include "engine/crs/coordinate_system.h"

namespace vastrel {

struct SystemOptions {
  std::optional<int> zone;  // 1 to 19
  std::optional<Datum> datum;
  std::optional<int> srs;  // an EPSG code
};

enum class SystemFault {
  kNone,
  kZoneWithSrs,       // a zone and an SRS together
  kDatumWithoutZone,  // a datum without a zone
  kNotPlane,          // the SRS is a system of other than plane coordinates
};

// What the options name: no system, a system, or a fault.
struct ChosenSystem {
  SystemFault fault = SystemFault::kNone;
  std::optional<int> epsg_code;  // none for no system, and with a fault
  // With kNotPlane, what the SRS is: "EPSG:4326 (WGS 84, 地理座標系)".
  std::string not_plane;
};

// The fault of giving those options together, which needs none of their
// values: kZoneWithSrs before kDatumWithoutZone; kNone when they fit.
[[nodiscard]] SystemFault CombinationFault(bool zone, bool datum, bool srs);

// The system of `options`: their CombinationFault, else the zone's EPSG
// code, else the SRS when it is of plane coordinates, else none. Looks the
// SRS up in PROJ, and raises Failure as NonPlaneSystem (esri_wkt.h) does
// when that cannot be done.
[[nodiscard]] ChosenSystem ResolveSystem(const SystemOptions& options);

}  // namespace vastrel
