#pragma once
// The pick command's geometry tests build their records with the geometry tests'
// builders; these few wrappers give arcs by angle and polylines by points.
#include <cmath>
#include <initializer_list>

#include "ContourFixtures.h"
#include "PickGeometry.h"

namespace pickcmd::testing {

inline Segment LineSeg(double x1, double y1, double x2, double y2) {
  return geometry::testing::MakeLine(x1, y1, x2, y2);
}

// The arc about (xc, yc) of radius r from angle a0 to a1 (radians) in sense rot.
inline Segment ArcSeg(double xc, double yc, double r, double a0, double a1, int16_t rot) {
  return geometry::testing::MakeArc(xc, yc, xc + r * std::cos(a0), yc + r * std::sin(a0), xc + r * std::cos(a1),
                                    yc + r * std::sin(a1), r, rot);
}

inline Segment CircleSeg(double xc, double yc, double r) { return geometry::testing::MakeCircle(xc, yc, r); }

inline Contour Of(std::initializer_list<Segment> segs) { return geometry::testing::FromSegments(segs); }

// An open polyline through the points.
inline Contour Path(std::initializer_list<geometry::Point> pts) {
  std::vector<std::pair<double, double>> xy;
  for (const auto& p : pts) xy.emplace_back(p.x, p.y);
  return geometry::testing::Polyline(xy, false);
}

}  // namespace pickcmd::testing
