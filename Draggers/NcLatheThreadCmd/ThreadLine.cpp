// Thread line search, crossings and the checks of a thread.
#include "ThreadLine.h"

#include <cmath>
#include <utility>

#include "CoreNumbers.h"
#include "PointIntoContour.h"

namespace lathethreadcmd {

namespace {

using geometry::tol::kPoint;
// The tests with this sine and with kSideProbe below are absolute numbers, so they do not grow
// with the part.
inline constexpr double kLevelSine = 0.0001;
inline constexpr double kSideProbe = 1e-4;
inline constexpr double kMaxExternalTaper = 1.0;
inline constexpr int16_t kInside = 1, kOutside = -1;

// Divides by s.L, so the caller must have ruled out a line without length. Only a line with both
// ends at the axis is refused for height.
bool CanCarryThread(const geometry::Segment& s) {
  const double x1 = s.xyBeg[0], y1 = s.xyBeg[1], x2 = s.xyEnd[0], y2 = s.xyEnd[1];
  if (y1 < kPoint && y2 < kPoint) return false;
  const double sine = (y2 - y1) / s.L;
  if (std::abs(sine) >= kLevelSine) return false;
  return x2 - kPoint < x1 || (x2 - kPoint > x1 && y2 + kPoint > y1);
}

// Turns the point into the line's own frame: across is the signed distance to the line, along the
// distance from its first end. The full aperture counts sideways but only half of it past either
// end, so with aperture 1 a point 0.9 above is near and one 0.5 beyond an end is not.
bool Near(const geometry::Segment& s, double aperture, double x, double y) {
  const double x1 = s.xyBeg[0], y1 = s.xyBeg[1];
  const double sine = (s.xyEnd[1] - y1) / s.L, cosine = (s.xyEnd[0] - x1) / s.L;
  const double across = (y - y1) * cosine - (x - x1) * sine;
  const double along = (y - y1) * sine + (x - x1) * cosine;
  return std::abs(across) < aperture && along > -aperture / 2 && along < s.L + aperture / 2;
}

}  // namespace

std::optional<ThreadEnds> FindThreadLine(const geometry::Contour& work, double aperture, double x, double y) {
  const int32_t count = work.NumSegm;
  for (int32_t i = 0; i < count; ++i) {
    const geometry::Segment& s = work.Segm[i];
    // A line without length has no direction to carry a thread.
    if (!s.IsLine() || !(s.L >= kPoint)) continue;
    if (!CanCarryThread(s) || !Near(s, aperture, x, y)) continue;
    const Point2 p1{s.xyBeg[0], s.xyBeg[1]}, p2{s.xyEnd[0], s.xyEnd[1]};
    return p1.x > p2.x ? ThreadEnds{p1, p2} : ThreadEnds{p2, p1};
  }
  return std::nullopt;
}

std::optional<double> CrossingAt(Point2 from, Point2 to, double z) {
  const double dx = to.x - from.x;
  if (std::abs(dx) < kPoint) return std::nullopt;
  // Nothing limits z to the stretch: from (100, 25) to (0, 25) the position 105 still gives 25.
  const double y = from.y + (z - from.x) * (to.y - from.y) / dx;
  if (!std::isfinite(y) || y <= kPoint) return std::nullopt;
  return y;
}

ThreadGeometry DeriveThread(const geometry::Contour& work, Point2 lineA, Point2 lineB, Point2 pickA,
                            Point2 pickB) {
  ThreadGeometry t;
  if (lineB.x > lineA.x) std::swap(lineA, lineB);
  t.start = lineA;
  t.end = lineB;
  t.length = std::hypot(lineB.x - lineA.x, lineB.y - lineA.y);
  if (!(t.length >= kPoint)) {
    t.refusal = ThreadRefusal::TooShort;
    return t;
  }
  t.diameter = 2 * t.start.y;
  t.taper = (t.end.y - t.start.y) / std::abs(t.end.x - t.start.x);
  const geometry::PointIntoContour inside;
  const double ux = (t.end.x - t.start.x) / t.length, uy = (t.end.y - t.start.y) / t.length;
  // Probes a hair to both sides of the start, since the start may lie right on the outline. At
  // (95, 25) on a bar of radius 25 the lower probe is inside.
  for (const double h : {kPoint, -kPoint})
    if (inside.PointInsideContour(work, t.start.x - h * uy, t.start.y + h * ux) == kInside) {
      t.refusal = ThreadRefusal::StartOnStock;
      return t;
    }
  if (pickB.x > pickA.x) std::swap(pickA, pickB);
  const double pickLength = std::hypot(pickB.x - pickA.x, pickB.y - pickA.y);
  if (pickLength >= kPoint) {
    const double vx = (pickB.x - pickA.x) / pickLength, vy = (pickB.y - pickA.y) / pickLength;
    // Steps from the middle of the pick to the left of its direction. A top edge taken from 100 to
    // 0 is probed below itself, in the stock, so the thread is external.
    const double px = pickA.x + pickLength / 2 * vx - kSideProbe * vy;
    const double py = pickA.y + pickLength / 2 * vy + kSideProbe * vx;
    t.internal = inside.PointInsideContour(work, px, py) == kOutside;
  }
  const bool steep = t.internal ? t.taper > kPoint : std::abs(t.taper) > kMaxExternalTaper;
  if (steep) t.refusal = ThreadRefusal::TooSteep;
  return t;
}

}  // namespace lathethreadcmd
