// The coordinate systems that the layers' .prj files can name: any EPSG code,
// and by name the nineteen plane rectangular zones of Japan (系 I to XIX) on
// one of three datums.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vastrel {

enum class Datum { kJgd2011, kJgd2000, kTokyo };

constexpr Datum kDatums[] = {Datum::kJgd2011, Datum::kJgd2000, Datum::kTokyo};
constexpr int kZoneCount = 19;

struct PlaneZone {
  int zone;  // 1 to 19
  Datum datum;
  bool operator==(const PlaneZone&) const = default;
};

// The datum of that name, in any letter case.
std::optional<Datum> DatumNamed(std::string_view name);

// The zone that `text` writes in decimal digits alone, when it is 1 to 19.
std::optional<int> ParseZoneNumber(std::string_view text);

// The zone's EPSG code: 6669-6687 on JGD2011, 2443-2461 on JGD2000,
// 30161-30179 on Tokyo. Raises Failure for a zone outside 1 to 19.
int EpsgCodeOf(PlaneZone zone);

// The zone an EPSG code stands for, when it is one of those 57.
std::optional<PlaneZone> PlaneZoneOf(int epsg_code);

// "EPSG:6677", and back: "EPSG:" (in any letter case) followed by 1 to 9
// digits gives the code, anything else nothing.
std::string EpsgName(int epsg_code);
std::optional<int> ParseEpsgName(std::string_view text);

}  // namespace vastrel
