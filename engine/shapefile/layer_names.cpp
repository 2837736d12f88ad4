/*
 * Derives three layer names from one base, then appends five extensions to each, so files_ holds
 * fifteen names.
 */
#include "engine/shapefile/layer_names.h"

#include "engine/files/change_extension.h"

namespace vastrel {

// base_ must stay declared first: members initialise in declaration order, and the layer names
// copy it.
LayerNames::LayerNames(std::string_view output_name)
    : base_(ChangeExtension(output_name, "")),
      polygons_(base_),
      lines_(base_ + "_lin"),
      points_(base_ + "_sym") {
  for (const std::string* layer : {&polygons_, &lines_, &points_}) {
    for (const char* extension : kShapelibExtensions) files_.push_back(*layer + extension);
    files_.push_back(*layer + kCodePageExtension);
    files_.push_back(*layer + kProjectionExtension);
  }
}

}  // namespace vastrel
