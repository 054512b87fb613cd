// The chain walk the chain commands share.
#include "ChainWalk.h"

#include <algorithm>
#include <cmath>

namespace cmdkit {

namespace {

// Measures segments and walks a contour segment by segment, copying what it passes into a chain
// until a stop, the chain's start or the contour's end. Points count as the same here when both
// coordinates differ by less than the point tolerance.
bool Same(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < geometry::tol::kPoint && std::abs(y1 - y2) < geometry::tol::kPoint;
}

}  // namespace

double DistanceAlong(const geometry::Segment& s, double x, double y) {
  if (Same(x, y, s.xyBeg[0], s.xyBeg[1])) return 0;
  if (s.IsLine()) return (x - s.xyBeg[0]) * std::cos(s.Alp[0]) + (y - s.xyBeg[1]) * std::sin(s.Alp[0]);
  const double ux = s.xyBeg[0] - s.xyCent[0], uy = s.xyBeg[1] - s.xyCent[1];
  const double vx = x - s.xyCent[0], vy = y - s.xyCent[1];
  // For a start at (1, 0) around (0, 0) and the point (0, -1) this gives -π/2: 3π/2 after wrapping
  // for a counter-clockwise arc, π/2 for a clockwise one.
  double a = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);  // counter-clockwise from the start
  if (s.Rot < 0) a = -a;
  if (a < 0) a += geometry::kTwoPi;
  return a * std::abs(s.R);
}

double PathLength(const geometry::Segment& s) {
  if (s.IsLine()) return std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  // Closed arcs must be caught here, as DistanceAlong would answer 0 for an end lying on the
  // start.
  if (s.IsCircle() || Same(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1])) return geometry::kTwoPi * std::abs(s.R);
  return DistanceAlong(s, s.xyEnd[0], s.xyEnd[1]);
}

std::pair<int32_t, int32_t> EndVertices(const host::Graphic& g) {
  if (g.TypeName() == "ARC") return {1, 2};
  if (g.TypeName() == "CIRCLE") return {1, 1};
  return {0, const_cast<host::Graphic&>(g).Vertices().Count() - 1};
}

WalkStop WalkContour(const geometry::Contour& c, int32_t from, const WalkPolicy& policy, geometry::Contour& chain) {
  const auto atStart = [&](double x, double y) {
    return policy.chainStart && Same(x, y, policy.chainStart->x, policy.chainStart->y);
  };
  // A negative start index counts as 0; one past the last segment walks nothing and reports
  // RanOut.
  for (int32_t i = std::max(from, 0); i < c.NumSegm; ++i) {
    const geometry::Segment& s = c.Segm[static_cast<size_t>(i)];
    const auto stop = policy.nextStop ? policy.nextStop(s) : std::nullopt;
    if (!stop) {
      chain.AddSegment(s);
      if (atStart(s.xyEnd[0], s.xyEnd[1])) return {WalkStop::Kind::Closed, i, false, {}};
      continue;
    }
    const bool atEnd = geometry::PointsEqual(stop->x, stop->y, s.xyEnd[0], s.xyEnd[1]);
    chain.AddSegment(policy.wholeAtEnd && atEnd ? s : policy.cut(s, stop->x, stop->y));
    // Closing wins over stopping: a stop on the chain's start reports Closed, with inside false
    // even in mid-segment.
    if (atStart(stop->x, stop->y)) return {WalkStop::Kind::Closed, i, false, *stop};
    return {WalkStop::Kind::Stopped, i, !atEnd, *stop};
  }
  return {};
}

}  // namespace cmdkit
