/*
 * Finds the last dot or separator of a name in one forward pass, then swaps the extension or,
 * where there is none, appends the new one.
 */
#include "engine/files/change_extension.h"

#include "engine/text/shift_jis.h"

namespace vastrel {

std::string ChangeExtension(std::string_view name, std::string_view extension, NameBytes reading) {
  const bool pairs = reading == NameBytes::kShiftJisPairs;
  // Scan forwards so that a trail byte is known for what it is.
  size_t last_mark = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (pairs && IsShiftJisLeadByte(byte) && i + 1 < name.size() &&
        IsShiftJisTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      ++i;
      continue;
    }
    if (byte == '.' || byte == '\\' || byte == ':' || byte == '/') last_mark = i;
  }
  std::string result;
  // A separator as the last mark means no extension: "a.b/c" with ".shp" gives "a.b/c.shp", and
  // "a.b" gives "a.shp".
  if (last_mark != std::string_view::npos && name[last_mark] == '.') {
    result = name.substr(0, last_mark);
  } else {
    result = name;
  }
  result += extension;
  return result;
}

}  // namespace vastrel
