/*
 * Formats a map position as text, with latitude and longitude appended when they are given.
 */
#include "ui/core/map/pointer_text.h"

#include <charconv>

#include "ui/core/map/map_texts.h"

namespace vastrel {
namespace {

void AppendFixed(std::string& text, double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  text.append(buffer, result.ptr);
}

}  // namespace

std::string PointerText(MapPoint map, std::optional<Geographic> degrees) {
  std::string text = "X ";
  // The map's y points north, which is the survey's X, so the two swap here.
  AppendFixed(text, map.y, 3);
  text += "  Y ";
  AppendFixed(text, map.x, 3);
  // Latitude has to come first: MapStatus::CentreText keeps the text from that caption onwards.
  if (degrees) {
    text += "  ";
    text += map_texts::kLatitude;
    text += ' ';
    AppendFixed(text, degrees->latitude, 6);
    text += "°  ";
    text += map_texts::kLongitude;
    text += ' ';
    AppendFixed(text, degrees->longitude, 6);
    text += "°";
  }
  return text;
}

}  // namespace vastrel
