#include "LoopRestart.h"

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"

namespace entrytie {

namespace {

using geometry::Contour;
using geometry::Segment;

// The search for the segment under a point: half-lengths 2e-5, 2e-4, ... 2, each at
// 0.5 rad and 0.5 + π/2.
constexpr double kFirstSegmentProbe = 20 * 1e-6;
constexpr double kProbeLimit = 0.5;
constexpr double kProbeAngle = 0.5;
// A point this close to a segment end (x and y each) is that end.
constexpr double kBoundary = 1e-6;
// An arc part whose chord is shorter than this is a line.
constexpr double kShortArcChord = 1e-5;
// The probes that find the point on the first or last segment of a loop.
constexpr double kEndProbeStep = 0.001;
constexpr double kLineProbeHalf = 100 * kEndProbeStep;
// The start is kept when the better point lies within this of it (x and y each).
constexpr double kStartKept = 100 * 1e-6;
// Distances nearer than this are no nearer.
constexpr double kNearer = 1e-6;
// The start-point search begins at this distance.
constexpr double kFarAway = 1e7;

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

void FitLine(Segment& s) {
  s.SegType = geometry::segtype::kLine;
  geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
}

void FitArc(Segment& s) {
  const int16_t rot = s.Rot < 0 ? -1 : 1;
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, rot,
                        s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, rot,
                           s.Alp[0], s.Alp[1]);
}

// A part of the split segment `s` from (xb, yb) to (xe, ye).
Segment Part(const Segment& s, double xb, double yb, double xe, double ye) {
  Segment p = s;
  p.xyBeg[0] = xb;
  p.xyBeg[1] = yb;
  p.xyEnd[0] = xe;
  p.xyEnd[1] = ye;
  const double chord = Distance(xb, yb, xe, ye);
  if (s.IsLine()) {
    p.L = chord;  // the direction stays the line's
  } else if (chord < kShortArcChord) {
    FitLine(p);
  } else {
    FitArc(p);
  }
  return p;
}

// Splits segment k at (x, y) into its two parts, unless (x, y) is one of its ends.
bool SplitAt(Contour& c, int32_t k, double x, double y) {
  const Segment s = c.Segm[static_cast<size_t>(k)];
  if (geometry::PointsEqual(x, y, s.xyBeg[0], s.xyBeg[1], kBoundary) ||
      geometry::PointsEqual(x, y, s.xyEnd[0], s.xyEnd[1], kBoundary))
    return false;
  c.Segm.resize(static_cast<size_t>(c.NumSegm));
  c.Segm[static_cast<size_t>(k)] = Part(s, s.xyBeg[0], s.xyBeg[1], x, y);
  c.Segm.insert(c.Segm.begin() + k + 1, Part(s, x, y, s.xyEnd[0], s.xyEnd[1]));
  c.NumSegm += 1;
  return true;
}

void SplitCircle(Contour& c, double x, double y, CircleSplit mode) {
  Segment& circle = c.Segm[0];
  if (mode == CircleSplit::Restart) {
    circle.xyBeg[0] = circle.xyEnd[0] = x;
    circle.xyBeg[1] = circle.xyEnd[1] = y;
    circle.xyMid[0] = 2 * circle.xyCent[0] - x;
    circle.xyMid[1] = 2 * circle.xyCent[1] - y;
    circle.Rot = 1;
    geometry::ArcEndTangents(x, y, x, y, circle.xyCent[0], circle.xyCent[1], circle.R, 1, circle.Alp[0],
                             circle.Alp[1]);
    return;
  }
  Segment first = circle, second = circle;
  first.SegType = second.SegType = geometry::segtype::kArc;
  first.xyEnd[0] = second.xyBeg[0] = x;
  first.xyEnd[1] = second.xyBeg[1] = y;
  FitArc(first);
  FitArc(second);
  c.Segm = {first, second};
  c.NumSegm = 2;
}

// Rotates the loop so that segment k comes first.
void TurnTo(Contour& c, int32_t k) {
  c.Segm.resize(static_cast<size_t>(c.NumSegm));
  std::rotate(c.Segm.begin(), c.Segm.begin() + k, c.Segm.end());
}

int32_t NearestStart(const Contour& c, double x, double y) {
  int32_t best = 0;
  double bestDistance = kFarAway;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    const double d = Distance(x, y, s.xyBeg[0], s.xyBeg[1]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The probe that finds the point of one segment nearest to (x, y): square to a line
// through the point, or from an arc's centre through the point and a little beyond.
Contour EndProbe(const Segment& s, double x, double y) {
  if (s.IsLine()) {
    const double a = s.Alp[0] + geometry::kPi / 2;
    return geometry::ProbeLine(x + kLineProbeHalf * std::cos(a), y + kLineProbeHalf * std::sin(a),
                               x - kLineProbeHalf * std::cos(a), y - kLineProbeHalf * std::sin(a));
  }
  const double dx = x - s.xyCent[0], dy = y - s.xyCent[1];
  const double r = std::hypot(dx, dy);
  const double reach = r + 2 * kEndProbeStep;
  const double ux = r > 0 ? dx / r : 1, uy = r > 0 ? dy / r : 0;
  return geometry::ProbeLine(s.xyCent[0], s.xyCent[1], s.xyCent[0] + reach * ux, s.xyCent[1] + reach * uy);
}

// The crossing of the segment's probe nearest to (x, y) when nearer than `below`.
bool NearerOnSegment(const Segment& s, double x, double y, double below, double& bx, double& by, double& d) {
  Contour one;
  one.AddSegment(s);
  geometry::IntersTwoCont inter;
  if (!geometry::DefineIntersections().RunIntersect(one, EndProbe(s, x, y), inter)) return false;
  bool found = false;
  for (int32_t i = 0; i < inter.NumInt; ++i) {
    const double di = Distance(x, y, inter.xInt[static_cast<size_t>(i)], inter.yInt[static_cast<size_t>(i)]);
    if (di < below) {
      below = d = di;
      bx = inter.xInt[static_cast<size_t>(i)];
      by = inter.yInt[static_cast<size_t>(i)];
      found = true;
    }
  }
  return found;
}

}  // namespace

void SplitSegmentAtPoint(Contour& cont, double x, double y, CircleSplit circle) {
  if (cont.NumSegm < 1 || !std::isfinite(x) || !std::isfinite(y)) return;
  if (cont.Segm[0].IsCircle()) {
    SplitCircle(cont, x, y, circle);
    return;
  }
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!geometry::ProbeNearest(cont, x, y, kProbeAngle, kFirstSegmentProbe, kProbeLimit, k, hx, hy)) return;
  SplitAt(cont, k, x, y);  // the point itself, not where the probe crossed
}

void StartLoopAtPoint(Contour& cont, double x, double y) {
  if (cont.NumSegm < 1 || !std::isfinite(x) || !std::isfinite(y)) return;
  TurnTo(cont, NearestStart(cont, x, y));
  const Segment& first = cont.Segm[0];
  const double sx = first.xyBeg[0], sy = first.xyBeg[1];
  const double d0 = Distance(x, y, sx, sy);
  double bx = sx, by = sy, best1 = d0, best2 = d0;
  NearerOnSegment(first, x, y, d0 - kNearer, bx, by, best1);
  const Segment& last = cont.Segm[static_cast<size_t>(cont.NumSegm) - 1];
  NearerOnSegment(last, x, y, std::min(d0, best1) - kNearer, bx, by, best2);
  if (geometry::PointsEqual(bx, by, sx, sy, kStartKept)) return;
  if (best1 < d0 - kNearer && best1 < best2 - kNearer) {
    if (SplitAt(cont, 0, bx, by)) StartLoopAtPoint(cont, bx, by);
  } else if (best2 < d0 - kNearer && best2 < best1 - kNearer) {
    if (SplitAt(cont, cont.NumSegm - 1, bx, by)) StartLoopAtPoint(cont, bx, by);
  }
}

int16_t LoopOrientation(const Contour& cont) { return geometry::ContourOrientation(cont); }

}  // namespace entrytie
