// The text of a shapefile's .prj: a coordinate system of PROJ's database,
// written as ESRI WKT on one line.
#pragma once

#include <string>

namespace vastrel {

// Raises Failure naming the code when PROJ's database has no coordinate
// system of that EPSG code, or when it has no ESRI form.
std::string EsriWktForEpsg(int epsg_code);

}  // namespace vastrel
