#pragma once
// How far apart two sets of drawn lines lie, for tests that compare what a graphic draws
// with what an independent construction of it draws, whatever the order, start points or
// chord steps of their strokes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "DrawnLines.h"

namespace host::testing {

// How far the point lies from the nearest segment of the strokes.
inline double DistanceToStrokes(const Point3& p, const std::vector<Stroke>& strokes) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& s : strokes)
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      const Point3 a = s[i], b = s[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      const double len2 = dx * dx + dy * dy + dz * dz;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y, a.z + t * dz - p.z));
    }
  return best;
}

// The farthest any drawn point of one set lies from the other set, both ways: 0 when each
// set draws over the other, however finely each is stepped.
inline double StrokesApart(const std::vector<Stroke>& one, const std::vector<Stroke>& other) {
  double worst = 0;
  for (const auto& s : one)
    for (const auto& p : s) worst = std::max(worst, DistanceToStrokes(p, other));
  for (const auto& s : other)
    for (const auto& p : s) worst = std::max(worst, DistanceToStrokes(p, one));
  return worst;
}

}  // namespace host::testing
