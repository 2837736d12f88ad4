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
// coordinates, or when it has no ESRI form, and in a build without PROJ
// (Windows) for any code outside the table, saying that --zone and --datum
// work there.
std::string EsriWktForEpsg(int epsg_code);

// The same text, always from PROJ's database: what the table was made of.
// Raises Failure in a build without PROJ.
std::string EsriWktFromProj(int epsg_code);

// When PROJ's database holds the EPSG code as a system that is not of plane
// (projected) coordinates, its name and kind: "EPSG:4326 (WGS 84, 地理座標系)".
// Nothing for a projected system or a code that PROJ does not know. In a
// build without PROJ, nothing for the table's plane zones; raises Failure,
// as EsriWktForEpsg does, for any other code.
std::optional<std::string> NonPlaneSystem(int epsg_code);

}  // namespace vastrel
