/*
 * Supplies the offset tests with geometry worked out directly from contour records, apart from the
 * curve functions under test. Sweep is the base for arcs: PointOn, DistanceTo, Area and Perimeter
 * take the angle from it, and it reads the end points, centre and Rot, not the stored length. A
 * failure in these helpers would therefore show as a disagreement with the offset and not be
 * shared by it.
 */
#pragma once
// Contour builders and independent geometry for the offset tests.
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "ContourFixtures.h"
#include "ContourGeometry.h"

namespace offsettest {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

struct P {
  double x, y;
};

// Lines through the points (not closed back), with the given ClickDirection.
inline Contour Poly(const std::vector<std::pair<double, double>>& pts, int16_t clickDirection = 1) {
  Contour c = geometry::testing::Polyline(pts, false);
  c.ClickDirection = clickDirection;
  return c;
}

// Sweep of an arc record, from its points, in (0, 2π].
inline double Sweep(const Segment& s) {
  double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // Coinciding ends give 0 and are lifted to a full turn below. Counter-clockwise from angle 3 to
  // -3 gives -6, which becomes 0.283.
  double t = s.Rot == 1 ? a1 - a0 : a0 - a1;
  while (t <= 0) t += 2 * std::numbers::pi;
  while (t > 2 * std::numbers::pi) t -= 2 * std::numbers::pi;
  if (s.SegType == "Circle") t = 2 * std::numbers::pi;
  return t;
}

inline P PointOn(const Segment& s, double f) {
  if (s.SegType == "Line")
    return {s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]), s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1])};
  double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  // f is the share of the length, 0 at the start and 1 at the end. The point is rebuilt from
  // centre and R, so it matches the stored ends only as closely as the record agrees with itself.
  double a = a0 + (s.Rot == 1 ? 1 : -1) * f * Sweep(s);
  return {s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)};
}

// Exact distance from a point to a segment record.
inline double DistanceTo(const Segment& s, P p) {
  if (s.SegType == "Line") {
    double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - s.xyBeg[0]) * dx + (p.y - s.xyBeg[1]) * dy) / l2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(p.x - s.xyBeg[0] - t * dx, p.y - s.xyBeg[1] - t * dy);
  }
  double rho = std::hypot(p.x - s.xyCent[0], p.y - s.xyCent[1]);
  if (s.SegType == "Circle") return std::abs(rho - s.R);
  double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double ap = std::atan2(p.y - s.xyCent[1], p.x - s.xyCent[0]);
  double t = s.Rot == 1 ? ap - a0 : a0 - ap;
  while (t < 0) t += 2 * std::numbers::pi;
  while (t >= 2 * std::numbers::pi) t -= 2 * std::numbers::pi;
  // Within the sweep the nearest point lies on the ray from the centre; past it, one of the two
  // ends is nearest.
  if (t <= Sweep(s)) return std::abs(rho - s.R);
  return std::fmin(std::hypot(p.x - s.xyBeg[0], p.y - s.xyBeg[1]),
                   std::hypot(p.x - s.xyEnd[0], p.y - s.xyEnd[1]));
}

inline double DistanceTo(const Contour& c, P p) {
  double best = 1e300;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    best = std::fmin(best, DistanceTo(c.Segm[i], p));
    // Segments after a Circle do not count, the same cut the property checks make in the source.
    if (c.Segm[i].SegType == "Circle") break;
  }
  return best;
}

// Exact enclosed area, positive counter-clockwise; measured from the contour's first point,
// so that it keeps its digits far from the origin.
inline double Area(const Contour& c) {
  double a = 0;
  const double ox = c.NumSegm > 0 ? c.Segm[0].xyBeg[0] : 0;
  const double oy = c.NumSegm > 0 ? c.Segm[0].xyBeg[1] : 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    // A Circle stands for the whole contour and counts as positive whatever its Rot.
    if (s.SegType == "Circle") return std::numbers::pi * s.R * s.R;
    a += 0.5 * ((s.xyBeg[0] - ox) * (s.xyEnd[1] - oy) - (s.xyEnd[0] - ox) * (s.xyBeg[1] - oy));
    if (s.SegType == "Arc") {
      double w = Sweep(s);
      // The part between chord and arc, signed by the turn: a half circle of R 5 adds 0.5 * 25 * π
      // = 39.27.
      a += s.Rot * 0.5 * s.R * s.R * (w - std::sin(w));
    }
  }
  return a;
}

inline double Perimeter(const Contour& c) {
  double l = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    l += s.SegType == "Line" ? std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1])
                             : s.R * Sweep(s);
  }
  return l;
}

}  // namespace offsettest
