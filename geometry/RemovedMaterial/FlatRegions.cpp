#include "FlatRegions.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"
#include "Segments.h"

namespace geometry {

namespace {

constexpr double kEps = 1e-5;      // the body tolerance
constexpr double kOverlap = 1e-6;  // box overlap and disc-centre match

using removed::CircleSeg;
using removed::LineSeg;

// The point p scaled about the centre c by k.
std::array<double, 3> Scaled(const std::array<double, 3>& p, const std::array<double, 3>& c,
                             double k) {
  return {c[0] + (p[0] - c[0]) * k, c[1] + (p[1] - c[1]) * k, p[2]};
}

void SetArcTangents(Segment& a) {
  ArcEndTangents(a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.xyCent[0], a.xyCent[1], a.R,
                 a.Rot, a.Alp[0], a.Alp[1]);
  a.Distinct = PointSideOfLine(a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.xyMid[0],
                               a.xyMid[1], a.Rot);
}

Segment OuterArc(const Segment& s, double Ro) {
  Segment o = s;
  double k = Ro / s.R;
  o.xyBeg = Scaled(s.xyBeg, s.xyCent, k);
  o.xyEnd = Scaled(s.xyEnd, s.xyCent, k);
  o.xyMid = Scaled(s.xyMid, s.xyCent, k);
  o.R = Ro;
  SetArcTangents(o);
  return o;
}

void Finish(Contour& c) {
  c.Closed = true;
  c.ConType = RoleText(ContourRole::External);
  c.TakePart = false;
  c.Deleted = false;
  ContourBoundingBox(c);
}

bool Overlap(const Contour& a, const Contour& b) {
  return a.xMax + kOverlap >= b.xMin && a.yMax + kOverlap >= b.yMin &&
         b.xMax + kOverlap >= a.xMin && b.yMax + kOverlap >= a.yMin;
}

bool Inside(const PointIntoContour& pic, const Contour& c, const Contour& probe) {
  return removed::UsedSegments(probe) > 0 &&
         pic.PointInsideContour(c, probe.Segm[0].xyBeg[0], probe.Segm[0].xyBeg[1]) == 1;
}

// Appends c to the list without a copy of its segments.
void Append(Contours& list, Contour&& c) {
  const size_t used = detail::UsedCount(list.NumCont);
  if (used < list.Cont.size()) {
    list.Cont[used] = std::move(c);
  } else {
    list.Cont.resize(used);
    list.Cont.push_back(std::move(c));
  }
  list.NumCont = static_cast<int32_t>(used + 1);
}

struct Box {
  double xMin, yMin, xMax, yMax;
};

Box BoxOf(const Contour& c) {
  return {c.xMin, c.yMin, c.xMax, c.yMax};
}

void EncloseBox(Contour& j, const Contour& p, const Box& old) {
  j.xMax = std::max(old.xMax, p.xMax);
  j.yMax = std::max(old.yMax, p.yMax);
  j.xMin = std::min(old.xMin, p.xMin);
  j.yMin = std::min(old.yMin, p.yMin);
}

// Sorts boolean results: a result whose start lies inside another one is "Internal".
void Classify(Contours& res, const PointIntoContour& pic) {
  for (int32_t i = 0; i < res.NumCont; ++i) res.Cont[i].ConType = RoleText(ContourRole::External);
  for (int32_t i = 0; i < res.NumCont; ++i)
    for (int32_t k = 0; k < res.NumCont; ++k)
      if (k != i && Inside(pic, res.Cont[k], res.Cont[i])) {
        res.Cont[i].ConType = RoleText(ContourRole::Internal);
        break;
      }
}

class RegionBuilder {
 public:
  RegionBuilder(Contours& regions) : regions_(regions) {}

  void Add(const Contour& P) {
    DropMarked();
    bool merged = false;
    int around = 0;  // outlines around the piece that it does not cross
    for (int32_t j = 0; j < regions_.NumCont; ++j) {
      Contour& R = regions_.Cont[j];
      if (R.TakePart || !Overlap(R, P)) continue;
      IntersTwoCont inter;
      if (di_.RunIntersect(R, P, inter)) {
        Contours res;
        bool external = HasRole(R, ContourRole::External);
        bool ok = external ? b2d_.BoolAdd(R, P, inter, res) : b2d_.BoolSubtract(R, P, inter, res);
        if (ok && res.NumCont > 0) {
          merged = true;
          const Box old = BoxOf(regions_.Cont[j]);
          if (external) {
            Classify(res, pic_);
            bool placed = false;
            for (int32_t k = 0; k < res.NumCont; ++k) {
              Contour& c = res.Cont[k];
              c.Closed = true;
              c.TakePart = false;
              if (HasRole(c, ContourRole::External) && !placed) {
                EncloseBox(c, P, old);
                regions_.Cont[j] = std::move(c);
                placed = true;
              } else if (HasRole(c, ContourRole::Internal)) {
                ContourBoundingBox(c);
                Append(regions_, std::move(c));
              }
            }
          } else if (res.NumCont == 1) {
            Contour& c = res.Cont[0];
            Finish(c);
            c.ConType = RoleText(ContourRole::Internal);
            regions_.Cont[j] = std::move(c);
          } else {
            regions_.Cont[j].TakePart = true;
            for (int32_t k = 0; k < res.NumCont; ++k) {
              Contour& c = res.Cont[k];
              Finish(c);
              c.ConType = RoleText(ContourRole::Internal);
              Append(regions_, std::move(c));
            }
          }
        }
        if (MergeAmongThemselves()) break;
        continue;
      }
      Contour& Rj = regions_.Cont[j];
      if (Inside(pic_, P, Rj)) {
        Rj.TakePart = true;
      } else if (Inside(pic_, Rj, P)) {
        ++around;
      }
    }
    // A piece that crosses nothing is covered when it lies inside an odd number of
    // outlines: inside an outer one but not in an island of it (or in an island's own).
    if (around % 2 == 1) merged = true;
    if (!merged) {
      Contour c = P;
      c.ConType = RoleText(ContourRole::External);
      c.TakePart = false;
      Append(regions_, std::move(c));
    }
  }

  // Drops the regions marked as taken in, keeping the others in order, in place.
  void DropMarked() {
    int32_t kept = 0;
    for (int32_t i = 0; i < regions_.NumCont; ++i) {
      if (regions_.Cont[i].TakePart) continue;
      if (kept != i) regions_.Cont[kept] = std::move(regions_.Cont[i]);
      ++kept;
    }
    regions_.Cont.resize(static_cast<size_t>(kept));
    regions_.NumCont = kept;
  }

 private:
  // Unites crossing external regions; true when any crossing pair was found.
  bool MergeAmongThemselves() {
    bool crossing = false;
    for (bool again = true; again && regions_.NumCont > 1;) {
      again = false;
      for (int32_t a = 0; a < regions_.NumCont && !again; ++a) {
        if (regions_.Cont[a].TakePart) continue;
        for (int32_t b = a + 1; b < regions_.NumCont && !again; ++b) {
          if (regions_.Cont[b].TakePart || regions_.Cont[a].TakePart) continue;
          if (!Overlap(regions_.Cont[a], regions_.Cont[b])) continue;
          IntersTwoCont inter;
          if (!di_.RunIntersect(regions_.Cont[a], regions_.Cont[b], inter)) continue;
          crossing = true;
          if (!HasRole(regions_.Cont[a], ContourRole::External) ||
              !HasRole(regions_.Cont[b], ContourRole::External))
            continue;
          Contours res;
          if (!b2d_.BoolAdd(regions_.Cont[a], regions_.Cont[b], inter, res) || res.NumCont == 0)
            continue;
          if (res.NumCont == 1) {
            Contour& c = res.Cont[0];
            Finish(c);
            regions_.Cont[a] = std::move(c);
            regions_.Cont[b].TakePart = true;
            continue;
          }
          regions_.Cont[a].TakePart = true;
          regions_.Cont[b].TakePart = true;
          Classify(res, pic_);
          bool placed = false;
          for (int32_t k = 0; k < res.NumCont; ++k) {
            Contour& c = res.Cont[k];
            std::string type = c.ConType;
            Finish(c);
            c.ConType = type;
            if (type == RoleText(ContourRole::External) && !placed) {
              regions_.Cont[a] = std::move(c);
              placed = true;
            } else if (type == RoleText(ContourRole::Internal)) {
              Append(regions_, std::move(c));
            }
          }
          again = true;
        }
      }
    }
    return crossing;
  }

  Contours& regions_;
  DefineIntersections di_;
  Boolean2D b2d_;
  PointIntoContour pic_;
};

}  // namespace

void SegmentEnvelope(const Segment& Seg, Contour& Env, double D) {
  Env = Contour();
  double r = D / 2 + 2 * kEps;
  if (Seg.IsLine()) {
    double x0 = Seg.xyBeg[0], y0 = Seg.xyBeg[1], L = Seg.L, a = Seg.Alp[0];
    double c = std::cos(a), s = std::sin(a);
    double p1x = x0 + r * s, p1y = y0 - r * c, p2x = x0 + L * c + r * s, p2y = y0 + L * s - r * c;
    double p3x = x0 + L * c - r * s, p3y = y0 + L * s + r * c, p4x = x0 - r * s, p4y = y0 + r * c;
    Segment s1 = LineSeg(p1x, p1y, p2x, p2y);
    s1.L = L;
    s1.Alp[0] = a;
    Segment s3 = LineSeg(p3x, p3y, p4x, p4y);
    s3.L = L;
    s3.Alp[0] = a + kPi > kTwoPi ? a + kPi - kTwoPi : a + kPi;
    Env.AddSegment(s1);
    Env.AddSegment(LineSeg(p2x, p2y, p3x, p3y));
    Env.AddSegment(s3);
    Env.AddSegment(LineSeg(p4x, p4y, p1x, p1y));
  } else if (Seg.IsArc()) {
    double R = Seg.R;
    if (R > r + kEps) {
      double Ro = R + r, Ri = R - r;
      Segment outer = OuterArc(Seg, Ro);
      auto innerEnd = Scaled(Seg.xyEnd, Seg.xyCent, Ri / R),
           innerBeg = Scaled(Seg.xyBeg, Seg.xyCent, Ri / R);
      Env.AddSegment(outer);
      Env.AddSegment(LineSeg(outer.xyEnd[0], outer.xyEnd[1], innerEnd[0], innerEnd[1]));
      Segment inner = Seg;
      inner.xyBeg = innerEnd;
      inner.xyEnd = innerBeg;
      inner.xyMid = Scaled(Seg.xyMid, Seg.xyCent, Ri / R);
      inner.R = Ri;
      inner.Rot = static_cast<int16_t>(-Seg.Rot);
      SetArcTangents(inner);
      Env.AddSegment(inner);
      Env.AddSegment(LineSeg(innerBeg[0], innerBeg[1], outer.xyBeg[0], outer.xyBeg[1]));
    } else if (std::abs(R - r) < kEps) {
      Segment outer = OuterArc(Seg, R + r);
      Env.AddSegment(outer);
      Env.AddSegment(LineSeg(outer.xyEnd[0], outer.xyEnd[1], Seg.xyCent[0], Seg.xyCent[1]));
      Env.AddSegment(LineSeg(Seg.xyCent[0], Seg.xyCent[1], outer.xyBeg[0], outer.xyBeg[1]));
    } else if (R < r - kEps) {
      r = D / 2 + 3 * kEps;
      Contour c1, c2;
      c1.AddSegment(CircleSeg(Seg.xyBeg[0], Seg.xyBeg[1], r));
      c2.AddSegment(CircleSeg(Seg.xyEnd[0], Seg.xyEnd[1], r));
      c1.Closed = c2.Closed = true;
      IntersTwoCont inter;
      if (!DefineIntersections().RunIntersect(c1, c2, inter) || inter.NumInt == 1) return;
      double best = 1e300;
      size_t k = 0;
      for (size_t i = 0; i < static_cast<size_t>(inter.NumInt) && i < inter.xInt.size(); ++i) {
        double dist = std::hypot(inter.xInt[i] - Seg.xyCent[0], inter.yInt[i] - Seg.xyCent[1]);
        if (dist <= best) {
          best = dist;
          k = i;
        }
      }
      Segment outer = OuterArc(Seg, R + r);
      Env.AddSegment(outer);
      Env.AddSegment(LineSeg(outer.xyEnd[0], outer.xyEnd[1], inter.xInt[k], inter.yInt[k]));
      Env.AddSegment(LineSeg(inter.xInt[k], inter.yInt[k], outer.xyBeg[0], outer.xyBeg[1]));
    }
  }
  Env.Closed = Env.NumSegm > 0;
  ContourBoundingBox(Env);
}

void SplitCircles(Contour& cont) {
  Contour out = cont;
  out.Segm.clear();
  out.NumSegm = 0;
  for (size_t i = 0; i < removed::UsedSegments(cont); ++i) {
    const Segment& s = cont.Segm[i];
    if (!s.IsCircle()) {
      out.AddSegment(s);
      continue;
    }
    double xc = s.xyCent[0], yc = s.xyCent[1], R = s.R;
    Segment a = s, b = s;
    a.SegType = b.SegType = segtype::kArc;
    a.xyBeg[0] = xc + R, a.xyBeg[1] = yc, a.xyEnd[0] = xc - R, a.xyEnd[1] = yc, a.xyMid[0] = xc,
    a.xyMid[1] = yc + R;
    b.xyBeg[0] = xc - R, b.xyBeg[1] = yc, b.xyEnd[0] = xc + R, b.xyEnd[1] = yc, b.xyMid[0] = xc,
    b.xyMid[1] = yc - R;
    a.Rot = b.Rot = 1;
    a.Alp[0] = kHalfPi, a.Alp[1] = 3 * kHalfPi;
    b.Alp[0] = 3 * kHalfPi, b.Alp[1] = kHalfPi;
    a.Distinct =
        PointSideOfLine(a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.xyMid[0], a.xyMid[1], 1);
    b.Distinct =
        PointSideOfLine(b.xyBeg[0], b.xyBeg[1], b.xyEnd[0], b.xyEnd[1], b.xyMid[0], b.xyMid[1], 1);
    out.AddSegment(a);
    out.AddSegment(b);
  }
  cont = std::move(out);
}

namespace {

// The pieces of FlatToolRegions: each segment's envelope and a disc at each of its ends.
std::vector<Contour> SweepPieces(const Contour& Cont, double D) {
  std::vector<Contour> pieces;
  // The discs' centres by cells of kOverlap: a centre that matches another lies in its cell
  // or a neighbouring one, so a path's ends are matched without a look at every piece.
  using Cell = std::pair<long long, long long>;
  struct CellHash {
    size_t operator()(const Cell& c) const {
      return std::hash<long long>()(c.first) * 1000003u ^ std::hash<long long>()(c.second);
    }
  };
  std::unordered_map<Cell, std::vector<std::pair<double, double>>, CellHash> discs;
  std::vector<std::pair<double, double>> farDiscs;  // centres beyond any cell's number
  auto addDisc = [&](double x, double y) {
    auto near = [&](const std::pair<double, double>& c) {
      return std::abs(c.first - x) < kOverlap && std::abs(c.second - y) < kOverlap;
    };
    constexpr double kCellLimit = 1e15;
    const double cx = std::floor(x / kOverlap), cy = std::floor(y / kOverlap);
    const bool cellular = std::abs(cx) < kCellLimit && std::abs(cy) < kCellLimit;
    for (const auto& c : farDiscs)
      if (near(c)) return;
    if (cellular) {
      const auto ix = static_cast<long long>(cx), iy = static_cast<long long>(cy);
      for (long long i = ix - 1; i <= ix + 1; ++i)
        for (long long k = iy - 1; k <= iy + 1; ++k)
          if (auto it = discs.find({i, k}); it != discs.end())
            for (const auto& c : it->second)
              if (near(c)) return;
      discs[{ix, iy}].emplace_back(x, y);
    } else {
      farDiscs.emplace_back(x, y);
    }
    Contour disc;
    disc.AddSegment(CircleSeg(x, y, D / 2 + 10 * kEps));
    Finish(disc);
    pieces.push_back(disc);
  };
  for (size_t i = 0; i < removed::UsedSegments(Cont); ++i) {
    Segment s = Cont.Segm[i];
    double xs = s.xyBeg[0], ys = s.xyBeg[1], xe = s.xyEnd[0], ye = s.xyEnd[1];
    if (s.IsLine()) {
      double a = s.Alp[0];
      s.xyBeg[0] = xs + kEps * std::cos(a);
      s.xyBeg[1] = ys + kEps * std::sin(a);
      s.xyEnd[0] = xe - kEps * std::cos(a);
      s.xyEnd[1] = ye - kEps * std::sin(a);
      s.L -= 2 * kEps;
    } else if (s.IsArc()) {
      double xc = s.xyCent[0], yc = s.xyCent[1], R = s.R, delta = kEps / R;
      double al = AngleFromSinCos((ys - yc) / R, (xs - xc) / R) + (s.Rot == 1 ? delta : -delta);
      double be = AngleFromSinCos((ye - yc) / R, (xe - xc) / R) + (s.Rot == 1 ? -delta : delta);
      s.xyBeg[0] = xc + R * std::cos(al);
      s.xyBeg[1] = yc + R * std::sin(al);
      s.xyEnd[0] = xc + R * std::cos(be);
      s.xyEnd[1] = yc + R * std::sin(be);
      ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], xc, yc, R, s.Rot, s.Alp[0],
                     s.Alp[1]);
    }
    Contour env;
    SegmentEnvelope(s, env, D);
    if (env.NumSegm <= 2) continue;
    Finish(env);
    pieces.push_back(env);
    addDisc(xs, ys);
    addDisc(xe, ye);
  }
  return pieces;
}

// Raised inside SweptRegions when it is told to stop.
struct Stopped {};

// Pieces united one by one into a region list that grows with them.
void UniteInTurn(const std::vector<Contour>& pieces, size_t lo, size_t hi, Contours& regions,
                 const std::function<bool()>& stop = {}) {
  RegionBuilder builder(regions);
  for (size_t i = lo; i < hi; ++i) {
    if (stop && stop()) throw Stopped();
    builder.Add(pieces[i]);
  }
  builder.DropMarked();
}

// Pieces up to this many are united in turn; more are halved.
constexpr size_t kInTurn = 24;

// The union of pieces[lo, hi) by halves: each half's regions, then the regions of one half
// added to the other's. An island of the added half stays an island when it meets nothing
// of the other half; otherwise that half's pieces are added one by one instead. The halves
// of the first `split` divisions are found side by side, the second on a thread of its own
// (or after the first, when no thread can be had).
void UniteByHalves(const std::vector<Contour>& pieces, size_t lo, size_t hi, Contours& out,
                   const std::function<bool()>& stop, int split = 0) {
  out.Clear();
  if (hi - lo <= kInTurn) {
    out.AddContour(pieces[lo]);
    UniteInTurn(pieces, lo + 1, hi, out, stop);
    return;
  }
  size_t mid = lo + (hi - lo) / 2;
  Contours first, second;
  if (split > 0) {
    // The future waits for its half on every way out, a throw of this thread's half too.
    auto other = std::async(std::launch::async | std::launch::deferred,
                            [&] { UniteByHalves(pieces, mid, hi, second, stop, split - 1); });
    UniteByHalves(pieces, lo, mid, first, stop, split - 1);
    other.get();
  } else {
    UniteByHalves(pieces, lo, mid, first, stop);
    UniteByHalves(pieces, mid, hi, second, stop);
  }
  auto islands = [](const Contours& c) {
    for (int32_t i = 0; i < c.NumCont; ++i)
      if (HasRole(c.Cont[i], ContourRole::Internal)) return true;
    return false;
  };
  // The half without islands is the one added, when there is one.
  bool swap = islands(second) && !islands(first);
  Contours& seed = swap ? second : first;
  const Contours& added = swap ? first : second;
  size_t addedLo = swap ? lo : mid, addedHi = swap ? mid : hi;
  std::vector<Contour> kept;
  bool alone = true;
  for (int32_t i = 0; i < added.NumCont && alone; ++i) {
    const Contour& c = added.Cont[i];
    if (!HasRole(c, ContourRole::Internal)) continue;
    for (int32_t k = 0; k < seed.NumCont && alone; ++k) alone = !Overlap(seed.Cont[k], c);
    kept.push_back(c);
  }
  out = std::move(seed);
  if (!alone) {
    UniteInTurn(pieces, addedLo, addedHi, out, stop);
    return;
  }
  {
    RegionBuilder builder(out);
    for (int32_t i = 0; i < added.NumCont; ++i) {
      if (stop && stop()) throw Stopped();
      if (!HasRole(added.Cont[i], ContourRole::Internal)) builder.Add(added.Cont[i]);
    }
    builder.DropMarked();
  }
  for (Contour& c : kept) Append(out, std::move(c));
}

// The area a closed outline of lines, arcs and circles encloses, and its length.
struct Measure {
  double area = 0, length = 0;
};

Measure MeasureOf(const Contour& c) {
  Measure m;
  double twice = 0;
  for (size_t i = 0; i < removed::UsedSegments(c); ++i) {
    const Segment& s = c.Segm[i];
    if (s.IsCircle()) return {kPi * s.R * s.R, kTwoPi * s.R};
    twice += s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1];
    if (!s.IsArc()) {
      m.length += std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
      continue;
    }
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    double sweep = std::fmod((s.Rot == 1 ? a1 - a0 : a0 - a1) + 2 * kTwoPi, kTwoPi);
    if (sweep < 1e-12) sweep = kTwoPi;
    twice += (s.Rot == 1 ? 1 : -1) * s.R * s.R * (sweep - std::sin(sweep));
    m.length += s.R * sweep;
  }
  m.area = std::abs(twice) / 2;
  return m;
}

// The outline's area within `grow` of it: one outer outline and the islands inside it, each
// closed, holding at least the outline's area and no more than its area, its length times
// grow and a disc of radius grow (what an outward offset can add). False for anything else.
bool GrownOutline(const Contour& outline, double grow, Contours& grown) {
  if (!HasRole(outline, ContourRole::External) || removed::UsedSegments(outline) == 0)
    return false;
  if (!CreateOffset().RunOffset(outline, RoleText(ContourRole::External), grow, "", 1, grown))
    return false;
  int outers = 0;
  double area = 0;
  for (int32_t i = 0; i < grown.NumCont; ++i) {
    Contour& c = grown.Cont[i];
    const bool outer = HasRole(c, ContourRole::External);
    if (!c.Closed || removed::UsedSegments(c) == 0 ||
        !(outer || HasRole(c, ContourRole::Internal)))
      return false;
    outers += outer ? 1 : 0;
    area += (outer ? 1 : -1) * MeasureOf(c).area;
    c.TakePart = false;
    c.Deleted = false;
    ContourBoundingBox(c);
  }
  const Measure before = MeasureOf(outline);
  const double slack = 1e-9 * (before.area + before.length * grow + kPi * grow * grow) + 1e-12;
  return outers == 1 && grown.Cont[0].ConType == RoleText(ContourRole::External) &&
         area >= before.area - slack &&
         area <= before.area + before.length * grow + kPi * grow * grow + slack;
}

}  // namespace

bool SameEnvelopes(const Contour& Cont, double D0, double D1) {
  // An arc's envelope changes its kind where the tool's padded radius D / 2 + 2·kEps comes
  // within kEps of the arc's radius; one more kEps either way keeps off those thresholds.
  const double lo = std::min(D0, D1) / 2;
  const double hi = std::max(D0, D1) / 2 + 4 * kEps;
  for (size_t i = 0; i < removed::UsedSegments(Cont); ++i) {
    const Segment& s = Cont.Segm[i];
    if ((s.IsArc() || s.IsCircle()) && !(s.R < lo || s.R > hi)) return false;
  }
  return true;
}

bool GrownRegions(const Contours& base, double grow, Contours& Regions) {
  Regions.Clear();
  if (!std::isfinite(grow) || grow < 0 || base.NumCont <= 0) return false;
  for (int32_t i = 0; i < base.NumCont; ++i)
    if (!HasRole(base.Cont[i], ContourRole::External) || removed::UsedSegments(base.Cont[i]) == 0)
      return false;
  if (grow < kLeastGrowth) {
    Regions = base;
    return true;
  }
  try {
    for (int32_t i = 0; i < base.NumCont; ++i) {
      Contours grown;
      if (!GrownOutline(base.Cont[i], grow, grown)) {
        Regions.Clear();
        return false;
      }
      // The outline's islands are kept as they are only where nothing else is near them.
      for (int32_t k = 1; k < grown.NumCont; ++k)
        for (int32_t j = 0; j < Regions.NumCont; ++j)
          if (Overlap(Regions.Cont[j], grown.Cont[k])) {
            Regions.Clear();
            return false;
          }
      {
        RegionBuilder builder(Regions);
        builder.Add(grown.Cont[0]);
        builder.DropMarked();
      }
      for (int32_t k = 1; k < grown.NumCont; ++k) Append(Regions, std::move(grown.Cont[k]));
    }
  } catch (const std::exception&) {  // a boolean that raises leaves it to the path's union
    Regions.Clear();
    return false;
  }
  return Regions.NumCont > 0;
}

void FlatToolRegions(const Contour& Cont, Contours& Regions, double D) {
  Regions.Clear();
  std::vector<Contour> pieces = SweepPieces(Cont, D);
  if (pieces.empty()) {
    Regions.AddContour(Contour());
    return;
  }
  Regions.AddContour(pieces.front());
  UniteInTurn(pieces, 1, pieces.size(), Regions);
}

bool SweptRegions(const Contour& Cont, Contours& Regions, double D,
                  const std::function<bool()>& stop, int split) {
  Regions.Clear();
  std::vector<Contour> pieces = SweepPieces(Cont, D);
  if (pieces.empty()) {
    Regions.AddContour(Contour());
    return true;
  }
  try {
    UniteByHalves(pieces, 0, pieces.size(), Regions, stop, std::clamp(split, 0, kMostSplits));
  } catch (const Stopped&) {
    Regions.Clear();
    return false;
  }
  return true;
}

}  // namespace geometry
