// The host-free contour routines of the contour-by-pick command.
#include "PickGeometry.h"

#include <cmath>
#include <optional>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"
#include "SegmentBoxIndex.h"

namespace pickcmd {

namespace {

using geometry::kPi;
using geometry::kTwoPi;

// Two meeting points of a line and a circle closer than this along the line are a touch.
constexpr double kTouchSpan = 1e-4;
// A line meets a circle only when it passes the centre nearer than |R| less this.
constexpr double kLineCircleReach = 1e-6;
// Angles of a point within an arc's sweep (radians).
constexpr double kSweepTol = 1e-6;

// The tolerance is a square, not a circle: both coordinates must differ by less than kPointTol.
// Nearness is not transitive, so a chain of close points can start and end on points that do not
// match.
bool Same(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < kPointTol && std::abs(y1 - y2) < kPointTol;
}
bool SameBegEnd(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return Same(a[0], a[1], b[0], b[1]);
}

// Angle of (x, y) about the arc's centre, measured from its start in its sense.
double SweepAngle(const Segment& arc, double x, double y) {
  // The start direction (c0, s0) serves as the x axis, so along and across are the cosine and sine
  // of the angle once divided by the radius. For centre (0, 0), start (1, 0) and point (0, 1) they
  // are 0 and 1, giving π/2; with Rot -1 the same point lies 3π/2 along. The radius must not be
  // zero.
  const double r = std::abs(arc.R);
  const double c0 = (arc.xyBeg[0] - arc.xyCent[0]) / r, s0 = (arc.xyBeg[1] - arc.xyCent[1]) / r;
  const double dx = x - arc.xyCent[0], dy = y - arc.xyCent[1];
  const double along = dx * c0 + dy * s0, across = dy * c0 - dx * s0;
  double a = geometry::AngleFromSinCos(across / r, along / r);
  if (arc.Rot == -1) a = kTwoPi - a;
  return a;
}

// The point lies within the sweep: start excluded, end included.
bool PointOnArcSpan(const Segment& arc, double x, double y) {
  const double end = SweepAngle(arc, arc.xyEnd[0], arc.xyEnd[1]);
  const double p = SweepAngle(arc, x, y);
  return p > kSweepTol && p < end + kSweepTol;
}

// Measured from the end points, so it does not depend on the stored L.
double LineLength(const Segment& s) { return std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]); }

// A point in the frame of a line: along from its start and across to its left.
struct Frame {
  double t = 0, d = 0;
};
// For a line heading up (Alp[0] = π/2) from the origin, the point (-1, 4) gives t = 4 and d = 1. A
// positive d is to the left of travel. Only the start and the direction are used, so t may fall
// below 0 or beyond the line's length.
Frame InLineFrame(const Segment& line, double x, double y) {
  const double a = line.Alp[0], dx = x - line.xyBeg[0], dy = y - line.xyBeg[1];
  return {dy * std::sin(a) + dx * std::cos(a), dy * std::cos(a) - dx * std::sin(a)};
}
double ZeroSmall(double v) { return std::abs(v) < kPointTol ? 0 : v; }

// Gathers the listing; a point already listed is not listed again.
class Listing {
 public:
  // Only the count is reset. The vectors may still hold entries of an earlier use beyond NumInt,
  // so readers must go by NumInt and not by the vector sizes.
  explicit Listing(SelfIntersection& out) : out_(out) { out_.NumInt = 0; }
  void Add(int32_t a, int32_t b, double x, double y) {
    for (int32_t k = 0; k < out_.NumInt; ++k)
      if (Same(out_.xInt[static_cast<size_t>(k)], out_.yInt[static_cast<size_t>(k)], x, y)) return;
    // All six fields of the record grow together, and NumInt is raised last, so the parallel
    // vectors stay the same length after each added point.
    const size_t n = static_cast<size_t>(out_.NumInt) + 1;
    out_.iPrev.resize(n);
    out_.iNext.resize(n);
    out_.xInt.resize(n);
    out_.yInt.resize(n);
    out_.Deleted.resize(n);
    out_.iPrev[n - 1] = a;
    out_.iNext[n - 1] = b;
    out_.xInt[n - 1] = x;
    out_.yInt[n - 1] = y;
    out_.NumInt = static_cast<int32_t>(n);
  }

 private:
  SelfIntersection& out_;
};

using Candidates = std::vector<geometry::Point>;

// Works in li's own frame, where li runs from 0 to Li on the axis. With li from (0, 0) to (10, 0)
// and lj from (4, -2) to (6, 2), t is 4 and 6, d is -2 and 2, and x = 6 - 2 * 2 / 4 = 5.
Candidates LineLineCandidates(const Segment& li, const Segment& lj) {
  const double Li = LineLength(li);
  Frame b = InLineFrame(li, lj.xyBeg[0], lj.xyBeg[1]), e = InLineFrame(li, lj.xyEnd[0], lj.xyEnd[1]);
  const double t1 = ZeroSmall(b.t), d1 = ZeroSmall(b.d), t2 = ZeroSmall(e.t), d2 = ZeroSmall(e.d);
  if ((t1 < 0 && t2 < 0) || (t1 > Li && t2 > Li)) return {};
  if ((d1 > kPointTol && d2 > kPointTol) || (d1 < -kPointTol && d2 < -kPointTol)) return {};
  if (std::abs(d1) < kPointTol && std::abs(d2) < kPointTol) return {};  // collinear
  // Equal d1 and d2 also end here, which keeps the division below from having a zero divisor.
  if (geometry::SignWithTolerance(d1) == geometry::SignWithTolerance(d2)) return {};
  const double x = t2 - (t2 - t1) * d2 / (d2 - d1);
  // Meetings at li's own ends are left out here; the later passes of ContourSelfIntersection
  // compare ends with ends and with interiors.
  if (!(x > kPointTol && x < Li - kPointTol)) return {};
  return {{li.xyBeg[0] + x * std::cos(li.Alp[0]), li.xyBeg[1] + x * std::sin(li.Alp[0])}};
}

Candidates LineArcCandidates(const Segment& line, const Segment& arc) {
  geometry::Point p1, p2;
  if (!geometry::LineCircleIntersection(line.xyBeg[0], line.xyBeg[1], line.Alp[0], arc.xyCent[0], arc.xyCent[1],
                                        arc.R, p1, p2, kLineCircleReach))
    return {};
  const double t1 = InLineFrame(line, p1.x, p1.y).t, t2 = InLineFrame(line, p2.x, p2.y).t;
  // Both circle points are projected onto the line to see how far apart they lie; a near tangent
  // would otherwise yield two almost equal crossings.
  if (std::abs(t1 - t2) < kTouchSpan) return {};
  const double L = LineLength(line);
  Candidates out;
  // The circle and the endless line were intersected, so each point must still fall on the drawn
  // part of both. The line's ends themselves do not count.
  for (const auto& [p, t] : {std::pair{p1, t1}, std::pair{p2, t2}})
    if (t > 0 && t < L && PointOnArcSpan(arc, p.x, p.y)) out.push_back(p);
  return out;
}

Candidates ArcArcCandidates(const Segment& ai, const Segment& aj) {
  geometry::Point p1, p2;
  if (!geometry::CircleCircleIntersection({ai.xyCent[0], ai.xyCent[1]}, ai.R, {aj.xyCent[0], aj.xyCent[1]}, aj.R, p1,
                                          p2))
    return {};
  Candidates out;
  for (const auto& p : {p1, p2})
    if (PointOnArcSpan(ai, p.x, p.y) && PointOnArcSpan(aj, p.x, p.y)) out.push_back(p);
  return out;
}

// The line goes first in the mixed case whichever index it has. That is harmless because a
// candidate is a bare point, and CrossingOfPair keeps the order of i and j. A segment that is
// neither line nor arc has no candidates.
Candidates PairCandidates(const Segment& si, const Segment& sj) {
  if (si.IsLine() && sj.IsLine()) return LineLineCandidates(si, sj);
  if (si.IsLine() && sj.IsArc()) return LineArcCandidates(si, sj);
  if (si.IsArc() && sj.IsLine()) return LineArcCandidates(sj, si);
  if (si.IsArc() && sj.IsArc()) return ArcArcCandidates(si, sj);
  return {};
}

// The end the two segments share (the last of the four tests that holds), if any.
std::optional<geometry::Point> CommonEnd(const Segment& si, const Segment& sj) {
  std::optional<geometry::Point> c;
  const geometry::Point bi{si.xyBeg[0], si.xyBeg[1]}, ei{si.xyEnd[0], si.xyEnd[1]};
  if (SameBegEnd(si.xyBeg, sj.xyBeg) || SameBegEnd(si.xyBeg, sj.xyEnd)) c = bi;
  // This test comes second, so when the segments share both ends, as in a closed contour of two,
  // si's end is the one answered.
  if (SameBegEnd(si.xyEnd, sj.xyBeg) || SameBegEnd(si.xyEnd, sj.xyEnd)) c = ei;
  return c;
}

void CrossingOfPair(const Segment& si, const Segment& sj, int32_t i, int32_t j, Listing& listing) {
  // Neighbours i and i + 1 share i's end, while the first and last segments of a closed contour
  // share i's start. Both joints have to be recognised, or every corner could be listed as a
  // crossing.
  const auto common = CommonEnd(si, sj);
  for (const auto& p : PairCandidates(si, sj)) {
    // A meeting at j's start or at the shared end is the joint, not a crossing; the pair
    // is done then.
    if (Same(p.x, p.y, sj.xyBeg[0], sj.xyBeg[1]) || (common && Same(p.x, p.y, common->x, common->y))) return;
    listing.Add(i, j, p.x, p.y);
  }
}

// P lies strictly inside segment j.
bool InsideSegment(const Segment& sj, double x, double y) {
  if (sj.IsLine()) {
    const Frame f = InLineFrame(sj, x, y);
    return std::abs(f.d) < kPointTol && f.t > kPointTol && f.t < LineLength(sj) - kPointTol;
  }
  if (sj.IsArc()) {
    const double dist = std::hypot(x - sj.xyCent[0], y - sj.xyCent[1]);
    return std::abs(dist - sj.R) < kPointTol && PointOnArcSpan(sj, x, y);
  }
  return false;
}

// A point has no extent, so the box is widened by the tolerance to reach segments that
// InsideSegment or SameBegEnd would still accept.
geometry::Box PointBox(double x, double y) { return {x - kPointTol, y - kPointTol, x + kPointTol, y + kPointTol}; }

Segment& At(Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }
const Segment& At(const Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }

// NumSegm is kept in step with the vector. Later segments move down by one, so indexes and
// references beyond k must not be used afterwards.
void RemoveAt(Contour& c, int32_t k) {
  c.Segm.erase(c.Segm.begin() + k);
  --c.NumSegm;
}

// The arc's derived fields after its ends moved.
void RefreshArc(Segment& s) {
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
                        s.xyMid[0], s.xyMid[1]);
  // Distinct is worked out from the middle point, so this must follow the ArcMidPoint call.
  s.Distinct = geometry::PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0], s.xyMid[1], s.Rot);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, s.Rot,
                           s.Alp[0], s.Alp[1]);
}

bool BacktrackPair(const Segment& a, const Segment& b) {
  if (a.SegType != b.SegType) return false;
  if (!SameBegEnd(a.xyBeg, b.xyEnd) || !SameBegEnd(a.xyEnd, b.xyBeg)) return false;
  if (!a.IsArc()) return true;
  // The opposite sense is essential: the upper and lower halves of one circle, both run
  // counterclockwise, also have swapped ends, yet together they enclose an area and must stay.
  return SameBegEnd(a.xyCent, b.xyCent) && std::abs(a.R - b.R) < kPointTol && a.Rot * b.Rot == -1;
}

// Expects b to start where a ends; this is not checked, and MergeContourSegments passes neighbours
// only. Lines (0, 0) to (4, 0) and (4, 0) to (9, 0) become one with L = 4 + 5 = 9.
bool MergeLines(Segment& a, const Segment& b) {
  if (!a.IsLine() || !b.IsLine() || std::abs(a.Alp[0] - b.Alp[0]) >= kPointTol) return false;
  a.xyEnd = b.xyEnd;
  a.L += b.L;
  return true;
}

bool MergeArcs(Segment& a, const Segment& b) {
  if (!a.IsArc() || !b.IsArc()) return false;
  // Two arcs that close their circle stay two.
  if (std::abs(a.xyBeg[0] - b.xyEnd[0]) <= kPointTol && std::abs(a.xyBeg[1] - b.xyEnd[1]) <= kPointTol) return false;
  if (!SameBegEnd(a.xyCent, b.xyCent) || std::abs(a.R - b.R) >= kPointTol || a.Rot != b.Rot) return false;
  // The end moves first, as the middle point and then Distinct are derived from it. The start
  // tangent Alp[0] stays, and the end tangent is b's.
  a.xyEnd = b.xyEnd;
  geometry::ArcMidPoint(a.xyCent[0], a.xyCent[1], a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.R, a.Rot,
                        a.xyMid[0], a.xyMid[1]);
  a.Alp[1] = b.Alp[1];
  a.Distinct = geometry::PointSideOfLine(a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.xyMid[0], a.xyMid[1], a.Rot);
  return true;
}

void SplitClosedArc(Contour& cont) {
  if (cont.NumSegm != 1 || !At(cont, 0).IsArc() || !SameBegEnd(At(cont, 0).xyBeg, At(cont, 0).xyEnd)) return;
  Segment first = At(cont, 0), second = At(cont, 0);
  // Mirrors the start through the centre: centre (5, 5) and start (8, 5) give (2, 5). Each half
  // then has two distinct ends, which a closed arc lacks.
  const double qx = 2 * first.xyCent[0] - first.xyBeg[0], qy = 2 * first.xyCent[1] - first.xyBeg[1];
  first.xyEnd[0] = qx;
  first.xyEnd[1] = qy;
  RefreshArc(first);
  second.xyBeg[0] = qx;
  second.xyBeg[1] = qy;
  RefreshArc(second);
  cont.Segm = {first, second};
  cont.NumSegm = 2;
}

// The sweep of an arc piece times its radius; 0 for one whose ends meet.
double ArcPieceLength(const Segment& s) {
  const double s0 = (s.xyBeg[1] - s.xyCent[1]) / s.R, c0 = (s.xyBeg[0] - s.xyCent[0]) / s.R;
  const double dy = s.xyEnd[1] - s.xyCent[1], dx = s.xyEnd[0] - s.xyCent[0];
  // The end is turned into the frame of the start, as in SweepAngle. A counterclockwise quarter of
  // radius 2 gives the angle π/2 and the length π.
  double d = geometry::AngleFromSinCos((dy * c0 - dx * s0) / s.R, (dy * s0 + dx * c0) / s.R);
  if (s.Rot == -1) d = kTwoPi - d;
  return s.R * d;
}

// No positions of lines are compared, so the answer is meaningful only for branches that leave the
// same point. Two parallel lines elsewhere would also be reported.
bool Overlap(const Segment& a, const Segment& b) {
  if (a.SegType != b.SegType) return false;
  if (a.IsLine()) return std::abs(a.Alp[0] - b.Alp[0]) < kPointTol;
  if (a.IsArc())
    return SameBegEnd(a.xyCent, b.xyCent) && std::abs(a.R - b.R) < kPointTol && a.Rot == b.Rot;
  return false;
}

// True when A (the one under consideration) is dropped, else B is.
bool DropFirstOf(const Segment& a, const Segment& b) {
  // B counts as longer only when it leads by at least kPointTol. With both lengths 5 the test is
  // 4.999999 >= 5, which fails, so A stays and B is dropped.
  const bool longerB = b.L - kPointTol >= a.L;
  if (a.IsLine()) return longerB;
  return !SameBegEnd(a.xyEnd, b.xyEnd) && longerB;
}

// Decides between A and every later overlapping survivor in `order`; answers whether A
// was dropped.
bool Decide(Contours& branches, size_t a, size_t fromB, bool skipA) {
  for (size_t b = fromB; b < static_cast<size_t>(branches.NumCont); ++b) {
    if ((skipA && b == a) || branches.Cont[b].Deleted) continue;
    const Segment& sa = branches.Cont[a].Segm[0];
    const Segment& sb = branches.Cont[b].Segm[0];
    if (!Overlap(sa, sb)) continue;
    if (DropFirstOf(sa, sb)) {
      // Once A is gone it may not remove others, so the loop ends. Shorter branches it met before
      // stay marked: with A of 5 against 3 and then 8, both the 3 and A go, and the 8 remains to
      // cover them.
      branches.Cont[a].Deleted = true;
      return true;
    }
    branches.Cont[b].Deleted = true;
  }
  return false;
}

void Compact(Contours& branches) {
  std::vector<Contour> kept;
  for (int32_t i = 0; i < branches.NumCont; ++i)
    if (!branches.Cont[static_cast<size_t>(i)].Deleted) kept.push_back(branches.Cont[static_cast<size_t>(i)]);
  branches.Cont = std::move(kept);
  branches.NumCont = static_cast<int32_t>(branches.Cont.size());
}

}  // namespace

bool IsContourClosed(const Contour& cont) {
  if (cont.NumSegm <= 0) return false;
  // A circle is closed by its type, without looking at its ends. A lone arc goes on to the
  // comparison below, where first and last are the same segment.
  if (cont.NumSegm == 1 && At(cont, 0).IsCircle()) return true;
  const Segment& first = At(cont, 0);
  const Segment& last = At(cont, cont.NumSegm - 1);
  return SameBegEnd(first.xyBeg, last.xyEnd);
}

void RotateContourStart(Contour& cont, int32_t k) {
  // The lower bound of 1 lets index 0 pass for an empty contour, which then returns unchanged.
  if (k < 0 || k >= std::max<int32_t>(cont.NumSegm, 1))
    throw com::ComError(com::E_INVALIDARG, "RotateContourStart: index " + std::to_string(k) + " outside the contour");
  if (k == 0) return;
  std::vector<Segment> rotated(cont.Segm.begin() + k, cont.Segm.begin() + cont.NumSegm);
  rotated.insert(rotated.end(), cont.Segm.begin(), cont.Segm.begin() + k);
  cont.Segm = std::move(rotated);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

bool PointOnArcOrEnds(const Segment& arc, double x, double y) {
  // The ends are compared first because PointOnArcSpan excludes the start.
  if (Same(x, y, arc.xyBeg[0], arc.xyBeg[1]) || Same(x, y, arc.xyEnd[0], arc.xyEnd[1])) return true;
  return PointOnArcSpan(arc, x, y);
}

bool ContourSelfIntersection(Contour& cont, SelfIntersection& out) {
  // Runs before the early return, so the flags are cleared even for a contour too short to cross
  // itself.
  for (int32_t i = 0; i < cont.NumSegm; ++i) At(cont, i).TakePart = false;
  Listing listing(out);
  const int32_t n = cont.NumSegm;
  if (n < 2) return false;
  const geometry::SegmentBoxIndex index(cont, kPointTol);
  std::vector<int32_t> near;
  // Crossings of two segments.
  for (int32_t i = 0; i + 1 < n; ++i) {
    // The index narrows the partners to nearby boxes; the j > i test then takes each pair once and
    // never a segment with itself.
    geometry::Box box = index.BoxOf(i);
    index.Query(box, near);
    for (int32_t j : near)
      if (j > i) CrossingOfPair(At(cont, i), At(cont, j), i, j, listing);
  }
  // A start landing on a later segment's end (the last segment's end is the closing joint).
  for (int32_t i = 0; i + 1 < n; ++i) {
    const Segment& si = At(cont, i);
    index.Query(PointBox(si.xyBeg[0], si.xyBeg[1]), near);
    for (int32_t j : near)
      if (j > i && j <= n - 2 && SameBegEnd(si.xyBeg, At(cont, j).xyEnd)) listing.Add(i, j, si.xyBeg[0], si.xyBeg[1]);
  }
  // A start, then an end, lying inside a later segment.
  for (const bool useEnd : {false, true})
    for (int32_t i = 0; i < n; ++i) {
      // Only later segments are searched. The order of the passes matters, since the first pair to
      // report a point is the one kept for it.
      const auto& p = useEnd ? At(cont, i).xyEnd : At(cont, i).xyBeg;
      index.Query(PointBox(p[0], p[1]), near);
      for (int32_t j : near)
        if (j > i && InsideSegment(At(cont, j), p[0], p[1])) listing.Add(i, j, p[0], p[1]);
    }
  return out.NumInt > 0;
}

void RemoveBacktrackPairs(Contour& cont) {
  for (int32_t i = 0; i < cont.NumSegm; ++i) At(cont, i).Deleted = false;
  // Determined once: a removed pair ends where it began, so the remaining segments still join and
  // closedness does not change.
  const bool closed = cont.NumSegm > 0 && SameBegEnd(At(cont, 0).xyBeg, At(cont, cont.NumSegm - 1).xyEnd);
  bool found = true;
  while (found) {
    found = false;
    const int32_t last = closed ? cont.NumSegm - 1 : cont.NumSegm - 2;
    for (int32_t i = 0; i <= last && cont.NumSegm > 0; ++i) {
      // The modulo pairs the last segment with the first when closed. With a single segment left
      // it yields i itself, hence the j == i test.
      const int32_t j = (i + 1) % cont.NumSegm;
      if (j == i || !BacktrackPair(At(cont, i), At(cont, j))) continue;
      // j may be 0 when the pair wraps: remove the higher index first.
      RemoveAt(cont, std::max(i, j));
      RemoveAt(cont, std::min(i, j));
      found = true;
      // The scan restarts because a removal creates new neighbours: in out A, out B, back B, back
      // A, the A pair meets only after the B pair is gone.
      break;
    }
  }
}

void MergeContourSegments(Contour& cont) {
  bool merged = true;
  while (merged) {
    merged = false;
    // The last segment is never joined to the first, so the contour keeps its starting point.
    for (int32_t i = 0; i + 1 < cont.NumSegm; ++i) {
      Segment& a = At(cont, i);
      const Segment& b = At(cont, i + 1);
      if (MergeLines(a, b) || MergeArcs(a, b)) {
        RemoveAt(cont, i + 1);
        merged = true;
        break;
      }
    }
  }
  SplitClosedArc(cont);
}

void PruneOverlappingCandidates(Contours& branches) {
  for (auto& b : branches.Cont) {
    b.Deleted = false;
    // DropFirstOf compares L, so arcs get theirs measured here first; lines are compared by the L
    // they arrive with.
    if (b.NumSegm > 0 && b.Segm[0].IsArc()) b.Segm[0].L = ArcPieceLength(b.Segm[0]);
  }
  for (size_t a = 0; a < static_cast<size_t>(branches.NumCont); ++a)
    if (branches.Cont[a].ConType == kCurrentBranch) {
      // The current branch is judged first and against branches on both sides of it. With lines of
      // 3, 5 (current) and 5 in one direction, the 3 and the other 5 are dropped and the current
      // one survives.
      Decide(branches, a, 0, true);
      break;
    }
  Compact(branches);
  // The remaining pairs are taken once each, with the earlier branch as A, so the earlier of two
  // equal ones stays.
  for (size_t a = 0; a < static_cast<size_t>(branches.NumCont); ++a)
    if (!branches.Cont[a].Deleted) Decide(branches, a, a + 1, false);
  Compact(branches);
}

}  // namespace pickcmd
