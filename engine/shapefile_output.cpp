/*
 * Describes a shapefile run from its output name: the files it makes, with the projection files
 * flagged, the optional coordinate system text, and a callback that builds the layer set.
 */
#include "engine/shapefile_output.h"

#include "engine/crs/esri_wkt.h"
#include "engine/shapefile/layer_names.h"
#include "engine/shapefile/output_layers.h"

namespace vastrel {

ConversionOutput ShapefileOutput(const std::string& output_name, std::optional<int> epsg_code) {
  const LayerNames names(output_name);
  ConversionOutput output{.name = output_name};
  for (const std::string& name : names.Files()) {
    output.files.push_back({name, name.ends_with(LayerNames::kProjectionExtension)});
  }
  if (epsg_code) output.coordinate_system = EsriWktForEpsg(*epsg_code);
  // The names are captured by copy because the callback is called after this function's local is
  // gone.
  output.create_writer = [names](Env& env, const std::optional<std::string>& coordinate_system,
                                 ReplacementSet& files, CutValueReport& cuts) {
    return std::make_unique<OutputLayerSet>(env, names, coordinate_system, files, cuts);
  };
  return output;
}

}  // namespace vastrel
