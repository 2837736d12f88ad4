/*
 * Builds all layer and file names once, in the constructor, so that the accessors only return
 * stored strings.
 */
#include "engine/shapefile/layer_names.h"

#include "engine/files/change_extension.h"
#include "engine/layer_schema.h"

namespace vastrel {

// base_ must stay declared before the three layer names: members are initialized in declaration
// order, and each of the three reads it.
LayerNames::LayerNames(std::string_view output_name)
    : base_(ChangeExtension(output_name, "")),
      polygons_(base_ + kPolygonLayerSuffix),
      lines_(base_ + kPolylineLayerSuffix),
      points_(base_ + kPointLayerSuffix) {
  // Three layers of five files each give 15 entries.
  for (const std::string* layer : {&polygons_, &lines_, &points_}) {
    for (const char* extension : kShapelibExtensions) files_.push_back(*layer + extension);
    files_.push_back(*layer + kCodePageExtension);
    files_.push_back(*layer + kProjectionExtension);
  }
}

}  // namespace vastrel
