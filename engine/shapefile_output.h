// The output of a run that writes shapefiles (conversion_output.h), built
// from the output name: the three layers of layer_names.h, written by the
// layer set (shapefile/output_layers.h), with the .prj text of a coordinate
// system when the run has one.
#pragma once

#include <optional>
#include <string>

#include "engine/conversion_output.h"

namespace vastrel {

// The layers named after `output_name`; with `epsg_code`, their .prj files
// hold that system (crs/esri_wkt.h), and without it, .prj files of
// the layer names go. Raises Failure for a code that EsriWktForEpsg does not
// know, before anything is read or written.
ConversionOutput ShapefileOutput(const std::string& output_name,
                                 std::optional<int> epsg_code = std::nullopt);

}  // namespace vastrel
