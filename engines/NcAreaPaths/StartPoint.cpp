// A closed contour made to start at the point of its outline nearest a given point.
#include <cmath>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"

namespace sidemill {

using geometry::Contour;
using geometry::Segment;

namespace {

constexpr double kCloser = 1e-6;
constexpr double kSame = 1e-4;

double Dist(double x0, double y0, double x1, double y1) {
  return std::hypot(x1 - x0, y1 - y0);
}

// The line across segment g through (x, y): perpendicular to a line, along the radius of
// an arc or circle.
Contour CutLine(const Segment& g, double x, double y, double D) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  if (g.IsLine()) {
    const double a = g.Alp[0] + kPi / 2;
    s.xyBeg = {x - 100 * D * std::cos(a), y - 100 * D * std::sin(a), 0};
    s.xyEnd = {x + 100 * D * std::cos(a), y + 100 * D * std::sin(a), 0};
    s.Alp[0] = a;
    s.L = 200 * D;
  } else {
    const double cx = g.xyCent[0], cy = g.xyCent[1];
    const double b = std::atan2(y - cy, x - cx);
    const double len = Dist(cx, cy, x, y) + 2 * D;
    s.xyBeg = {cx, cy, 0};
    s.xyEnd = {cx + len * std::cos(b), cy + len * std::sin(b), 0};
    s.Alp[0] = b;
    s.L = len;
  }
  Contour c;
  c.AddSegment(s);
  return c;
}

// The points where the segment meets its cut line.
geometry::IntersTwoCont Meet(const Segment& g, double x, double y, double D) {
  Contour one;
  one.AddSegment(g);
  geometry::IntersTwoCont at;
  geometry::DefineIntersections().RunIntersect(one, CutLine(g, x, y, D), at,
                                               geometry::IntersectMode::Contacts);
  return at;
}

void Refit(Segment& s) {
  if (s.IsLine()) {
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    return;
  }
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1],
                        s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                           s.R, s.Rot, s.Alp[0], s.Alp[1]);
}

}  // namespace

void SetContourStartPoint(Contour& cont, double x, double y, double D) {
  const int32_t n = cont.NumSegm;
  if (n < 1 || !(D > 0)) return;
  // 1. The segment whose start is nearest comes first.
  int32_t k = 0;
  double d0 = 10000000;
  for (int32_t i = 0; i < n; ++i) {
    const double d = Dist(x, y, cont.Segm[i].xyBeg[0], cont.Segm[i].xyBeg[1]);
    if (d < d0) {
      d0 = d;
      k = i;
    }
  }
  std::vector<Segment> turned(cont.Segm.begin() + k, cont.Segm.begin() + n);
  turned.insert(turned.end(), cont.Segm.begin(), cont.Segm.begin() + k);
  cont.Segm = std::move(turned);
  const double sx = cont.Segm[0].xyBeg[0], sy = cont.Segm[0].xyBeg[1];
  // 2-5. A nearer point inside the first or the last segment.
  double qx = sx, qy = sy, c1 = d0;
  bool fromLast = false;
  {
    const auto at = Meet(cont.Segm[0], x, y, D);
    for (int32_t i = 0; i < at.NumInt; ++i) {
      const double d = Dist(x, y, at.xInt[i], at.yInt[i]);
      if (d < d0 - kCloser) {
        qx = at.xInt[i];
        qy = at.yInt[i];
        c1 = d;
      }
    }
  }
  {
    const auto at = Meet(cont.Segm[n - 1], x, y, D);
    for (int32_t i = 0; i < at.NumInt; ++i) {
      const double d = Dist(x, y, at.xInt[i], at.yInt[i]);
      if (d < d0 - kCloser && d < c1 - kCloser) {
        qx = at.xInt[i];
        qy = at.yInt[i];
        fromLast = true;
      }
    }
  }
  if (std::fabs(qx - sx) < kSame && std::fabs(qy - sy) < kSame) return;
  // 7. Split the segment that holds the point there.
  const int32_t at = fromLast ? n - 1 : 0;
  Segment before = cont.Segm[at], after = cont.Segm[at];
  before.xyEnd[0] = after.xyBeg[0] = qx;
  before.xyEnd[1] = after.xyBeg[1] = qy;
  Refit(before);
  Refit(after);
  cont.Segm[at] = before;
  cont.Segm.insert(cont.Segm.begin() + at + 1, after);
  cont.NumSegm = n + 1;
  // 8. Start at the split point.
  SetContourStartPoint(cont, qx, qy, D);
}

}  // namespace sidemill
