/*
 * Measures a ring's direction as a fan of triangles from its first vertex, reverses it in place
 * when that sum is negative, and tests for three distinct vertices by exact comparison.
 */
#include "engine/shapefile/polygon_ring.h"

#include <algorithm>

namespace vastrel {

double ClockwiseArea(const SHPObject& ring) {
  const int count = ring.nVertices;
  if (count < 3) return 0.0;
  // Relative to the first vertex, so that large coordinates lose no digits.
  const double x0 = ring.padfX[0];
  const double y0 = ring.padfY[0];
  double sum = 0.0;
  for (int i = 1; i + 1 < count; ++i) {
    const double x = ring.padfX[i] - x0, y = ring.padfY[i] - y0;
    const double next_x = ring.padfX[i + 1] - x0, next_y = ring.padfY[i + 1] - y0;
    // The clockwise unit square (0,0), (0,1), (1,1), (1,0) adds 1 twice, giving 2.
    sum += next_x * y - x * next_y;
  }
  return sum;
}

void OrientClockwise(SHPObject& ring) {
  if (ClockwiseArea(ring) >= 0.0) return;
  const int last = ring.nVertices - 1;
  // Every array is reversed over the same range, so each vertex keeps its own z and m: A B C D A
  // becomes A D C B A.
  for (double* values : {ring.padfX, ring.padfY, ring.padfZ, ring.padfM}) {
    if (values != nullptr) std::reverse(values + 1, values + last);
  }
}

bool HasThreeDistinctVertices(const SHPObject& shape) {
  const double* x = shape.padfX;
  const double* y = shape.padfY;
  int second = -1;
  for (int i = 1; i < shape.nVertices; ++i) {
    if (x[i] == x[0] && y[i] == y[0]) continue;
    if (second < 0) {
      second = i;
    } else if (x[i] != x[second] || y[i] != y[second]) {
      return true;
    }
  }
  return false;
}

}  // namespace vastrel
