// The boundary walk: cut the graphics into pieces that meet only at their ends, then walk
// from the hit point turning most to the right until the walk is back at its start.
#include "BoundaryWalk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_set>

#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "SegmentBoxIndex.h"

namespace pickcmd {

namespace {

using geometry::kPi;
using geometry::kTwoPi;

// The way back along the arrival has no turn; smaller turns count as none.
constexpr double kTurnTol = 1e-6;
// How far along an arc its direction at an end is looked at.
constexpr double kArcLookAhead = 100 * 1e-6;
// Node cells: points within kPointTol lie in the same or a neighbouring cell.
constexpr double kCell = 1e-5;

const Segment& Seg(const Contour& c, int32_t i) { return c.Segm[static_cast<size_t>(i)]; }

// A segment of the walk's graphics: its owner and its place in the owner's contour.
struct Source {
  size_t graphic = 0;
  Segment seg;
};

// Circles become two half arcs from their start, so that every piece has two ends.
std::vector<Source> Flatten(const std::vector<Contour>& graphics, std::vector<std::vector<int32_t>>& firstOf) {
  std::vector<Source> out;
  firstOf.assign(graphics.size(), {});
  for (size_t g = 0; g < graphics.size(); ++g) {
    const Contour& c = graphics[g];
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      firstOf[g].push_back(static_cast<int32_t>(out.size()));
      const Segment& s = Seg(c, i);
      if (!s.IsCircle()) {
        out.push_back({g, s});
        continue;
      }
      Segment half = s;
      half.SegType = geometry::segtype::kArc;
      const double qx = 2 * s.xyCent[0] - s.xyBeg[0], qy = 2 * s.xyCent[1] - s.xyBeg[1];
      Segment a = half, b = half;
      a.xyEnd = {qx, qy, 0};
      b.xyBeg = {qx, qy, 0};
      b.xyEnd = s.xyBeg;
      for (Segment* h : {&a, &b}) {
        geometry::ArcMidPoint(h->xyCent[0], h->xyCent[1], h->xyBeg[0], h->xyBeg[1], h->xyEnd[0], h->xyEnd[1], h->R,
                              h->Rot, h->xyMid[0], h->xyMid[1]);
        geometry::ArcEndTangents(h->xyBeg[0], h->xyBeg[1], h->xyEnd[0], h->xyEnd[1], h->xyCent[0], h->xyCent[1], h->R,
                                 h->Rot, h->Alp[0], h->Alp[1]);
      }
      out.push_back({g, a});
      out.push_back({g, b});
    }
  }
  return out;
}

// Position of a point along a segment: the distance for a line, the swept angle for an arc.
double Along(const Segment& s, double x, double y) {
  if (s.IsLine()) return (x - s.xyBeg[0]) * std::cos(s.Alp[0]) + (y - s.xyBeg[1]) * std::sin(s.Alp[0]);
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double a = std::atan2(y - s.xyCent[1], x - s.xyCent[0]) - a0;
  if (s.Rot == -1) a = -a;
  a = std::fmod(a + 2 * kTwoPi, kTwoPi);
  return a;
}
double AlongEnd(const Segment& s) {
  if (s.IsLine()) return Along(s, s.xyEnd[0], s.xyEnd[1]);
  const double a = Along(s, s.xyEnd[0], s.xyEnd[1]);
  return a < 1e-9 ? kTwoPi : a;
}
double PointTolAlong(const Segment& s) { return s.IsLine() ? kPointTol : kPointTol / std::max(std::abs(s.R), 1e-9); }

// The piece of `s` from point a to point b (both on it, in its sense).
Segment Piece(const Segment& s, const geometry::Point& a, const geometry::Point& b) {
  Segment p = s;
  p.xyBeg = {a.x, a.y, 0};
  p.xyEnd = {b.x, b.y, 0};
  if (p.IsLine()) {
    geometry::LineLengthAngle(a.x, a.y, b.x, b.y, p.L, p.Alp[0]);
    p.Alp[1] = p.Alp[0];
    return p;
  }
  geometry::ArcMidPoint(p.xyCent[0], p.xyCent[1], a.x, a.y, b.x, b.y, p.R, p.Rot, p.xyMid[0], p.xyMid[1]);
  p.Distinct = geometry::PointSideOfLine(a.x, a.y, b.x, b.y, p.xyMid[0], p.xyMid[1], p.Rot);
  geometry::ArcEndTangents(a.x, a.y, b.x, b.y, p.xyCent[0], p.xyCent[1], p.R, p.Rot, p.Alp[0], p.Alp[1]);
  return p;
}

Segment Reversed(const Segment& s) {
  Contour one;
  one.AddSegment(s);
  geometry::ReverseContour(one);
  return one.Segm[0];
}

// The cut points of every segment: crossings with other graphics, and each graphic's own
// self-crossings.
std::vector<std::vector<geometry::Point>> CutPoints(const std::vector<Source>& sources,
                                                    const std::vector<Contour>& graphics,
                                                    const std::vector<std::vector<int32_t>>& firstOf) {
  std::vector<std::vector<geometry::Point>> cuts(sources.size());
  Contour all;
  for (const auto& s : sources) all.AddSegment(s.seg);
  const geometry::SegmentBoxIndex index(all, kPointTol);
  const geometry::DefineIntersections meet;
  index.ForEachOverlap(index, [&](int32_t i, int32_t j) {
    const Source& a = sources[static_cast<size_t>(i)];
    const Source& b = sources[static_cast<size_t>(j)];
    if (i >= j || a.graphic == b.graphic) return;
    Contour ci, cj;
    ci.AddSegment(a.seg);
    cj.AddSegment(b.seg);
    geometry::IntersTwoCont found;
    if (!meet.RunIntersect(ci, cj, found, geometry::IntersectMode::Contacts)) return;
    for (int32_t k = 0; k < found.NumInt; ++k) {
      const geometry::Point p{found.xInt[static_cast<size_t>(k)], found.yInt[static_cast<size_t>(k)]};
      cuts[static_cast<size_t>(i)].push_back(p);
      cuts[static_cast<size_t>(j)].push_back(p);
    }
  });
  for (size_t g = 0; g < graphics.size(); ++g) {
    if (firstOf[g].empty()) continue;
    Contour own;
    for (int32_t k = firstOf[g].front(); k < static_cast<int32_t>(sources.size()) && sources[k].graphic == g; ++k)
      own.AddSegment(sources[static_cast<size_t>(k)].seg);
    SelfIntersection self;
    if (!ContourSelfIntersection(own, self)) continue;
    for (int32_t k = 0; k < self.NumInt; ++k) {
      const geometry::Point p{self.xInt[static_cast<size_t>(k)], self.yInt[static_cast<size_t>(k)]};
      cuts[static_cast<size_t>(firstOf[g].front() + self.iPrev[static_cast<size_t>(k)])].push_back(p);
      cuts[static_cast<size_t>(firstOf[g].front() + self.iNext[static_cast<size_t>(k)])].push_back(p);
    }
  }
  return cuts;
}

// The pieces of one segment between its cut points.
std::vector<Segment> CutSegment(const Segment& s, std::vector<geometry::Point> cuts) {
  const double end = AlongEnd(s), tol = PointTolAlong(s);
  std::vector<std::pair<double, geometry::Point>> inner;
  for (const auto& p : cuts) {
    const double t = Along(s, p.x, p.y);
    if (t > tol && t < end - tol) inner.emplace_back(t, p);
  }
  std::sort(inner.begin(), inner.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Segment> out;
  geometry::Point from{s.xyBeg[0], s.xyBeg[1]};
  double last = 0;
  for (const auto& [t, p] : inner) {
    if (t - last <= tol) continue;
    out.push_back(Piece(s, from, p));
    from = p;
    last = t;
  }
  out.push_back(Piece(s, from, {s.xyEnd[0], s.xyEnd[1]}));
  return out;
}

// Points within kPointTol in x and y are one node.
class Nodes {
 public:
  int32_t Of(double x, double y) {
    const int64_t cx = static_cast<int64_t>(std::floor(x / kCell)), cy = static_cast<int64_t>(std::floor(y / kCell));
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find({cx + dx, cy + dy});
        if (it == cells_.end()) continue;
        for (int32_t n : it->second)
          if (std::abs(points_[n].x - x) < kPointTol && std::abs(points_[n].y - y) < kPointTol) return n;
      }
    points_.push_back({x, y});
    const int32_t id = static_cast<int32_t>(points_.size()) - 1;
    cells_[{cx, cy}].push_back(id);
    return id;
  }
  size_t Count() const { return points_.size(); }

 private:
  std::vector<geometry::Point> points_;
  std::map<std::pair<int64_t, int64_t>, std::vector<int32_t>> cells_;
};

// A piece in one sense: half-edge 2p runs piece p forward, 2p + 1 backward.
struct HalfEdge {
  Segment seg;
  size_t graphic = 0;
  int32_t from = 0, to = 0;
};

struct Arrangement {
  std::vector<HalfEdge> edges;
  std::vector<std::vector<int32_t>> out;  // per node, the half-edges that leave it
};

Arrangement Build(const std::vector<Contour>& graphics) {
  std::vector<std::vector<int32_t>> firstOf;
  const std::vector<Source> sources = Flatten(graphics, firstOf);
  const auto cuts = CutPoints(sources, graphics, firstOf);
  Arrangement a;
  Nodes nodes;
  for (size_t i = 0; i < sources.size(); ++i)
    for (const Segment& p : CutSegment(sources[i].seg, cuts[i])) {
      const int32_t b = nodes.Of(p.xyBeg[0], p.xyBeg[1]), e = nodes.Of(p.xyEnd[0], p.xyEnd[1]);
      a.edges.push_back({p, sources[i].graphic, b, e});
      a.edges.push_back({Reversed(p), sources[i].graphic, e, b});
    }
  a.out.assign(nodes.Count(), {});
  for (size_t e = 0; e < a.edges.size(); ++e) a.out[static_cast<size_t>(a.edges[e].from)].push_back(static_cast<int32_t>(e));
  return a;
}

// The nearest point of a segment to (x, y).
geometry::Point NearestOn(const Segment& s, double x, double y) {
  if (s.IsLine()) {
    const double L = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    const double t = std::clamp(Along(s, x, y), 0.0, L);
    return {s.xyBeg[0] + t * std::cos(s.Alp[0]), s.xyBeg[1] + t * std::sin(s.Alp[0])};
  }
  const double d = std::hypot(x - s.xyCent[0], y - s.xyCent[1]);
  geometry::Point on{s.xyBeg[0], s.xyBeg[1]};
  if (d > 0) on = {s.xyCent[0] + (x - s.xyCent[0]) * s.R / d, s.xyCent[1] + (y - s.xyCent[1]) * s.R / d};
  if (Along(s, on.x, on.y) <= AlongEnd(s)) return on;
  const double db = std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]), de = std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]);
  return db <= de ? geometry::Point{s.xyBeg[0], s.xyBeg[1]} : geometry::Point{s.xyEnd[0], s.xyEnd[1]};
}

// Direction of travel of a segment at a point on it.
double DirectionAt(const Segment& s, double x, double y) {
  if (s.IsLine()) return s.Alp[0];
  double a0 = 0, a1 = 0;
  geometry::ArcEndTangents(x, y, s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, s.Rot, a0, a1);
  return a0;
}

// The half-edge on which the walk starts: the piece of the hit graphic nearest the hit,
// in the sense that runs upward there.
std::optional<int32_t> StartEdge(const Arrangement& a, const WalkStart& start) {
  std::optional<int32_t> best;
  double bestDist = 0;
  geometry::Point bestPoint;
  for (size_t e = 0; e < a.edges.size(); e += 2) {
    if (a.edges[e].graphic != start.graphic) continue;
    const geometry::Point p = NearestOn(a.edges[e].seg, start.x, start.y);
    const double d = std::hypot(p.x - start.x, p.y - start.y);
    if (!best || d < bestDist) {
      best = static_cast<int32_t>(e);
      bestDist = d;
      bestPoint = p;
    }
  }
  if (!best) return std::nullopt;
  const Segment& s = a.edges[static_cast<size_t>(*best)].seg;
  const bool upward = std::sin(DirectionAt(s, bestPoint.x, bestPoint.y)) > 0;
  return upward ? *best : *best + 1;
}

// The direction in which a segment leaves (atEnd false) or reaches (true) its end point,
// from a short look along it.
double LookDirection(const Segment& s, bool atEnd) {
  if (s.IsLine()) return s.Alp[0];
  const double px = atEnd ? s.xyEnd[0] : s.xyBeg[0], py = atEnd ? s.xyEnd[1] : s.xyBeg[1];
  const double theta = atEnd ? s.Alp[1] + kPi : s.Alp[0];
  double qx = px + kArcLookAhead * std::cos(theta), qy = py + kArcLookAhead * std::sin(theta);
  const double d = std::hypot(qx - s.xyCent[0], qy - s.xyCent[1]);
  qx = s.xyCent[0] + (qx - s.xyCent[0]) * std::abs(s.R) / d;
  qy = s.xyCent[1] + (qy - s.xyCent[1]) * std::abs(s.R) / d;
  const double len = std::hypot(qx - px, qy - py);
  const double dir = geometry::AngleFromSinCos((qy - py) / len, (qx - px) / len);
  return atEnd ? dir + kPi : dir;  // the arrival's direction of travel
}

// The ways on from the end of `arrivedBy`, each with its half-edge in ParentIndex.
Contours Branches(const Arrangement& a, int32_t arrivedBy) {
  Contours branches;
  const HalfEdge& in = a.edges[static_cast<size_t>(arrivedBy)];
  for (int32_t e : a.out[static_cast<size_t>(in.to)]) {
    if ((e ^ 1) == arrivedBy) continue;
    Contour b;
    b.AddSegment(a.edges[static_cast<size_t>(e)].seg);
    b.ConType = a.edges[static_cast<size_t>(e)].graphic == in.graphic ? kCurrentBranch : "Dir";
    b.ParentIndex = e;
    branches.Cont.push_back(b);
  }
  branches.NumCont = static_cast<int32_t>(branches.Cont.size());
  return branches;
}

}  // namespace

WalkClock SteadyClock() {
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

std::optional<size_t> ChooseBranch(const Segment& arrival, const Contours& branches) {
  double omega = LookDirection(arrival, true) + kPi;  // the way back
  double so = std::sin(omega), co = std::cos(omega);
  if (std::abs(so) < kTurnTol && co > 0.5) so = 0, co = 1;
  std::optional<size_t> best;
  double bestTurn = 1e7;
  for (size_t i = 0; i < static_cast<size_t>(branches.NumCont); ++i) {
    const double alpha = LookDirection(branches.Cont[i].Segm[0], false);
    const double dx = std::cos(alpha), dy = std::sin(alpha);
    const double tau = geometry::AngleFromSinCos(dy * co - dx * so, dy * so + dx * co);
    if (tau > kTurnTol && tau < bestTurn) {
      bestTurn = tau;
      best = i;
    }
  }
  return best;
}

WalkResult WalkAroundPoint(const std::vector<Contour>& graphics, const WalkStart& start, const WalkClock& clock,
                           const WalkLimits& limits) {
  WalkResult result;
  if (start.graphic >= graphics.size()) return result;
  const Arrangement a = Build(graphics);
  const auto first = StartEdge(a, start);
  if (!first) return result;
  const int32_t home = a.edges[static_cast<size_t>(*first)].from;
  std::vector<bool> used(a.edges.size(), false);
  int32_t cur = *first, pieces = 0;
  used[static_cast<size_t>(cur)] = true;
  result.boundary.AddSegment(a.edges[static_cast<size_t>(cur)].seg);
  while (a.edges[static_cast<size_t>(cur)].to != home) {
    Contours branches = Branches(a, cur);
    const bool junction = branches.NumCont > 1;
    std::optional<int32_t> next;
    if (branches.NumCont == 0) {
      next = cur ^ 1;  // a loose end: come back along the same graphic
    } else {
      PruneOverlappingCandidates(branches);
      const auto pick = ChooseBranch(a.edges[static_cast<size_t>(cur)].seg, branches);
      next = pick ? branches.Cont[*pick].ParentIndex : cur ^ 1;
    }
    if (junction || a.edges[static_cast<size_t>(*next)].graphic != a.edges[static_cast<size_t>(cur)].graphic) {
      if (++pieces > limits.maxPieces) return {WalkEnd::TooManyPieces, {}};
      if (clock() - start.clickTime > limits.maxSeconds) return {WalkEnd::TimeUp, {}};
    }
    if (used[static_cast<size_t>(*next)]) return {WalkEnd::Repeated, {}};
    used[static_cast<size_t>(*next)] = true;
    cur = *next;
    result.boundary.AddSegment(a.edges[static_cast<size_t>(cur)].seg);
  }
  result.end = WalkEnd::Closed;
  return result;
}

}  // namespace pickcmd
