// The texts the map shows, said once: the legend's captions and the labels of
// the pointer's coordinates.
#pragma once

#include <string_view>

namespace vastrel::map_texts {

inline constexpr std::string_view kPolygons = "ポリゴン（閉じた画地）";
inline constexpr std::string_view kLines = "ライン（開いた画地）";
inline constexpr std::string_view kPoints = "点";
inline constexpr std::string_view kWarnings = "警告のある地物";
inline constexpr std::string_view kLatitude = "緯度";
inline constexpr std::string_view kLongitude = "経度";

}  // namespace vastrel::map_texts
