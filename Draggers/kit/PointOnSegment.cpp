#include "PointOnSegment.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"

namespace cmdkit {

namespace {

constexpr double kSamePoint = 1e-6;      // a point equals a line's end
constexpr double kEndAngle = 1e-5;       // radians: a point at an arc's start or end
constexpr double kInsideAngle = 1e-6;    // radians: margin of a point inside an arc's sweep
constexpr double kRadialFactor = 1.2;    // a point this many tolerances off the circle is off
constexpr double kArcTolerance = 1e-6;   // arcs of graphics other than polylines
constexpr int kSagDivisions = 58;        // the host draws a polyline's arcs in steps of π/29
constexpr double kNoDistance = 1000000;  // start of the search for the smallest distance
constexpr int32_t kCircleVertices = 4;   // vertex 0 and vertices 1 to 3 of a circle or arc

bool Same(double a, double b) {
  return std::abs(a - b) < kSamePoint;
}

// The angle of Q about C in the frame where the start B lies on the positive x axis.
double AngleFromStart(const std::array<double, 3>& C, double s0, double c0, double R, double qx,
                      double qy) {
  const double x = (qy - C[1]) * s0 + (qx - C[0]) * c0;
  const double y = (qy - C[1]) * c0 - (qx - C[0]) * s0;
  return geometry::AngleFromSinCos(y / R, x / R);
}

// An angle measured the other way round; the start stays at 0.
double Mirrored(double a) {
  return a == 0 ? 0 : geometry::kTwoPi - a;
}

}  // namespace

OnSegmentTolerance LineTolerance(const host::Graphic& picked) {
  OnSegmentTolerance tol;
  const std::string& kind = picked.TypeName();
  if (kind != "CIRCLE" && kind != "ARC") return tol;
  const host::Vertices& v = picked.Vertices();
  const int32_t n = std::min(v.Count(), kCircleVertices);
  if (n < 2) return tol;
  double smallest = kNoDistance;
  const host::Point3 p0 = v.Point(0);
  for (int32_t i = 1; i < n; ++i) {
    const host::Point3 p = v.Point(i);
    smallest = std::min(smallest, std::hypot(p.x - p0.x, p.y - p0.y));
  }
  tol.across = smallest / 20;
  return tol;
}

OnSegmentTolerance ArcTolerance(const host::Graphic& picked, double R) {
  OnSegmentTolerance tol;
  tol.across = picked.TypeName() == "WFW50Polyline"
                   ? std::abs(R) * (1 - std::cos(geometry::kPi / kSagDivisions))
                   : kArcTolerance;
  return tol;
}

bool PointOnLineSegment(double x1, double y1, double x2, double y2, double xP, double yP,
                        bool excludeEnd, double& alongDist, const OnSegmentTolerance& tol) {
  const double L = std::hypot(x2 - x1, y2 - y1);
  if (!(L >= tol.least)) return false;
  if (Same(xP, x1) && Same(yP, y1)) {
    alongDist = 0;
    return true;
  }
  if (Same(xP, x2) && Same(yP, y2)) {
    if (excludeEnd) return false;
    alongDist = L;
    return true;
  }
  const double s = (y2 - y1) / L, c = (x2 - x1) / L;
  const double across = (yP - y1) * c - (xP - x1) * s;
  alongDist = (yP - y1) * s + (xP - x1) * c;
  if (std::abs(across) > tol.across) return false;
  return alongDist > tol.least && alongDist < L - tol.least;
}

bool PointOnArcSegment(const geometry::Contour& cont, int32_t segIndex, double xP, double yP,
                       bool excludeEnd, double& arcAngle, const OnSegmentTolerance& tol) {
  if (segIndex < 0 || segIndex >= cont.NumSegm || static_cast<size_t>(segIndex) >= cont.Segm.size())
    throw com::ComError(com::E_INVALIDARG,
                        "segment " + std::to_string(segIndex) + " is not in the contour",
                        "NcCommandKit.PointOnArcSegment");
  const geometry::Segment& S = cont.Segm[static_cast<size_t>(segIndex)];
  const double R = std::abs(S.R);
  if (!S.IsArc() || !(R > 0)) return false;
  const auto& C = S.xyCent;
  if (std::abs(std::hypot(xP - C[0], yP - C[1]) - R) > kRadialFactor * tol.across) return false;
  const double s0 = (S.xyBeg[1] - C[1]) / R, c0 = (S.xyBeg[0] - C[0]) / R;
  double aE = AngleFromStart(C, s0, c0, R, S.xyEnd[0], S.xyEnd[1]);
  double aP = AngleFromStart(C, s0, c0, R, xP, yP);
  const double midSide = (S.xyMid[1] - C[1]) * c0 - (S.xyMid[0] - C[0]) * s0;
  if (midSide < 0) {  // clockwise: angles run the other way from the start
    aE = Mirrored(aE);
    aP = Mirrored(aP);
  }
  // A point just before the start, by less than the end tolerance, is the start.
  if (aP > geometry::kTwoPi - kEndAngle) aP -= geometry::kTwoPi;
  if (std::abs(aP) < kEndAngle) {
    arcAngle = 0;
    return true;
  }
  if (std::abs(aP - aE) < kEndAngle) {
    if (excludeEnd) return false;
    arcAngle = aE;
    return true;
  }
  if (aP > kInsideAngle && aP < aE - kInsideAngle) {
    arcAngle = aP;
    return true;
  }
  return false;
}

host::Point3 TransformPointByMatrix(const host::Matrix4* matrix, double x, double y, double z) {
  if (!matrix) return {x, y, z};
  const host::Matrix4& m = *matrix;
  host::Point3 out;
  double* coords[3] = {&out.x, &out.y, &out.z};
  for (int r = 0; r < 3; ++r)
    *coords[r] = m.At(r, 0) * x + m.At(r, 1) * y + m.At(r, 2) * z + m.At(r, 3);
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z))
    throw com::ComError(com::DISP_E_OVERFLOW, "the transformed point is not finite",
                        "NcCommandKit.TransformPointByMatrix");
  return out;
}

}  // namespace cmdkit
