// The texts the map shows, said once: the legend's captions, the labels of
// the pointer's coordinates and the fit button's caption.
#pragma once

#include <string_view>

namespace vastrel::map_texts {

inline constexpr std::string_view kPolygons = "ポリゴン（閉じた画地）";
inline constexpr std::string_view kLines = "ライン（開いた画地）";
inline constexpr std::string_view kPoints = "点";
inline constexpr std::string_view kWarnings = "警告のある地物";
inline constexpr std::string_view kLatitude = "緯度";
inline constexpr std::string_view kLongitude = "経度";
// Before the site's centre in degrees, in the map's corner.
inline constexpr std::string_view kCentre = "中心";
// The map's button that fits the view to the layers.
inline constexpr std::string_view kFit = "全体表示";

}  // namespace vastrel::map_texts
