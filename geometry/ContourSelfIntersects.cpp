#include "ContourSelfIntersects.h"

#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

constexpr double kMargin = 1e-5;   // growth of the boxes
constexpr double kTiny = 1e-9;     // side and range tests of line against line
constexpr double kEqual = 1e-6;    // equal points, interior of a line
constexpr double kTangent = 1e-4;  // two points of a line and a circle this close: a touch

bool Equal(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < kEqual && std::abs(y1 - y2) < kEqual;
}

// Whether a point of the arc's circle lies on the arc: its angle seen from the start, in the
// arc's sense, beyond 1e-6 and at most the sweep (+1e-6).
bool OnArc(const Segment& arc, double x, double y) {
  const double R = std::abs(arc.R);
  if (R <= 0) return false;
  auto angle = [&](double px, double py) {
    const double ux = (arc.xyBeg[0] - arc.xyCent[0]) / R, uy = (arc.xyBeg[1] - arc.xyCent[1]) / R;
    const double wx = (px - arc.xyCent[0]) / R, wy = (py - arc.xyCent[1]) / R;
    double a = AngleFromSinCos(ux * wy - uy * wx, ux * wx + uy * wy);
    if (arc.Rot == -1) a = kTwoPi - a;
    return a;
  };
  const double sweep = angle(arc.xyEnd[0], arc.xyEnd[1]);
  const double q = angle(x, y);
  return q > 1e-6 && q < sweep + 1e-6;
}

double Chord(const Segment& s) {
  return std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
}

// The candidate points of a pair, in the order they are examined.
int Candidates(const Segment& a, const Segment& b, Point out[2]) {
  auto lineWithArc = [&](const Segment& line, const Segment& arc) {
    Point p1, p2;
    if (!LineCircleIntersection(line.xyBeg[0], line.xyBeg[1], line.Alp[0], arc.xyCent[0],
                                arc.xyCent[1], arc.R, p1, p2))
      return 0;
    const double c = std::cos(line.Alp[0]), s = std::sin(line.Alp[0]), len = Chord(line);
    auto along = [&](const Point& p) {
      return (p.x - line.xyBeg[0]) * c + (p.y - line.xyBeg[1]) * s;
    };
    const double t1 = along(p1), t2 = along(p2);
    if (std::abs(t1 - t2) < kTangent) return 0;
    int n = 0;
    if (t1 > 0 && t1 < len && OnArc(arc, p1.x, p1.y)) out[n++] = p1;
    if (t2 > 0 && t2 < len && OnArc(arc, p2.x, p2.y)) out[n++] = p2;
    return n;
  };
  if (a.IsLine() && b.IsLine()) {
    const double c = std::cos(a.Alp[0]), s = std::sin(a.Alp[0]), len = Chord(a);
    auto u = [&](double x, double y) { return (x - a.xyBeg[0]) * c + (y - a.xyBeg[1]) * s; };
    auto d = [&](double x, double y) { return (y - a.xyBeg[1]) * c - (x - a.xyBeg[0]) * s; };
    const double u1 = u(b.xyBeg[0], b.xyBeg[1]), u2 = u(b.xyEnd[0], b.xyEnd[1]);
    const double d1 = d(b.xyBeg[0], b.xyBeg[1]), d2 = d(b.xyEnd[0], b.xyEnd[1]);
    if ((u1 < kTiny && u2 < kTiny) || (u1 > len - kTiny && u2 > len - kTiny) ||
        (d1 > kTiny && d2 > kTiny) || (d1 < -kTiny && d2 < -kTiny) ||
        (std::abs(d1) < kTiny && std::abs(d2) < kTiny))
      return 0;
    if (SignWithTolerance(d1) == SignWithTolerance(d2)) return 0;
    const double t = u2 - (u2 - u1) * d2 / (d2 - d1);
    if (!(t > kEqual && t < len - kEqual)) return 0;
    out[0] = {a.xyBeg[0] + t * c, a.xyBeg[1] + t * s};
    return 1;
  }
  if (a.IsLine() && b.IsArc()) return lineWithArc(a, b);
  if (a.IsArc() && b.IsLine()) return lineWithArc(b, a);
  if (a.IsArc() && b.IsArc()) {
    Point p1, p2;
    if (!CircleCircleIntersection({a.xyCent[0], a.xyCent[1]}, a.R, {b.xyCent[0], b.xyCent[1]},
                                  b.R, p1, p2))
      return 0;
    int n = 0;
    for (const Point& p : {p1, p2})
      if (OnArc(a, p.x, p.y) && OnArc(b, p.x, p.y)) out[n++] = p;
    return n;
  }
  return 0;
}

}  // namespace

bool SegmentsCross(const Segment& i, const Segment& j, Point& at) {
  // The shared vertex: the last of the four end pairs that coincide.
  bool hasV = false;
  double vx = 0, vy = 0;
  auto shared = [&](double px, double py, double qx, double qy) {
    if (!Equal(px, py, qx, qy)) return;
    hasV = true;
    vx = px;
    vy = py;
  };
  shared(i.xyBeg[0], i.xyBeg[1], j.xyBeg[0], j.xyBeg[1]);
  shared(i.xyBeg[0], i.xyBeg[1], j.xyEnd[0], j.xyEnd[1]);
  shared(i.xyEnd[0], i.xyEnd[1], j.xyBeg[0], j.xyBeg[1]);
  shared(i.xyEnd[0], i.xyEnd[1], j.xyEnd[0], j.xyEnd[1]);
  Point cand[2];
  const int n = Candidates(i, j, cand);
  for (int k = 0; k < n; ++k) {
    const Point& p = cand[k];
    // A candidate that does not qualify ends the pair.
    if (Equal(p.x, p.y, j.xyBeg[0], j.xyBeg[1]) || (hasV && Equal(p.x, p.y, vx, vy))) return false;
    at = p;
    return true;
  }
  return false;
}

bool ContourSelfIntersects(Contour& cont) {
  const int32_t n = cont.NumSegm;
  bool found = false;
  if (n >= 2) {
    // The index's boxes are the exact ones, grown by the margin: every pair whose loose boxes
    // overlap is among them, and pairs that cannot meet are dropped early.
    const SegmentBoxIndex index(cont, kMargin);
    std::vector<int32_t> near;
    for (int32_t i = 0; i < n && !found; ++i) {
      index.Query(index.BoxOf(i), near);
      for (int32_t j : near) {
        if (j <= i) continue;
        Point p;
        if (SegmentsCross(cont.Segm[i], cont.Segm[j], p)) {
          found = true;
          break;
        }
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) cont.Segm[i].TakePart = true;
  return found;
}

}  // namespace geometry
