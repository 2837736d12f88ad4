/*
 * Finds the feature under a pixel by turning the pixel into layer coordinates and trying points,
 * then lot edges, then lot insides. Points come from the grid, while lots are scanned in full with
 * their boxes as a quick filter. One pass over a lot's edges serves both the distance and the
 * inside test.
 */
#include "ui/core/map/map_hit.h"

#include <algorithm>
#include <cmath>

namespace vastrel {
namespace {

// The squared distance from (x, y) to the segment from a to b.
double SegmentDistanceSquared(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length_squared = dx * dx + dy * dy;
  // An edge of no length is treated as its start point, which avoids dividing by zero.
  double t = length_squared == 0 ? 0 : ((x - ax) * dx + (y - ay) * dy) / length_squared;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = ax + t * dx - x, ey = ay + t * dy - y;
  return ex * ex + ey * ey;
}

}  // namespace

std::optional<MapHit> HitTest(const MapLayers& layers, const MapView& view, MapPoint pixel) {
  const MapPoint at = view.ToMap(pixel);
  // In the layers' coordinates, relative to their origin.
  const double x = at.x - layers.origin_x, y = at.y - layers.origin_y;
  // Pixels become map units: at 2 pixels per metre, 4 pixels are 2 metres.
  const double tolerance = kHitTolerancePixels / view.Scale();
  const double tolerance_squared = tolerance * tolerance;

  double nearest = tolerance_squared;
  std::optional<uint32_t> point;
  layers.point_grid.ForEachNear(
      static_cast<float>(x - tolerance), static_cast<float>(y - tolerance),
      static_cast<float>(x + tolerance), static_cast<float>(y + tolerance), [&](uint32_t i) {
        const double dx = layers.point_x[i] - x, dy = layers.point_y[i] - y;
        const double distance = dx * dx + dy * dy;
        // The grid is asked for a square; starting from the squared tolerance drops hits in its
        // corners.
        if (distance <= nearest) {
          nearest = distance;
          point = i;
        }
      });
  if (point) return MapHit{MapLayer::kPoints, *point};

  nearest = tolerance_squared;
  std::optional<size_t> edge, inside;
  for (size_t lot = 0; lot < layers.LotCount(); ++lot) {
    const FloatBox& box = layers.lot_box[lot];
    if (x < box.min_x - tolerance || x > box.max_x + tolerance || y < box.min_y - tolerance ||
        y > box.max_y + tolerance) {
      continue;
    }
    const uint32_t begin = layers.LotVertexBegin(lot), end = layers.lot_vertex_end[lot];
    bool crossed_odd = false;
    for (uint32_t i = begin; i < end; ++i) {
      // A ring's last vertex is its first, so its edges are those of the path.
      const uint32_t next = i + 1 < end ? i + 1 : i;
      const double ax = layers.vertex_x[i], ay = layers.vertex_y[i];
      const double bx = layers.vertex_x[next], by = layers.vertex_y[next];
      const double distance = SegmentDistanceSquared(x, y, ax, ay, bx, by);
      if (distance <= nearest) {
        nearest = distance;
        edge = lot;
      }
      // Counts edges crossed by a ray towards greater x. The uneven comparison counts a vertex on
      // the ray for one of its edges only and skips level edges, so by - ay is not zero. In a
      // square from 0 to 10, (5, 5) crosses only the right edge: odd, hence inside.
      if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) {
        crossed_odd = !crossed_odd;
      }
    }
    if (crossed_odd && layers.lot_shape[lot] == LotShape::kClosedRing) inside = lot;
  }
  // An edge within reach wins even when the pixel lies inside another lot.
  const std::optional<size_t> lot = edge ? edge : inside;
  if (!lot) return std::nullopt;
  return MapHit{layers.LotLayer(*lot), layers.lot_record[*lot]};
}

}  // namespace vastrel
