#pragma once
// Plane curves (lines, arcs, whole circles) and the exact offset of a chain of them.
// This is the working form of the contour offset: the records are read into curves,
// offset here, and written back by CreateOffset. Nothing here throws on geometric
// degeneracies; callers catch std::exception at their boundary.
#include <cmath>
#include <cstdint>
#include <vector>

#include "ContourRecords.h"
#include "SegmentBoxIndex.h"

namespace geometry::offsetting {

struct Pt {
  double x = 0, y = 0;
};
inline Pt operator+(Pt a, Pt b) {
  return {a.x + b.x, a.y + b.y};
}
inline Pt operator-(Pt a, Pt b) {
  return {a.x - b.x, a.y - b.y};
}
inline Pt operator*(double k, Pt a) {
  return {k * a.x, k * a.y};
}
inline double Dot(Pt a, Pt b) {
  return a.x * b.x + a.y * b.y;
}
inline double Cross(Pt a, Pt b) {
  return a.x * b.y - a.y * b.x;
}
inline double Norm(Pt a) {
  return std::hypot(a.x, a.y);
}
inline double Dist(Pt a, Pt b) {
  return Norm(a - b);
}
// Points agree when x and y each differ by less than tol.
inline bool Near(Pt a, Pt b, double tol) {
  return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol;
}

// A line from a to b, or an arc about c of radius r from a to b turning rot (1
// counter-clockwise, -1 clockwise) through sweep radians, starting at angle a0.
// A whole circle (full) sweeps 2π from a0.
struct Curve {
  bool arc = false;
  bool full = false;
  Pt a, b, c;
  double r = 0;
  int rot = 1;
  double a0 = 0;
  double sweep = 0;
  int32_t src = -1;   // index of the source segment; -1 for a corner arc
  int32_t from = -1;  // source segment whose plain fields this curve carries
};

Curve MakeLine(Pt a, Pt b, int32_t src);
// An arc from a to b; the sweep runs in direction rot and is taken in (0, 2π].
Curve MakeArc(Pt c, double r, int rot, Pt a, Pt b, int32_t src);
double Length(const Curve& cv);
Pt PointAt(const Curve& cv, double u);  // u: length along the curve from its start
Pt StartTangent(const Curve& cv);
Pt EndTangent(const Curve& cv);
double Distance(const Curve& cv, Pt p);
// The length parameter of a point lying on the curve's carrier; false when the point
// falls outside the curve by more than tol.
bool ParamOf(const Curve& cv, Pt p, double tol, double& u);
// The points where the carriers of two curves meet. overlap is set when they share a
// carrier (one line, or one circle); no points are given then.
void CarrierMeet(const Curve& p, const Curve& q, double tol, std::vector<Pt>& pts, bool& overlap);
// True when the line takes no cut from the full circle: their carriers meet nowhere, or
// only beyond the line's ends and `tol` (by more than rounding could explain), so that
// CarrierMeet would give no point that ParamOf places on the line. False when unsure or
// when the curves are not a line and a full circle.
bool LineMissesCircle(const Curve& line, const Curve& circle, double tol);
Curve SubCurve(const Curve& cv, double u0, double u1, Pt p0, Pt p1);
Curve Reversed(const Curve& cv);
// Signed area enclosed by a closed chain of curves (positive counter-clockwise).
double SignedArea(const std::vector<Curve>& loop);

// A curve as a segment record, for the box index (a whole circle is a "Circle").
Segment AsSegment(const Curve& cv);
// Box index over curves.
SegmentBoxIndex IndexOf(const std::vector<Curve>& curves, double grow);

struct OffsetRequest {
  std::vector<Curve> source;  // consecutive, each starting where the previous ends
  bool closed = false;
  double s = 0;                  // signed distance, positive to the left of travel
  bool roundLineCorners = true;  // false: two offset lines meet in a sharp corner
};

struct OffsetChain {
  std::vector<Curve> curves;
  bool closed = false;
};

// The offset at signed distance s: every piece lies at exactly |s| from the source and
// nothing comes closer. Loops and open chains in the order they were traced.
std::vector<OffsetChain> OffsetChainOfCurves(const OffsetRequest& request);

}  // namespace geometry::offsetting
