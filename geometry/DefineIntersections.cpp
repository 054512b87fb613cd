#include "DefineIntersections.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "ArcMath.h"
#include "ContourGeometry.h"
#include "FaultPoint.h"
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

// The grown boxes of a pair that the index found overlapping, and the slack `e` by which
// the quick refusals below stay clear of the pair test's own tolerances and rounding.
struct Near {
  const Box& a;
  const Box& b;
  double e;
};

bool IsRound(const Prepared& p) {
  return p.kind == Kind::Arc || p.kind == Kind::Circle;
}

// Whether both ends of `o` lie more than e to one side of the carrier of the line `l`. Then
// the carriers cross (if at all) more than e past an end of `o` along it, and a point `o`
// accepts, or an end it touches, lies within far less than e of its own ends.
bool OneSideOf(const Prepared& l, const Prepared& o, double e) {
  const double d0 = (o.bx - l.bx) * -l.uy + (o.by - l.by) * l.ux;
  const double d1 = (o.ex - l.bx) * -l.uy + (o.ey - l.by) * l.ux;
  return (d0 > e && d1 > e) || (d0 < -e && d1 < -e);
}

// Whether the line `l`, taken e further at both ends, passes through `box` grown by e. Every
// point a line accepts lies on it within far less than e of its ends.
bool LineMeetsBox(const Prepared& l, const Box& box, double e) {
  double t0 = -e, t1 = l.len + e;
  auto clip = [&](double from, double u, double lo, double hi) {
    if (u == 0) return from >= lo && from <= hi;
    double s0 = (lo - from) / u, s1 = (hi - from) / u;
    if (s0 > s1) std::swap(s0, s1);
    t0 = std::max(t0, s0);
    t1 = std::min(t1, s1);
    return t0 <= t1;
  };
  return clip(l.bx, l.ux, box.xMin - e, box.xMax + e) &&
         clip(l.by, l.uy, box.yMin - e, box.yMax + e);
}

bool InBox(const Box& box, double x, double y, double e) {
  return x >= box.xMin - e && x <= box.xMax + e && y >= box.yMin - e && y <= box.yMax + e;
}

// Refusals the indexed search makes before the pair test, each only where the pair test
// could give no point (the search over all pairs makes none, so the two are checked
// against each other): two lines with one wholly to one side of the other, a line that
// misses the box of an arc or circle.
bool MayMeet(const Prepared& a, const Prepared& b, const Near& near) {
  if (a.kind == Kind::Line && b.kind == Kind::Line)
    return !OneSideOf(a, b, near.e) && !OneSideOf(b, a, near.e);
  if (a.kind == Kind::Line && IsRound(b)) return LineMeetsBox(a, near.b, near.e);
  if (b.kind == Kind::Line && IsRound(a)) return LineMeetsBox(b, near.a, near.e);
  return true;
}

void PairHits(const Prepared& a, int32_t i1, const Prepared& b, int32_t i2, IntersectMode mode,
              ScratchVector<Hit>& hits, const Near* near = nullptr) {
  if (mode == IntersectMode::Contacts && SameCarrier(a, b)) {
    EndTouches(a, i1, b, i2, hits);
    return;
  }
  if (near && !MayMeet(a, b, *near)) return;
  Point pts[2];
  const int n = Carriers(a, b, pts);
  for (int k = 0; k < n; ++k) {
    // A point an arc or circle accepts lies in its grown box: the box's margin covers the
    // sweep tolerance and how far a near-tangent crossing may stand off the curve, so a
    // point outside is refused before its angle is worked out.
    if (near && ((IsRound(a) && !InBox(near->a, pts[k].x, pts[k].y, near->e)) ||
                 (IsRound(b) && !InBox(near->b, pts[k].x, pts[k].y, near->e))))
      continue;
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

// The box of each segment grown by how far a point found on it may lie, as the box index
// grows it, and that reach.
void GrownBoxes(const Contour& c, ScratchVector<Box>& boxes, ScratchVector<double>& reach) {
  boxes.reserve(static_cast<size_t>(c.NumSegm));
  reach.reserve(static_cast<size_t>(c.NumSegm));
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    Box b = SegmentBox(s);
    reach.push_back(SegmentReach(s, tol::kPoint));
    b.Grow(reach.back());
    boxes.push_back(b);
  }
}

// The largest coordinate of the boxes, in size.
double Extent(const ScratchVector<Box>& b1, const ScratchVector<Box>& b2) {
  double m = 0;
  for (const ScratchVector<Box>* boxes : {&b1, &b2})
    for (const Box& b : *boxes)
      m = std::max({m, std::abs(b.xMin), std::abs(b.xMax), std::abs(b.yMin), std::abs(b.yMax)});
  return m;
}

// A rectangle at any angle: centre, unit axis (u, and v = u turned a quarter left) and the
// half sizes along each. Two contours' long lines that lie side by side at a slant have
// boxes that overlap far along both; the rectangle of a run of such a chain does not.
struct Slant {
  double cx = 0, cy = 0;
  double ux = 1, uy = 0;
  double hu = 0, hv = 0;

  // The half width of the rectangle seen along the unit direction (lx, ly).
  double Radius(double lx, double ly) const {
    return hu * std::abs(ux * lx + uy * ly) + hv * std::abs(-uy * lx + ux * ly);
  }
  // False only when an axis of either rectangle separates them; a non-finite figure
  // separates nothing.
  bool Overlaps(const Slant& o) const {
    const double dx = o.cx - cx, dy = o.cy - cy;
    for (const Slant* r : {this, &o}) {
      const double axes[2][2] = {{r->ux, r->uy}, {-r->uy, r->ux}};
      for (const auto& l : axes)
        if (std::abs(dx * l[0] + dy * l[1]) > Radius(l[0], l[1]) + o.Radius(l[0], l[1]))
          return false;
    }
    return true;
  }
};

// The extents along (ux, uy) and its left normal of points added one at a time, each with
// its own reach.
struct Extents {
  double ux = 1, uy = 0;
  double u0 = std::numeric_limits<double>::infinity(), u1 = -u0, v0 = u0, v1 = -u0;

  void Add(double x, double y, double reach) {
    const double u = x * ux + y * uy, v = -x * uy + y * ux;
    u0 = std::min(u0, u - reach);
    u1 = std::max(u1, u + reach);
    v0 = std::min(v0, v - reach);
    v1 = std::max(v1, v + reach);
  }
  Slant Rect() const {
    const double mu = (u0 + u1) / 2, mv = (v0 + v1) / 2;
    return {mu * ux - mv * uy, mu * uy + mv * ux, ux, uy, (u1 - u0) / 2, (v1 - v0) / 2};
  }
};

// Points whose hull holds the segment: a line's ends. An arc or circle is read on its
// circle of radius R, which its ends may miss by a rounding (or more, in a careless
// drawing): its ends, and for an arc of at most a quarter turn, its ends moved onto that
// circle with the chord between them moved out to the arc's middle; otherwise the square
// about the whole circle.
int HullPoints(const Prepared& p, Point out[6]) {
  out[0] = {p.bx, p.by};
  out[1] = {p.ex, p.ey};
  if (p.kind == Kind::Line || p.kind == Kind::None) return 2;
  if (p.kind == Kind::Arc && p.sweep <= kPi / 2) {
    const auto onCircle = [&](double x, double y) {
      const double k = p.R / std::hypot(x - p.cx, y - p.cy);
      return Point{p.cx + (x - p.cx) * k, p.cy + (y - p.cy) * k};
    };
    const Point b = onCircle(p.bx, p.by), e = onCircle(p.ex, p.ey);
    // The arc's middle lies on the ray from the centre through the chord's middle, which
    // stands at least R cos(π/4) from the centre.
    const Point mid{(b.x + e.x) / 2, (b.y + e.y) / 2};
    const Point top = onCircle(mid.x, mid.y);
    out[2] = b;
    out[3] = e;
    out[4] = {b.x + top.x - mid.x, b.y + top.y - mid.y};
    out[5] = {e.x + top.x - mid.x, e.y + top.y - mid.y};
    return 6;
  }
  out[2] = {p.cx - p.R, p.cy - p.R};
  out[3] = {p.cx + p.R, p.cy - p.R};
  out[4] = {p.cx - p.R, p.cy + p.R};
  out[5] = {p.cx + p.R, p.cy + p.R};
  return 6;
}

// The box index's tree (halves of the chain, leaves of four) over the same grown boxes,
// with, at every node, the rectangle along the node's own run of the chain that holds each
// of its segments grown by how far a point found on it may lie. Pairs are those of the box
// index whose boxes overlap, less those whose leaves' rectangles are apart: a point two
// segments share lies in both.
class SlantTree {
 public:
  // The segments' grown boxes and reach (GrownBoxes), each reach taken `slack` further.
  SlantTree(const ScratchVector<Prepared>& prepared, const ScratchVector<Box>& boxes,
            const ScratchVector<double>& reach, double slack)
      : prepared_(prepared), boxes_(boxes), reach_(reach), slack_(slack) {
    nodes_.reserve(prepared.size() / 2 + 2);
    if (!prepared.empty()) Build(0, static_cast<int32_t>(prepared.size()));
  }

  template <class Visit>
  void ForEachOverlap(const SlantTree& other, Visit&& visit) const {
    if (nodes_.empty() || other.nodes_.empty()) return;
    ScratchVector<std::pair<int32_t, int32_t>> stack;
    stack.emplace_back(0, 0);
    while (!stack.empty()) {
      const auto [ia, ib] = stack.back();
      stack.pop_back();
      const Node& a = nodes_[static_cast<size_t>(ia)];
      const Node& b = other.nodes_[static_cast<size_t>(ib)];
      if (!a.box.Overlaps(b.box) || !a.rect.Overlaps(b.rect)) continue;
      if (a.count > 0 && b.count > 0) {
        for (int32_t i = a.first; i < a.first + a.count; ++i) {
          const Box& bi = boxes_[static_cast<size_t>(i)];
          if (!bi.Overlaps(b.box)) continue;
          for (int32_t j = b.first; j < b.first + b.count; ++j)
            if (bi.Overlaps(other.boxes_[static_cast<size_t>(j)])) visit(i, j);
        }
      } else if (b.count > 0 || (a.count == 0 && a.rect.hu + a.rect.hv >= b.rect.hu + b.rect.hv)) {
        stack.emplace_back(a.right, ib);
        stack.emplace_back(a.left, ib);
      } else {
        stack.emplace_back(ia, b.right);
        stack.emplace_back(ia, b.left);
      }
    }
  }

 private:
  struct Node {
    Box box;
    Slant rect;
    int32_t first = 0, count = 0;  // the segments of a leaf (count > 0)
    int32_t left = 0, right = 0;   // the children of an inner node
  };

  // The unit direction from the start of segment `first` to the end of `last`, or the x
  // axis when they meet.
  Extents Along(int32_t first, int32_t last) const {
    const Prepared& f = prepared_[static_cast<size_t>(first)];
    const Prepared& l = prepared_[static_cast<size_t>(last)];
    const double dx = l.ex - f.bx, dy = l.ey - f.by, d = std::hypot(dx, dy);
    Extents e;
    if (d > 1e-12 * (1 + std::abs(f.bx) + std::abs(f.by)) && std::isfinite(d)) {
      e.ux = dx / d;
      e.uy = dy / d;
    }
    return e;
  }

  int32_t Build(int32_t first, int32_t count) {
    constexpr int32_t kLeafSize = 4;
    const auto id = static_cast<int32_t>(nodes_.size());
    nodes_.push_back({});
    Node node;
    Extents ext = Along(first, first + count - 1);
    if (count <= kLeafSize) {
      node.first = first;
      node.count = count;
      node.box = boxes_[static_cast<size_t>(first)];
      for (int32_t k = first; k < first + count; ++k) {
        node.box.Add(boxes_[static_cast<size_t>(k)]);
        Point pts[6];
        const int n = HullPoints(prepared_[static_cast<size_t>(k)], pts);
        const double reach = reach_[static_cast<size_t>(k)] + slack_;
        for (int m = 0; m < n; ++m) ext.Add(pts[m].x, pts[m].y, reach);
      }
    } else {
      node.left = Build(first, count / 2);
      node.right = Build(first + count / 2, count - count / 2);
      node.box = nodes_[static_cast<size_t>(node.left)].box;
      node.box.Add(nodes_[static_cast<size_t>(node.right)].box);
      // The corners of the children's rectangles.
      for (const int32_t child : {node.left, node.right}) {
        const Slant& r = nodes_[static_cast<size_t>(child)].rect;
        for (const double su : {-r.hu, r.hu})
          for (const double sv : {-r.hv, r.hv})
            ext.Add(r.cx + su * r.ux - sv * r.uy, r.cy + su * r.uy + sv * r.ux, 0);
      }
    }
    node.rect = ext.Rect();
    nodes_[static_cast<size_t>(id)] = node;
    return id;
  }

  const ScratchVector<Prepared>& prepared_;
  const ScratchVector<Box>& boxes_;
  const ScratchVector<double>& reach_;
  double slack_;
  std::vector<Node> nodes_;
};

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
  com::FaultPoint("intersection");
  CheckContour(Cont1, "RunIntersect", "Cont1");
  CheckContour(Cont2, "RunIntersect", "Cont2");
  ScratchVector<Prepared> p1, p2;
  PrepareAll(Cont1, p1);
  PrepareAll(Cont2, p2);
  ScratchVector<Hit> hits;
  if (useIndex && Cont1.NumSegm >= kIndexThreshold && Cont2.NumSegm >= kIndexThreshold) {
    ScratchVector<Box> boxes1, boxes2;
    ScratchVector<double> reach1, reach2;
    GrownBoxes(Cont1, boxes1, reach1);
    GrownBoxes(Cont2, boxes2, reach2);
    const double e = 2 * tol::kPoint + 1e-9 * (1 + Extent(boxes1, boxes2));
    const SlantTree tree1(p1, boxes1, reach1, e), tree2(p2, boxes2, reach2, e);
    // The hits are sorted below, so the order in which pairs are met does not matter.
    tree1.ForEachOverlap(tree2, [&](int32_t i, int32_t j) {
      const Near near{boxes1[static_cast<size_t>(i)], boxes2[static_cast<size_t>(j)], e};
      PairHits(p1[static_cast<size_t>(i)], i, p2[static_cast<size_t>(j)], j, mode, hits, &near);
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
