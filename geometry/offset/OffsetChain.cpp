// The offset of a chain of lines and arcs.
//
// 1. Every source curve is moved by s (an arc keeps its centre). Where two offsets part at
//    an outer corner, a corner arc about the vertex closes the gap (or, for two lines in
//    sharp mode, their extension to a near enough meeting point). Where they overlap at
//    an inner corner, both end where they meet; curved neighbours that part before they
//    meet are joined along the circle about the vertex. An arc whose offset collapsed is
//    replaced by the circles about its two ends.
// 2. That raw curve is cut wherever it meets itself or the edge of the band within |s| of
//    the source: the offsets to the other side and the circles about the vertices. A
//    piece between two cuts then lies wholly inside or wholly outside the band, so a few
//    of its points decide it.
// 3. The pieces outside are stitched end to start into loops and open chains, taking at a
//    crossing the piece that keeps the band on its side.
// Every search for pairs goes through a box tree, so a call costs about n log n.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ContourGeometry.h"
#include "OffsetCurves.h"

namespace geometry::offsetting {

namespace {

constexpr double kPointTol = 1e-6;   // points agree (and chains join) within this
constexpr double kKeepTol = 1e-6;    // a piece stays when it is this close to |s|
constexpr double kMinRadius = 1e-6;  // an offset arc below this radius has collapsed
constexpr double kTinySegment = 1e-9;

std::optional<Curve> OffsetOne(const Curve& cv, double s) {
  if (!cv.arc) {
    Point2 t = StartTangent(cv);
    Point2 n{-t.y, t.x};
    Curve out = MakeLine(cv.a + s * n, cv.b + s * n, cv.src);
    return out;
  }
  double r = cv.r - cv.rot * s;
  if (r < kMinRadius) return std::nullopt;
  Curve out = cv;
  out.r = r;
  out.a = cv.c + (r / cv.r) * (cv.a - cv.c);
  out.b = cv.c + (r / cv.r) * (cv.b - cv.c);
  return out;
}

void SetStart(Curve& cv, Point2 p) {
  if (cv.arc) {
    double e = cv.a0 + cv.rot * cv.sweep;
    double a = std::atan2(p.y - cv.c.y, p.x - cv.c.x);
    double t = cv.rot > 0 ? e - a : a - e;
    t = std::fmod(t, kTwoPi);
    if (t < 0) t += kTwoPi;
    // A nudge by a few ulps must not turn a sweep into a full turn or into nothing.
    if (std::abs(t - cv.sweep) < 1e-3) {
      cv.a0 = a;
      cv.sweep = t;
    }
  }
  cv.a = p;
}

void SetEnd(Curve& cv, Point2 p) {
  if (cv.arc) {
    double a = std::atan2(p.y - cv.c.y, p.x - cv.c.x);
    double t = cv.rot > 0 ? a - cv.a0 : cv.a0 - a;
    t = std::fmod(t, kTwoPi);
    if (t < 0) t += kTwoPi;
    if (std::abs(t - cv.sweep) < 1e-3) cv.sweep = t;
  }
  cv.b = p;
}

bool SameCarrier(const Curve& p, const Curve& q) {
  if (p.arc != q.arc) return false;
  if (!p.arc) return true;  // callers only ask for pieces of one source line
  return Near(p.c, q.c, 1e-9) && std::abs(p.r - q.r) < 1e-9 && p.rot == q.rot;
}

bool Mergeable(const Curve& p, const Curve& q) {
  if (p.src != q.src || p.arc != q.arc) return false;
  if (p.src < 0 && !p.arc) return false;
  if (!SameCarrier(p, q)) return false;
  return !p.arc || p.sweep + q.sweep < kTwoPi - 1e-9;
}

Curve Merge(const Curve& p, const Curve& q) {
  Curve m = p;
  m.b = q.b;
  if (p.arc) m.sweep = p.sweep + q.sweep;
  return m;
}

// Finds pieces by their start point, or by their end point.
class EndIndex {
 public:
  EndIndex(const std::vector<Curve>& pieces, Point2 Curve::*end) : pieces_(pieces), end_(end) {
    order_.resize(pieces.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    std::sort(order_.begin(), order_.end(),
              [&](int i, int j) { return (pieces[i].*end_).x < (pieces[j].*end_).x; });
  }
  template <class F>
  void ForEachNear(Point2 p, F&& visit) const {
    auto lo = std::lower_bound(order_.begin(), order_.end(), p.x - kPointTol,
                               [&](int i, double x) { return (pieces_[i].*end_).x < x; });
    for (auto it = lo; it != order_.end() && (pieces_[*it].*end_).x <= p.x + kPointTol; ++it)
      if (Near(pieces_[*it].*end_, p, kPointTol)) visit(*it);
  }

 private:
  const std::vector<Curve>& pieces_;
  Point2 Curve::*end_;
  std::vector<int> order_;
};

class OffsetBuilder {
 public:
  explicit OffsetBuilder(const OffsetRequest& rq) : rq_(rq), d_(std::abs(rq.s)) {
    double extent = 0;
    for (const Curve& cv : rq.source) {
      Box b = SegmentBox(AsSegment(cv));
      extent = std::max(
          {extent, std::abs(b.xMin), std::abs(b.xMax), std::abs(b.yMin), std::abs(b.yMax)});
    }
    extent = std::max(extent, d_);
    tol_ = 1e-9 * std::max(1.0, extent / 100);
  }

  std::vector<OffsetChain> Run() {
    BuildRaw();
    SplitRaw();
    KeepOutside();
    DropOverlaps();
    return Stitch();
  }

 private:
  void BuildRaw() {
    const auto& src = rq_.source;
    size_t n = src.size();
    std::vector<std::optional<Curve>> off(n);
    for (size_t k = 0; k < n; ++k) {
      off[k] = OffsetOne(src[k], rq_.s);
      if (auto other = OffsetOne(src[k], -rq_.s)) cutters_.push_back(*other);
    }
    auto addCircle = [&](Point2 v) {
      Curve c = MakeArc(v, d_, 1, Point2{v.x + d_, v.y}, Point2{v.x + d_, v.y}, -1);
      c.full = true;
      cutters_.push_back(c);
    };
    circlesFrom_ = cutters_.size();
    for (size_t k = 0; k < n; ++k) addCircle(src[k].a);
    if (!rq_.closed) addCircle(src[n - 1].b);

    std::vector<std::optional<Curve>> corner(n);
    size_t joins = rq_.closed ? n : n - 1;
    int rot = rq_.s > 0 ? -1 : 1;
    for (size_t k = 0; k < joins; ++k) {
      size_t k2 = (k + 1) % n;
      if (!off[k] || !off[k2]) continue;
      Point2 v = src[k].b;
      Point2 p1 = off[k]->b, p2 = off[k2]->a;
      if (Near(p1, p2, kPointTol)) {
        SetStart(*off[k2], p1);
        continue;
      }
      Curve arc = MakeArc(v, d_, rot, p1, p2, -1);
      arc.from = src[k].src;
      if (arc.sweep > kPi + 1e-9) {
        // The offsets overlap: both end where they meet nearest the vertex.
        if (TrimAtMeeting(*off[k], *off[k2], v)) continue;
        // Curved neighbours may part before they meet: the circle about the vertex is
        // then the outline between them.
        arc = MakeArc(v, d_, -rot, p1, p2, -1);
        arc.from = src[k].src;
        corner[k] = arc;
        continue;
      }
      if (!rq_.roundLineCorners && !off[k]->arc && !off[k2]->arc) {
        std::vector<Point2> meet;
        bool overlap = false;
        CarrierMeet(*off[k], *off[k2], tol_, meet, overlap);
        // The meeting point must extend both lines, never cut one back past its start.
        auto ahead = [](const Curve& ln, Point2 from, Point2 p) {
          return Dot(p - from, ln.b - ln.a) > 0;
        };
        if (meet.size() == 1 && Dist(meet[0], v) <= 2 * d_ && ahead(*off[k], off[k]->a, meet[0]) &&
            ahead(*off[k2], meet[0], off[k2]->b)) {
          SetEnd(*off[k], meet[0]);
          SetStart(*off[k2], meet[0]);
          wedges_.push_back({p1, meet[0], p2});
          continue;
        }
      }
      arc.b = p2;
      corner[k] = arc;
      // A corner turned by a hair (a drawing's numbers rounded) lies on its chord: it is
      // that short line, never an arc too short for a program to write its two ends apart.
      if (d_ * (1 - std::cos(arc.sweep / 2)) < kKeepTol / 2) {
        corner[k] = MakeLine(p1, p2, -1);
        corner[k]->from = arc.from;
      }
    }
    // An arc whose offset collapsed leaves only its two end points within reach on this
    // side; the circles about them, from one neighbour's offset to the other's, take its
    // place, meeting where the two circles cross.
    std::vector<std::optional<Point2>> apex(n);
    for (size_t k = 0; k < n; ++k) {
      if (off[k]) continue;
      Point p1, p2;
      Point2 a = src[k].a, b = src[k].b;
      if (CircleCircleIntersectionChecked({a.x, a.y}, d_, {b.x, b.y}, d_, p1, p2))
        apex[k] = rq_.s > 0 ? Point2{p1.x, p1.y} : Point2{p2.x, p2.y};
      else
        apex[k] = 0.5 * (a + b);
    }
    auto vertexArc = [&](Point2 v, Point2 from, Point2 to,
                         int32_t carries) -> std::optional<Curve> {
      if (Near(from, to, kPointTol)) return std::nullopt;
      Curve arc = MakeArc(v, d_, rot, from, to, -1);
      if (arc.sweep > kPi + 1e-9) arc = MakeArc(v, d_, -rot, from, to, -1);
      arc.from = carries;
      return arc;
    };
    for (size_t k = 0; k < n; ++k) {
      if (off[k]) {
        raw_.push_back(*off[k]);
        if (corner[k]) raw_.push_back(*corner[k]);
        continue;
      }
      bool hasPrev = rq_.closed || k > 0, hasNext = rq_.closed || k + 1 < n;
      size_t kp = (k + n - 1) % n, kn = (k + 1) % n;
      std::optional<Point2> prevEnd;
      if (hasPrev) prevEnd = off[kp] ? off[kp]->b : *apex[kp];
      if (prevEnd)
        if (auto arc = vertexArc(src[k].a, *prevEnd, *apex[k], src[hasPrev ? kp : k].src))
          raw_.push_back(*arc);
      if (hasNext && off[kn])
        if (auto arc = vertexArc(src[k].b, *apex[k], off[kn]->a, src[k].src)) raw_.push_back(*arc);
    }
  }

  bool TrimAtMeeting(Curve& p, Curve& q, Point2 v) const {
    std::vector<Point2> meet;
    bool overlap = false;
    CarrierMeet(p, q, tol_, meet, overlap);
    double up = 0, uq = 0, best = 0;
    std::optional<Point2> at;
    for (Point2 x : meet) {
      double u = 0, w = 0;
      if (!ParamOf(p, x, tol_, u) || !ParamOf(q, x, tol_, w)) continue;
      if (!at || Dist(x, v) < best) {
        at = x;
        best = Dist(x, v);
        up = u;
        uq = w;
      }
    }
    if (!at) return false;
    p = SubCurve(p, 0, up, p.a, *at);
    q = SubCurve(q, uq, Length(q), *at, q.b);
    return true;
  }

  void AddCut(std::vector<std::vector<std::pair<double, Point2>>>& cuts, int i, Point2 p) {
    double u = 0;
    if (ParamOf(raw_[i], p, tol_, u)) cuts[i].push_back({u, p});
  }

  void SplitRaw() {
    int nr = static_cast<int>(raw_.size());
    // The circles about the source's vertices, all of radius d_, come last. Those about a
    // finely divided source are many to a piece's box, but only the few whose centre lies
    // within d_ of the piece can meet it: they are found by their centres, and each is
    // kept only where its box meets the piece's, as for the rest.
    std::vector<Curve> all = raw_;
    all.insert(all.end(), cutters_.begin(), cutters_.begin() + static_cast<std::ptrdiff_t>(circlesFrom_));
    SegmentBoxIndex index = IndexOf(all, 2 * tol_);
    std::vector<Box> circleBoxes, centres;
    for (size_t k = circlesFrom_; k < cutters_.size(); ++k) {
      const Segment circle = AsSegment(cutters_[k]);
      Box b = SegmentBox(circle);
      b.Grow(SegmentReach(circle, 2 * tol_));
      circleBoxes.push_back(b);
      centres.push_back({cutters_[k].c.x, cutters_[k].c.y, cutters_[k].c.x, cutters_[k].c.y});
    }
    const SegmentBoxIndex centreBoxes(std::move(centres));
    const int firstCircle = nr + static_cast<int>(circlesFrom_);
    // Beyond the tolerances a meeting point is accepted within, by far.
    const double reach = d_ + 1e-6 * (1 + d_) + 100 * tol_;
    std::vector<int32_t> nearCircles;
    std::vector<std::vector<std::pair<double, Point2>>> cuts(raw_.size());
    std::vector<Point2> pts;
    // Neighbours that run on smoothly touch only at their joint; crossings that rounding
    // finds beside it would only leave slivers.
    auto smooth = [&](int i, int j) {
      const Curve& p = raw_[i];
      const Curve& q = raw_[j];
      if (!Near(p.b, q.a, kPointTol)) return false;
      Point2 t1 = EndTangent(p), t2 = StartTangent(q);
      return Dot(t1, t2) > 0 && std::abs(Cross(t1, t2)) < 1e-6;
    };
    std::vector<int32_t> near;
    for (int i = 0; i < nr; ++i) {
      index.Query(index.BoxOf(i), near);
      centreBoxes.QueryWithin(index.BoxOf(i), reach, nearCircles);
      for (int32_t c : nearCircles)
        if (circleBoxes[static_cast<size_t>(c)].Overlaps(index.BoxOf(i))) near.push_back(firstCircle + c);
      for (int32_t j : near) {
        if (j < nr && j <= i) continue;
        if (j < nr && j == i + 1 && smooth(i, j)) continue;
        if (rq_.closed && i == 0 && j == nr - 1 && smooth(j, i)) continue;
        const Curve& q = j < nr ? raw_[j] : cutters_[j - nr];
        if (j >= nr && LineMissesCircle(raw_[i], q, tol_)) continue;
        pts.clear();
        bool overlap = false;
        CarrierMeet(raw_[i], q, tol_, pts, overlap);
        if (overlap) {
          if (j < nr) {  // pieces on one carrier: cut each where the other ends
            AddCut(cuts, i, q.a);
            AddCut(cuts, i, q.b);
            AddCut(cuts, j, raw_[i].a);
            AddCut(cuts, j, raw_[i].b);
          }
          continue;
        }
        for (Point2 p : pts) {
          double u = 0, w = 0;
          if (!ParamOf(raw_[i], p, tol_, u) || !ParamOf(q, p, tol_, w)) continue;
          cuts[i].push_back({u, p});
          if (j < nr) cuts[j].push_back({w, p});
        }
      }
    }
    for (int i = 0; i < nr; ++i) {
      auto& c = cuts[i];
      std::sort(c.begin(), c.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      double len = Length(raw_[i]);
      double u0 = 0;
      Point2 p0 = raw_[i].a;
      for (const auto& [u, p] : c) {
        if (u - u0 <= kTinySegment || len - u <= kTinySegment) continue;
        pieces_.push_back(SubCurve(raw_[i], u0, u, p0, p));
        u0 = u;
        p0 = p;
      }
      pieces_.push_back(SubCurve(raw_[i], u0, len, p0, raw_[i].b));
    }
  }

  void KeepOutside() {
    SegmentBoxIndex index = IndexOf(rq_.source, 0);
    double limit = d_ - std::max(kKeepTol, tol_);
    std::vector<Curve> kept;
    // A piece lies wholly in or out of the band; its mid point tells which. Its ends and
    // quarter points are asked too: a short piece that touches the band's edge where it
    // begins would otherwise pass on its mid point while its far end is already inside.
    // A line's squared distance settles all but the pieces within a few units of the last
    // place of the limit, which are measured as before: the answer is the same, without a
    // root for every line near a piece of a finely divided contour.
    const double in2 = limit * limit * (1 - 1e-9), out2 = limit * limit * (1 + 1e-9);
    auto closer = [&](const Curve& cv, Point2 m) {
      if (!cv.arc && limit > 0 && std::isfinite(out2)) {
        Point2 d = cv.b - cv.a;
        double l2 = Dot(d, d);
        double t = l2 > 0 ? std::clamp(Dot(m - cv.a, d) / l2, 0.0, 1.0) : 0.0;
        Point2 e = m - (cv.a + t * d);
        double e2 = Dot(e, e);
        if (e2 < in2) return true;
        if (e2 > out2) return false;
      }
      return Distance(cv, m) < limit;
    };
    // A curve within the limit of a point has its box within the limit too; the reach
    // asked of the index is a hair wider, so rounding loses none of them.
    const double reach = limit * (1 + 1e-9) + tol_;
    auto inside = [&](Point2 m) {
      return index.AnyWithin(m.x, m.y, reach,
                             [&](int32_t j) { return closer(rq_.source[j], m); });
    };
    for (const Curve& pc : pieces_) {
      double len = Length(pc);
      Point2 m = PointAt(pc, len / 2);
      Point2 at[4];
      const double fractions[4] = {0.0, 0.25, 0.75, 1.0};
      for (int k = 0; k < 4; ++k) at[k] = PointAt(pc, fractions[k] * len);
      bool close = inside(m);
      for (int k = 0; k < 4; ++k) close = close || inside(at[k]);
      if (!close && !InWedge(m)) kept.push_back(pc);
    }
    pieces_ = std::move(kept);
  }

  // A sharp corner claims the triangle between the two offsets' old ends and their meeting
  // point, as the band claims the round corner: anything strictly inside it is cut away.
  // "Strictly" is by the working tolerance: the corner's own extensions lie on two of its
  // edges, and far from the origin rounding alone moves them a few units of the last place
  // inside.
  bool InWedge(Point2 m) {
    if (wedges_.empty()) return false;
    if (!wedgeIndex_) {
      // Each triangle enters the index as the diagonal of its box.
      std::vector<Curve> diagonals;
      for (const auto& w : wedges_) {
        Point2 lo{std::min({w[0].x, w[1].x, w[2].x}), std::min({w[0].y, w[1].y, w[2].y})};
        Point2 hi{std::max({w[0].x, w[1].x, w[2].x}), std::max({w[0].y, w[1].y, w[2].y})};
        diagonals.push_back(MakeLine(lo, hi, -1));
      }
      wedgeIndex_.emplace(IndexOf(diagonals, 0));
    }
    wedgeIndex_->Query(Box{m.x, m.y, m.x, m.y}, nearWedges_);
    for (int32_t i : nearWedges_) {
      const auto& w = wedges_[i];
      double orient = Cross(w[1] - w[0], w[2] - w[0]);
      double sign = orient > 0 ? 1 : -1;
      bool inside = true;
      for (int e = 0; e < 3 && inside; ++e) {
        Point2 a = w[e], b = w[(e + 1) % 3];
        double len = Dist(a, b);
        inside = len > 0 && sign * Cross(b - a, m - a) / len > tol_;
      }
      if (inside) return true;
    }
    return false;
  }

  // Two kept pieces on one carrier between the same points: one stays when they run
  // the same way; when they run opposite ways they enclose nothing and both go.
  void DropOverlaps() {
    EndIndex starts(pieces_, &Curve::a);
    std::vector<char> drop(pieces_.size(), 0);
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (drop[i]) continue;
      const Curve& p = pieces_[i];
      starts.ForEachNear(p.a, [&](int j) {
        if (static_cast<size_t>(j) <= i || drop[j]) return;
        const Curve& q = pieces_[j];
        if (!Near(q.b, p.b, kPointTol) || p.arc != q.arc) return;
        if (p.arc && !SameCarrier(p, q)) return;
        drop[j] = 1;
      });
      if (drop[i]) continue;
      starts.ForEachNear(p.b, [&](int j) {
        if (drop[i] || drop[j] || static_cast<size_t>(j) == i) return;
        const Curve& q = pieces_[j];
        if (!Near(q.b, p.a, kPointTol) || p.arc != q.arc) return;
        if (p.arc && !(Near(p.c, q.c, 1e-9) && std::abs(p.r - q.r) < 1e-9 && p.rot == -q.rot))
          return;
        if (Length(p) < kPointTol) return;
        drop[i] = drop[j] = 1;
      });
    }
    std::vector<Curve> kept;
    for (size_t i = 0; i < pieces_.size(); ++i)
      if (!drop[i]) kept.push_back(pieces_[i]);
    pieces_ = std::move(kept);
  }

  // Around a closed source every piece of the outline has one before it and one after
  // it; a stub that rounding left past a crossing has not, and would start or end a
  // chain that never closes.
  void DropStubs() {
    for (int pass = 0; pass < 8; ++pass) {
      EndIndex starts(pieces_, &Curve::a), ends(pieces_, &Curve::b);
      std::vector<Curve> kept;
      for (size_t i = 0; i < pieces_.size(); ++i) {
        bool before = false, after = false;
        ends.ForEachNear(pieces_[i].a, [&](int) { before = true; });
        starts.ForEachNear(pieces_[i].b, [&](int) { after = true; });
        if (before && after) kept.push_back(pieces_[i]);
      }
      bool same = kept.size() == pieces_.size();
      pieces_ = std::move(kept);
      if (same) return;
    }
  }

  std::vector<OffsetChain> Stitch() {
    if (rq_.closed) DropStubs();
    size_t n = pieces_.size();
    EndIndex starts(pieces_, &Curve::a);
    std::vector<char> used(n, 0);
    std::vector<OffsetChain> out;

    // Where several pieces go on from one point, the band lies on one side of the offset
    // all along: the piece turning farthest away from it keeps the outline. A piece
    // running straight on into the band would end in nothing.
    double away = rq_.s > 0 ? 1 : -1;
    // Pieces cut at one point share it exactly, so an exact match goes before one that
    // is only within the point tolerance.
    auto next = [&](size_t last, Point2 end, size_t head, bool allowClose) -> long {
      long chosen = -1;
      double best = 0;
      bool bestExact = false;
      Point2 in = EndTangent(pieces_[last]);
      starts.ForEachNear(end, [&](int j) {
        bool closes = allowClose && static_cast<size_t>(j) == head;
        if (used[j] && !closes) return;
        Point2 out = StartTangent(pieces_[j]);
        double turn = away * std::atan2(Cross(in, out), Dot(in, out));
        // Turning back on itself is never the outline; such slivers come from rounding
        // where two offsets touch.
        if (std::abs(turn) > kPi - 1e-2) turn = -10;
        bool exact = Near(pieces_[j].a, end, 1e-12 * (1 + std::abs(end.x) + std::abs(end.y)));
        if (chosen == -1 || (exact && !bestExact) || (exact == bestExact && turn > best)) {
          chosen = closes ? -2 : j;
          best = turn;
          bestExact = exact;
        }
      });
      return chosen;
    };

    auto trace = [&](size_t head, bool allowClose) {
      OffsetChain chain;
      used[head] = 1;
      chain.curves.push_back(pieces_[head]);
      size_t last = head;
      for (;;) {
        long j = next(last, chain.curves.back().b, head, allowClose);
        if (j == -2) {
          chain.closed = true;
          break;
        }
        if (j < 0) break;
        used[j] = 1;
        Curve c = pieces_[j];
        SetStart(c, chain.curves.back().b);
        chain.curves.push_back(c);
        last = static_cast<size_t>(j);
      }
      if (chain.closed) SetEnd(chain.curves.back(), chain.curves.front().a);
      return chain;
    };

    if (!rq_.closed) {
      std::vector<char> isHead(n, 1);
      for (size_t i = 0; i < n; ++i)
        starts.ForEachNear(pieces_[i].b, [&](int j) {
          if (static_cast<size_t>(j) != i) isHead[j] = 0;
        });
      for (size_t i = 0; i < n; ++i)
        if (isHead[i] && !used[i]) out.push_back(trace(i, false));
    }
    for (size_t i = 0; i < n; ++i) {
      if (used[i]) continue;
      OffsetChain chain = trace(i, true);
      if (chain.closed || !rq_.closed) out.push_back(std::move(chain));
    }

    std::vector<OffsetChain> result;
    for (OffsetChain& chain : out) {
      Tidy(chain);
      if (chain.curves.empty()) continue;
      double length = 0;
      for (const Curve& cv : chain.curves) length += Length(cv);
      if (chain.closed) {
        if (std::abs(SignedArea(chain.curves)) < 1e-6 * length / 2) continue;
      } else if (length < std::max(1e-6, 10 * tol_)) {
        continue;
      }
      result.push_back(std::move(chain));
    }
    return result;
  }

  // Merges neighbouring pieces of one source curve and removes slivers.
  static void Tidy(OffsetChain& chain) {
    std::vector<Curve> merged;
    for (const Curve& cv : chain.curves) {
      if (!merged.empty() && Mergeable(merged.back(), cv))
        merged.back() = Merge(merged.back(), cv);
      else
        merged.push_back(cv);
    }
    if (chain.closed) {
      while (merged.size() > 1 && Mergeable(merged.back(), merged.front())) {
        Curve m = Merge(merged.back(), merged.front());
        merged.pop_back();
        merged.front() = m;
      }
    }
    std::vector<Curve> kept;
    for (size_t i = 0; i < merged.size(); ++i) {
      if (Length(merged[i]) >= kPointTol) {
        kept.push_back(merged[i]);
        continue;
      }
      // A sliver below the point tolerance (a line that short has no direction): its
      // neighbours meet where it began.
      if (i + 1 < merged.size())
        SetStart(merged[i + 1], merged[i].a);
      else if (!kept.empty())
        SetEnd(kept.back(), merged[i].b);
    }
    if (chain.closed && kept.size() >= 1) SetStart(kept.front(), kept.back().b);
    chain.curves = std::move(kept);
  }

  const OffsetRequest& rq_;
  double d_;
  double tol_ = 1e-9;
  std::vector<Curve> raw_;
  std::vector<Curve> cutters_;
  size_t circlesFrom_ = 0;  // where the circles about the source's vertices start in cutters_
  std::vector<Curve> pieces_;
  std::vector<std::array<Point2, 3>> wedges_;  // sharp corners: old end, meeting point, old start
  std::optional<SegmentBoxIndex> wedgeIndex_;
  std::vector<int32_t> nearWedges_;
};

}  // namespace

std::vector<OffsetChain> OffsetChainOfCurves(const OffsetRequest& request) {
  if (request.source.empty() || !(std::abs(request.s) > 0)) return {};
  return OffsetBuilder(request).Run();
}

}  // namespace geometry::offsetting
