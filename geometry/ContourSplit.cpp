#include "ContourSplit.h"

#include <cmath>

#include "ContourGeometry.h"
#include "DefineIntersections.h"

namespace geometry {

namespace {

void Refit(Segment& s) {
  if (s.IsLine()) {
    LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    return;
  }
  if (s.IsCircle()) s.SegType = segtype::kArc;
  if (!s.IsArc() || !(s.R > 0)) return;
  const int16_t rot = s.Rot < 0 ? -1 : 1;
  ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, rot,
              s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, rot,
                 s.Alp[0], s.Alp[1]);
  s.Distinct =
      PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0], s.xyMid[1], rot);
}

}  // namespace

Contour ProbeLine(double xb, double yb, double xe, double ye) {
  Contour probe;
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {xb, yb, 0};
  s.xyEnd = {xe, ye, 0};
  LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  probe.AddSegment(s);
  return probe;
}

namespace {

// Which crossing of a probe answers.
enum class ProbeHit { First, Nearest };

size_t PickHit(const IntersTwoCont& inter, ProbeHit pick, double x, double y) {
  size_t best = 0;
  if (pick == ProbeHit::First) return best;
  double bestDistance = std::hypot(inter.xInt[0] - x, inter.yInt[0] - y);
  for (size_t i = 1; i < static_cast<size_t>(inter.NumInt); ++i) {
    const double d = std::hypot(inter.xInt[i] - x, inter.yInt[i] - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Tries the probes in order until one crosses the contour.
bool RunTries(const Contour& cont, double x, double y, const std::vector<ProbeTry>& tries, ProbeHit pick,
              int32_t& segment, double& hx, double& hy) {
  if (cont.NumSegm <= 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  DefineIntersections intersect;
  for (const ProbeTry& t : tries) {
    const double h = t.halfLength, a = t.angle;
    const Contour probe = ProbeLine(x + h * std::cos(a), y + h * std::sin(a), x - h * std::cos(a), y - h * std::sin(a));
    IntersTwoCont inter;
    if (intersect.RunIntersect(cont, probe, inter) && inter.NumInt > 0) {
      const size_t k = PickHit(inter, pick, x, y);
      segment = inter.IndInt1[k];
      hx = inter.xInt[k];
      hy = inter.yInt[k];
      return segment >= 0 && segment < cont.NumSegm;
    }
  }
  return false;
}

// Half-lengths from `first`, ten times longer each round, at a0 and a0 + π/2 (a0 alone with
// BaseOnly), up to the first round longer than `limit`.
std::vector<ProbeTry> GrowingTries(double a0, double first, double limit,
                                   ProbeAngles angles = ProbeAngles::BaseAndNormal) {
  std::vector<ProbeTry> tries;
  if (!(first > 0)) return tries;
  for (double h = first;; h *= 10) {
    tries.push_back({h, a0});
    if (angles == ProbeAngles::BaseAndNormal) tries.push_back({h, a0 + kPi / 2});
    if (h > limit || !std::isfinite(h)) return tries;
  }
}

bool Probe(const Contour& cont, double x, double y, double a0, double first, double limit, ProbeHit pick,
           int32_t& segment, double& hx, double& hy, ProbeAngles angles = ProbeAngles::BaseAndNormal) {
  return RunTries(cont, x, y, GrowingTries(a0, first, limit, angles), pick, segment, hx, hy);
}

// The first half-length of ProbePoint.
constexpr double kFirstProbe = 100 * 1e-6;

}  // namespace

bool ProbePoint(const Contour& cont, double x, double y, double a0, double limit, int32_t& segment,
                double& hx, double& hy, ProbeAngles angles) {
  return Probe(cont, x, y, a0, kFirstProbe, limit, ProbeHit::First, segment, hx, hy, angles);
}

bool ProbeByTries(const Contour& cont, double x, double y, const std::vector<ProbeTry>& tries, int32_t& segment,
                  double& hx, double& hy) {
  return RunTries(cont, x, y, tries, ProbeHit::First, segment, hx, hy);
}

bool ProbeNearest(const Contour& cont, double x, double y, double a0, double firstHalfLength, double limit,
                  int32_t& segment, double& hx, double& hy) {
  return Probe(cont, x, y, a0, firstHalfLength, limit, ProbeHit::Nearest, segment, hx, hy);
}

void MoveSegmentStart(Segment& s, double x, double y) {
  s.xyBeg[0] = x;
  s.xyBeg[1] = y;
  Refit(s);
}

void MoveSegmentEnd(Segment& s, double x, double y) {
  s.xyEnd[0] = x;
  s.xyEnd[1] = y;
  Refit(s);
}

void SplitContourAtPoint(Contour& cont, double x, double y, double a0) {
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!ProbePoint(cont, x, y, a0, 0.5, k, hx, hy)) return;
  SplitSegmentAt(cont, k, hx, hy);
}

void SplitSegmentAt(Contour& c, int32_t k, double x, double y) {
  const Segment& s = c.Segm[k];
  if (PointsEqual(x, y, s.xyBeg[0], s.xyBeg[1]) || PointsEqual(x, y, s.xyEnd[0], s.xyEnd[1]))
    return;
  Segment first = s, second = s;
  MoveSegmentEnd(first, x, y);
  MoveSegmentStart(second, x, y);
  c.Segm.resize(c.NumSegm);
  c.Segm[k] = first;
  c.Segm.insert(c.Segm.begin() + k + 1, second);
  c.NumSegm += 1;
}

namespace {

// Whether (hx, hy) lies near (x, y) by the rule's measure: the distance against a share of
// the segment's chord, or each coordinate against a share of its radius (arc) or length.
bool NearVertex(const Segment& s, double hx, double hy, double x, double y, const PickStartRule& rule) {
  if (rule.measure == SnapMeasure::ChordDistance) {
    const double chord = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    return rule.snapShare * chord > std::hypot(hx - x, hy - y);
  }
  const double near = rule.snapShare * (s.IsArc() ? s.R : s.L);
  return std::abs(hx - x) < near && std::abs(hy - y) < near;
}

}  // namespace

bool StartContourAtPick(Contour& c, const PickCrossing& at, const PickStartRule& rule) {
  if (c.NumSegm <= 0 || at.segment < 0 || at.segment >= c.NumSegm) return true;
  // A crossing on the contour's start (a corner the last segment shares) is its start.
  constexpr double kSamePoint = 1e-6;
  const auto& start = c.Segm[0].xyBeg;
  if (std::abs(at.hx - start[0]) < kSamePoint && std::abs(at.hy - start[1]) < kSamePoint) return false;
  const Segment s = c.Segm[at.segment];
  if (NearVertex(s, at.hx, at.hy, s.xyBeg[0], s.xyBeg[1], rule)) {
    if (at.segment == 0) return false;
    RotateContourToNearestVertex(c, s.xyBeg[0], s.xyBeg[1]);
    return true;
  }
  if (rule.snapToEnd && NearVertex(s, at.hx, at.hy, s.xyEnd[0], s.xyEnd[1], rule)) {
    RotateContourToNearestVertex(c, s.xyEnd[0], s.xyEnd[1]);
    return true;
  }
  if (rule.split == PickSplit::OnlyAtPick &&
      (!PointsEqual(at.hx, at.hy, at.xPick, at.yPick) || !(s.IsLine() || s.IsArc())))
    return true;
  SplitSegmentAt(c, at.segment, at.hx, at.hy);
  RotateContourToNearestVertex(c, at.hx, at.hy);
  return true;
}

}  // namespace geometry
