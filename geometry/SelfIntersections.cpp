#include "SelfIntersections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

constexpr double kNeighbourStart = 1e-5;
constexpr double kTouch = 1e-4;

// The box of a segment; an arc's is its whole circle's.
Box LooseBox(const Segment& s) {
  if (s.IsLine())
    return {std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
            std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
  const double r = std::fabs(s.R);
  return {s.xyCent[0] - r, s.xyCent[1] - r, s.xyCent[0] + r, s.xyCent[1] + r};
}

// The candidate points where segment A meets segment B, at most two, in order.
int CrossingCandidates(const Segment& a, const Segment& b, Point out[2]) {
  auto lineWithCircle = [&](const Segment& line, const Segment& arc) {
    Point p1, p2;
    const double s = std::sin(line.Alp[0]), c = std::cos(line.Alp[0]);
    if (!LineCircleIntersection(line.xyBeg[0], line.xyBeg[1], line.Alp[0], arc.xyCent[0],
                                arc.xyCent[1], arc.R, p1, p2))
      return 0;
    const double len = std::hypot(line.xyEnd[0] - line.xyBeg[0], line.xyEnd[1] - line.xyBeg[1]);
    auto along = [&](const Point& p) {
      return (p.y - line.xyBeg[1]) * s + (p.x - line.xyBeg[0]) * c;
    };
    const double t1 = along(p1), t2 = along(p2);
    if (std::fabs(t1 - t2) < kTouch) return 0;  // the line only touches the circle
    int n = 0;
    if (t1 > 0 && t1 < len && PointInArcSweep(arc, p1.x, p1.y)) out[n++] = p1;
    if (t2 > 0 && t2 < len && PointInArcSweep(arc, p2.x, p2.y)) out[n++] = p2;
    return n;
  };
  if (a.IsLine() && b.IsLine()) {
    const double s = std::sin(a.Alp[0]), c = std::cos(a.Alp[0]);
    const double lenA = std::hypot(a.xyEnd[0] - a.xyBeg[0], a.xyEnd[1] - a.xyBeg[1]);
    auto frame = [&](double x, double y, double& u, double& w) {
      u = (y - a.xyBeg[1]) * s + (x - a.xyBeg[0]) * c;
      w = (y - a.xyBeg[1]) * c - (x - a.xyBeg[0]) * s;
      if (std::fabs(u) < tol::kPoint) u = 0;
      if (std::fabs(w) < tol::kPoint) w = 0;
    };
    double u1, w1, u2, w2;
    frame(b.xyBeg[0], b.xyBeg[1], u1, w1);
    frame(b.xyEnd[0], b.xyEnd[1], u2, w2);
    if ((u1 < 0 && u2 < 0) || (u1 > lenA && u2 > lenA) || (w1 > tol::kPoint && w2 > tol::kPoint) ||
        (w1 < -tol::kPoint && w2 < -tol::kPoint) || (std::fabs(w1) < tol::kPoint && std::fabs(w2) < tol::kPoint))
      return 0;
    if (SignWithTolerance(w1) == SignWithTolerance(w2)) return 0;
    const double t = u2 - (u2 - u1) * w2 / (w2 - w1);
    if (!(t > tol::kPoint && t < lenA - tol::kPoint)) return 0;
    out[0] = {a.xyBeg[0] + t * c, a.xyBeg[1] + t * s};
    return 1;
  }
  if (a.IsLine() && b.IsArc()) return lineWithCircle(a, b);
  if (a.IsArc() && b.IsLine()) return lineWithCircle(b, a);
  if (a.IsArc() && b.IsArc()) {
    Point p1, p2;
    if (!CircleCircleIntersectionChecked({a.xyCent[0], a.xyCent[1]}, a.R,
                                         {b.xyCent[0], b.xyCent[1]}, b.R, p1, p2))
      return 0;
    int n = 0;
    for (const Point& p : {p1, p2})
      if (PointInArcSweep(a, p.x, p.y) && PointInArcSweep(b, p.x, p.y)) out[n++] = p;
    return n;
  }
  return 0;
}

}  // namespace

bool FindSelfIntersections(Contour& cont) {
  const int32_t n = cont.NumSegm;
  if (n < 3) return false;
  for (int32_t i = 0; i < n; ++i) cont.Segm[i].TakePart = false;
  std::vector<Box> boxes(n);
  for (int32_t i = 0; i < n; ++i) boxes[i] = LooseBox(cont.Segm[i]);
  // Whether segments i and j meet other than at a shared end.
  auto meet = [&](int32_t i, int32_t j) {
    const Segment& a = cont.Segm[i];
    const Segment& b = cont.Segm[j];
    // Segments whose boxes are apart share no point.
    if (boxes[i].xMin > boxes[j].xMax + kTouch || boxes[j].xMin > boxes[i].xMax + kTouch ||
        boxes[i].yMin > boxes[j].yMax + kTouch || boxes[j].yMin > boxes[i].yMax + kTouch)
      return false;
    bool hasK = false;
    double kx = 0, ky = 0;
    auto match = [&](double px, double py, double qx, double qy) {
      if (PointsEqual(px, py, qx, qy)) {
        hasK = true;
        kx = px;
        ky = py;
      }
    };
    match(a.xyBeg[0], a.xyBeg[1], b.xyBeg[0], b.xyBeg[1]);
    match(a.xyBeg[0], a.xyBeg[1], b.xyEnd[0], b.xyEnd[1]);
    match(a.xyEnd[0], a.xyEnd[1], b.xyBeg[0], b.xyBeg[1]);
    match(a.xyEnd[0], a.xyEnd[1], b.xyEnd[0], b.xyEnd[1]);
    Point cand[2];
    const int count = CrossingCandidates(a, b, cand);
    const bool neighbours = std::abs(i - j) == 1 || std::abs(i - j) == n - 1;
    const bool bothLines = a.IsLine() && b.IsLine();
    for (int c = 0; c < count; ++c) {
      const Point& p = cand[c];
      if (PointsEqual(p.x, p.y, b.xyBeg[0], b.xyBeg[1])) break;
      if (hasK && PointsEqual(p.x, p.y, kx, ky)) break;
      if (!bothLines && neighbours && PointsEqual(p.x, p.y, b.xyBeg[0], b.xyBeg[1], kNeighbourStart))
        break;
      return true;
    }
    return false;
  };
  // A box that is no number would be lost by the tree: every pair is then asked.
  const bool finite = std::all_of(boxes.begin(), boxes.end(), [](const Box& b) {
    return std::isfinite(b.xMin) && std::isfinite(b.yMin) && std::isfinite(b.xMax) && std::isfinite(b.yMax);
  });
  if (!finite) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        if (i != j && meet(i, j)) return true;
    return false;
  }
  // Only the pairs whose boxes come near are asked: n log n for a contour whose segments
  // are spread along it. The search box is wider than the test in `meet`, which decides.
  const SegmentBoxIndex index(boxes);
  std::vector<int32_t> near;
  for (int32_t i = 0; i < n; ++i) {
    Box around = boxes[i];
    around.Grow(2 * kTouch);
    index.Query(around, near);
    for (int32_t j : near)
      if (i != j && meet(i, j)) return true;
  }
  return false;
}

}  // namespace geometry
