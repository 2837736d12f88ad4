// The feature under a pixel: a point within a few pixels, else a lot's edge
// within as many (open or closed), else a closed lot whose inside holds it
// (even-odd); the nearest of a kind, and of insides the last drawn. It gives
// the feature's layer and record, by which the window reads its row from the
// written table. Points are looked up through the layers' grid.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_view.h"

namespace vastrel {

struct MapHit {
  MapLayer layer;
  uint32_t record;
  friend bool operator==(const MapHit&, const MapHit&) = default;
};

inline constexpr double kHitTolerancePixels = 4;

std::optional<MapHit> HitTest(const MapLayers& layers, const MapView& view, MapPoint pixel);

}  // namespace vastrel
