/*
 * Sums exact areas from chords and arc bulges, then applies even-odd nesting to a set of contours,
 * using the same containment test for holes and for single points.
 */
#include "ContourArea.h"

#include <cmath>
#include <numbers>

#include "PointIntoContour.h"

namespace geometry::testing {

namespace {

// The sweep of an arc from its start to its end in its own direction, in [0, 2π).
double Sweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // Angles jump at ±π: counter-clockwise from 170° to -170° gives -340°, which the loops below
  // turn into 20°.
  double sweep = s.Rot == 1 ? a1 - a0 : a0 - a1;
  while (sweep < 0) sweep += 2 * std::numbers::pi;
  while (sweep >= 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
  return sweep;
}

}  // namespace

double SignedArea(const Contour& c) {
  if (c.NumSegm == 1 && c.Segm[0].IsCircle()) return std::numbers::pi * c.Segm[0].R * c.Segm[0].R;
  double area = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    area += (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]) / 2;
    if (s.IsArc()) {
      const double t = Sweep(s);
      // Rot is also the sign here, so a clockwise arc subtracts its bulge. Past a half turn sin(t)
      // is negative, which covers the larger segment too.
      area += s.Rot * s.R * s.R / 2 * (t - std::sin(t));
    }
  }
  return area;
}

double RegionArea(const Contours& cs) {
  const PointIntoContour pic;
  double area = 0;
  for (int32_t i = 0; i < cs.NumCont; ++i) {
    const Contour& c = cs.Cont[static_cast<size_t>(i)];
    const Segment& s = c.Segm[0];
    // One point on the outline stands for the whole contour, so contours must not cross, and each
    // needs a segment.
    const double x = s.IsArc() ? s.xyMid[0] : (s.xyBeg[0] + s.xyEnd[0]) / 2;
    const double y = s.IsArc() ? s.xyMid[1] : (s.xyBeg[1] + s.xyEnd[1]) / 2;
    int depth = 0;
    for (int32_t k = 0; k < cs.NumCont; ++k)
      if (k != i && pic.PointInsideContour(cs.Cont[static_cast<size_t>(k)], x, y) == 1) ++depth;
    // Direction is ignored: nested areas 100, 16 and 4 give 100 - 16 + 4 = 88.
    area += (depth % 2 == 0 ? 1 : -1) * std::abs(SignedArea(c));
  }
  return area;
}

bool InRegion(const Contours& cs, double x, double y) {
  const PointIntoContour pic;
  int inside = 0;
  for (int32_t i = 0; i < cs.NumCont; ++i)
    if (pic.PointInsideContour(cs.Cont[static_cast<size_t>(i)], x, y) == 1) ++inside;
  return inside % 2 == 1;
}

}  // namespace geometry::testing
