/*
 * Measures, turns and checks a ring held as two parallel coordinate arrays; turning goes by the
 * sign of the measured area.
 */
#include "engine/geometry/polygon_ring.h"

#include <algorithm>

namespace vastrel {

double ClockwiseArea(const double* x, const double* y, int count) {
  if (count < 3) return 0.0;
  // Relative to the first vertex, so that large coordinates lose no digits.
  const double x0 = x[0];
  const double y0 = y[0];
  double sum = 0.0;
  for (int i = 1; i + 1 < count; ++i) {
    const double xi = x[i] - x0, yi = y[i] - y0;
    const double next_x = x[i + 1] - x0, next_y = y[i + 1] - y0;
    // Adds up triangles fanned out from vertex 0: the square (0,0), (0,1), (1,1), (1,0) gives 1 +
    // 1 = 2.
    sum += next_x * yi - xi * next_y;
  }
  return sum;
}

void OrientClockwise(double* x, double* y, int count) {
  if (ClockwiseArea(x, y, count) >= 0.0) return;
  const int last = count - 1;
  // The end vertices stay put: A B C D A becomes A D C B A.
  for (double* values : {x, y}) std::reverse(values + 1, values + last);
}

bool HasThreeDistinctVertices(const double* x, const double* y, int count) {
  int second = -1;
  for (int i = 1; i < count; ++i) {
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
