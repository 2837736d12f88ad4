// What the GDAL driver takes from the conversion engine, and nothing more:
// the points and lots of a SIMA file as typed values, the engine's decoding
// of names and its table of coordinate systems. Only
// engine_feature_source.cpp includes the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vastrel::ogr_sima {

// A lot vertex on the map: x is the file's Y value, y its X value.
struct MapVertex {
  double x, y;
};

// Receives a file's objects in file order, then its warnings.
class FeatureReceiver {
 public:
  virtual ~FeatureReceiver() = default;
  // An "A01" point: `x` and `y` are the file's X and Y values (not map axes),
  // `name` its bytes as the file gives them.
  virtual void AddPoint(int32_t number, std::string_view name, double x, double y, double z) = 0;
  // A lot as its shapefile layer holds it: `closed` lots are polygons whose
  // ring is closed and clockwise, the others polylines as listed. A lot
  // without vertices has an empty span. `vertices` lasts for the call only.
  virtual void AddLot(int32_t number, std::string_view name, int32_t type, bool closed,
                      std::span<const MapVertex> vertices) = 0;
  // A warning of a read that succeeded, "警告: N 行目: ..." (UTF-8).
  virtual void AddWarning(const std::string& text) = 0;
};

// A read that failed. The message (UTF-8) is the engine's and names the line
// and the field where it has one ("12 行目 A01 の X: 'x' は浮動小数点数では
// ありません").
class SourceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the SIMA file `name` (any name GDAL's virtual file system opens:
// a path, /vsimem/..., /vsizip/...) with both of the engine's passes and
// hands every object to `receiver`, then the warnings. The file's text is in
// `encoding` (a name IsEncodingName accepts), or in the one the engine
// guesses when it is empty; names reach `receiver` in Shift_JIS (code page
// 932), as the shapefiles hold them. Raises SourceFailure; `receiver` may
// have received part of the objects then.
void ReadFeatures(const std::string& name, std::string_view encoding, FeatureReceiver& receiver);

// True for the encodings of SIMA files the engine reads: "shift_jis",
// "utf-8", "euc-jp", in any letter case.
bool IsEncodingName(std::string_view name);

// A name's Shift_JIS bytes as UTF-8, as the engine decodes them.
std::string DecodeName(std::string_view bytes);

// The EPSG code of plane rectangular zone `zone` (1 to 19) on the datum
// named `datum` (JGD2011, JGD2000 or Tokyo, any letter case); nothing when
// either is not one of those.
std::optional<int> PlaneZoneEpsgCode(int zone, std::string_view datum);

// The code of "EPSG:CODE" (any letter case); nothing for any other text.
std::optional<int> ParseEpsgName(std::string_view text);

// When PROJ knows `epsg_code` as a system that is not of plane (projected)
// coordinates, its name and kind, "EPSG:4326 (WGS 84, 地理座標系)": SIMA
// coordinates are plane coordinates. Nothing otherwise.
std::optional<std::string> NonPlaneSystem(int epsg_code);

}  // namespace vastrel::ogr_sima
