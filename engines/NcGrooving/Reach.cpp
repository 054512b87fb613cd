// The profile a straight plunge of the blade can reach: overhangs become drops in the
// cutting direction, recesses narrower than the blade are bridged, and a groove that
// narrows is closed where it is W wide.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"
#include "Groove.h"
#include "LatheContours.h"
#include "PointIntoContour.h"
#include "SegmentBoxIndex.h"

namespace grooving {

using geometry::Contour;
using geometry::IntersTwoCont;
using geometry::Segment;
using geometry::SegmentContour;

namespace {

constexpr double kEq = 1e-6;

bool Same(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kEq && std::fabs(y1 - y2) < kEq;
}
bool AtBeg(const Segment& s, double x, double y) {
  return Same(s.xyBeg[0], s.xyBeg[1], x, y);
}
bool AtEnd(const Segment& s, double x, double y) {
  return Same(s.xyEnd[0], s.xyEnd[1], x, y);
}

int32_t Intersect(const Contour& a, const Contour& b, IntersTwoCont& inter) {
  inter = IntersTwoCont{};
  if (!geometry::DefineIntersections().RunIntersect(a, b, inter)) inter.NumInt = 0;
  return inter.NumInt;
}

// The hit nearest to `from` along the axis, farther than 1e-6 (the first of equal ones);
// -1 when there is none.
int32_t NearestHit(const IntersTwoCont& inter, int axis, double from) {
  int32_t best = -1;
  double bestT = 1e10;
  for (int32_t h = 0; h < inter.NumInt; ++h) {
    const double t = std::fabs((axis == 0 ? inter.xInt[h] : inter.yInt[h]) - from);
    if (t > kEq && t < bestT) {
      bestT = t;
      best = h;
    }
  }
  return best;
}

// A segment's box grown past the tolerances by which the intersection routine accepts a
// point near a line or an arc, and then some: a wider box only costs time.
geometry::Box ReachBox(const Segment& s) {
  geometry::Box b = geometry::SegmentBox(s);
  double margin = 1e-3;
  if (s.IsArc() || s.IsCircle()) margin += 1e-3 * s.R + 2 * std::sqrt(2e-6 * s.R);
  b.Grow(margin);
  return b;
}

bool Finite(const geometry::Box& b) {
  return std::isfinite(b.xMin) && std::isfinite(b.xMax) && std::isfinite(b.yMin) &&
         std::isfinite(b.yMax);
}

// A contour's segments kept as places in a pool while a stage bridges many stretches of
// it: replacing a stretch moves the places after it, a few bytes each, rather than the
// segments themselves. Release hands the contour back as Splice would have left it.
class SegmentChain {
 public:
  explicit SegmentChain(Contour& c) : c_(c), pool_(std::move(c.Segm)) {
    order_.resize(static_cast<size_t>(c.NumSegm));
    for (int32_t i = 0; i < c.NumSegm; ++i) order_[static_cast<size_t>(i)] = i;
  }
  SegmentChain(const SegmentChain&) = delete;
  SegmentChain& operator=(const SegmentChain&) = delete;
  ~SegmentChain() { Release(); }

  int32_t NumSegm() const { return static_cast<int32_t>(order_.size()); }
  Segment& operator[](int32_t i) {
    whole_ = false;
    return pool_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
  }
  const Segment& At(int32_t i) const {
    return pool_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
  }

  // Replaces segments from..to (none when to < from) by `with`.
  void Splice(int32_t from, int32_t to, std::initializer_list<Segment> with) {
    const auto removed = static_cast<long>(std::max(0, to - from + 1));
    std::vector<int32_t> places;
    for (const Segment& s : with) {
      places.push_back(static_cast<int32_t>(pool_.size()));
      pool_.push_back(s);
    }
    order_.erase(order_.begin() + from, order_.begin() + from + removed);
    order_.insert(order_.begin() + from, places.begin(), places.end());
    spliced_ = true;
    whole_ = false;
  }

  // The contour as it stands, for the routines that take a whole one.
  const Contour& Whole() {
    if (!whole_) {
      copy_ = Header();
      copy_.NumSegm = NumSegm();
      copy_.Segm.reserve(order_.size());
      for (const int32_t k : order_) copy_.Segm.push_back(pool_[static_cast<size_t>(k)]);
      whole_ = true;
    }
    return copy_;
  }

  // Gives the segments back to the contour: untouched when nothing was spliced, else as
  // one rebuilt from its pieces where every other field starts afresh but the side.
  void Release() {
    if (released_) return;
    released_ = true;
    if (!spliced_) {
      c_.Segm = std::move(pool_);
      return;
    }
    Contour fresh = Header();
    fresh.NumSegm = NumSegm();
    fresh.Segm.reserve(order_.size());
    for (const int32_t k : order_) fresh.Segm.push_back(std::move(pool_[static_cast<size_t>(k)]));
    c_ = std::move(fresh);
  }

 private:
  // Every field of the contour but its segments.
  Contour Header() const {
    Contour h;
    if (!spliced_) {
      h = c_;
      h.Segm.clear();
    } else {
      h.ClickDirection = c_.ClickDirection;
    }
    return h;
  }

  Contour& c_;
  std::vector<Segment> pool_;
  std::vector<int32_t> order_;  // the pool places of the segments, in contour order
  bool spliced_ = false, released_ = false, whole_ = false;
  Contour copy_;
};

// Whether a box lies wholly to one side of the carrier of a straight probe. A segment's
// reach box stands well clear of the segment, so a segment whose box does can meet no
// point of the probe: along a floor that runs nearly with the probe, most segments in the
// probe's box are such.
class OneSide {
 public:
  // The probe's normal need not be of unit length: only the side is asked.
  explicit OneSide(const Segment& probe)
      : x_(probe.xyBeg[0]),
        y_(probe.xyBeg[1]),
        nx_(probe.xyBeg[1] - probe.xyEnd[1]),
        ny_(probe.xyEnd[0] - probe.xyBeg[0]) {}
  // The box's middle stands off the carrier by more than its half size seen across it. A
  // non-finite figure holds nothing.
  bool Holds(const geometry::Box& b) const {
    const double off = ((b.xMin + b.xMax) / 2 - x_) * nx_ + ((b.yMin + b.yMax) / 2 - y_) * ny_;
    const double half = (b.xMax - b.xMin) / 2 * std::fabs(nx_) + (b.yMax - b.yMin) / 2 * std::fabs(ny_);
    return std::fabs(off) > half;
  }

 private:
  double x_, y_, nx_, ny_;
};

// The segments of a contour that probes may meet, indexed by box: a probe against a long
// contour then costs a search in the tree, not a box test per segment. The tree is built
// over the contour as it was at one time; the edits since are followed in place (where
// each indexed segment now stands, and which segments are new or changed), so that a
// bridge costs an update of two index arrays rather than a new tree. Reversing the contour
// must Invalidate it; the next probe rebuilds it.
class ProbeIndex {
 public:
  void Invalidate() { built_ = false; }

  // Segments from..to (none when to < from) were replaced by `count` new ones.
  void Spliced(int32_t from, int32_t to, int32_t count) {
    if (!built_) return;
    const int32_t removed = std::max(0, to - from + 1);
    for (int32_t i = from; i < from + removed; ++i)
      if (origin_[static_cast<size_t>(i)] >= 0) {
        where_[static_cast<size_t>(origin_[static_cast<size_t>(i)])] = -1;
        ++gone_;
      }
    origin_.erase(origin_.begin() + from, origin_.begin() + from + removed);
    origin_.insert(origin_.begin() + from, static_cast<size_t>(count), -1);
    const int32_t delta = count - removed;
    std::vector<int32_t> fresh;
    for (const int32_t f : fresh_)
      if (f < from) {
        fresh.push_back(f);
      } else if (f >= from + removed) {
        fresh.push_back(f + delta);
      }
    for (int32_t i = from; i < from + count; ++i) fresh.push_back(i);
    fresh_ = std::move(fresh);
    // The indexed segments after the stretch move by delta: noted here, applied to the few
    // that a probe meets (see Position).
    edits_.push_back({from + removed, delta});
    // Past a few hundred new segments, gone ones that searches still find, or shifts to
    // apply to every hit, a new tree is cheaper.
    if (fresh_.size() + static_cast<size_t>(gone_) > 256 || edits_.size() > 256) built_ = false;
  }
  // Segment i changed in place.
  void Changed(int32_t i) {
    if (!built_ || origin_[static_cast<size_t>(i)] < 0) return;
    where_[static_cast<size_t>(origin_[static_cast<size_t>(i)])] = -1;
    origin_[static_cast<size_t>(i)] = -1;
    fresh_.push_back(i);
    ++gone_;
  }

  // The crossings of `c` with the one-segment `probe`, as Intersect gives them: only the
  // segments of `c` whose reach boxes meet the probe's are handed to the intersection
  // routine, in their order, and the hits are mapped back to `c`'s indices.
  int32_t Probe(SegmentChain& c, const Contour& probe, IntersTwoCont& inter) {
    if (!built_) Build(c.Whole());
    if (!finite_) return Intersect(c.Whole(), probe, inter);  // the routine judges it
    const geometry::Box pb = ReachBox(probe.Segm[0]);
    geometry::Box query = pb;
    query.Grow(maxMargin_);
    index_->Query(query, candidates_);
    ids_.clear();
    const OneSide side(probe.Segm[0]);
    for (const int32_t k : candidates_) {
      const geometry::Box& b = reach_[static_cast<size_t>(k)];
      if (!b.Overlaps(pb) || side.Holds(b)) continue;
      const int32_t i = Position(k);
      if (i >= 0) ids_.push_back(i);
    }
    for (const int32_t i : fresh_) {
      const geometry::Box b = ReachBox(c.At(i));
      if (!Finite(b)) return Intersect(c.Whole(), probe, inter);
      if (b.Overlaps(pb)) ids_.push_back(i);
    }
    std::sort(ids_.begin(), ids_.end());
    sub_.ClearSegments();
    for (const int32_t i : ids_) sub_.AddSegment(c.At(i));
    inter = IntersTwoCont{};
    if (sub_.NumSegm == 0) return 0;
    Intersect(sub_, probe, inter);
    for (int32_t h = 0; h < inter.NumInt; ++h) inter.IndInt1[h] = ids_[inter.IndInt1[h]];
    return inter.NumInt;
  }

 private:
  // Where indexed segment k now stands, -1 when it is gone: where it stood after the build,
  // moved by each splice since that lay before it.
  int32_t Position(int32_t k) const {
    int32_t i = where_[static_cast<size_t>(k)];
    if (i < 0) return i;
    for (const Shift& e : edits_)
      if (i >= e.first) i += e.delta;
    return i;
  }

  void Build(const Contour& c) {
    built_ = true;
    finite_ = true;
    maxMargin_ = 0;
    reach_.clear();
    fresh_.clear();
    gone_ = 0;
    edits_.clear();
    origin_.resize(static_cast<size_t>(c.NumSegm));
    where_.resize(static_cast<size_t>(c.NumSegm));
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      origin_[static_cast<size_t>(i)] = where_[static_cast<size_t>(i)] = i;
      const geometry::Box plain = geometry::SegmentBox(c.Segm[static_cast<size_t>(i)]);
      const geometry::Box b = ReachBox(c.Segm[static_cast<size_t>(i)]);
      if (!Finite(b)) {
        finite_ = false;
        return;
      }
      // How far the reach box stands out of the plain one: queries grow by the most.
      maxMargin_ = std::max({maxMargin_, plain.xMin - b.xMin, b.xMax - plain.xMax,
                             plain.yMin - b.yMin, b.yMax - plain.yMax});
      reach_.push_back(b);
    }
    maxMargin_ += 1e-9;
    index_ = std::make_unique<geometry::SegmentBoxIndex>(c, 0.0);
  }

  bool built_ = false, finite_ = true;
  double maxMargin_ = 0;
  std::vector<geometry::Box> reach_;  // of the indexed segments
  std::unique_ptr<geometry::SegmentBoxIndex> index_;
  // origin_[i]: the indexed segment that segment i of the contour is, or -1 when it is new
  // or changed; where_[k]: where indexed segment k stood after the build, or -1 when it is
  // gone.
  std::vector<int32_t> origin_, where_;
  // The splices since the build, in turn: the segments from `first` on moved by `delta`.
  struct Shift {
    int32_t first, delta;
  };
  std::vector<Shift> edits_;
  std::vector<int32_t> fresh_;  // the segments that are new or changed, by index
  int32_t gone_ = 0;            // indexed segments removed or changed since the build
  std::vector<int32_t> candidates_, ids_;
  Contour sub_;
};

// The box of the segments from..to of `c`, as the probes see them.
geometry::Box ReachOf(const SegmentChain& c, int32_t from, int32_t to, geometry::Box b) {
  for (int32_t i = std::max(from, 0); i <= to && i < c.NumSegm(); ++i)
    b.Add(ReachBox(c.At(i)));
  return b;
}

geometry::Box Union(geometry::Box a, const geometry::Box& b) {
  a.Add(b);
  return a;
}

// The first of the segments 0 .. end - 1 whose probe box meets `edited` (or cannot be
// told); `end` if none. The boxes of the probes from the first segments are kept as running
// unions: none of the probes before the first union that meets `edited` can meet it, so
// the search starts there rather than at the contour's start. An edit from segment `from`
// on must Truncate(from): the probes before it are as they were.
class FirstReaching {
 public:
  void Truncate(int32_t from) {
    if (static_cast<size_t>(from) < unions_.size()) unions_.resize(static_cast<size_t>(from));
    if (firstUntold_ >= from) firstUntold_ = kNone;
  }

  template <class ProbeBoxOf>
  int32_t operator()(int32_t end, const geometry::Box& edited, ProbeBoxOf probeBoxOf) {
    if (!Finite(edited)) return 0;
    for (auto j = static_cast<int32_t>(unions_.size()); j < end; ++j) {
      const geometry::Box b = probeBoxOf(j);
      if (!Finite(b) && firstUntold_ == kNone) firstUntold_ = j;
      unions_.push_back(j == 0 ? b : Union(unions_.back(), b));
    }
    // The unions only grow, so those that meet `edited` (or follow an untold box) come last.
    int32_t lo = 0, hi = end;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (mid >= firstUntold_ || unions_[static_cast<size_t>(mid)].Overlaps(edited))
        hi = mid;
      else
        lo = mid + 1;
    }
    for (int32_t j = lo; j < end; ++j) {
      const geometry::Box b = probeBoxOf(j);
      if (!Finite(b) || b.Overlaps(edited)) return j;
    }
    return end;
  }

 private:
  static constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  std::vector<geometry::Box> unions_;  // of the probe boxes of segments 0 .. k
  int32_t firstUntold_ = kNone;        // the first segment whose probe box is not finite
};

// The box of the straight probe from (x0, y0) to (x1, y1), grown past its reach box.
geometry::Box ProbeBox(double x0, double y0, double x1, double y1) {
  geometry::Box b{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  b.Grow(2e-3);
  return b;
}

// Replaces segments from..to of `c` (none when to < from) by `with`, in place, and leaves
// the contour as one rebuilt from its pieces: every other field starts afresh but the side.
void Splice(Contour& c, int32_t from, int32_t to, std::initializer_list<Segment> with) {
  std::vector<Segment>& v = c.Segm;
  v.resize(static_cast<size_t>(c.NumSegm));
  // The replaced places take the new segments first, so the rest of the contour moves once.
  const auto removed = static_cast<size_t>(std::max(0, to - from + 1));
  const size_t reused = std::min(removed, with.size());
  std::copy_n(with.begin(), reused, v.begin() + from);
  if (removed > reused)
    v.erase(v.begin() + from + static_cast<long>(reused),
            v.begin() + from + static_cast<long>(removed));
  else
    v.insert(v.begin() + from + static_cast<long>(reused), with.begin() + reused, with.end());
  Contour fresh;
  fresh.NumSegm = static_cast<int32_t>(v.size());
  fresh.Segm = std::move(v);
  fresh.ClickDirection = c.ClickDirection;
  c = std::move(fresh);
}

// Length, direction, mid point and tangents after an end or the centre moved.
void Recompute(Segment& s) {
  if (s.IsLine()) {
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    return;
  }
  if (!s.IsArc()) return;
  const int16_t rot = s.Rot < 0 ? -1 : 1;
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1],
                        s.R, rot, s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                           s.R, rot, s.Alp[0], s.Alp[1]);
  s.L = s.R * geometry::lathe::ArcSweep(s);
}

void SetBeg(Segment& s, double x, double y) {
  s.xyBeg[0] = x;
  s.xyBeg[1] = y;
  Recompute(s);
}
void SetEnd(Segment& s, double x, double y) {
  s.xyEnd[0] = x;
  s.xyEnd[1] = y;
  Recompute(s);
}

Contour Slice(const Contour& c, int32_t from, int32_t to) {
  Contour out;
  for (int32_t i = std::max(from, 0); i <= to && i < c.NumSegm; ++i) out.AddSegment(c.Segm[i]);
  return out;
}

// The axes and signs of one grooving case.
struct Case {
  int m = 0, d = 1;      // main and depth axes
  double a = 0;          // angle of the cutting direction
  double lp = 0;         // shadow probe length
  bool forwardNegative;  // a forward scan finds v < -1e-6 backward (else v > 1e-6)
  // The shifted segment B→E the tool-width stage accepts.
  bool Accept(const Segment& s) const {
    const double b = s.xyBeg[d], e = s.xyEnd[d];
    const double ub = d == 1 ? std::sin(a) : std::cos(a);
    return ub < 0 ? e + kEq < b : b + kEq < e;
  }
  bool ParallelToMain(double alpha, double tol) const {
    return (m == 0 ? std::fabs(std::sin(alpha)) : std::fabs(std::cos(alpha))) < tol;
  }
};

}  // namespace

bool Groove::ClipWorkContourToBlank() {
  IntersTwoCont inter;
  const int32_t n = Intersect(ContWork, ContBlank, inter);
  if (n < 1) return false;
  for (int32_t k = 0; k < n; ++k)
    geometry::SplitContourAtPoint(ContWork, inter.xInt[k], inter.yInt[k]);
  auto firstBeg = [&](double x, double y, int32_t dflt) {
    for (int32_t i = 0; i < ContWork.NumSegm; ++i)
      if (AtBeg(ContWork.Segm[i], x, y)) return i;
    return dflt;
  };
  auto firstEnd = [&](double x, double y, int32_t dflt) {
    for (int32_t i = 0; i < ContWork.NumSegm; ++i)
      if (AtEnd(ContWork.Segm[i], x, y)) return i;
    return dflt;
  };
  const int32_t last = n - 1;
  int32_t s = firstBeg(inter.xInt[0], inter.yInt[0], 0);
  int32_t e = firstEnd(inter.xInt[last], inter.yInt[last], ContWork.NumSegm - 1);
  if (e < s) {
    s = firstBeg(inter.xInt[last], inter.yInt[last], s);
    e = firstEnd(inter.xInt[0], inter.yInt[0], e);
  }
  ContWork = Slice(ContWork, s, e);
  return true;
}

// A geometry routine that fails raises its cause: the work area's caller records it with the
// operation, so the refusal the user reads says why.
bool Groove::ReachWorkContour() {
  return Reach();
}

bool Groove::Reach() {
  const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
  const double W = tool.dblToolWidth;
  // 1. The blank's extents and the case.
  Contour blank = ContBlank;
  geometry::ContourBoundingBox(blank);
  Case c;
  c.m = turn ? 0 : 1;
  c.d = turn ? 1 : 0;
  if (turn) {
    c.a = nDirection == 1 ? 3 * kcam::kPi / 2 : kcam::kPi / 2;
    c.lp = blank.yMax - blank.yMin + (nDirection == 1 ? 0 : 1e-4);
    c.forwardNegative = nDirection == 1;
  } else {
    c.a = nDirection == 1 ? kcam::kPi : 0;
    c.lp = blank.xMax - blank.xMin;
    c.forwardNegative = nDirection != 1;
  }
  const double ux = std::cos(c.a), uy = std::sin(c.a);
  auto along = [&](double x, double y, double t, double& ox, double& oy) {
    ox = x + (c.m == 0 ? t : 0);
    oy = y + (c.m == 1 ? t : 0);
  };
  int reversals = 0;
  ProbeIndex probes;
  auto reverse = [&] {
    geometry::ReverseContour(ContWork);
    probes.Invalidate();
    ++reversals;
  };
  auto orient = [&] {
    if (ContWork.Segm.front().xyBeg[c.m] > ContWork.Segm[ContWork.NumSegm - 1].xyEnd[c.m])
      reverse();
  };
  // 2. Clip.
  if (!ClipWorkContourToBlank() || ContWork.NumSegm < 1) return false;
  // 3. Arcs split at their quadrant points, so that each is monotone in x and y.
  for (int32_t i = 0, rounds = 0; i < ContWork.NumSegm; ++i) {
    const Segment arc = ContWork.Segm[i];
    if (!arc.IsArc()) continue;
    const Contour copy = SegmentContour(arc);
    bool split = false;
    const double qs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& q : qs) {
      const double qx = arc.xyCent[0] + arc.R * q[0], qy = arc.xyCent[1] + arc.R * q[1];
      if (AtBeg(arc, qx, qy) || AtEnd(arc, qx, qy)) continue;
      IntersTwoCont inter;
      const Contour probe = SegmentContour(geometry::lathe::LineMove(arc.xyCent[0], arc.xyCent[1],
                                                          arc.xyCent[0] + 2 * arc.R * q[0],
                                                          arc.xyCent[1] + 2 * arc.R * q[1], 0));
      if (Intersect(copy, probe, inter) < 1) continue;
      const int32_t before = ContWork.NumSegm;
      geometry::SplitContourAtPoint(ContWork, inter.xInt[0], inter.yInt[0]);
      split = split || ContWork.NumSegm > before;
    }
    if (split) {
      if (++rounds > 8 * ContWork.NumSegm) return false;
      i = -1;
    }
  }
  for (auto& s : ContWork.Segm)
    if (s.IsArc()) Recompute(s);
  // 4 and 5.
  orient();
  for (auto& s : ContWork.Segm) s.Deleted = false;
  // 6. Shadow stage: a stretch running back under an overhang becomes a drop from its rim.
  probes.Invalidate();
  {
    // Each stage's round bound is fixed by the segment count it starts from: bridging
    // shortens the contour, and a bound that shrank with it would refuse a floor of many
    // recesses half way.
    const int64_t bound = int64_t{reachRoundFactor} * ContWork.NumSegm;
    auto probeEnd = [&](const Segment& s, double& x, double& y) {
      x = s.xyBeg[0] + c.lp * ux;
      y = s.xyBeg[1] + c.lp * uy;
    };
    // After an edit the scan starts again where it may end otherwise than before: at the
    // first segment whose probe can reach the edited stretch. The segments before it meet
    // the same segments as before and so bridge nothing, as before.
    int64_t scans = 0;
    for (const bool forward : {true, false}) {
      if (!forward) reverse();
      SegmentChain chain(ContWork);
      FirstReaching firstReaching;
      int32_t startAt = 0;
      for (;; ++scans) {
        if (scans > bound) return false;
        bool changed = false;
        for (int32_t i = startAt; i < chain.NumSegm() && !changed; ++i) {
          const Segment& s = chain.At(i);
          const double v = (s.xyEnd[1] - s.xyBeg[1]) * ux - (s.xyEnd[0] - s.xyBeg[0]) * uy;
          const bool negative = forward ? c.forwardNegative : !c.forwardNegative;
          if (!(negative ? v < -kEq : v > kEq)) continue;
          const double bx = s.xyBeg[0], by = s.xyBeg[1];
          double px, py;
          probeEnd(s, px, py);
          IntersTwoCont inter;
          probes.Probe(chain, SegmentContour(geometry::lathe::LineMove(bx, by, px, py, 0)), inter);
          const int32_t best = NearestHit(inter, c.d, s.xyBeg[c.d]);
          if (best < 0 || inter.IndInt1[best] <= i) continue;
          const int32_t k = inter.IndInt1[best];
          const double hx = inter.xInt[best], hy = inter.yInt[best];
          const Segment drop = geometry::lathe::LineMove(bx, by, hx, hy, s.UpDown);
          Segment next = chain.At(k);
          SetBeg(next, hx, hy);
          const geometry::Box edited = ReachOf(chain, i, k, Union(ReachBox(drop), ReachBox(next)));
          chain.Splice(i, k, {drop, next});
          probes.Spliced(i, k, 2);
          firstReaching.Truncate(i);
          startAt = firstReaching(i, edited, [&](int32_t j) {
            const Segment& t = chain.At(j);
            double qx, qy;
            probeEnd(t, qx, qy);
            return ProbeBox(t.xyBeg[0], t.xyBeg[1], qx, qy);
          });
          changed = true;
        }
        if (!changed) {
          ++scans;  // the scan that found nothing counts, as the turn did
          break;
        }
      }
    }
  }
  // 7. Back to the entry direction, then running with increasing main-axis coordinate.
  if (reversals % 2 == 1) reverse();
  orient();
  // 8 to 10. Recess passes: a recess that opens at the end of a steep segment and is
  // narrower than the blade there is bridged at that height.
  auto probeRegion = [&] {
    Contour r = ContWork;
    const Segment& f = ContWork.Segm.front();
    const Segment& l = ContWork.Segm[ContWork.NumSegm - 1];
    r.AddSegment(geometry::lathe::LineMove(l.xyEnd[0], l.xyEnd[1], f.xyBeg[0], f.xyBeg[1], 0));
    return r;
  };
  for (const int sign : {-1, 1}) {
    // The region is probed once per steep segment: index it once, not on every probe.
    const Contour region = probeRegion();
    const geometry::ContainmentIndex inRegion(region);
    const int64_t bound = int64_t{reachRoundFactor} * ContWork.NumSegm;
    int64_t rounds = 0;
    // Each bridge replaces a stretch: the segments stay where they are meanwhile.
    SegmentChain chain(ContWork);
    FirstReaching firstReaching;
    for (int32_t i = 0; i + 1 < chain.NumSegm(); ++i) {
      const Segment& s = chain.At(i);
      if (c.ParallelToMain(s.Alp[0], 1e-5)) continue;
      const double ex = s.xyEnd[0], ey = s.xyEnd[1];
      double px, py, qx, qy;
      along(ex, ey, sign * 1e-5, px, py);
      if (inRegion.PointInside(px, py) == -1) continue;
      along(ex, ey, sign * W, qx, qy);
      IntersTwoCont inter;
      probes.Probe(chain, SegmentContour(geometry::lathe::LineMove(px, py, qx, qy, 0)), inter);
      const int32_t best = NearestHit(inter, c.m, s.xyEnd[c.m]);
      if (best < 0) continue;
      const double hx = inter.xInt[best], hy = inter.yInt[best];
      const int16_t upDown = s.UpDown;
      int32_t k = inter.IndInt1[best];
      geometry::Box edited;
      int32_t firstEdited;
      if (sign < 0) {
        if (AtBeg(chain.At(k), hx, hy)) --k;
        if (k < 0 || k > i) continue;
        const Segment bridge = geometry::lathe::LineMove(hx, hy, ex, ey, upDown);
        edited = ReachOf(chain, k, i, ReachBox(bridge));
        SetEnd(chain[k], hx, hy);
        edited.Add(ReachBox(chain.At(k)));
        probes.Changed(k);
        chain.Splice(k + 1, i, {bridge});
        probes.Spliced(k + 1, i, 1);
        firstEdited = k;
      } else {
        if (AtEnd(chain.At(k), hx, hy)) ++k;
        if (k <= i || k >= chain.NumSegm()) continue;
        const Segment bridge = geometry::lathe::LineMove(ex, ey, hx, hy, upDown);
        edited = ReachOf(chain, i + 1, k, ReachBox(bridge));
        SetBeg(chain[k], hx, hy);
        edited.Add(ReachBox(chain.At(k)));
        probes.Changed(k);
        chain.Splice(i + 1, k - 1, {bridge});
        probes.Spliced(i + 1, k - 1, 1);
        firstEdited = i + 1;
      }
      if (++rounds > bound) return false;
      // The scan starts again at the first segment whose probe can reach the edit (see
      // the shadow stage).
      firstReaching.Truncate(firstEdited);
      i = firstReaching(firstEdited, edited,
                        [&](int32_t j) {
                          const Segment& t = chain.At(j);
                          double ax, ay, bx, by;
                          along(t.xyEnd[0], t.xyEnd[1], sign * 1e-5, ax, ay);
                          along(t.xyEnd[0], t.xyEnd[1], sign * W, bx, by);
                          return ProbeBox(ax, ay, bx, by);
                        }) -
          1;
    }
  }
  // 11. Tool-width stage: a groove that narrows is closed where it is W wide.
  const int64_t widthBound = int64_t{reachRoundFactor} * ContWork.NumSegm;
  for (int64_t rounds = 0;; ++rounds) {
    if (rounds > widthBound) return false;
    Contour shifted = ContWork;
    for (auto& s : shifted.Segm)
      for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) (*p)[c.m] += W;
    IntersTwoCont inter;
    if (Intersect(shifted, ContWork, inter) == 0) break;
    bool bridged = false;
    for (int32_t h = 0; h < inter.NumInt && !bridged; ++h) {
      const double hx = inter.xInt[h], hy = inter.yInt[h];
      int32_t k1 = inter.IndInt1[h], k2 = inter.IndInt2[h];
      if (k1 >= 0 && AtBeg(shifted.Segm[k1], hx, hy)) --k1;
      if (k2 >= 0 && AtEnd(ContWork.Segm[k2], hx, hy)) ++k2;
      if (k1 < 0 || k2 < 0 || k2 >= ContWork.NumSegm || k1 >= ContWork.NumSegm) continue;
      if (k1 + 1 < shifted.NumSegm && shifted.Segm[k1 + 1].IsLine() &&
          c.ParallelToMain(shifted.Segm[k1 + 1].Alp[0], 1e-6))
        continue;
      if (!c.Accept(shifted.Segm[k1])) continue;
      if (k2 <= k1) continue;
      double hx2, hy2;
      along(hx, hy, -W, hx2, hy2);
      const Segment bridge = geometry::lathe::LineMove(hx2, hy2, hx, hy, ContWork.Segm[k1].UpDown);
      SetEnd(ContWork.Segm[k1], hx2, hy2);
      SetBeg(ContWork.Segm[k2], hx, hy);
      Splice(ContWork, k1 + 1, k2 - 1, {bridge});
      bridged = true;
    }
    if (!bridged) break;
  }
  // 12. Both ends reach 1e-4 past the blank, so that they cross it.
  auto extend = [](Segment& g, bool atStart) {
    auto& p = atStart ? g.xyBeg : g.xyEnd;
    const double b = atStart ? g.Alp[0] + kcam::kPi : (g.IsArc() ? g.Alp[1] : g.Alp[0]);
    double x = p[0] + 1e-4 * std::cos(b), y = p[1] + 1e-4 * std::sin(b);
    if (g.IsArc()) {
      const double dist = std::hypot(x - g.xyCent[0], y - g.xyCent[1]);
      x = g.xyCent[0] + (x - g.xyCent[0]) * g.R / dist;
      y = g.xyCent[1] + (y - g.xyCent[1]) * g.R / dist;
    }
    p[0] = x;
    p[1] = y;
    if (g.IsArc()) {
      Recompute(g);
    } else {
      g.L = std::hypot(g.xyEnd[0] - g.xyBeg[0], g.xyEnd[1] - g.xyBeg[1]);
    }
  };
  extend(ContWork.Segm.front(), true);
  extend(ContWork.Segm[ContWork.NumSegm - 1], false);
  // 13. Leave in the running direction it came in.
  if (reversals % 2 == 1) reverse();
  return true;
}

}  // namespace grooving
