#include "Boolean2D.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "FaultPoint.h"
#include "PointIntoContour.h"
#include "ScratchVector.h"

namespace geometry {

namespace {

// The walk's constants. Changing any of them changes which crossing a walk takes and how
// many pieces callers get.
constexpr double kProbeStep = 10 * tol::kPoint;   // probe distance ahead of the current point
constexpr double kLineSentinel = 1000000;  // start of the nearest-point search on a line
constexpr double kAngleSentinel = 7.0;     // the same on an arc or circle (above 2π)
constexpr double kRefusedRadius = 1e-6;        // smaller arcs and circles are refused

enum class Op { Add, Subtract, Intersect };

const char* OpName(Op op) {
  switch (op) {
    case Op::Add:
      return "BoolAdd";
    case Op::Subtract:
      return "BoolSubtract";
    case Op::Intersect:
      return "BoolIntersect";
  }
  return "";
}

[[noreturn]] void Refuse(Op op, const std::string& what) {
  throw com::ComError(com::E_INVALIDARG, std::string(OpName(op)) + ": " + what,
                      ids::kBoolean2D.progId);
}

// An angle brought below 2π once, as the walk's direction sums need.
double Wrap(double a) {
  return a > kTwoPi ? a - kTwoPi : a;
}

void CheckOperand(Op op, const Contour& c, const char* name) {
  CheckContour(c, OpName(op), name);
  const std::string n(name);
  if (c.NumSegm == 0) Refuse(op, n + " has no segments");
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    const char* bad = nullptr;
    if (s.IsCircle()) {
      if (c.NumSegm != 1) bad = " is a Circle inside a chain of segments";
    } else if (!s.IsLine() && !s.IsArc()) {
      bad = " is of an unknown kind";
    }
    if (!bad && (s.IsArc() || s.IsCircle()) && s.R < kRefusedRadius) bad = ".R is below 1e-6";
    if (!bad && s.IsLine() && !std::isfinite(s.Alp[0])) bad = ".Alp(0) is not finite";
    if (bad)
      Refuse(op, n + ".Segm(" + std::to_string(i) + ")" + bad + " (SegType \"" + s.SegType + "\")");
  }
  if (!IsContourClosed(c)) Refuse(op, n + " is not closed");
}

void CheckTable(Op op, const IntersTwoCont& t, const Contour& c1, const Contour& c2) {
  if (t.NumInt <= 0) Refuse(op, "Inter is empty (NumInt " + std::to_string(t.NumInt) + ")");
  const auto n = static_cast<size_t>(t.NumInt);
  if (t.xInt.size() < n || t.yInt.size() < n || t.IndInt1.size() < n || t.IndInt2.size() < n)
    Refuse(op, "Inter holds fewer entries than its NumInt (" + std::to_string(n) + ")");
  for (size_t i = 0; i < n; ++i) {
    const char* bad = nullptr;
    if (!std::isfinite(t.xInt[i]) || !std::isfinite(t.yInt[i]))
      bad = " is not a finite point";
    else if (t.IndInt1[i] < 0 || t.IndInt1[i] >= c1.NumSegm)
      bad = ": its IndInt1 lies outside Cont1";
    else if (t.IndInt2[i] < 0 || t.IndInt2[i] >= c2.NumSegm)
      bad = ": its IndInt2 lies outside Cont2";
    if (bad)
      Refuse(op, "Inter entry " + std::to_string(i) + bad + " (IndInt1 " +
                     std::to_string(t.IndInt1[i]) + ", IndInt2 " + std::to_string(t.IndInt2[i]) +
                     ")");
  }
}

struct Entry {
  double x;
  double y;
  int32_t ind[2];  // segment of Cont1, of Cont2
};

// The containment probes against one operand, every answer the one PointInsideContour
// gives. A walk probes once for each half it walks: most probe an operand a few times,
// which a pass over its outline answers; bands cost several passes to build, and pay only
// for a walk that keeps probing, and are then added to the outline already built. An
// operand the walk never probes costs nothing.
class Inside {
 public:
  explicit Inside(const Contour& c) : c_(&c) {}
  int16_t At(double x, double y) {
    if (!index_)
      index_ = std::make_unique<ContainmentIndex>(*c_, ContainmentIndex::Banding::None);
    else if (probes_ == kPlainProbes)
      index_->AddBands();
    ++probes_;
    return index_->PointInside(x, y);
  }

 private:
  static constexpr int kPlainProbes = 8;
  const Contour* c_;
  std::unique_ptr<ContainmentIndex> index_;
  int probes_ = 0;
};

// One call's walk. It works on its own copy of the table and writes the caller's records
// only when it is done, so an error on the way leaves them as they were. Its working arrays
// are scratch arrays that keep their memory for the next call on the thread. The walk lays
// down its pieces as small notes of how each segment is cut; the segments themselves are
// made once, straight into the results, so that a long result is written only once.
class Walk {
 public:
  Walk(Op op, const Contour& c1, const Contour& c2, const IntersTwoCont& t)
      : op_(op),
        cont_{&c1, &c2},
        inside_{Inside(c1), Inside(c2)} {
    const auto n = static_cast<size_t>(t.NumInt);
    entries_.reserve(n);
    for (size_t i = 0; i < n; ++i)
      entries_.push_back({t.xInt[i], t.yInt[i], {t.IndInt1[i], t.IndInt2[i]}});
    removed_.assign(n, 0);
    takePart_.assign(n, 0);
    deleted_.assign(n, 0);
    guard_ = 2 * (static_cast<int64_t>(c1.NumSegm) + c2.NumSegm) + 20;
    pieces_.reserve(static_cast<size_t>(std::min<int64_t>(guard_ + 2, 1 << 16)));
    IndexEntries();
  }

  // Closes result contours until the table is used up; false when the guard stopped it.
  bool Run() {
    for (;;) {
      Compact();
      while (first_ < entries_.size() && removed_[first_]) ++first_;
      if (first_ == entries_.size()) return true;
      if (!WalkOneContour()) return false;
    }
  }

  // The closed contours, in the order they closed, into `out`. The contours already there
  // lend their segment arrays, so that a caller that keeps its result set from one call to
  // the next writes into memory it already holds; nothing else of them is kept. `out` may
  // hold an operand: every result is made before any of them is written, and an operand
  // lends nothing.
  void TakeResults(std::vector<Contour>& out) const {
    std::vector<std::vector<Segment>> made(ends_.size());
    size_t from = 0;
    for (size_t k = 0; k < ends_.size(); ++k) {
      std::vector<Segment>& segm = made[k];
      if (k < out.size() && &out[k] != cont_[0] && &out[k] != cont_[1]) {
        segm = std::move(out[k].Segm);
        segm.clear();
      }
      segm.reserve(ends_[k] - from);
      for (size_t i = from; i < ends_[k]; ++i) segm.push_back(Make(pieces_[i]));
      from = ends_[k];
    }
    out.resize(ends_.size());
    for (size_t k = 0; k < ends_.size(); ++k) {
      Contour& c = out[k];
      c = Contour{};
      c.ParentIndex = 0;
      c.xMax = c.xMin = c.yMax = c.yMin = 0;
      c.NumSegm = static_cast<int32_t>(made[k].size());
      c.Segm = std::move(made[k]);
    }
  }

  // The table as the walk stands: the entries not yet dropped, with their working flags.
  void WriteWorkingTable(IntersTwoCont& t) const {
    IntersTwoCont out;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (removed_[i]) continue;
      out.AddEntry(entries_[i].x, entries_[i].y, entries_[i].ind[0], entries_[i].ind[1]);
      out.TakePart.push_back(takePart_[i] != 0);
      out.Deleted.push_back(deleted_[i] != 0);
    }
    t = std::move(out);
  }

 private:
  // Entries passed in the previous cycle leave the table; the others start unmarked.
  void Compact() {
    for (int32_t i : touched_) {
      if (deleted_[static_cast<size_t>(i)] && !removed_[static_cast<size_t>(i)]) {
        removed_[static_cast<size_t>(i)] = 1;
        ++removedSinceIndex_;
      }
      takePart_[static_cast<size_t>(i)] = 0;
      deleted_[static_cast<size_t>(i)] = 0;
    }
    touched_.clear();
    standing_ = -1;
    // Searches skip dropped entries; the lists are rebuilt once they are mostly dropped.
    if (2 * removedSinceIndex_ > entries_.size()) IndexEntries();
  }

  void IndexEntries() {
    for (int a = 0; a < 2; ++a) {
      BySegment& lists = bySegment_[a];
      lists.start.assign(static_cast<size_t>(cont_[a]->NumSegm) + 1, 0);
      for (size_t i = 0; i < entries_.size(); ++i)
        if (!removed_[i]) ++lists.start[static_cast<size_t>(entries_[i].ind[a]) + 1];
      for (size_t k = 1; k < lists.start.size(); ++k) lists.start[k] += lists.start[k - 1];
      lists.entries.resize(static_cast<size_t>(lists.start.back()));
      ScratchVector<int32_t> fill;
      fill.assign(lists.start.begin(), lists.start.end() - 1);
      for (size_t i = 0; i < entries_.size(); ++i)
        if (!removed_[i])
          lists.entries[static_cast<size_t>(fill[static_cast<size_t>(entries_[i].ind[a])]++)] =
              static_cast<int32_t>(i);
      SortAlongLines(a);
    }
    removedSinceIndex_ = 0;
  }

  // The crossings of each long line also sorted by their place along it, so that the search
  // for the next one ahead starts where it stands instead of reading them all: a line that
  // many crossings share (a bar's edge under a comb of thread grooves) would otherwise cost
  // the walk the square of their number.
  void SortAlongLines(int a) {
    BySegment& lists = bySegment_[a];
    lists.sorted = lists.entries;
    lists.keys.assign(lists.entries.size(), 0);
    lists.scale.assign(static_cast<size_t>(cont_[a]->NumSegm), 0);
    for (int32_t s = 0; s < cont_[a]->NumSegm; ++s) {
      const auto first = static_cast<size_t>(lists.start[static_cast<size_t>(s)]);
      const auto last = static_cast<size_t>(lists.start[static_cast<size_t>(s) + 1]);
      const Segment& seg = Seg(a, s);
      if (!seg.IsLine() || last - first < kSortedFrom) continue;
      const double sn = std::sin(seg.Alp[0]);
      const double cs = std::cos(seg.Alp[0]);
      double scale = 0;
      for (size_t k = first; k < last; ++k) {
        const Entry& e = entries_[static_cast<size_t>(lists.sorted[k])];
        scale = std::max({scale, std::abs(e.x), std::abs(e.y)});
      }
      lists.scale[static_cast<size_t>(s)] = scale;
      std::sort(lists.sorted.begin() + static_cast<std::ptrdiff_t>(first),
                lists.sorted.begin() + static_cast<std::ptrdiff_t>(last),
                [&](int32_t i, int32_t j) {
                  const Entry& ei = entries_[static_cast<size_t>(i)];
                  const Entry& ej = entries_[static_cast<size_t>(j)];
                  const double ki = ei.y * sn + ei.x * cs, kj = ej.y * sn + ej.x * cs;
                  return ki < kj || (ki == kj && i < j);
                });
      for (size_t k = first; k < last; ++k) {
        const Entry& e = entries_[static_cast<size_t>(lists.sorted[k])];
        lists.keys[k] = e.y * sn + e.x * cs;
      }
    }
  }

  // The search of a line ahead of w over its sorted crossings: the answer of the plain
  // search, which takes the least distance ahead and, among equal ones, the first in table
  // order. Distances are computed as the plain search does; the sorted places only bound
  // which crossings are read, with a margin above their rounding.
  int32_t SearchSortedLine(int a, int32_t s, int d, Point w, double sn, double cs) const {
    const BySegment& lists = bySegment_[a];
    const auto first = static_cast<size_t>(lists.start[static_cast<size_t>(s)]);
    const auto last = static_cast<size_t>(lists.start[static_cast<size_t>(s) + 1]);
    const double kw = w.y * sn + w.x * cs;
    const double slack =
        1e-12 * (1 + std::abs(w.x) + std::abs(w.y) + lists.scale[static_cast<size_t>(s)]);
    double best = kLineSentinel;
    int32_t found = -1;
    auto consider = [&](size_t k) {
      const int32_t i = lists.sorted[k];
      if (removed_[static_cast<size_t>(i)] || takePart_[static_cast<size_t>(i)]) return;
      const Entry& e = entries_[static_cast<size_t>(i)];
      const double t = d * ((e.y - w.y) * sn + (e.x - w.x) * cs);
      if (t > tol::kPoint && (t < best || (t == best && i < found))) {
        best = t;
        found = i;
      }
    };
    const auto keys = lists.keys.begin();
    if (d == 1) {
      auto k = static_cast<size_t>(std::lower_bound(keys + static_cast<std::ptrdiff_t>(first),
                                                    keys + static_cast<std::ptrdiff_t>(last),
                                                    kw + tol::kPoint - slack) -
                                   keys);
      for (; k < last && lists.keys[k] - kw <= best + slack; ++k) consider(k);
    } else {
      auto k = static_cast<size_t>(std::upper_bound(keys + static_cast<std::ptrdiff_t>(first),
                                                    keys + static_cast<std::ptrdiff_t>(last),
                                                    kw - tol::kPoint + slack) -
                                   keys);
      for (; k > first && kw - lists.keys[k - 1] <= best + slack; --k) consider(k - 1);
    }
    return found;
  }

  // The walk stands on entry j now, and has passed it.
  void Mark(int32_t j) {
    if (standing_ >= 0) takePart_[static_cast<size_t>(standing_)] = 0;
    standing_ = j;
    takePart_[static_cast<size_t>(j)] = 1;
    deleted_[static_cast<size_t>(j)] = 1;
    touched_.push_back(j);
  }

  int32_t Cyclic(int a, int64_t s) const {
    const int64_t n = cont_[a]->NumSegm;
    return static_cast<int32_t>(((s % n) + n) % n);
  }

  const Segment& Seg(int a, int32_t s) const { return cont_[a]->Segm[static_cast<size_t>(s)]; }

  // Direction of travel on contour a from whether the probe lies outside the other one.
  int Direction(int a, bool outside) const {
    switch (op_) {
      case Op::Add:
        return outside ? 1 : -1;
      case Op::Subtract:
        return (a == 0) == outside ? 1 : -1;
      case Op::Intersect:
        return outside ? -1 : 1;
    }
    return 1;
  }

  // The point one probe step ahead of p along the segment, in its own direction.
  static Point Probe(const Segment& seg, Point p) {
    if (seg.IsLine())
      return {p.x + kProbeStep * std::cos(seg.Alp[0]), p.y + kProbeStep * std::sin(seg.Alp[0])};
    const double cx = seg.xyCent[0];
    const double cy = seg.xyCent[1];
    const double theta = AngleFromSinCos((p.y - cy) / seg.R, (p.x - cx) / seg.R);
    const double step = kProbeStep * seg.Rot;
    const double qx = p.x + step * std::cos(theta + kHalfPi);
    const double qy = p.y + step * std::sin(theta + kHalfPi);
    const double len = std::hypot(qx - cx, qy - cy);
    return {cx + (qx - cx) * seg.R / len, cy + (qy - cy) * seg.R / len};
  }

  // Angle about the segment's centre from w to x in the turning of travel tau, [0, 2π].
  static double TurnTo(const Segment& seg, int tau, Point w, double x, double y) {
    const double cx = seg.xyCent[0];
    const double cy = seg.xyCent[1];
    const double R = seg.R;
    const double ux = (w.x - cx) / R;
    const double uy = (w.y - cy) / R;
    const double delta =
        AngleFromSinCos(((y - cy) * ux - (x - cx) * uy) / R, ((y - cy) * uy + (x - cx) * ux) / R);
    return tau == 1 ? delta : kTwoPi - delta;
  }

  // The nearest crossing ahead of w on segment s of contour a, or -1. While advancing, a
  // line takes the point nearest w, w itself included, and a circle is not searched.
  int32_t Search(int a, int32_t s, int d, Point w, bool advancing) const {
    const Segment& seg = Seg(a, s);
    if (advancing && seg.IsCircle()) return -1;
    const BySegment& lists = bySegment_[a];
    const int32_t first = lists.start[static_cast<size_t>(s)];
    const std::span<const int32_t> candidates(
        lists.entries.data() + first,
        static_cast<size_t>(lists.start[static_cast<size_t>(s) + 1] - first));
    int32_t found = -1;
    if (seg.IsLine()) {
      const double sn = std::sin(seg.Alp[0]);
      const double cs = std::cos(seg.Alp[0]);
      if (!advancing && candidates.size() >= kSortedFrom)
        return SearchSortedLine(a, s, d, w, sn, cs);
      double best = kLineSentinel;
      for (int32_t i : candidates) {
        if (removed_[static_cast<size_t>(i)] || takePart_[static_cast<size_t>(i)]) continue;
        const Entry& e = entries_[static_cast<size_t>(i)];
        if (advancing) {
          const double dist = std::sqrt((e.x - w.x) * (e.x - w.x) + (e.y - w.y) * (e.y - w.y));
          if (dist < best) {
            best = dist;
            found = i;
          }
        } else {
          const double t = d * ((e.y - w.y) * sn + (e.x - w.x) * cs);
          if (t > tol::kPoint && t < best) {
            best = t;
            found = i;
          }
        }
      }
      return found;
    }
    const int tau = d * seg.Rot;
    double bound = kAngleSentinel;  // nothing beyond a whole turn
    if (seg.IsArc()) {
      const auto& far = FarEnd(seg, d);
      // Standing on the far end (or a rounding past it) leaves nothing ahead, not a turn.
      bound = !advancing && AtFarEnd(seg, d, w) ? 0 : TurnTo(seg, tau, w, far[0], far[1]);
    }
    double best = kAngleSentinel;
    for (int32_t i : candidates) {
      if (removed_[static_cast<size_t>(i)] || takePart_[static_cast<size_t>(i)]) continue;
      const Entry& e = entries_[static_cast<size_t>(i)];
      const double delta = TurnTo(seg, tau, w, e.x, e.y);
      if (delta > tol::kPoint && delta < bound && delta < best) {
        best = delta;
        found = i;
      }
    }
    return found;
  }

  // --- Pieces: copies of segment s, cut or turned for the walk ---------------------------

  // How a piece is cut from its segment: from w to the crossing p found on it, from w to
  // its far end, from its near end to the crossing p, or whole.
  enum class Cut : uint8_t { Partial, Rest, Head, Whole };
  struct Piece {
    Point w, p;
    int32_t s;
    int8_t a, d;
    Cut cut;
  };

  void Lay(Cut cut, int a, int32_t s, int d, Point w, Point p = {}) {
    pieces_.push_back({w, p, s, static_cast<int8_t>(a), static_cast<int8_t>(d), cut});
  }

  Segment Make(const Piece& k) const {
    const Segment& seg = Seg(k.a, k.s);
    switch (k.cut) {
      case Cut::Partial:
        return Partial(seg, k.d, k.w, k.p);
      case Cut::Rest:
        return Rest(seg, k.d, k.w);
      case Cut::Head:
        return Head(seg, k.d, k.w, k.p);
      case Cut::Whole:
        break;
    }
    return Whole(seg, k.d);
  }

  // Where a piece that runs to its segment's far end (Rest, Whole) ends: a circle left
  // whole by Rest keeps its own end.
  Point FarEndOf(const Piece& k) const {
    const Segment& seg = Seg(k.a, k.s);
    if (k.cut == Cut::Rest && seg.IsCircle()) return Xy(seg.xyEnd);
    return Xy(FarEnd(seg, k.d));
  }

  static void SetXy(std::array<double, 3>& to, Point p) {
    to[0] = p.x;
    to[1] = p.y;
  }
  static Point Xy(const std::array<double, 3>& p) { return {p[0], p[1]}; }
  static double Dist(Point a, Point b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  }

  // The end of a segment ahead in the direction of travel.
  static const std::array<double, 3>& FarEnd(const Segment& seg, int d) {
    return d == 1 ? seg.xyEnd : seg.xyBeg;
  }
  static bool AtFarEnd(const Segment& seg, int d, Point w) {
    const auto& far = FarEnd(seg, d);
    return PointsEqual(w.x, w.y, far[0], far[1], tol::kPoint);
  }

  // A line walked backwards runs the other way.
  static void TurnLine(Segment& piece, const Segment& seg, int d) {
    if (d == -1) {
      piece.Alp[0] = Wrap(seg.Alp[0] + kPi);
      piece.Alp[1] = piece.Alp[0];
    }
  }

  // A new arc from piece.xyBeg to piece.xyEnd about the source's centre, turning tau.
  static void NewArc(Segment& piece, const Segment& seg, int d) {
    piece.SegType = segtype::kArc;
    piece.Rot = static_cast<int16_t>(d * seg.Rot);
    ArcMidPoint(seg.xyCent[0], seg.xyCent[1], piece.xyBeg[0], piece.xyBeg[1], piece.xyEnd[0],
                piece.xyEnd[1], seg.R, piece.Rot, piece.xyMid[0], piece.xyMid[1]);
  }

  // From w to the crossing p found on the segment.
  static Segment Partial(const Segment& seg, int d, Point w, Point p) {
    Segment piece = seg;
    SetXy(piece.xyBeg, w);
    SetXy(piece.xyEnd, p);
    if (seg.IsLine()) {
      piece.L = Dist(p, w);
      TurnLine(piece, seg, d);
    } else {
      NewArc(piece, seg, d);
    }
    return piece;
  }

  // From w to the segment's far end in the direction of travel.
  static Segment Rest(const Segment& seg, int d, Point w) {
    Segment piece = seg;
    if (seg.IsCircle()) return piece;
    SetXy(piece.xyBeg, w);
    if (seg.IsLine()) {
      if (d == -1) SetXy(piece.xyEnd, Xy(seg.xyBeg));
      piece.L = Dist(Xy(piece.xyEnd), w);
      TurnLine(piece, seg, d);
    } else if (AtFarEnd(seg, d, w)) {
      // Nothing is left of the arc: the piece of length 0 is a line, as on a line. An arc
      // from w to an end that rounding put a hair behind it would read as a whole turn.
      SetXy(piece.xyEnd, Xy(FarEnd(seg, d)));
      piece.SegType = segtype::kLine;
      piece.xyCent = {};
      piece.xyMid = {};
      piece.R = 0;
      piece.Rot = 0;
      piece.Distinct = 0;
      piece.L = Dist(Xy(piece.xyEnd), w);
    } else {
      SetXy(piece.xyEnd, Xy(FarEnd(seg, d)));
      NewArc(piece, seg, d);
    }
    return piece;
  }

  // From the segment's near end w to the crossing p.
  static Segment Head(const Segment& seg, int d, Point w, Point p) {
    Segment piece = seg;
    if (seg.IsLine()) {
      if (d == -1) SetXy(piece.xyBeg, Xy(seg.xyEnd));
      SetXy(piece.xyEnd, p);
      piece.L = Dist(p, Xy(piece.xyBeg));
      TurnLine(piece, seg, d);
    } else {
      SetXy(piece.xyBeg, w);
      SetXy(piece.xyEnd, p);
      NewArc(piece, seg, d);
    }
    return piece;
  }

  // The whole segment in the direction of travel.
  static Segment Whole(const Segment& seg, int d) {
    Segment piece = seg;
    if (d == -1) {
      std::swap(piece.xyBeg, piece.xyEnd);
      if (seg.IsLine()) TurnLine(piece, seg, d);
      if (seg.IsArc()) piece.Rot = static_cast<int16_t>(-seg.Rot);
    }
    return piece;
  }

  bool Closes() const {
    return std::abs(p_.x - start_.x) < tol::kPoint && std::abs(p_.y - start_.y) < tol::kPoint;
  }

  // Stands on crossing j: it becomes the current point, and the walk goes on on the other
  // contour at the crossing's segment there.
  void Arrive(int32_t j, int a) {
    Mark(j);
    const Entry& e = entries_[static_cast<size_t>(j)];
    p_ = {e.x, e.y};
    other_ = e.ind[1 - a];
  }

  enum class HalfEnd { Guard, Closed, Over };

  // One half on contour a from the current point on segment s.
  HalfEnd Half(int a, int32_t s) {
    const Contour& A = *cont_[a];
    const Point q = Probe(Seg(a, s), p_);
    const int d = Direction(a, inside_[1 - a].At(q.x, q.y) == -1);
    if (op_ == Op::Add) {
      // A union steps over segment ends it stands on, so that it makes no empty piece; a
      // run of empty segments is passed at most once round.
      for (int32_t step = 0; step < A.NumSegm; ++step) {
        const Segment& seg = Seg(a, s);
        if (d == 1 && PointsEqual(p_.x, p_.y, seg.xyEnd[0], seg.xyEnd[1], tol::kPoint)) {
          s = Cyclic(a, int64_t{s} + 1);
        } else if (d == -1 && PointsEqual(p_.x, p_.y, seg.xyBeg[0], seg.xyBeg[1], tol::kPoint)) {
          s = Cyclic(a, int64_t{s} - 1);
        } else {
          break;
        }
      }
    }
    const Point w = p_;
    const int32_t j = Search(a, s, d, w, false);
    if (j >= 0) {
      Arrive(j, a);
      Lay(Cut::Partial, a, s, d, w, p_);
      if (a == 0 && Closes()) {
        ++n_;
        return HalfEnd::Closed;
      }
    } else {
      Lay(Cut::Rest, a, s, d, w);
      for (;;) {
        if (n_ > guard_) return HalfEnd::Guard;
        ++n_;
        s = Cyclic(a, int64_t{s} + d);
        const Point from = FarEndOf(pieces_.back());
        const int32_t k = Search(a, s, d, from, true);
        if (k >= 0) {
          Arrive(k, a);
          Lay(Cut::Head, a, s, d, from, p_);
          break;
        }
        Lay(Cut::Whole, a, s, d, from);
      }
    }
    if (a == 0) {
      if (n_ > guard_) return HalfEnd::Guard;
      ++n_;
      return HalfEnd::Over;
    }
    ++n_;
    return Closes() ? HalfEnd::Closed : HalfEnd::Over;
  }

  bool WalkOneContour() {
    const auto k = static_cast<int32_t>(first_);
    const Entry& e = entries_[first_];
    start_ = p_ = {e.x, e.y};
    int32_t s = e.ind[0];
    other_ = e.ind[1];
    Mark(k);
    n_ = 0;
    for (;;) {
      if (n_ > guard_) return false;
      for (int a = 0; a < 2; ++a) {
        const HalfEnd end = Half(a, s);
        if (end == HalfEnd::Guard) return false;
        if (end == HalfEnd::Closed) {
          ends_.push_back(pieces_.size());
          return true;
        }
        s = other_;
      }
    }
  }

  Op op_;
  const Contour* cont_[2];
  Inside inside_[2];  // probes against Cont1, Cont2
  ScratchVector<Entry> entries_;                 // the table in its order
  ScratchVector<char> removed_;                  // dropped by an earlier compaction
  ScratchVector<char> takePart_;
  ScratchVector<char> deleted_;
  ScratchVector<int32_t> touched_;  // entries marked in this cycle
  int32_t standing_ = -1;           // the one entry whose TakePart is set
  // The entries of each segment, in table order: those of segment s at
  // entries[start[s] .. start[s + 1]).
  struct BySegment {
    ScratchVector<int32_t> start;
    ScratchVector<int32_t> entries;
    // Over the same ranges, for lines of kSortedFrom crossings or more: the entries by their
    // place along the line, the places, and each line's largest coordinate.
    ScratchVector<int32_t> sorted;
    ScratchVector<double> keys;
    ScratchVector<double> scale;
  };
  static constexpr size_t kSortedFrom = 16;
  BySegment bySegment_[2];
  size_t removedSinceIndex_ = 0;
  size_t first_ = 0;  // no live entry lies before it
  int64_t guard_ = 0;

  Point start_;
  Point p_;
  int32_t other_ = 0;
  int64_t n_ = 0;
  // The pieces of every contour closed so far and of the one being walked; contour k ends
  // before pieces_[ends_[k]].
  ScratchVector<Piece> pieces_;
  ScratchVector<size_t> ends_;
};

// Every result runs counter-clockwise, and its arcs' turning agrees with their mid points.
void Normalise(Contour& c) {
  if (ContourOrientation(c) != 1) ReverseContour(c);
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    Segment& s = c.Segm[static_cast<size_t>(i)];
    if (s.IsCircle()) break;
    if (s.IsArc())
      s.Rot = ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0],
                               s.xyCent[1], s.R);
  }
  RecalcSegmentGeometry(c);
}

bool Run(Op op, const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter, Contours& Conts) {
  com::FaultPoint("boolean");
  CheckOperand(op, Cont1, "Cont1");
  CheckOperand(op, Cont2, "Cont2");
  CheckTable(op, Inter, Cont1, Cont2);

  Walk walk(op, Cont1, Cont2, Inter);
  if (!walk.Run()) {
    // A partial result would pass for a whole one (a union that drops an island), so a
    // walk that gave up hands back nothing.
    IntersTwoCont working;
    walk.WriteWorkingTable(working);
    Inter = std::move(working);
    Conts.Clear();
    return false;
  }
  // Conts may hold an operand; the walk's results are all made before it is written.
  std::vector<Contour> results = std::move(Conts.Cont);
  walk.TakeResults(results);
  for (Contour& c : results) Normalise(c);
  Conts.NumCont = static_cast<int32_t>(results.size());
  Conts.Cont = std::move(results);
  Inter = IntersTwoCont{};
  return true;
}

}  // namespace

bool Boolean2D::BoolAdd(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                        Contours& Conts) const {
  return Run(Op::Add, Cont1, Cont2, Inter, Conts);
}

bool Boolean2D::BoolSubtract(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                             Contours& Conts) const {
  return Run(Op::Subtract, Cont1, Cont2, Inter, Conts);
}

bool Boolean2D::BoolIntersect(const Contour& Cont1, const Contour& Cont2, IntersTwoCont& Inter,
                              Contours& Conts) const {
  return Run(Op::Intersect, Cont1, Cont2, Inter, Conts);
}

}  // namespace geometry
