// Lengths along a side contour and the stretch a border covers.
#include "BorderStretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "ContourSplit.h"

namespace geometry {

namespace {

// A segment start or end this close (in length) to a wanted length is that point.
constexpr double kLengthSnap = 1e-4;
// A direction this close to the start direction is the start (sine and cosine each).
constexpr double kStartAngle = 1e-6;
// The first probe's angle of the length search.
constexpr double kFirstLengthAngle = kPi / 6.5;
// The probes of the stretch: from 1e-4 at 0 and π/2, ten times longer each round, up to
// the first round longer than this.
constexpr double kStretchProbeLimit = 0.2;

// (1e-4, π/6.5), then (1e-3 ... 1) at 0 and π/2.
const std::vector<ProbeTry>& LengthTries() {
  static const std::vector<ProbeTry> tries = [] {
    std::vector<ProbeTry> t = {{1e-4, kFirstLengthAngle}};
    for (double h : {1e-3, 1e-2, 0.1, 1.0}) {
      t.push_back({h, 0});
      t.push_back({h, kPi / 2});
    }
    return t;
  }();
  return tries;
}

// The probes of the side milling command's length and out segment: from 1e-4 at the base
// angle and a quarter turn on, ten times longer each round, up to the first round longer
// than the bound.
constexpr double kPositionProbeAngle = 0.7;
constexpr double kPositionProbeLimit = 0.5;
constexpr double kOutSegmentProbeAngle = 0.5;
constexpr double kOutSegmentProbeLimit = 0.2;

// The way along one segment from its start to (x, y), a point on it.
double AlongSegment(const Segment& s, double x, double y) {
  if (s.IsLine()) return std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]);
  const double r = std::fabs(s.R);
  if (!(r > 0)) return 0;
  const double cx = s.xyCent[0], cy = s.xyCent[1];
  const double ux = (s.xyBeg[0] - cx) / r, uy = (s.xyBeg[1] - cy) / r;
  const double sinT = ((y - cy) * ux - (x - cx) * uy) / r;
  const double cosT = ((y - cy) * uy + (x - cx) * ux) / r;
  double theta = AngleFromSinCos(sinT, cosT);
  if (s.Rot == -1) theta = kTwoPi - theta;
  if (std::fabs(sinT) < kStartAngle && std::fabs(cosT - 1) < kStartAngle) theta = 0;
  return theta * r;
}

// The contour turned so that segment k comes first.
void Rotate(Contour& c, int32_t k) {
  c.Segm.resize(static_cast<size_t>(c.NumSegm));
  if (k > 0 && k < c.NumSegm) std::rotate(c.Segm.begin(), c.Segm.begin() + k, c.Segm.end());
}

// The stretch from B to E on segments 0 ... j of the turned contour. When both lie on
// segment 0 with E behind B, the way from B to E goes round the whole contour: segment 0
// from B, every other segment, and segment 0 again up to E.
Contour Assemble(const Contour& side, int32_t j, double xB, double yB, double xE, double yE) {
  Contour stretch = side;
  stretch.ClearSegments();
  const Segment& first = side.Segm[0];
  const bool roundTheLoop =
      j == 0 && side.NumSegm > 1 && AlongSegment(first, xE, yE) < AlongSegment(first, xB, yB) - tol::kPoint;
  const int32_t last = roundTheLoop ? side.NumSegm : j;
  for (int32_t m = 0; m <= last; ++m) stretch.AddSegment(side.Segm[static_cast<size_t>(m % side.NumSegm)]);
  MoveSegmentStart(stretch.Segm[0], xB, yB);
  MoveSegmentEnd(stretch.Segm[static_cast<size_t>(stretch.NumSegm - 1)], xE, yE);
  // An end found at a segment boundary may leave its trimmed piece without length (B at
  // the end of its segment, E at the start of its own): that piece is dropped.
  auto empty = [](const Segment& s) { return PointsEqual(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], tol::kPoint); };
  stretch.Segm.resize(static_cast<size_t>(stretch.NumSegm));
  if (stretch.NumSegm > 1 && empty(stretch.Segm.back())) {
    stretch.Segm.pop_back();
    --stretch.NumSegm;
  }
  if (stretch.NumSegm > 1 && empty(stretch.Segm.front())) {
    stretch.Segm.erase(stretch.Segm.begin());
    --stretch.NumSegm;
  }
  return stretch;
}

}  // namespace

double ContourLength(Contour& cont) {
  double total = 0;
  for (int32_t k = 0; k < cont.NumSegm; ++k) {
    Segment& s = cont.Segm[static_cast<size_t>(k)];
    const double R = std::fabs(s.R);
    if (s.IsCircle()) {
      s.L = kTwoPi * R;
    } else if (s.IsArc() && R > 0) {
      const double bx = s.xyBeg[0] - s.xyCent[0], by = s.xyBeg[1] - s.xyCent[1];
      const double ex = s.xyEnd[0] - s.xyCent[0], ey = s.xyEnd[1] - s.xyCent[1];
      double a = AngleFromSinCos((bx * ey - by * ex) / (s.R * s.R), (bx * ex + by * ey) / (s.R * s.R));
      if (s.Rot == -1) a = kTwoPi - a;
      s.L = a * R;
    }
    total += s.L;
  }
  return total;
}

void PointAtLength(const Contour& cont, double length, double& x, double& y) {
  double before = 0;
  for (int32_t k = 0; k < cont.NumSegm; ++k) {
    const Segment& s = cont.Segm[static_cast<size_t>(k)];
    if (std::fabs(before - length) < kLengthSnap) {
      x = s.xyBeg[0];
      y = s.xyBeg[1];
      return;
    }
    const double after = before + s.L;
    if (std::fabs(after - length) < kLengthSnap) {
      x = s.xyEnd[0];
      y = s.xyEnd[1];
      return;
    }
    if (before < length && length < after) {
      const double d = length - before, R = std::fabs(s.R);
      if (s.IsLine()) {
        x = s.xyBeg[0] + (s.xyEnd[0] - s.xyBeg[0]) * d / s.L;
        y = s.xyBeg[1] + (s.xyEnd[1] - s.xyBeg[1]) * d / s.L;
      } else if (R > 0) {
        double t = d / R;
        if (s.IsArc()) {
          const double t0 = AngleFromSinCos((s.xyBeg[1] - s.xyCent[1]) / R, (s.xyBeg[0] - s.xyCent[0]) / R);
          t = s.Rot == 1 ? t0 + d / R : t0 - d / R;
        }
        x = s.xyCent[0] + R * std::cos(t);
        y = s.xyCent[1] + R * std::sin(t);
      }
      return;
    }
    before = after;
  }
}

double ContourLengthAtPoint(const Contour& contour, double x, double y) {
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!ProbeByTries(contour, x, y, LengthTries(), k, hx, hy)) return kNotOnContour;
  double before = 0;
  for (int32_t i = 0; i < k; ++i) before += contour.Segm[static_cast<size_t>(i)].L;
  return before + AlongSegment(contour.Segm[static_cast<size_t>(k)], x, y);
}

double PositionOnContour(const Contour& contour, double x, double y) {
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!ProbePoint(contour, x, y, kPositionProbeAngle, kPositionProbeLimit, k, hx, hy)) return kNotOnContour;
  double before = 0;
  for (int32_t i = 0; i < k; ++i) before += contour.Segm[static_cast<size_t>(i)].L;
  return before + AlongSegment(contour.Segm[static_cast<size_t>(k)], x, y);
}

BorderDirection DirectionThrough(double sB, double sM, double sE) {
  const bool backward = (sB > sE && sE < sM && sM < sB) || (sB < sE && sM < sB) || (sB < sE && sM > sE);
  return backward ? BorderDirection::Backward : BorderDirection::Forward;
}

void SplitCircleIntoHalves(Contour& c) {
  if (c.NumSegm != 1 || !c.Segm[0].IsCircle()) return;
  const Segment circle = c.Segm[0];
  const double xc = circle.xyCent[0], yc = circle.xyCent[1], r = circle.R;
  const double ox = 2 * xc - circle.xyBeg[0], oy = 2 * yc - circle.xyBeg[1];
  Segment first = circle, second = circle;
  first.SegType = second.SegType = segtype::kArc;
  first.xyEnd[0] = ox;
  first.xyEnd[1] = oy;
  first.xyMid = {xc, yc + r, circle.xyMid[2]};
  first.Alp[0] = kPi / 2;
  first.Alp[1] = 3 * kPi / 2;
  first.Rot = 1;
  second.xyBeg[0] = ox;
  second.xyBeg[1] = oy;
  second.xyMid = {xc, yc - r, circle.xyMid[2]};
  second.Alp[0] = 3 * kPi / 2;
  second.Alp[1] = kPi / 2;
  second.Rot = 1;
  c.ClearSegments();
  c.AddSegment(first);
  c.AddSegment(second);
}

bool ExtractBorderStretch(const Contour& sideIn, double& xB, double& yB, double& xE, double& yE, double LBeg,
                          double LMid, double LEnd, Contour& stretch) {
  Contour side = sideIn;  // the caller's side contour keeps its start and direction
  side.Segm.resize(static_cast<size_t>(std::max(0, side.NumSegm)));
  if (side.NumSegm < 1) return false;
  if (PointsEqual(xB, yB, xE, yE, tol::kPoint)) {
    stretch = side;
    return true;
  }
  SplitCircleIntoHalves(side);
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!ProbePoint(side, xB, yB, 0, kStretchProbeLimit, k, hx, hy)) return false;
  const bool backward = DirectionThrough(LBeg, LMid, LEnd) == BorderDirection::Backward;
  if (!backward) {
    Rotate(side, k);
  } else {
    Rotate(side, (k + 1) % side.NumSegm);
    ReverseContour(side);
  }
  const double bx = hx, by = hy;
  int32_t j = 0;
  if (!ProbePoint(side, xE, yE, 0, kStretchProbeLimit, j, hx, hy)) return false;
  xB = bx;
  yB = by;
  xE = hx;
  yE = hy;
  stretch = Assemble(side, j, xB, yB, xE, yE);
  if (backward) ReverseContour(stretch);
  return true;
}

namespace {

// The contour turned to begin at S, cut there when S lies inside a segment: it then both
// begins and ends at S.
bool StartAtOutPoint(Contour& c, double sx, double sy) {
  int32_t k = 0;
  double qx = 0, qy = 0;
  if (!ProbePoint(c, sx, sy, kOutSegmentProbeAngle, kOutSegmentProbeLimit, k, qx, qy)) return false;
  const Segment s = c.Segm[static_cast<size_t>(k)];
  if (PointsEqual(qx, qy, s.xyEnd[0], s.xyEnd[1], tol::kPoint)) {
    Rotate(c, (k + 1) % c.NumSegm);
    return true;
  }
  Rotate(c, k);
  if (PointsEqual(qx, qy, s.xyBeg[0], s.xyBeg[1], tol::kPoint)) return true;
  Segment head = c.Segm[0];
  MoveSegmentStart(c.Segm[0], qx, qy);
  MoveSegmentEnd(head, qx, qy);
  c.AddSegment(head);
  return true;
}

}  // namespace

OutBorder OutBorderContour(const Contour& external, double sx, double sy, double dx, double dy, double ex,
                           double ey, Contour& border) {
  if (PointsEqual(sx, sy, ex, ey, tol::kPoint)) return OutBorder::SameEnds;
  Contour c = external;
  c.Segm.resize(static_cast<size_t>(std::max(0, c.NumSegm)));
  if (c.NumSegm < 1) return OutBorder::NotFound;
  SplitCircleIntoHalves(c);
  if (!StartAtOutPoint(c, sx, sy)) return OutBorder::NotFound;
  ContourLength(c);
  // The way from S through D: the contour's own when E comes after D along it.
  const bool against = !(PositionOnContour(c, ex, ey) > PositionOnContour(c, dx, dy));
  if (against) ReverseContour(c);
  int32_t k = 0;
  double qx = 0, qy = 0;
  if (!ProbePoint(c, ex, ey, kOutSegmentProbeAngle, kOutSegmentProbeLimit, k, qx, qy)) return OutBorder::NotFound;
  const Segment& s = c.Segm[static_cast<size_t>(k)];
  if (k > 0 && PointsEqual(qx, qy, s.xyBeg[0], s.xyBeg[1], tol::kPoint)) --k;
  Contour a = c;
  a.ClearSegments();
  for (int32_t i = 0; i <= k; ++i) a.AddSegment(c.Segm[static_cast<size_t>(i)]);
  MoveSegmentEnd(a.Segm[static_cast<size_t>(k)], qx, qy);
  if (against) ReverseContour(a);
  border = a;
  return OutBorder::Made;
}

}  // namespace geometry
