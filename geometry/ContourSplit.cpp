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

bool ProbePoint(const Contour& cont, double x, double y, double a0, double limit, int32_t& segment,
                double& hx, double& hy, ProbeAngles angles) {
  if (cont.NumSegm <= 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  DefineIntersections intersect;
  for (double h = 100 * 1e-6;; h *= 10) {
    for (double a : {a0, a0 + kPi / 2}) {
      if (a != a0 && angles == ProbeAngles::BaseOnly) break;
      Contour probe;
      Segment s;
      s.SegType = segtype::kLine;
      s.xyBeg = {x + h * std::cos(a), y + h * std::sin(a), 0};
      s.xyEnd = {x - h * std::cos(a), y - h * std::sin(a), 0};
      LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
      s.Alp[1] = s.Alp[0];
      probe.AddSegment(s);
      IntersTwoCont inter;
      if (intersect.RunIntersect(cont, probe, inter) && inter.NumInt > 0) {
        segment = inter.IndInt1[0];
        hx = inter.xInt[0];
        hy = inter.yInt[0];
        return segment >= 0 && segment < cont.NumSegm;
      }
    }
    if (h > limit) return false;
  }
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
