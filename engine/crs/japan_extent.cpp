/*
 * Turns a grid of points across the bounds into degrees and builds a warning if one of them falls
 * outside a fixed box of latitude and longitude.
 */
#include "engine/crs/japan_extent.h"

#include <charconv>

#include "engine/messages.h"

namespace vastrel {
namespace {

constexpr double kWest = 122.0, kEast = 154.0, kSouth = 20.0, kNorth = 46.0;

// The edges count as inside; a NaN coordinate fails the comparisons and counts as outside.
bool InJapan(const Geographic& place) {
  return place.longitude >= kWest && place.longitude <= kEast && place.latitude >= kSouth &&
         place.latitude <= kNorth;
}

// Degrees to four places, whatever the locale.
std::string DegreesText(double degrees) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 4);
  return std::string(text, result.ptr);
}

}  // namespace

std::optional<std::string> OutsideJapanWarning(const PlaneToGeographic& zone,
                                               const PlaneBounds& bounds) {
  const double x_middle = (bounds.x_min + bounds.x_max) / 2;
  const double y_middle = (bounds.y_min + bounds.y_max) / 2;
  // Tests nine points, three by three, the centre included. One point outside settles the result,
  // and the && then skips the remaining conversions.
  bool inside = true;
  for (double x : {bounds.x_min, x_middle, bounds.x_max}) {
    for (double y : {bounds.y_min, y_middle, bounds.y_max}) {
      inside = inside && InJapan(zone.Convert(x, y));
    }
  }
  if (inside) return std::nullopt;
  // The warning names the centre even when only a corner lies outside, so the place shown may
  // itself be within the box.
  const Geographic centre = zone.Convert(x_middle, y_middle);
  return MessageText(Message::kWarning) +
         MessageText(Message::kOutsideJapan, {DegreesText(centre.latitude),
                                              DegreesText(centre.longitude), zone.Zone().zone});
}

}  // namespace vastrel
