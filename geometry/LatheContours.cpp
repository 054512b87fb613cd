/*
 * Fits a turning work contour to the outline of its blank: pushes open ends out past the outline,
 * cuts out the stretch between crossings, splits the blank along it and tells on which side a
 * region lies. The axis is y = 0, and PointInside is read as 1 inside, 0 on the outline and -1
 * outside. Splitting shifts segment indices, so crossings are carried as coordinates and found
 * again by comparing points within 1e-6. Alp, L and xyMid are derived from a segment's ends and
 * centre, so code that moves those refits them before the segment is used again.
 */
#include "LatheContours.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"
#include "MathConstants.h"
#include "PointIntoContour.h"

namespace geometry::lathe {

namespace {

// Two coordinates closer than this are one; the other two lengths below are multiples of it, 1e-4
// and 2e-5, so a point moved by either no longer compares equal to where it was.
constexpr double kEq = 1e-6;
constexpr double kOverhang = 100 * 1e-6;
constexpr double kLineShift = 20 * 1e-6;

// Compares each axis on its own, not the distance: (0, 0) and (9e-7, 9e-7) are equal although
// 1.27e-6 apart. A NaN coordinate equals nothing.
bool Eq(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kEq && std::fabs(y1 - y2) < kEq;
}

// Slides the point along its ray from the centre until it stands at distance R. At the centre
// itself there is no ray, so the point comes back unchanged instead of being divided by zero.
Point Project(const Segment& arc, double x, double y) {
  const double dx = x - arc.xyCent[0], dy = y - arc.xyCent[1];
  const double d = std::hypot(dx, dy);
  if (d < 1e-12) return {x, y};
  return {arc.xyCent[0] + dx * arc.R / d, arc.xyCent[1] + dy * arc.R / d};
}

// Zero counts as counter-clockwise, the same reading as the Rot test in ArcSweep, so tangents,
// middle and length agree on the way the arc turns.
int16_t RotOf(const Segment& s) {
  return s.Rot < 0 ? -1 : 1;
}

// Refreshes both end directions; needed after a change of end, centre or radius, because ExtendEnd
// steps along Alp.
void Tangents(Segment& s) {
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                 RotOf(s), s.Alp[0], s.Alp[1]);
}

// Takes R and the ends as they stand, so these must be final before the call.
void MidAndLength(Segment& s) {
  ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R,
              RotOf(s), s.xyMid[0], s.xyMid[1]);
  s.L = s.R * ArcSweep(s);
}

// The centre moved `m` farther from the chord S→E (only onto the bisector when it lies on
// the chord); gives the new centre and radius.
void MoveCentreFromChord(const Segment& s, double m, Point& c, double& r) {
  const double xs = s.xyBeg[0], ys = s.xyBeg[1];
  const double dx = s.xyEnd[0] - xs, dy = s.xyEnd[1] - ys;
  const double len = std::hypot(dx, dy);
  // Without a chord there is no direction to move the centre across; the throw comes before the
  // outputs are written.
  if (len < 1e-12) throw com::ComError(com::E_INVALIDARG, "MoveCentreFromChord: zero chord");
  const double k = dx / len, sn = dy / len;
  // Signed distance of the centre from the chord, positive on the left of S→E. Adding m with the
  // same sign flattens the arc. For S (0, 0), E (2, 0), centre (1, 1) and m = 0.5, h is 1 and h2
  // is 1.5, giving centre (1, 1.5) and radius about 1.803.
  const double h = (s.xyCent[1] - ys) * k - (s.xyCent[0] - xs) * sn;
  const double h2 = h + SignWithTolerance(h) * m;
  c = {xs + len / 2 * k - h2 * sn, ys + len / 2 * sn + h2 * k};
  r = std::hypot(xs - c.x, ys - c.y);
}

// A line has one direction, so both Alp entries are kept equal and either end can be read.
void RefitLine(Segment& s) {
  LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
}

// Along and across of a point in the frame of line i.
void Frame(const Segment& li, double x, double y, double& along, double& across) {
  // The direction is read from Alp[0], not from the ends, so the line must have been refitted.
  // Across is positive on the left: for a line from (1, 1) with Alp 0, the point (4, 3) gives
  // along 3 and across 2.
  const double c = std::cos(li.Alp[0]), s = std::sin(li.Alp[0]);
  along = (y - li.xyBeg[1]) * s + (x - li.xyBeg[0]) * c;
  across = (y - li.xyBeg[1]) * c - (x - li.xyBeg[0]) * s;
}

// Candidate crossings of line `li` with arc `aj` (in that frame).
int LineArcCandidates(const Segment& li, const Segment& aj, Point out[2]) {
  Point p1, p2;
  if (!LineCircleIntersection(li.xyBeg[0], li.xyBeg[1], li.Alp[0], aj.xyCent[0], aj.xyCent[1], aj.R,
                              p1, p2))
    return 0;
  double a1, c1, a2, c2;
  Frame(li, p1.x, p1.y, a1, c1);
  Frame(li, p2.x, p2.y, a2, c2);
  // Crossings closer than 1e-4 along the line count as a touch. With R = 10 that is a line
  // reaching about 1.25e-10 inside the circle.
  if (std::fabs(a1 - a2) < 100 * 1e-6) return 0;  // a tangent contact
  const double len = std::hypot(li.xyEnd[0] - li.xyBeg[0], li.xyEnd[1] - li.xyBeg[1]);
  int n = 0;
  // The comparisons are strict, so a crossing exactly at an end of the line is no candidate.
  if (a1 > 0 && a1 < len && PointInArcSweep(aj, p1.x, p1.y)) out[n++] = p1;
  if (a2 > 0 && a2 < len && PointInArcSweep(aj, p2.x, p2.y)) out[n++] = p2;
  return n;
}

enum class End { First, Last };
// Whether a line end on the outline whose extension stays on it is left alone.
enum class LineOnOutline { Extend, KeepWhenStaysOn };

// Moves one open end of a work segment 0.0001 back out of the blank.
void ExtendEnd(Segment& s, const Contour& blank, End end, LineOnOutline rule) {
  auto& p0 = end == End::First ? s.xyBeg : s.xyEnd;
  const int16_t pic0 = PointInside(blank, p0[0], p0[1]);
  // An end already outside needs no move; what follows handles ends on the outline or inside.
  if (pic0 == -1) return;
  // Alp points along the travel, so the first end steps backwards and the last one forwards.
  const double dir = end == End::First ? -1.0 : 1.0;
  // A line uses its one direction at both ends, an arc the tangent of the end being moved.
  const double a = end == End::First || s.IsLine() ? s.Alp[0] : s.Alp[1];
  const double px = p0[0] + dir * kOverhang * std::cos(a), py = p0[1] + dir * kOverhang * std::sin(a);
  if (s.IsLine()) {
    // An end inside the blank is moved under either rule. KeepWhenStaysOn spares just an end on
    // the outline whose moved point would lie on the outline too, as on a line running along it.
    if (rule == LineOnOutline::Extend || pic0 == 1 || PointInside(blank, px, py) != 0) {
      p0[0] = px;
      p0[1] = py;
      // The end moves along the line's own direction, so the length grows by exactly the step and
      // Alp stays valid.
      s.L += kOverhang;
    }
    return;
  }
  if (!s.IsArc()) return;
  // A step along the tangent leaves the circle slightly, so the point is brought back onto it to
  // keep the end at distance R.
  const Point pp = Project(s, px, py);
  if (PointInside(blank, pp.x, pp.y) == -1) {
    p0[0] = pp.x;
    p0[1] = pp.y;
    Tangents(s);
    MidAndLength(s);
    return;
  }
  // Flatten the arc so that its end leaves the blank along the new circle.
  Point c;
  double r;
  // A centre 1% of the radius farther from the chord keeps both ends in place but changes the
  // tangents, which are therefore recomputed on the copy before the step is taken.
  MoveCentreFromChord(s, s.R / 100, c, r);
  Segment t = s;
  t.xyCent[0] = c.x;
  t.xyCent[1] = c.y;
  t.R = r;
  Tangents(t);
  const double a2 = end == End::First ? t.Alp[0] : t.Alp[1];
  const Point q =
      Project(t, p0[0] + dir * kOverhang * std::cos(a2), p0[1] + dir * kOverhang * std::sin(a2));
  auto& q0 = end == End::First ? t.xyBeg : t.xyEnd;
  q0[0] = q.x;
  q0[1] = q.y;
  Tangents(t);
  MidAndLength(t);
  // The segment is replaced in one go, so an exception from the steps above leaves it as it was.
  s = t;
}

}  // namespace

void ExtendWorkContourEnds(Contour& work, const Contour& blank) {
  const int32_t n = work.NumSegm;
  if (n <= 0) return;
  // With a single segment both calls work on it, the second starting from what the first made of
  // it.
  ExtendEnd(work.Segm[0], blank, End::First, LineOnOutline::Extend);
  ExtendEnd(work.Segm[n - 1], blank, End::Last, LineOnOutline::Extend);
}

Segment LineMove(double x0, double y0, double x1, double y1, int16_t upDown) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  // Sets L and Alp from the ends. The middle is left alone, as SideProbe works out a line's middle
  // from its start and L.
  RefitLine(s);
  s.UpDown = upDown;
  return s;
}

double ArcSweep(const Segment& arc) {
  if (arc.IsCircle()) return kTwoPi;
  const double a0 = std::atan2(arc.xyBeg[1] - arc.xyCent[1], arc.xyBeg[0] - arc.xyCent[0]);
  const double a1 = std::atan2(arc.xyEnd[1] - arc.xyCent[1], arc.xyEnd[0] - arc.xyCent[0]);
  // Measured in the arc's own turning sense, then brought into one turn. Counter-clockwise from
  // 170° to -170° gives -340°, and one added turn makes it 20°. Coinciding ends give 0, which
  // becomes a whole turn.
  double sweep = arc.Rot < 0 ? a0 - a1 : a1 - a0;
  while (sweep <= 1e-12) sweep += kcam::kFullTwoPi;
  while (sweep > kcam::kFullTwoPi + 1e-12) sweep -= kcam::kFullTwoPi;
  return sweep;
}

// Whether segment sj meets si anywhere but at the ends they share: the first candidate
// point of the pair decides, as it always has.
bool PairCrosses(const Segment& si, const Segment& sj) {
  // Stays at a far-off point when the two share no end, so that the final comparison excludes
  // nothing. When several ends coincide, the last match below is the one kept.
  Point S{-10000000, -10000000};
  if (Eq(si.xyBeg[0], si.xyBeg[1], sj.xyBeg[0], sj.xyBeg[1])) S = {si.xyBeg[0], si.xyBeg[1]};
  if (Eq(si.xyBeg[0], si.xyBeg[1], sj.xyEnd[0], sj.xyEnd[1])) S = {si.xyBeg[0], si.xyBeg[1]};
  if (Eq(si.xyEnd[0], si.xyEnd[1], sj.xyBeg[0], sj.xyBeg[1])) S = {si.xyEnd[0], si.xyEnd[1]};
  if (Eq(si.xyEnd[0], si.xyEnd[1], sj.xyEnd[0], sj.xyEnd[1])) S = {si.xyEnd[0], si.xyEnd[1]};
  Point cand[2];
  int nc = 0;
  if (si.IsLine() && sj.IsLine()) {
    const double li = std::hypot(si.xyEnd[0] - si.xyBeg[0], si.xyEnd[1] - si.xyBeg[1]);
    double aB, cB, aE, cE;
    Frame(si, sj.xyBeg[0], sj.xyBeg[1], aB, cB);
    Frame(si, sj.xyEnd[0], sj.xyEnd[1], aE, cE);
    // Snapping tiny values to zero makes an end of sj that lies on si's carrier read as on it,
    // whatever side rounding put it on.
    for (double* v : {&aB, &cB, &aE, &cE})
      if (std::fabs(*v) < kEq) *v = 0;
    // No crossing when sj lies wholly before si, wholly past it, on one side of it or along it.
    const bool none = (aB < 0 && aE < 0) || (aB > li && aE > li) || (cB > kEq && cE > kEq) ||
                      (cB < -kEq && cE < -kEq) || (std::fabs(cB) < kEq && std::fabs(cE) < kEq) ||
                      SignWithTolerance(cB) == SignWithTolerance(cE);
    if (!none) {
      // Interpolates to where sj has across 0. With aB = 2, cB = -1, aE = 4 and cE = 3, t = 4 - 2
      // * 3 / 4 = 2.5. The signs of cB and cE differ here, so the divisor is not zero.
      const double t = aE - (aE - aB) * cE / (cE - cB);
      if (t > kEq && t < li - kEq)
        cand[nc++] = {si.xyBeg[0] + t * std::cos(si.Alp[0]), si.xyBeg[1] + t * std::sin(si.Alp[0])};
    }
  } else if (si.IsLine() && sj.IsArc()) {
    nc = LineArcCandidates(si, sj, cand);
  } else if (si.IsArc() && sj.IsLine()) {
    nc = LineArcCandidates(sj, si, cand);
  } else if (si.IsArc() && sj.IsArc()) {
    Point p1, p2;
    if (CircleCircleIntersectionChecked({si.xyCent[0], si.xyCent[1]}, si.R,
                                        {sj.xyCent[0], sj.xyCent[1]}, sj.R, p1, p2)) {
      for (Point p : {p1, p2})
        if (PointInArcSweep(si, p.x, p.y) && PointInArcSweep(sj, p.x, p.y)) cand[nc++] = p;
    }
  }
  // A candidate at sj's start is refused but one at sj's end is not unless it is shared, so the
  // answer depends on the order of the arguments. FindSelfIntersections therefore asks both ways.
  return nc > 0 && !Eq(cand[0].x, cand[0].y, sj.xyBeg[0], sj.xyBeg[1]) &&
         !Eq(cand[0].x, cand[0].y, S.x, S.y);
}

// A box holding every candidate point a pair with this segment can give: a line's ends and
// the stretch of its length from its start in the direction read from Alp (where a line's
// candidates lie, and a line-line candidate also lies between the other line's ends), an
// arc's ends and its whole circle. Pairs whose boxes stay apart never cross.
struct ReachBox {
  double xMin, yMin, xMax, yMax;
};
// A circle segment gets just the box of its ends, which is enough because PairCrosses yields no
// candidate for that kind.
ReachBox ReachOf(const Segment& s) {
  ReachBox b{std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
             std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
  auto add = [&b](double x, double y) {
    b.xMin = std::min(b.xMin, x);
    b.yMin = std::min(b.yMin, y);
    b.xMax = std::max(b.xMax, x);
    b.yMax = std::max(b.yMax, y);
  };
  if (s.IsLine()) {
    const double r = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if (std::isfinite(s.Alp[0])) {
      // Alp may disagree with the ends, and candidates are placed by Alp, so the box must take in
      // the far point it gives as well as the stored end.
      add(s.xyBeg[0] + r * std::cos(s.Alp[0]), s.xyBeg[1] + r * std::sin(s.Alp[0]));
    } else {  // no direction to read: every point within its length of its start
      add(s.xyBeg[0] - r, s.xyBeg[1] - r);
      add(s.xyBeg[0] + r, s.xyBeg[1] + r);
    }
  } else if (s.IsArc()) {
    add(s.xyCent[0] - s.R, s.xyCent[1] - s.R);
    add(s.xyCent[0] + s.R, s.xyCent[1] + s.R);
  }
  // The margin has a fixed part, well above the 1e-6 tolerances, and one that grows with the
  // coordinates to cover rounding: a box from 0 to 1000 on both axes grows by 1e-3 + 2e-6.
  const double grow =
      1e-3 + 1e-9 * (std::fabs(b.xMin) + std::fabs(b.xMax) + std::fabs(b.yMin) + std::fabs(b.yMax));
  return {b.xMin - grow, b.yMin - grow, b.xMax + grow, b.yMax + grow};
}

bool FindSelfIntersections(Contour& cont) {
  const int32_t n = cont.NumSegm;
  // The flags are cleared before the early return, so they are reset whatever the answer is.
  for (int32_t i = 0; i < n; ++i) cont.Segm[i].TakePart = false;
  if (n < 2) return false;
  // A sweep along x over the segments' reach boxes: only pairs whose boxes overlap are
  // tested, so a long contour of short segments costs about its length, not its square.
  std::vector<ReachBox> boxes(static_cast<size_t>(n));
  std::vector<int32_t> order(static_cast<size_t>(n));
  bool unbounded = false;
  for (int32_t i = 0; i < n; ++i) {
    boxes[i] = ReachOf(cont.Segm[i]);
    order[i] = i;
    // One non-finite box spoils the method: a NaN breaks the ordering std::sort requires, and
    // comparisons with it would skip pairs. Such a contour is searched pair by pair instead.
    unbounded = unbounded || !(std::isfinite(boxes[i].xMin) && std::isfinite(boxes[i].xMax) &&
                               std::isfinite(boxes[i].yMin) && std::isfinite(boxes[i].yMax));
  }
  auto test = [&](int32_t i, int32_t j) {
    return PairCrosses(cont.Segm[i], cont.Segm[j]) || PairCrosses(cont.Segm[j], cont.Segm[i]);
  };
  if (unbounded) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        if (test(i, j)) return true;
    return false;
  }
  // Sorted by left edge, so the inner loop can stop at the first box that starts right of the
  // current one; those after it start no further left.
  std::sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return boxes[a].xMin < boxes[b].xMin; });
  for (size_t a = 0; a < order.size(); ++a) {
    const ReachBox& ba = boxes[order[a]];
    for (size_t b = a + 1; b < order.size() && boxes[order[b]].xMin <= ba.xMax; ++b) {
      const ReachBox& bb = boxes[order[b]];
      if (bb.yMin > ba.yMax || ba.yMin > bb.yMax) continue;
      if (test(order[a], order[b])) return true;
    }
  }
  return false;
}

// Keeps the ends and the centre's signed distance from the chord, and slides the centre along the
// chord to its bisector so that both ends are at one radius. Ends (0, 0) and (4, 0) with centre
// (1.5, 2) give centre (2, 2) and R about 2.828.
void RecenterArcSegment(Segment& seg) {
  const double x1 = seg.xyBeg[0], y1 = seg.xyBeg[1], x2 = seg.xyEnd[0], y2 = seg.xyEnd[1];
  const double c = std::hypot(x2 - x1, y2 - y1);
  // Written as a negation so that a NaN chord is refused along with a zero one.
  if (!(c > 0)) throw com::ComError(com::E_INVALIDARG, "RecenterArcSegment: the ends coincide");
  const double k = (x2 - x1) / c, s = (y2 - y1) / c;
  const double h = (seg.xyCent[1] - y1) * k - (seg.xyCent[0] - x1) * s;
  Segment out = seg;
  out.xyCent[0] = x1 + c / 2 * k - h * s;
  out.xyCent[1] = y1 + c / 2 * s + h * k;
  out.R = std::hypot(x1 - out.xyCent[0], y1 - out.xyCent[1]);
  Tangents(out);
  MidAndLength(out);
  seg = out;
}

void FitWorkContourToBlank(Contour& work, const Contour& blank) {
  const int32_t n = work.NumSegm;
  if (n <= 0) return;
  DefineIntersections intersect;
  // Pass 1: inner arcs that touch the outline at an end without crossing it.
  for (int32_t i = 1; i + 1 < n; ++i) {
    Segment& s = work.Segm[i];
    if (!s.IsArc()) continue;
    // Passed over unless at least one end lies on the outline.
    if (PointInside(blank, s.xyBeg[0], s.xyBeg[1]) != 0 &&
        PointInside(blank, s.xyEnd[0], s.xyEnd[1]) != 0)
      continue;
    Contour one;
    one.AddSegment(s);
    IntersTwoCont inter;
    // An arc that crosses the outline keeps its shape. One that just touches it is flattened by
    // 1e-4 below, with both ends held, so its neighbours still join.
    if (intersect.RunIntersect(blank, one, inter) && inter.NumInt > 0) continue;
    Point c;
    double r;
    MoveCentreFromChord(s, kOverhang, c, r);
    s.xyCent[0] = c.x;
    s.xyCent[1] = c.y;
    s.R = r;
    Tangents(s);
    MidAndLength(s);
  }
  // Passes 2 and 3: the open ends, moved 0.0001 back out of the blank.
  ExtendEnd(work.Segm[0], blank, End::First, LineOnOutline::KeepWhenStaysOn);
  // Runs before the sideways shift, so the middle and quarter points tested there are those of the
  // lengthened line.
  ExtendEnd(work.Segm[n - 1], blank, End::Last, LineOnOutline::KeepWhenStaysOn);
  // Pass 4: lines along the outline move to the side away from the blank's inside.
  for (int32_t i = 0; i < n; ++i) {
    Segment& s = work.Segm[i];
    // A line this short has no dependable direction to shift across; the negated test skips a NaN
    // length too.
    if (!s.IsLine() || !(s.L > kEq)) continue;
    const double mx = (s.xyBeg[0] + s.xyEnd[0]) / 2, my = (s.xyBeg[1] + s.xyEnd[1]) / 2;
    if (PointInside(blank, mx, my) != 0) continue;
    // A line that only crosses the outline at its middle does not run along it.
    const double qx = (s.xyEnd[0] - s.xyBeg[0]) / 4, qy = (s.xyEnd[1] - s.xyBeg[1]) / 4;
    if (PointInside(blank, mx - qx, my - qy) != 0 || PointInside(blank, mx + qx, my + qy) != 0)
      continue;
    const double nx = -std::sin(s.Alp[0]), ny = std::cos(s.Alp[0]);
    // Probes the left side and goes right when that is inside the blank, left otherwise. On a line
    // along +x at y = 5 with the blank below, the probe at 5.00002 is not inside, so the line
    // moves up by 2e-5.
    const double d = PointInside(blank, mx + kLineShift * nx, my + kLineShift * ny) == 1
                         ? -kLineShift
                         : kLineShift;
    // Both ends move by the same vector, so L and Alp remain right without a refit.
    s.xyBeg[0] += d * nx;
    s.xyBeg[1] += d * ny;
    s.xyEnd[0] += d * nx;
    s.xyEnd[1] += d * ny;
    auto reconnect = [](Segment& t) {
      if (t.IsLine())
        RefitLine(t);
      else if (t.IsArc())
        RecenterArcSegment(t);
    };
    // The neighbours' shared ends follow, or the contour would open by the shift. The next segment
    // is refitted before its own turn in the loop, so its middle and direction are current when it
    // is tested.
    if (i > 0) {
      work.Segm[i - 1].xyEnd[0] = s.xyBeg[0];
      work.Segm[i - 1].xyEnd[1] = s.xyBeg[1];
      reconnect(work.Segm[i - 1]);
    }
    if (i + 1 < n) {
      work.Segm[i + 1].xyBeg[0] = s.xyEnd[0];
      work.Segm[i + 1].xyBeg[1] = s.xyEnd[1];
      reconnect(work.Segm[i + 1]);
    }
  }
}

bool TrimWorkContourToBlank(const Contour& work, const Contour& blank, BlankSplit& out,
                            double a0) {
  IntersTwoCont inter;
  DefineIntersections intersect;
  // The blank goes first, so the table is ordered along the blank and IndInt2 holds work segment
  // indices. The first two entries are the ones used.
  if (!intersect.RunIntersect(blank, work, inter) || inter.NumInt < 2) return false;
  const double x1 = inter.xInt[0], y1 = inter.yInt[0], x2 = inter.xInt[1], y2 = inter.yInt[1];
  const int32_t k1 = inter.IndInt2[0], k2 = inter.IndInt2[1];
  Contour c = work;
  SplitContourAtPoint(c, x1, y1, a0);
  SplitContourAtPoint(c, x2, y2, a0);
  auto firstStart = [&](double x, double y) {
    for (int32_t i = 0; i < c.NumSegm; ++i)
      if (Eq(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1], x, y)) return i;
    return -1;
  };
  auto firstEnd = [&](double x, double y) {
    for (int32_t i = 0; i < c.NumSegm; ++i)
      if (Eq(c.Segm[i].xyEnd[0], c.Segm[i].xyEnd[1], x, y)) return i;
    return -1;
  };
  Contour cut;
  if (k1 != k2) {
    // These indices date from before the split and serve just to tell which crossing comes first
    // along the work contour; the segments themselves are looked up by coordinates.
    const int32_t s = k1 < k2 ? firstStart(x1, y1) : firstStart(x2, y2);
    const int32_t e = k1 < k2 ? firstEnd(x2, y2) : firstEnd(x1, y1);
    if (s < 0 || e < s) return false;
    for (int32_t i = s; i <= e; ++i) cut.AddSegment(c.Segm[i]);
  } else {
    // Both crossings lie on one work segment, so the indices cannot order them. The piece wanted
    // is the one joining the two points, in either direction.
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const Segment& g = c.Segm[i];
      if ((Eq(g.xyBeg[0], g.xyBeg[1], x1, y1) && Eq(g.xyEnd[0], g.xyEnd[1], x2, y2)) ||
          (Eq(g.xyBeg[0], g.xyBeg[1], x2, y2) && Eq(g.xyEnd[0], g.xyEnd[1], x1, y1))) {
        cut.AddSegment(g);
        break;
      }
    }
    if (cut.NumSegm == 0) return false;
  }
  Contour b = blank;
  SplitContourAtPoint(b, x1, y1, a0);
  SplitContourAtPoint(b, x2, y2, a0);
  // Once the blank starts at the first crossing, one pass yields the pieces: up to the second
  // crossing is A, the rest is B.
  RotateContourToNearestVertex(b, x1, y1);
  BlankSplit r;
  bool inA = true;
  for (int32_t i = 0; i < b.NumSegm; ++i) {
    (inA ? r.pieceA : r.pieceB).AddSegment(b.Segm[i]);
    if (inA && Eq(b.Segm[i].xyEnd[0], b.Segm[i].xyEnd[1], x2, y2)) inA = false;
  }
  // Copied before the cut is appended, so these hold the bare stretches of the blank's outline.
  r.pieceAOrig = r.pieceA;
  r.pieceBOrig = r.pieceB;
  Contour reversed = cut;
  ReverseContour(reversed);
  for (Contour* piece : {&r.pieceA, &r.pieceB}) {
    if (piece->NumSegm == 0) continue;
    const Segment& last = piece->Segm[piece->NumSegm - 1];
    // The cut must start where the piece ends. If it runs from crossing 1 to crossing 2, piece A
    // ends at 2 and takes the reversed cut, while piece B ends at 1 and takes it as it is.
    const Contour& close =
        Eq(last.xyEnd[0], last.xyEnd[1], cut.Segm[0].xyBeg[0], cut.Segm[0].xyBeg[1]) ? cut
                                                                                     : reversed;
    for (int32_t i = 0; i < close.NumSegm; ++i) piece->AddSegment(close.Segm[i]);
  }
  r.work = cut;
  // Written on success alone; the earlier returns leave the caller's value untouched.
  out = std::move(r);
  return true;
}

Contour MirrorAboutAxis(const Contour& cont) {
  Contour m = cont;
  for (int32_t i = 0; i < m.NumSegm; ++i) {
    Segment& s = m.Segm[i];
    s.xyBeg[1] = -s.xyBeg[1];
    s.xyEnd[1] = -s.xyEnd[1];
    s.xyCent[1] = -s.xyCent[1];
    s.xyMid[1] = -s.xyMid[1];
    // Reflection reverses the turning sense: a counter-clockwise arc from (1, 0) to (0, 1) about
    // the origin becomes a clockwise one from (1, 0) to (0, -1). An arc's length does not change,
    // so just its tangents are redone.
    s.Rot = static_cast<int16_t>(-s.Rot);
    if (s.IsLine())
      RefitLine(s);
    else if (s.IsArc())
      Tangents(s);
  }
  return m;
}

double DistanceToContour(const Contour& cont, double x, double y) {
  // Also the answer for a contour without segments, so such a contour is far from every point.
  double best = 1e300;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& s = cont.Segm[i];
    double d;
    if (s.IsArc() || s.IsCircle()) {
      const double r = std::hypot(x - s.xyCent[0], y - s.xyCent[1]);
      const Point p = Project(s, x, y);
      // On the arc's own sweep the nearest point lies on the ray from the centre; elsewhere it is
      // the closer end.
      if (s.IsCircle() || PointInArcSweep(s, p.x, p.y))
        d = std::fabs(r - s.R);
      else
        d = std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                     std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
    } else {
      const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
      const double l2 = dx * dx + dy * dy;
      // Clamping turns a foot beyond the line into its end: for (0, 0) to (10, 0) and the point
      // (12, 3), t = 1.2 becomes 1 and the distance is about 3.606. A zero-length line measures
      // from its start.
      double t = l2 > 0 ? ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / l2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      d = std::hypot(x - s.xyBeg[0] - t * dx, y - s.xyBeg[1] - t * dy);
    }
    best = std::min(best, d);
  }
  return best;
}

bool StartPointClear(const Contour& blank, double x, double y, double clearance) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const Contour mirror = MirrorAboutAxis(blank);
  for (const Contour* c : {&blank, &mirror}) {
    // A point on the outline is refused as well as one inside, for the blank and for its mirror
    // image across the axis.
    if (PointInside(*c, x, y) != -1) return false;
    // A point exactly at the clearance passes, and a clearance of zero or less drops the distance
    // test.
    if (clearance > 0 && DistanceToContour(*c, x, y) < clearance) return false;
  }
  return true;
}

namespace {

constexpr int kPortionRays = 50;
constexpr double kCrossingNear = 5e-5;

// Every crossing of the work contour with the blank, then those found only against the
// blank reversed; the work contour is split at each.
std::vector<Point> SplitAtCrossings(Contour& work, const Contour& blank, double a0) {
  DefineIntersections intersect;
  std::vector<Point> points;
  IntersTwoCont a;
  intersect.RunIntersect(work, blank, a);
  for (int32_t k = 0; k < a.NumInt; ++k) {
    points.push_back({a.xInt[k], a.yInt[k]});
    SplitContourAtPoint(work, a.xInt[k], a.yInt[k], a0);
  }
  Contour reversed = blank;
  // A crossing does not count at a segment's begin. Reversing the blank swaps begins and ends, so
  // this run can find points the first one left out.
  ReverseContour(reversed);
  IntersTwoCont b;
  intersect.RunIntersect(work, reversed, b);
  for (int32_t k = 0; k < b.NumInt; ++k) {
    const Point p{b.xInt[k], b.yInt[k]};
    const bool known = std::any_of(points.begin(), points.end(),
                                   [&](const Point& q) { return Eq(p.x, p.y, q.x, q.y); });
    if (known) continue;
    points.push_back(p);
    SplitContourAtPoint(work, p.x, p.y, a0);
  }
  return points;
}

// The work segment inside the blank nearest to the click along one of the probe rays,
// or -1.
int32_t NearestInsideSegment(const Contour& work, const Contour& blank, double x, double y,
                             double viewSize) {
  const double reach = viewSize / 20;
  const PointIntoContour inside;
  DefineIntersections intersect;
  double best = viewSize;
  int32_t hit = -1;
  for (int k = 0; k <= kPortionRays; ++k) {
    const double a = k * 2 * kcam::kFullPi / kPortionRays;
    Contour probe;
    probe.AddSegment(LineMove(x, y, x + reach * std::cos(a), y + reach * std::sin(a), 0));
    IntersTwoCont inter;
    if (!intersect.RunIntersect(work, probe, inter) || inter.NumInt <= 0) continue;
    const double px = inter.xInt[0], py = inter.yInt[0];
    const double d = std::hypot(px - x, py - y);
    // Strictly inside the blank; a hit on the outline is ignored. On equal distance the earlier
    // ray keeps its place.
    if (inside.PointInsideContour(blank, px, py) == 1 && d < best) {
      best = d;
      // An index into the work contour as already split, valid until it is split again.
      hit = inter.IndInt1[0];
    }
  }
  return hit;
}

bool NearAny(const std::vector<Point>& points, double x, double y, double tol) {
  return std::any_of(points.begin(), points.end(), [&](const Point& p) {
    return std::fabs(p.x - x) < tol && std::fabs(p.y - y) < tol;
  });
}

struct CrossingVertex {
  // The segment that ends at the vertex, except for the contour's start, which carries 0 as the
  // segment beginning there. Comparing `at` with the segment's ends tells the two apart.
  int32_t index;
  Point at;
};

// The crossing vertices in contour order: the start when it is a crossing, then every
// segment end at a crossing.
std::vector<CrossingVertex> CrossingVertices(const Contour& work, const std::vector<Point>& points) {
  std::vector<CrossingVertex> out;
  const Segment& first = work.Segm[0];
  if (NearAny(points, first.xyBeg[0], first.xyBeg[1], kEq))
    out.push_back({0, {first.xyBeg[0], first.xyBeg[1]}});
  for (int32_t i = 0; i < work.NumSegm; ++i) {
    const Segment& s = work.Segm[i];
    if (NearAny(points, s.xyEnd[0], s.xyEnd[1], kCrossingNear))
      out.push_back({i, {s.xyEnd[0], s.xyEnd[1]}});
  }
  return out;
}

}  // namespace

bool FindWorkContourPortion(Contour& work, const Contour& blank, double x, double y,
                            double viewSize, double a0, Contour& portion) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(viewSize) || !(viewSize > 0))
    return false;
  if (work.NumSegm <= 0 || blank.NumSegm <= 0) return false;
  // Splitting comes first because the hit index and the vertex indices must refer to the same
  // segments. The caller's work contour stays split even when no portion is found.
  const std::vector<Point> points = SplitAtCrossings(work, blank, a0);
  const int32_t hit = NearestInsideSegment(work, blank, x, y, viewSize);
  if (hit < 0) return false;
  const std::vector<CrossingVertex> c = CrossingVertices(work, points);
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    if (!(c[k].index <= hit && hit <= c[k + 1].index)) continue;
    int32_t lo = c[k].index, hi = c[k + 1].index;
    const Segment& sLo = work.Segm[lo];
    const Segment& sHi = work.Segm[hi];
    // A vertex at the end of segment lo means the portion starts with the next one. With vertices
    // ending segments 2 and 4 and a hit on 3, lo goes from 2 to 3 and the portion is segments 3
    // and 4.
    if (Eq(c[k].at.x, c[k].at.y, sLo.xyEnd[0], sLo.xyEnd[1])) ++lo;
    if (Eq(c[k + 1].at.x, c[k + 1].at.y, sHi.xyBeg[0], sHi.xyBeg[1])) --hi;
    if (lo > hi) return false;
    Contour out;
    for (int32_t i = lo; i <= hi; ++i) out.AddSegment(work.Segm[i]);
    portion = std::move(out);
    return true;
  }
  return false;
}

double MidDirection(const Segment& s) {
  if (!s.IsArc()) return s.Alp[0];
  double a0 = 0, am = 0;
  // Treats the stretch from the start to the middle as an arc of its own, whose end tangent is the
  // direction at the middle.
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0], s.xyCent[1], s.R,
                 RotOf(s), a0, am);
  return am;
}

// A positive offset lies to the left of the travel, a negative one to the right. For a line from
// (0, 0) along +x with L = 4 and offset 1e-4 the probe is (2, 1e-4).
void SideProbe(const Segment& s, double offset, double& x, double& y) {
  const double a = MidDirection(s);
  double mx = s.xyMid[0], my = s.xyMid[1];
  if (!s.IsArc()) {
    mx = s.xyBeg[0] + s.L / 2 * std::cos(a);
    my = s.xyBeg[1] + s.L / 2 * std::sin(a);
  }
  x = mx - offset * std::sin(a);
  y = my + offset * std::cos(a);
}

namespace {

// The first segment from index 0 whose start (or end) lies at (x, y); -1 for none.
int32_t FirstSegmentAt(const Contour& c, double x, double y, bool atEnd) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& p = atEnd ? c.Segm[i].xyEnd : c.Segm[i].xyBeg;
    if (Eq(p[0], p[1], x, y)) return i;
  }
  return -1;
}

}  // namespace

void TrimContourToBlank(Contour& c, const Contour& blank, double a0) {
  IntersTwoCont inter;
  DefineIntersections().RunIntersect(c, blank, inter);
  const int32_t n = inter.NumInt;
  // Fewer than two crossings bound no stretch: the contour stays whole.
  if (n < 2) return;
  for (int32_t k = 0; k < n; ++k) SplitContourAtPoint(c, inter.xInt[k], inter.yInt[k], a0);
  // The work contour went first into the search, so the table runs along it and its first and last
  // entries bound the stretch to keep.
  const double fx = inter.xInt[0], fy = inter.yInt[0], lx = inter.xInt[n - 1], ly = inter.yInt[n - 1];
  int32_t s = std::max(FirstSegmentAt(c, fx, fy, false), 0);
  int32_t e = FirstSegmentAt(c, lx, ly, true);
  // No segment ends at the last crossing: the stretch runs to the contour's end.
  if (e < 0) e = c.NumSegm - 1;
  if (e < s) {
    // The list names the later point first: the roles swap.
    if (const int32_t s2 = FirstSegmentAt(c, lx, ly, false); s2 >= 0) s = s2;
    if (const int32_t e2 = FirstSegmentAt(c, fx, fy, true); e2 >= 0) e = e2;
  }
  // An empty stretch keeps the contour as it is.
  if (e < s) return;
  Contour kept;
  for (int32_t i = s; i <= e; ++i) kept.AddSegment(c.Segm[i]);
  c = std::move(kept);
}

const char* RegionSide(Contour& regionWork, const Contour& blank, const Contour& region, SideTrim trim,
                       double a0) {
  // Trims the caller's contour in place, so it comes back shortened when there are two or more
  // crossings.
  if (trim == SideTrim::ToBlank) TrimContourToBlank(regionWork, blank, a0);
  return RegionSide(static_cast<const Contour&>(regionWork), blank, region);
}

const char* RegionSide(const Contour& regionWork, const Contour& blank, const Contour& region) {
  double x = 0, y = 0;
  for (int32_t i = 0; i < regionWork.NumSegm; ++i) {
    const Segment& s = regionWork.Segm[i];
    if (s.IsLine() || s.IsArc()) SideProbe(s, kOverhang, x, y);
    // The first segment whose left probe is strictly inside the blank settles the answer: external
    // when the region holds that point, internal when it does not. With no such segment the answer
    // is external.
    if (PointInside(blank, x, y) != 1) continue;
    return PointInside(region, x, y) == 1 ? kSideExternal : kSideInternal;
  }
  return kSideExternal;
}

namespace {

// The first work segment not square to the axis with a probe beside it inside the blank:
// whether its left side faces away from the axis, its outer and inner probes, and whether
// the outer one lies inside the blank.
struct RadialProbe {
  bool leftOut = false, outerInBlank = false;
  double ox = 0, oy = 0, ix = 0, iy = 0;
};

std::optional<RadialProbe> FirstRadialProbe(const Contour& regionWork, const Contour& blank) {
  for (int32_t i = 0; i < regionWork.NumSegm; ++i) {
    const Segment& s = regionWork.Segm[i];
    if (!s.IsLine() && !s.IsArc()) continue;
    double lx = 0, ly = 0, rx = 0, ry = 0;
    SideProbe(s, kOverhang, lx, ly);
    SideProbe(s, -kOverhang, rx, ry);
    // The probes stand 2e-4 apart, so their heights differ by 2e-4 times the cosine of the
    // direction. Below 1e-5 the cosine is under 0.05, a segment within about 2.9° of square to the
    // axis.
    if (std::fabs(ly - ry) < kOverhang / 10) continue;  // square to the axis: no outside here
    RadialProbe p;
    p.leftOut = ly > ry;
    p.ox = p.leftOut ? lx : rx, p.oy = p.leftOut ? ly : ry;
    p.ix = p.leftOut ? rx : lx, p.iy = p.leftOut ? ry : ly;
    p.outerInBlank = PointInside(blank, p.ox, p.oy) == 1;
    // Either side inside the blank is enough, so a segment running along the outline still gives
    // an answer.
    if (p.outerInBlank || PointInside(blank, p.ix, p.iy) == 1) return p;
  }
  return std::nullopt;
}

}  // namespace

const char* RegionRadialSide(const Contour& regionWork, const Contour& blank, const Contour& region) {
  const auto p = FirstRadialProbe(regionWork, blank);
  if (!p) return RegionSide(regionWork, blank, region);
  // The outer probe is asked first. When just the inner one is inside the blank, the meaning turns
  // round: a region holding the inner point is internal.
  if (p->outerInBlank)
    return PointInside(region, p->ox, p->oy) == 1 ? kSideExternal : kSideInternal;
  return PointInside(region, p->ix, p->iy) == 1 ? kSideInternal : kSideExternal;
}

const char* RadialSideOfRunSide(const Contour& regionWork, const Contour& blank, const std::string& runSide) {
  const auto p = FirstRadialProbe(regionWork, blank);
  if (!p) return runSide == kSideInternal ? kSideInternal : kSideExternal;
  // External as a run side means the region is left of the travel, as in RegionSide. If the left
  // side faces the axis, an external run side therefore becomes internal here, and the other way
  // round.
  const bool regionLeft = runSide == kSideExternal;
  return regionLeft == p->leftOut ? kSideExternal : kSideInternal;
}

}  // namespace geometry::lathe
