// The host-free contour work of the chain command: probes, TakeDirection and points along
// a segment.
#include "ByChainGeometry.h"

#include <algorithm>
#include <cmath>

#include "DefineIntersections.h"

namespace chaincmd {

namespace {

using geometry::IntersectMode;

// Probes and walks ask for every point where two contours meet, ends included: a chain
// continues exactly where one graphic's end lies on another.
bool Meet(const Contour& a, const Contour& b, geometry::IntersTwoCont& inter) {
  return geometry::DefineIntersections().RunIntersect(a, b, inter, IntersectMode::Contacts);
}

// Only the used range of NumSegm elements turns, so with four segments and first = 2 the order
// becomes 2, 3, 0, 1. The old last segment is then followed by the old first one, which joins up
// only on a closed contour. An index of 0 or outside the range changes nothing.
void RotateToFront(Contour& c, int32_t first) {
  if (first <= 0 || first >= c.NumSegm) return;
  std::rotate(c.Segm.begin(), c.Segm.begin() + first, c.Segm.begin() + c.NumSegm);
}

void KeepFrom(Contour& c, int32_t first) {
  const int32_t n = c.NumSegm;
  // The min lets first equal or exceed n: the range is then empty and the contour ends with
  // NumSegm 0.
  std::vector<Segment> kept(c.Segm.begin() + std::min(first, n), c.Segm.begin() + n);
  c.NumSegm = static_cast<int32_t>(kept.size());
  if (kept.empty()) kept.emplace_back();  // the record keeps one blank element
  c.Segm = std::move(kept);
}



// A closed contour split at P inside segment 0: it then starts at P and ends at P.
void SplitFirstAt(Contour& c, double x, double y) {
  // Both halves start as full copies, so an arc keeps its centre, radius and rotation and only the
  // shared end moves. Segments 0, 1, 2 become after, 1, 2, before, one more than there were.
  Segment before = c.Segm[0], after = c.Segm[0];
  before.xyEnd[0] = after.xyBeg[0] = x;
  before.xyEnd[1] = after.xyBeg[1] = y;
  RebuildDerived(before);
  RebuildDerived(after);
  std::vector<Segment> segs;
  segs.push_back(after);
  segs.insert(segs.end(), c.Segm.begin() + 1, c.Segm.begin() + c.NumSegm);
  segs.push_back(before);
  c.Segm = std::move(segs);
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
}

}  // namespace

bool SamePoint(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < geometry::tol::kPoint && std::abs(y1 - y2) < geometry::tol::kPoint;
}

bool SamePoint(const std::array<double, 3>& a, double x, double y) { return SamePoint(a[0], a[1], x, y); }

Contour ProbeLine(double x, double y, double h, double angle) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x + h * std::cos(angle), y + h * std::sin(angle), 0};
  s.xyEnd = {x - h * std::cos(angle), y - h * std::sin(angle), 0};
  RebuildDerived(s);
  Contour c;
  c.AddSegment(s);
  return c;
}

std::optional<ProbeHit> SegmentThrough(const Contour& c, double x, double y, double h) {
  for (double angle : {kProbeAngle, kProbeAngleSecond}) {
    geometry::IntersTwoCont inter;
    // The contour goes in first, so IndInt1 counts its segments and not the probe's. The second
    // angle is square to the first and catches a segment that runs along the first probe.
    if (Meet(c, ProbeLine(x, y, h, angle), inter) && inter.NumInt > 0)
      return ProbeHit{inter.IndInt1[0], inter.xInt[0], inter.yInt[0]};
  }
  return std::nullopt;
}

void RebuildDerived(Segment& s) {
  if (s.IsLine()) {
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    return;
  }
  if (std::abs(s.R) < geometry::tol::kLength) return;
  // The centre, R and Rot are taken as still valid; only the ends may have moved.
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                        s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, s.Rot,
                           s.Alp[0], s.Alp[1]);
}

Segment ReversedSegment(const Segment& s) {
  Contour one;
  one.AddSegment(s);
  geometry::ReverseContour(one);
  return one.Segm[0];
}

void TakeDirection(Contour& c, double x, double y, Sense sense) {
  if (c.NumSegm <= 0) return;
  // Reversing comes before the search, so that k and the segment's ends already refer to the
  // walking direction.
  if (sense == Sense::Against) geometry::ReverseContour(c);
  int32_t k = 0;
  if (!SamePoint(c.Segm[0].xyBeg, x, y)) {
    const auto hit = SegmentThrough(c, x, y);
    if (!hit) return;
    k = hit->segment;
  }
  // A copy, because the rotation below reorders c.Segm and s.xyBeg is still read after it.
  const Segment s = c.Segm[static_cast<size_t>(k)];
  const bool closed = IsClosedContour(c);
  if (!SamePoint(s.xyEnd, x, y)) {
    if (closed) {
      RotateToFront(c, k);
      // When the segment already begins at the point, a split would add a zero-length piece.
      if (!SamePoint(s.xyBeg, x, y)) SplitFirstAt(c, x, y);
      return;
    }
    KeepFrom(c, k);
    c.Segm[0].xyBeg[0] = x;
    c.Segm[0].xyBeg[1] = y;
    RebuildDerived(c.Segm[0]);
    return;
  }
  if (closed) {
    // The point ends segment k, so the walk begins with the next one; the modulo wraps from the
    // last segment to 0. A lone full circle starting at the point stays as it is.
    RotateToFront(c, (k + 1) % c.NumSegm);
    return;
  }
  KeepFrom(c, k + 1);
}

geometry::Point PointAlong(const Segment& s, double t) {
  if (s.IsLine()) {
    const double f = s.L > 0 ? t / s.L : 0;
    return {s.xyBeg[0] + (s.xyEnd[0] - s.xyBeg[0]) * f, s.xyBeg[1] + (s.xyEnd[1] - s.xyBeg[1]) * f};
  }
  const double r = s.R, xc = s.xyCent[0], yc = s.xyCent[1];
  const double cosA = (s.xyBeg[0] - xc) / r, sinA = (s.xyBeg[1] - yc) / r;
  // The start's direction from the centre is turned by this signed angle, so no start angle is
  // needed. With centre (0, 0), r = 2, start (2, 0), Rot = 1 and t = π, phi is π/2 and the result
  // (0, 2).
  const double phi = s.Rot * t / r;
  return {xc + r * std::cos(phi) * cosA - r * std::sin(phi) * sinA,
          yc + r * std::cos(phi) * sinA + r * std::sin(phi) * cosA};
}

Segment CutAt(const Segment& s, double x, double y) {
  Segment cut = s;
  cut.xyEnd[0] = x;
  cut.xyEnd[1] = y;
  if (!cut.IsLine()) cut.SegType = geometry::segtype::kArc;
  RebuildDerived(cut);
  // This must follow RebuildDerived, as the side is measured with the new xyMid.
  if (cut.IsArc())
    cut.Distinct = geometry::PointSideOfLine(cut.xyBeg[0], cut.xyBeg[1], x, y, cut.xyMid[0], cut.xyMid[1], cut.Rot);
  return cut;
}

// An empty contour makes at() throw, since the index -1 becomes a huge size_t. The reference lasts
// only until c.Segm is changed.
const Segment& LastSegment(const Contour& c) { return c.Segm.at(static_cast<size_t>(c.NumSegm - 1)); }

}  // namespace chaincmd

namespace chaincmd {
bool IsClosedContour(const Contour& c) { return c.Closed || geometry::IsContourClosed(c); }
}  // namespace chaincmd
