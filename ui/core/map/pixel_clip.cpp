/*
 * Cuts pixel shapes to a rectangle in double precision. ClipRing passes a ring through the four
 * sides in turn, each working on what the one before left. ClipSegment instead narrows the range
 * of a segment's parameter, and ClipLine calls it for each segment of an open line.
 */
#include "ui/core/map/pixel_clip.h"

namespace vastrel {
namespace {

// One side of the rectangle: a vertex's distance inside it (negative out).
struct Side {
  double (*inside)(const DoublePixel&, const GuardRect&);
};

constexpr Side kSides[] = {
    {[](const DoublePixel& p, const GuardRect& g) { return p.x - g.left; }},
    {[](const DoublePixel& p, const GuardRect& g) { return g.right - p.x; }},
    {[](const DoublePixel& p, const GuardRect& g) { return p.y - g.top; }},
    {[](const DoublePixel& p, const GuardRect& g) { return g.bottom - p.y; }},
};

}  // namespace

void ClipRing(std::span<const DoublePixel> ring, const GuardRect& guard,
              std::vector<PixelPoint>& out) {
  std::vector<DoublePixel> current(ring.begin(), ring.end()), next;
  for (const Side& side : kSides) {
    next.clear();
    for (size_t i = 0; i < current.size(); ++i) {
      const DoublePixel& a = current[i];
      const DoublePixel& b = current[(i + 1) % current.size()];
      const double da = side.inside(a, guard), db = side.inside(b, guard);
      if (da >= 0) next.push_back(a);
      // One distance is negative and the other is not, so da - db cannot be zero. With da = -10
      // and db = 30, t is 0.25 and the new vertex lies on the side.
      if ((da >= 0) != (db >= 0)) {
        const double t = da / (da - db);
        next.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
      }
    }
    current.swap(next);
    if (current.empty()) break;
  }
  out.clear();
  for (const DoublePixel& p : current) {
    out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
}

bool ClipSegment(DoublePixel& a, DoublePixel& b, const GuardRect& guard) {
  double enter = 0, leave = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // For each side: the change along the segment and the room at its start.
  const double steps[][2] = {{-dx, a.x - guard.left},
                             {dx, guard.right - a.x},
                             {-dy, a.y - guard.top},
                             {dy, guard.bottom - a.y}};
  for (const auto& [p, q] : steps) {
    if (p == 0) {
      if (q < 0) return false;  // parallel to the side, outside it
      continue;
    }
    // A negative p means the segment heads inwards across this side, so t bounds its entry; a
    // positive p bounds its exit. From x = -10 to 30 with sides at 0 and 20, enter becomes 0.25
    // and leave 0.75.
    const double t = q / p;
    if (p < 0) {
      if (t > leave) return false;
      if (t > enter) enter = t;
    } else {
      if (t < enter) return false;
      if (t < leave) leave = t;
    }
  }
  const DoublePixel start = a;
  // An end that needs no cut keeps its exact value, because ClipLine compares the ends with the
  // originals to see where a piece breaks.
  if (leave < 1) b = {start.x + leave * dx, start.y + leave * dy};
  if (enter > 0) a = {start.x + enter * dx, start.y + enter * dy};
  return true;
}

}  // namespace vastrel
