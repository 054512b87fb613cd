// Curves given as rational Bézier pieces, as tangent-continuous arcs and lines.
//
// 1. Each piece is fitted with a biarc: two arcs from its start to its end that touch
//    the curve's tangents at both ends and each other where they meet.
// 2. Where the biarc strays from the curve by more than half the accuracy (measured at
//    points of the curve close enough that it cannot stray farther between them), or
//    either arc would turn by more than a quarter turn, the piece is halved at its
//    middle (de Casteljau) and each half fitted again.
// 3. Pieces shorter than the least edge are folded into their neighbour, and a curve
//    whose ends meet gets a contour whose ends are the same point.
// The arcs of one piece share the curve's tangents, so the contour turns only where the
// curve itself has a corner. The cost grows with the number of arcs, not with the size.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"
#include "InitializeContourInternal.h"
#include "Nurbs.h"

namespace geometry::init {

namespace {

// An arc whose tangent turns by less than this (radians, from its start to its chord)
// is taken as the line of its chord: it strays from it by a ten-millionth of its length.
constexpr double kStraight = 1e-7;
// Neither arc of a biarc turns by more than a quarter turn.
constexpr double kMostHalfSweep = kPi / 4;
// Halvings of one piece before it is taken as the line of its chord.
constexpr int kMaxDepth = 40;
// Curve points a biarc is measured at: at least this many, at most the other.
constexpr int kLeastSamples = 16;
constexpr int kMostSamples = 1024;
// Ends within this share of the curve's size are the same point.
constexpr double kSamePoint = 1e-12;
// No fit is asked to be finer than this share of the curve's size: below it rounding
// decides, and a piece would be halved forever.
constexpr double kFinestShare = 1e-9;
// The most curve points measured for one curve, far beyond what any machined curve needs:
// a fixed allowance and a share for each piece, so that the work stays within a bound of
// the curve's own size. A curve asking for more (an accuracy its drawing cannot mean) is
// not fitted with arcs.
constexpr long long kMostSamplesPerCurve = 1000000;
constexpr long long kMostSamplesPerPiece = 20000;

// Thrown inside the fitter when a curve has used up its allowance.
struct OverAllowance {};
// The farthest a control point may lie from the origin: the fit squares distances, and
// beyond this their squares overflow, every piece fails its measure and is halved until
// the allowance is used up.
constexpr double kFarthest = 1e150;

struct V {
  double x = 0, y = 0;
};
V operator+(V a, V b) {
  return {a.x + b.x, a.y + b.y};
}
V operator-(V a, V b) {
  return {a.x - b.x, a.y - b.y};
}
V operator*(double k, V a) {
  return {k * a.x, k * a.y};
}
double Dot(V a, V b) {
  return a.x * b.x + a.y * b.y;
}
double Cross(V a, V b) {
  return a.x * b.y - a.y * b.x;
}
double Norm(V a) {
  return std::hypot(a.x, a.y);
}

// A rational Bézier piece in the plane, in homogeneous coordinates (x·w, y·w, w).
struct H {
  double x, y, w;
};
using Piece = std::vector<H>;

V Project(const H& h) {
  return {h.x / h.w, h.y / h.w};
}
H Lerp(const H& a, const H& b, double f) {
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.w + f * (b.w - a.w)};
}

V PointAt(const Piece& b, double t) {
  std::array<H, host::kMaxNurbsDegree + 1> d;
  const size_t n = b.size();
  std::copy(b.begin(), b.end(), d.begin());
  for (size_t r = 1; r < n; ++r)
    for (size_t j = 0; j + r < n; ++j) d[j] = Lerp(d[j], d[j + 1], t);
  return Project(d[0]);
}

// The halves of a piece at its middle: the left half's points are the first of every
// level, the right half's the last.
std::pair<Piece, Piece> Halve(Piece b) {
  const size_t n = b.size();
  Piece left(n), right(n);
  for (size_t r = 0; r < n; ++r) {
    left[r] = b.front();
    right[n - 1 - r] = b.back();
    for (size_t j = 0; j + 1 < b.size(); ++j) b[j] = Lerp(b[j], b[j + 1], 0.5);
    b.pop_back();
  }
  return {std::move(left), std::move(right)};
}

// The curve's unit tangent at the start of a piece: towards the first control point that
// differs from the start (the derivative vanishes where control points repeat, but the
// direction is the one of the next distinct point). None when all points coincide.
std::optional<V> StartTangent(const Piece& b, double same) {
  const V p0 = Project(b.front());
  for (size_t i = 1; i < b.size(); ++i) {
    V d = Project(b[i]) - p0;
    double len = Norm(d);
    if (len > same) return (1 / len) * d;
  }
  return std::nullopt;
}
std::optional<V> EndTangent(const Piece& b, double same) {
  Piece r(b.rbegin(), b.rend());
  auto t = StartTangent(r, same);
  if (t) t = -1.0 * *t;
  return t;
}

// A line or an arc given by its start, its tangent there and its end.
struct Step {
  V a, ta, b;
};

// What an arc from a along ta to b is: its turn from ta to the chord (positive to the
// left), its centre and radius; a line when the turn is below kStraight.
struct ArcShape {
  bool line = true;
  double turn = 0;
  V centre;
  double R = 0;
};
ArcShape Shape(const Step& s) {
  ArcShape out;
  V c = s.b - s.a;
  double len = Norm(c);
  if (!(len > 0)) return out;
  out.turn = std::atan2(Cross(s.ta, c), Dot(s.ta, c));
  if (std::fabs(out.turn) < kStraight) return out;
  out.line = false;
  double signedR = len / (2 * std::sin(out.turn));
  out.centre = s.a + signedR * V{-s.ta.y, s.ta.x};
  out.R = std::fabs(signedR);
  return out;
}

double DistanceToStep(V q, const Step& s, const ArcShape& sh) {
  if (sh.line) {
    V d = s.b - s.a;
    double l2 = Dot(d, d);
    double f = l2 > 0 ? std::clamp(Dot(q - s.a, d) / l2, 0.0, 1.0) : 0.0;
    return Norm(q - (s.a + f * d));
  }
  // Within the sweep (twice the turn, in the turn's direction): the distance to the
  // circle; else the distance to the nearer end.
  V r0 = s.a - sh.centre, rq = q - sh.centre;
  double from = std::atan2(Cross(r0, rq), Dot(r0, rq));
  if (sh.turn < 0) from = -from;
  if (from < 0) from += kTwoPi;
  if (from <= 2 * std::fabs(sh.turn)) return std::fabs(Norm(rq) - sh.R);
  return std::min(Norm(q - s.a), Norm(q - s.b));
}

// The biarc from p0 along t0 to p1 along t1 whose two tangent legs are equally long.
// None when the tangents allow no such biarc (both alike and pointing back).
std::optional<std::array<Step, 2>> MakeBiarc(V p0, V t0, V p1, V t1) {
  const V v = p1 - p0;
  const double vv = Dot(v, v);
  const double a = 2 * (1 - Dot(t0, t1)), b = Dot(v, t0 + t1);
  // The leg d solves a·d² + 2·b·d − |v|² = 0; this form stays exact as a goes to 0.
  const double den = b + std::sqrt(std::max(0.0, b * b + a * vv));
  if (!(den > 1e-12 * std::sqrt(vv))) return std::nullopt;
  const double d = vv / den;
  if (!std::isfinite(d) || !(d > 0)) return std::nullopt;
  const V q0 = p0 + d * t0, q1 = p1 - d * t1, joint = 0.5 * (q0 + q1);
  V tj = q1 - q0;
  const double lj = Norm(tj);
  tj = lj > 0 ? (1 / lj) * tj : t0;
  return std::array<Step, 2>{Step{p0, t0, joint}, Step{joint, tj, p1}};
}

class Fitter {
 public:
  Fitter(double tolerance, double minEdge, double size, long long allowance)
      : tolerance_(std::max(tolerance, kFinestShare * std::max(1.0, size))),
        allowed_(tolerance_ / 2), minEdge_(minEdge), same_(kSamePoint * std::max(1.0, size)),
        allowance_(allowance) {}

  void Fit(const Piece& b, int depth) {
    // Every piece costs at least what its least measure would, so that pieces taken as
    // their chords without measuring still use up the allowance.
    allowance_ -= kLeastSamples;
    if (allowance_ < 0) throw OverAllowance{};
    const V p0 = Project(b.front()), p1 = Project(b.back());
    auto t0 = StartTangent(b, same_), t1 = EndTangent(b, same_);
    if (!t0 || !t1) return;  // the piece is a single point
    double hull = 0;
    for (size_t i = 1; i < b.size(); ++i) hull += Norm(Project(b[i]) - Project(b[i - 1]));
    // A piece no longer than the least edge (about a cusp) is the line of its chord: the
    // curve lies within its control points' hull.
    if (hull <= minEdge_) {
      Add(Step{p0, p1 - p0, p1});
      return;
    }
    if (Norm(p1 - p0) > same_ && depth < kMaxDepth) {
      if (auto biarc = MakeBiarc(p0, *t0, p1, *t1); biarc && Fits(b, *biarc)) {
        // Two lines of one biarc run along its chord: they are one line.
        if (Shape((*biarc)[0]).line && Shape((*biarc)[1]).line) {
          Add(Step{p0, *t0, p1});
        } else {
          Add((*biarc)[0]);
          Add((*biarc)[1]);
        }
        return;
      }
    } else if (depth >= kMaxDepth) {
      // Forty halvings leave a piece far below any accuracy: its chord stands for it.
      Add(Step{p0, p1 - p0, p1});
      return;
    }
    auto [left, right] = Halve(b);
    Fit(left, depth + 1);
    Fit(right, depth + 1);
  }

  // The steps made, the first starting at `start` and the last ending at `end` exactly.
  std::vector<Step> Finish(V start, V end) {
    if (steps_.empty()) {
      if (Norm(end - start) > minEdge_) steps_.push_back({start, end - start, end});
      return std::move(steps_);
    }
    steps_.front().a = start;
    steps_.back().b = end;
    if (steps_.size() > 1 && Norm(steps_.back().b - steps_.back().a) <= minEdge_) {
      V last = steps_.back().b;
      steps_.pop_back();
      steps_.back().b = last;
    }
    // A curve no longer than the least edge gives no segment, as its polyline would not.
    if (steps_.size() == 1 && Norm(steps_.back().b - steps_.back().a) <= minEdge_) steps_.clear();
    return std::move(steps_);
  }

 private:
  // Whether the biarc keeps within half the accuracy of the piece at points so close
  // that the two cannot part farther between them, and neither arc turns too far.
  bool Fits(const Piece& b, const std::array<Step, 2>& biarc) {
    ArcShape s0 = Shape(biarc[0]), s1 = Shape(biarc[1]);
    if (std::fabs(s0.turn) > kMostHalfSweep || std::fabs(s1.turn) > kMostHalfSweep) return false;
    // Between points h apart a curve of radius ρ parts from an arc close to it by about
    // h²/(8ρ) more: with h = sqrt(ρ·accuracy) that stays within an eighth of it.
    double radius = 1e300;
    for (const ArcShape* s : {&s0, &s1})
      if (!s->line) radius = std::min(radius, s->R);
    double hull = 0;
    for (size_t i = 1; i < b.size(); ++i) hull += Norm(Project(b[i]) - Project(b[i - 1]));
    double spacing = std::sqrt(radius * tolerance_);
    double want = std::ceil(hull / spacing);
    int n = std::clamp(static_cast<int>(std::min(want, double(kMostSamples))),
                       std::max(kLeastSamples, 4 * static_cast<int>(b.size())), kMostSamples);
    allowance_ -= n;
    if (allowance_ < 0) throw OverAllowance{};
    for (int k = 1; k < n; ++k) {
      V q = PointAt(b, static_cast<double>(k) / n);
      double d = std::min(DistanceToStep(q, biarc[0], s0), DistanceToStep(q, biarc[1], s1));
      if (!(d <= allowed_)) return false;
    }
    return true;
  }

  // A step shorter than the least edge is folded into the one before it, whose end moves
  // to its end; before the first step it is dropped (Finish starts the first step at the
  // curve's start).
  void Add(Step s) {
    if (!steps_.empty()) s.a = steps_.back().b;
    if (Norm(s.b - s.a) <= minEdge_) {
      if (!steps_.empty()) steps_.back().b = s.b;
      return;
    }
    steps_.push_back(s);
  }

  double tolerance_, allowed_, minEdge_, same_;
  long long allowance_;
  std::vector<Step> steps_;
};

Segment ToSegment(const Step& s) {
  Segment out;
  out.xyBeg = {s.a.x, s.a.y, 0};
  out.xyEnd = {s.b.x, s.b.y, 0};
  ArcShape sh = Shape(s);
  if (sh.line) {
    out.SegType = segtype::kLine;
    double a = 0;
    LineLengthAngle(s.a.x, s.a.y, s.b.x, s.b.y, out.L, a);
    out.Alp[0] = out.Alp[1] = a;
    return out;
  }
  out.SegType = segtype::kArc;
  out.xyCent = {sh.centre.x, sh.centre.y, 0};
  out.R = sh.R;
  out.Rot = sh.turn > 0 ? 1 : -1;
  // The middle of the arc lies off the middle of its chord, away from the centre.
  V chordMid = 0.5 * (s.a + s.b), out0 = chordMid - sh.centre;
  double l = Norm(out0);
  V mid = l > 0 ? sh.centre + (sh.R / l) * out0 : chordMid;
  out.xyMid = {mid.x, mid.y, 0};
  out.Distinct = PointSideOfLine(s.a.x, s.a.y, s.b.x, s.b.y, mid.x, mid.y, out.Rot);
  ArcEndTangents(s.a.x, s.a.y, s.b.x, s.b.y, sh.centre.x, sh.centre.y, sh.R, out.Rot, out.Alp[0],
                 out.Alp[1]);
  return out;
}

}  // namespace

std::vector<Segment> FitBiarcs(const std::vector<host::RationalBezier>& pieces, double tolerance,
                               double minEdge) {
  if (auto fitted = TryFitBiarcs(pieces, tolerance, minEdge)) return std::move(*fitted);
  throw com::ComError(com::E_INVALIDARG,
                      "the curve needs more arcs than any machined curve to keep its accuracy",
                      ids::kInitializeContour.progId);
}

std::optional<std::vector<Segment>> TryFitBiarcs(const std::vector<host::RationalBezier>& pieces,
                                                 double tolerance, double minEdge) {
  std::vector<Segment> out;
  if (pieces.empty()) return out;
  if (!(tolerance > 0) || !std::isfinite(tolerance))
    throw com::ComError(com::E_INVALIDARG, "the curve's accuracy is not a positive number",
                        ids::kInitializeContour.progId);
  double size = 0;
  for (const auto& p : pieces)
    for (const auto& q : p.control) {
      if (!(std::fabs(q.x) <= kFarthest && std::fabs(q.y) <= kFarthest))
        throw com::ComError(com::E_INVALIDARG,
                            "the curve has a point farther than 1e150 from the origin, or one "
                            "that is not a number",
                            ids::kInitializeContour.progId);
      size = std::max({size, std::fabs(q.x), std::fabs(q.y)});
    }
  Fitter fit(tolerance, minEdge, size,
             kMostSamplesPerCurve + kMostSamplesPerPiece * static_cast<long long>(pieces.size()));
  try {
    for (const auto& p : pieces) {
    if (p.control.size() < 2 || p.control.size() > host::kMaxNurbsDegree + 1 ||
        p.weights.size() != p.control.size())
      continue;
    Piece b;
    for (size_t i = 0; i < p.control.size(); ++i)
      b.push_back({p.control[i].x * p.weights[i], p.control[i].y * p.weights[i], p.weights[i]});
    fit.Fit(b, 0);
    }
  } catch (const OverAllowance&) {
    return std::nullopt;
  }
  const host::Point3 &f = pieces.front().control.front(), &l = pieces.back().control.back();
  V start{f.x, f.y}, end{l.x, l.y};
  // A curve that closes on itself gets a contour that does.
  if (Norm(end - start) <= kSamePoint * std::max(1.0, size)) end = start;
  for (const Step& s : fit.Finish(start, end)) out.push_back(ToSegment(s));
  return out;
}

}  // namespace geometry::init
