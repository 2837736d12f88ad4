#include "engine/crs/system_options.h"

#include "engine/crs/esri_wkt.h"

namespace vastrel {

SystemFault CombinationFault(bool zone, bool datum, bool srs) {
  if (zone && srs) return SystemFault::kZoneWithSrs;
  if (datum && !zone) return SystemFault::kDatumWithoutZone;
  return SystemFault::kNone;
}

ChosenSystem ResolveSystem(const SystemOptions& options) {
  ChosenSystem chosen;
  chosen.fault = CombinationFault(options.zone.has_value(), options.datum.has_value(),
                                  options.srs.has_value());
  if (chosen.fault != SystemFault::kNone) return chosen;
  if (options.zone) {
    chosen.epsg_code = EpsgCodeOf({*options.zone, options.datum.value_or(Datum::kJgd2011)});
  } else if (options.srs) {
    // The layers hold plane coordinates: a system of any other kind would
    // place them far off the earth.
    if (std::optional<std::string> system = NonPlaneSystem(*options.srs)) {
      chosen.fault = SystemFault::kNotPlane;
      chosen.not_plane = std::move(*system);
    } else {
      chosen.epsg_code = options.srs;
    }
  }
  return chosen;
}

}  // namespace vastrel
