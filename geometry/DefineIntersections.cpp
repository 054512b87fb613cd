#include "DefineIntersections.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "ArcMath.h"
#include "ContourGeometry.h"
#include "ScratchVector.h"
#include "SegmentBoxIndex.h"

namespace geometry {

namespace {

// Both contours need this many segments before the box index pays for its building.
constexpr int32_t kIndexThreshold = 16;

enum class Kind { None, Line, Arc, Circle };

// A segment prepared once for all the pairs it belongs to.
struct Prepared {
  Kind kind = Kind::None;
  double bx = 0, by = 0;  // start
  double ex = 0, ey = 0;  // end
  double ux = 0, uy = 0;  // unit direction of a Line
  double len = 0;         // length of a Line
  double angle = 0;       // direction of a Line
  double cx = 0, cy = 0, R = 0;
  int16_t rot = 1;
  double a0 = 0;     // angle of the start about the centre
  double sweep = 0;  // of an Arc
};

Prepared Prepare(const Segment& s) {
  Prepared p;
  p.bx = s.xyBeg[0];
  p.by = s.xyBeg[1];
  p.ex = s.xyEnd[0];
  p.ey = s.xyEnd[1];
  if (s.IsLine()) {
    // The direction comes from the ends, never from a possibly stale Alp.
    const double dx = s.xyEnd[0] - p.bx;
    const double dy = s.xyEnd[1] - p.by;
    p.len = std::hypot(dx, dy);
    if (!(p.len > 0)) return p;  // a point has no direction and meets nothing
    p.kind = Kind::Line;
    p.ux = dx / p.len;
    p.uy = dy / p.len;
    p.angle = AngleFromSinCos(p.uy, p.ux);
  } else if (s.IsArc() || s.IsCircle()) {
    p.kind = s.IsArc() ? Kind::Arc : Kind::Circle;
    p.cx = s.xyCent[0];
    p.cy = s.xyCent[1];
    p.R = s.R;
    p.rot = s.Rot == 1 ? 1 : -1;
    p.a0 = detail::AngleAbout(s.xyCent, s.R, p.bx, p.by);
    if (p.kind == Kind::Arc)
      p.sweep = detail::SweepBetween(
          p.a0, detail::AngleAbout(s.xyCent, s.R, s.xyEnd[0], s.xyEnd[1]), p.rot);
  }
  return p;
}

// Whether a point found on the segment's carrier line or circle lies on the segment, and
// where along it. Crossings: the end counts, the begin does not. Contacts: both count.
bool Accept(const Prepared& p, double x, double y, IntersectMode mode, double& pos) {
  switch (p.kind) {
    case Kind::Line: {
      const double s = (x - p.bx) * p.ux + (y - p.by) * p.uy;
      pos = s;
      if (s > p.len + tol::kOnLine) return false;
      return mode == IntersectMode::Contacts ? s >= -tol::kOnLine : s > tol::kOnLine;
    }
    case Kind::Arc:
    case Kind::Circle: {
      double at =
          detail::SweepBetween(p.a0, AngleFromSinCos((y - p.cy) / p.R, (x - p.cx) / p.R), p.rot);
      if (p.kind == Kind::Circle) {
        pos = at;  // every point of a whole circle counts
        return true;
      }
      if (mode == IntersectMode::Contacts) {
        if (at > kTwoPi - tol::kSweep) at = 0;  // just before the start is the start
        pos = at;
        return at <= p.sweep + tol::kSweep;
      }
      pos = at;
      return at > tol::kSweep && at < p.sweep + tol::kSweep;
    }
    case Kind::None:
      break;
  }
  return false;
}

struct Hit {
  double x;
  double y;
  int32_t i1;
  int32_t i2;
  double pos;  // along the Cont1 segment from its start
};

// The carrier-curve intersections of two segments: up to two candidate points.
int Carriers(const Prepared& a, const Prepared& b, Point out[2]) {
  if (a.kind == Kind::None || b.kind == Kind::None) return 0;
  if (a.kind == Kind::Line && b.kind == Kind::Line) {
    // Unit normals, so that the parallel test reads the sine of the angle between them.
    double x = 0;
    double y = 0;
    if (!LineLineIntersection(-a.uy, a.ux, -a.uy * a.bx + a.ux * a.by, -b.uy, b.ux,
                              -b.uy * b.bx + b.ux * b.by, x, y))
      return 0;
    out[0] = {x, y};
    return 1;
  }
  if (a.kind == Kind::Line || b.kind == Kind::Line) {
    const Prepared& line = a.kind == Kind::Line ? a : b;
    const Prepared& arc = a.kind == Kind::Line ? b : a;
    return LineCircleIntersection(line.bx, line.by, line.angle, arc.cx, arc.cy, arc.R, out[0],
                                  out[1])
               ? 2
               : 0;
  }
  return CircleCircleIntersectionChecked({a.cx, a.cy}, a.R, {b.cx, b.cy}, b.R, out[0], out[1]) ? 2
                                                                                               : 0;
}

// Two lines of one direction, or two arcs of one circle: they have no carrier crossing,
// yet a chain of them meets end to start.
bool SameCarrier(const Prepared& a, const Prepared& b) {
  if (a.kind == Kind::Line && b.kind == Kind::Line)
    return std::abs(a.ux * b.uy - a.uy * b.ux) < tol::kParallel;
  const auto round = [](Kind k) { return k == Kind::Arc || k == Kind::Circle; };
  return round(a.kind) && round(b.kind) && PointsEqual(a.cx, a.cy, b.cx, b.cy) && std::abs(a.R - b.R) < tol::kPoint;
}

// The counter-clockwise angular range of an arc or circle: its first angle and its sweep.
std::pair<double, double> CcwRange(const Prepared& p) {
  if (p.kind == Kind::Circle) return {p.a0, kTwoPi};
  return {p.rot == 1 ? p.a0 : detail::SweepBetween(p.sweep, p.a0, 1), p.sweep};
}

// Length along which two segments of one carrier lie on each other (0 when they only touch
// or are apart).
double SharedLength(const Prepared& a, const Prepared& b) {
  if (a.kind == Kind::Line) {
    const double s0 = (b.bx - a.bx) * a.ux + (b.by - a.by) * a.uy;
    const double s1 = (b.ex - a.bx) * a.ux + (b.ey - a.by) * a.uy;
    return std::max(0.0, std::min(a.len, std::max(s0, s1)) - std::max(0.0, std::min(s0, s1)));
  }
  const auto [s1, l1] = CcwRange(a);
  const auto [s2, l2] = CcwRange(b);
  // b's range starts d after a's; it may also reach a's range again across 2π.
  const double d = detail::SweepBetween(s1, s2, 1);
  const double ahead = std::max(0.0, std::min(l1, d + l2) - d);
  const double wrapped = std::max(0.0, std::min(l1, d + l2 - kTwoPi));
  return (ahead + wrapped) * a.R;
}

// Contacts of two segments on one carrier: the ends of `a` that meet an end of `b`, unless the
// two share a stretch of positive length, which gives no point at all.
void EndTouches(const Prepared& a, int32_t i1, const Prepared& b, int32_t i2,
                ScratchVector<Hit>& hits) {
  if (SharedLength(a, b) > tol::kPoint) return;
  const double endPos = a.kind == Kind::Line ? a.len : a.sweep;
  const Hit ends[2] = {{a.bx, a.by, i1, i2, 0.0}, {a.ex, a.ey, i1, i2, endPos}};
  for (const Hit& h : ends)
    if (PointsEqual(h.x, h.y, b.bx, b.by) || PointsEqual(h.x, h.y, b.ex, b.ey)) hits.push_back(h);
}

void PairHits(const Prepared& a, int32_t i1, const Prepared& b, int32_t i2, IntersectMode mode,
              ScratchVector<Hit>& hits) {
  if (mode == IntersectMode::Contacts && SameCarrier(a, b)) {
    EndTouches(a, i1, b, i2, hits);
    return;
  }
  Point pts[2];
  const int n = Carriers(a, b, pts);
  for (int k = 0; k < n; ++k) {
    double pos = 0;
    double ignored = 0;
    if (Accept(a, pts[k].x, pts[k].y, mode, pos) && Accept(b, pts[k].x, pts[k].y, mode, ignored))
      hits.push_back({pts[k].x, pts[k].y, i1, i2, pos});
  }
}

void PrepareAll(const Contour& c, ScratchVector<Prepared>& out) {
  out.reserve(static_cast<size_t>(c.NumSegm));
  for (int32_t i = 0; i < c.NumSegm; ++i) out.push_back(Prepare(c.Segm[static_cast<size_t>(i)]));
}

// Sorts, merges points that coincide and writes the table.
bool Finish(const Contour& Cont1, const Contour& Cont2, ScratchVector<Hit>& hits,
            IntersectMode mode, IntersTwoCont& Inter) {
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.i1 != b.i1) return a.i1 < b.i1;
    if (a.i2 != b.i2) return a.i2 < b.i2;
    return a.pos < b.pos;
  });
  ScratchVector<Hit> kept;
  kept.reserve(hits.size());
  std::multimap<double, size_t> byX;  // kept points by x
  for (const Hit& h : hits) {
    bool seen = false;
    for (auto it = byX.lower_bound(h.x - tol::kPoint);
         it != byX.end() && it->first < h.x + tol::kPoint; ++it) {
      if (PointsEqual(kept[it->second].x, kept[it->second].y, h.x, h.y)) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    byX.emplace(h.x, kept.size());
    kept.push_back(h);
  }
  // Two closed contours that meet at one point only touch there.
  if (mode == IntersectMode::Crossings && kept.size() == 1 && IsContourClosed(Cont1) &&
      IsContourClosed(Cont2))
    kept.clear();
  Inter.ClearEntries();
  for (const Hit& h : kept) Inter.AddEntry(h.x, h.y, h.i1, h.i2);
  return Inter.NumInt > 0;
}

bool Run(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter, IntersectMode mode,
         bool useIndex) {
  CheckContour(Cont1, "RunIntersect", "Cont1");
  CheckContour(Cont2, "RunIntersect", "Cont2");
  ScratchVector<Prepared> p1, p2;
  PrepareAll(Cont1, p1);
  PrepareAll(Cont2, p2);
  ScratchVector<Hit> hits;
  if (useIndex && Cont1.NumSegm >= kIndexThreshold && Cont2.NumSegm >= kIndexThreshold) {
    const SegmentBoxIndex index1(Cont1, tol::kPoint);
    const SegmentBoxIndex index2(Cont2, tol::kPoint);
    // The hits are sorted below, so the order in which pairs are met does not matter.
    index1.ForEachOverlap(index2, [&](int32_t i, int32_t j) {
      PairHits(p1[static_cast<size_t>(i)], i, p2[static_cast<size_t>(j)], j, mode, hits);
    });
  } else {
    for (int32_t i = 0; i < Cont1.NumSegm; ++i)
      for (int32_t j = 0; j < Cont2.NumSegm; ++j)
        PairHits(p1[static_cast<size_t>(i)], i, p2[static_cast<size_t>(j)], j, mode, hits);
  }
  return Finish(Cont1, Cont2, hits, mode, Inter);
}

}  // namespace

bool DefineIntersections::RunIntersect(const Contour& Cont1, const Contour& Cont2,
                                       IntersTwoCont& Inter) const {
  return Run(Cont1, Cont2, Inter, IntersectMode::Crossings, true);
}

bool DefineIntersections::RunIntersect(const Contour& Cont1, const Contour& Cont2,
                                       IntersTwoCont& Inter, IntersectMode mode) const {
  return Run(Cont1, Cont2, Inter, mode, true);
}

bool RunIntersectAllPairs(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                          IntersectMode mode) {
  return Run(Cont1, Cont2, Inter, mode, false);
}

}  // namespace geometry
