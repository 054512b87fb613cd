// The direction command's contour work on records.
#include "DirGeometry.h"

#include <cmath>

#include "ContourGeometry.h"
#include "ContourPolyline.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"

namespace dircmd {

namespace {

using geometry::kHalfPi;

// The first probe's half length; it grows tenfold.
constexpr double kProbeStart = 100 * 1e-6;
// With a limit of 6 the half lengths tried are 1e-4, 1e-3, 1e-2, 0.1 and 1; the next, 10, is past
// the limit.
constexpr double kProbeGrowth = 10;
// A point within this of a segment's start in x and y is that start.
constexpr double kPointTol = 1e-6;

Segment& At(Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }
const Segment& At(const Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }

// The arc's mid point and end tangents after its ends moved.
void RefreshArc(Segment& s) {
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                        s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, s.Rot,
                           s.Alp[0], s.Alp[1]);
  // Reads xyMid, so the mid point must be refreshed before this.
  s.Distinct = geometry::PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0], s.xyMid[1], s.Rot);
}

// Makes one piece of a cut segment consistent again after an end moved: a line gets a new length
// and one angle for both ends, anything else becomes an arc with a fresh mid point and tangents.
void RefreshPiece(Segment& s) {
  if (s.IsLine()) {
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    return;
  }
  s.SegType = geometry::segtype::kArc;
  RefreshArc(s);
}

Contour Probe(double x, double y, double a, double d) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x + d * std::cos(a), y + d * std::sin(a), 0};
  s.xyEnd = {x - d * std::cos(a), y - d * std::sin(a), 0};
  geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  Contour c;
  c.AddSegment(s);
  return c;
}

}  // namespace

void SplitLoneCircle(Contour& cont) {
  if (cont.NumSegm != 1 || !At(cont, 0).IsCircle()) return;
  const Segment circle = At(cont, 0);
  Segment first = circle, second = circle;
  first.SegType = second.SegType = geometry::segtype::kArc;
  // The opposite point mirrors the start through the centre: centre (0, 0) and start (1, 0) give
  // (-1, 0).
  const double ox = 2 * circle.xyCent[0] - circle.xyBeg[0], oy = 2 * circle.xyCent[1] - circle.xyBeg[1];
  first.xyEnd = {ox, oy, circle.xyBeg[2]};
  second.xyBeg = first.xyEnd;
  second.xyEnd = circle.xyBeg;
  // Any sense other than -1 counts as 1, so both halves carry a definite one.
  first.Rot = second.Rot = circle.Rot == -1 ? -1 : 1;
  RefreshArc(first);
  RefreshArc(second);
  cont.Segm = {first, second};
  cont.NumSegm = 2;
}

void RedirectRecord(Contour& cont) {
  SplitLoneCircle(cont);
  geometry::ReverseContour(cont);
}

void StartContourAtPoint(Contour& cont, double x, double y) {
  int32_t k = 0;
  double best = 1e7;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const double d = std::hypot(At(cont, i).xyBeg[0] - x, At(cont, i).xyBeg[1] - y);
    if (d < best) {
      best = d;
      k = i;
    }
  }
  if (k == 0) return;
  // A rotation, not a sort: with k = 2 of four segments the order becomes 2, 3, 0, 1. Entries past
  // NumSegm are dropped.
  std::vector<Segment> order(cont.Segm.begin() + k, cont.Segm.begin() + cont.NumSegm);
  order.insert(order.end(), cont.Segm.begin(), cont.Segm.begin() + k);
  cont.Segm = std::move(order);
}

std::optional<ProbeHit> SegmentUnderPoint(const Contour& cont, double x, double y, double angle, double limit) {
  const geometry::DefineIntersections meet;
  // Both angles are tried at one size before the probe grows, so a segment running along the first
  // probe can still be crossed by the second while the probe is short.
  for (double d = kProbeStart; d < limit; d *= kProbeGrowth)
    for (const double a : {angle, angle + kHalfPi}) {
      geometry::IntersTwoCont found;
      if (meet.RunIntersect(cont, Probe(x, y, a, d), found))
        return ProbeHit{found.IndInt1[0], found.xInt[0], found.yInt[0]};
    }
  return std::nullopt;
}

bool MoveEntryRecord(Contour& cont, double x, double y, double limit) {
  // A point already on a start needs no cut, which would leave a piece of no length.
  for (int32_t i = 0; i < cont.NumSegm; ++i)
    if (std::abs(At(cont, i).xyBeg[0] - x) < kPointTol && std::abs(At(cont, i).xyBeg[1] - y) < kPointTol) {
      StartContourAtPoint(cont, x, y);
      return true;
    }
  // All changes go to a copy, so a failed probe leaves the caller's contour as it was.
  Contour work = cont;
  SplitLoneCircle(work);
  const auto hit = SegmentUnderPoint(work, x, y, 0, limit);
  if (!hit) return false;
  // Taken by value because the reordering below replaces the vector that a reference would point
  // into.
  const Segment h = At(work, hit->segment);
  StartContourAtPoint(work, h.xyBeg[0], h.xyBeg[1]);
  // With the hit segment now first, both pieces start as copies of it: a line (0, 0) to (2, 0) hit
  // at x = 0.5 gives (0, 0) to (0.5, 0) and (0.5, 0) to (2, 0).
  Segment before = At(work, 0), after = At(work, 0);
  before.xyEnd[0] = after.xyBeg[0] = hit->x;
  before.xyEnd[1] = after.xyBeg[1] = hit->y;
  RefreshPiece(before);
  RefreshPiece(after);
  work.Segm[0] = before;
  work.Segm.insert(work.Segm.begin() + 1, after);
  ++work.NumSegm;
  // Must come before the merge: this moves the piece before the cut to the end of the order, while
  // side by side the two pieces would continue each other and be joined again.
  StartContourAtPoint(work, hit->x, hit->y);
  geometry::MergeContinuingSegments(work);
  cont = std::move(work);
  return true;
}

geometry::Point EntryArrowTail(const Contour& cont, const ProbeHit& hit, double size) {
  const Segment& s = At(cont, hit.segment);
  double t = s.Alp[0];
  geometry::Point b{s.xyBeg[0], s.xyBeg[1]};
  if (!s.IsLine()) {
    double a0 = 0;
    // The tangent at the hit is the end tangent of the partial arc from the segment's start to the
    // hit.
    geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], hit.x, hit.y, s.xyCent[0], s.xyCent[1], s.R, s.Rot, a0, t);
    b = {hit.x, hit.y};
  }
  // The distance along the direction from b to the hit; zero for an arc, where b is the hit
  // itself.
  const double u = (hit.y - b.y) * std::sin(t) + (hit.x - b.x) * std::cos(t);
  auto tail = [&](double v) {
    return geometry::Point{b.x + u * std::cos(t) - v * std::sin(t), b.y + u * std::sin(t) + v * std::cos(t)};
  };
  const geometry::Point left = tail(size);
  // On the bottom side of a counter-clockwise unit square, hit at (0.5, 0) with size 0.3, left is
  // (0.5, 0.3) and inside, so the tail goes to (0.5, -0.3).
  if (geometry::PointIntoContour().PointInsideContour(cont, left.x, left.y) == 1) return tail(-size);
  return left;
}

}  // namespace dircmd
