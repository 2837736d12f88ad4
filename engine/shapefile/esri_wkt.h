// The text of a shapefile's .prj: a coordinate system of PROJ's database,
// written as ESRI WKT on one line.
#pragma once

#include <optional>
#include <string>

namespace vastrel {

// The text for the system of that EPSG code. The plane zones of Japan's
// three datums come from a table generated from PROJ's database
// (zone_projections.inc), so that they load no PROJ; any other code is
// looked up in PROJ. Raises Failure naming the code when PROJ's database
// has no coordinate system of that EPSG code, when it is no system of plane
// coordinates, or when it has no ESRI form.
std::string EsriWktForEpsg(int epsg_code);

// The same text, always from PROJ's database: what the table was made of.
std::string EsriWktFromProj(int epsg_code);

// When PROJ's database holds the EPSG code as a system that is not of plane
// (projected) coordinates, its name and kind: "EPSG:4326 (WGS 84, 地理座標系)".
// Nothing for a projected system or a code that PROJ does not know.
std::optional<std::string> NonPlaneSystem(int epsg_code);

}  // namespace vastrel
