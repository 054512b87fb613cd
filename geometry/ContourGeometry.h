#pragma once
// The contour geometry shared by every component: angles, lengths, arc points, line and
// circle intersections, orientation, reversal, recomputing derived fields and rotating a
// contour's start. Containment and the intersection table are the classes
// PointIntoContour and DefineIntersections.
//
// Routines that would divide by zero raise com::ComError(E_INVALIDARG) naming the routine
// and the argument; none returns NaN or infinity. Malformed contours (a count outside its
// array, a non-finite coordinate or radius, an Arc or Circle with R <= 0) raise the same
// error before anything is changed.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ContourRecords.h"
#include "CoreNumbers.h"
#include "CorePoint.h"

namespace geometry {

// The plane point of the records' routines; π and the tolerances come with CoreNumbers.h.
using Point = core::Point2;

// Angle in [0, 2π) of a direction given by its sine and cosine.
double AngleFromSinCos(double s, double c);

// Length and direction of the line from (x1, y1) to (x2, y2); both 0 when L < tol.
void LineLengthAngle(double x1, double y1, double x2, double y2, double& L, double& a,
                     double tol = tol::kLength);

// Point of the arc half-way between its ends in direction Rot (1 counter-clockwise, any
// other value clockwise); the centre when abs(R) < tol.
void ArcMidPoint(double xc, double yc, double xb, double yb, double xe, double ye, double R,
                 int16_t Rot, double& xm, double& ym, double tol = tol::kLength);

// Directions of travel at two points of an arc, in [0, 2π]. R = 0 raises.
void ArcEndTangents(double xb, double yb, double xe, double ye, double xc, double yc, double R,
                    int16_t Rot, double& A0, double& A1);

// The line segment from (x1, y1) to (x2, y2), with its length and direction filled in.
Segment LineSegment(double x1, double y1, double x2, double y2);

// The arc segment round (xc, yc) from (xb, yb) to (xe, ye) of radius r, counter-clockwise for
// rot 1 and clockwise for rot -1, with its mid point and end directions filled in. The ends
// are taken as given, not moved onto the circle. R = 0 raises.
Segment ArcSegment(double xb, double yb, double xe, double ye, double xc, double yc, double r,
                   int16_t rot);

// +1 when B lies counter-clockwise of A about C (the short way), else -1. R = 0 raises.
int16_t ArcDirectionSign(double xa, double ya, double xb, double yb, double xc, double yc,
                         double R);

// An arc's `Distinct`: with P = xyMid, A = start, B = end and flag = Rot.
int16_t PointSideOfLine(double xa, double ya, double xb, double yb, double xp, double yp,
                        int16_t flag);

// True when a point of the arc's circle lies within its sweep: the start counts as outside,
// the end as inside (both within 1e-10 rad).
bool PointInArcSweep(const Segment& arc, double x, double y);

// Intersection of a1·x + b1·y = c1 and a2·x + b2·y = c2. False (x, y untouched) when
// abs(det) < 1e-8 or the result is not finite.
bool LineLineIntersection(double a1, double b1, double c1, double a2, double b2, double c2,
                          double& x, double& y);

// The line through (x0, y0) in direction a with the circle about (xc, yc) of radius R.
// P1 is the point farther along the line. False (points untouched) when the line passes
// the centre at abs(R) - tangentTol or farther.
bool LineCircleIntersection(double x0, double y0, double a, double xc, double yc, double R,
                            Point& P1, Point& P2, double tangentTol = tol::kTangent);

// Two circles. P1 lies left of the way from c1 to c2, P2 right; touching circles give two
// equal points. Tolerance 1e-6 in the three not-found tests.
bool CircleCircleIntersection(Point c1, double r1, Point c2, double r2, Point& P1, Point& P2);
// The same with 1e-9 in the three not-found tests.
bool CircleCircleIntersectionChecked(Point c1, double r1, Point c2, double r2, Point& P1,
                                     Point& P2);

// 0 when abs(x) < 1e-6, else +1 or -1.
double SignWithTolerance(double x);

// Runs the contour the other way (segments reversed, ends swapped with their z, angles
// turned by π into [0, 2π), Rot negated, an arc's Distinct recomputed).
void ReverseContour(Contour& Cont);

// 1 counter-clockwise, -1 clockwise; 1 for a Circle, for no segments and when no segment
// decides. Reads only.
int16_t ContourOrientation(const Contour& Cont);

// A Line's L and direction, an Arc's Distinct and end tangents, up to the first Circle.
void RecalcSegmentGeometry(Contour& Cont);

// Rotates a closed contour to begin with the segment whose start is nearest (x, y). An
// open contour is left unchanged.
void RotateContourToNearestVertex(Contour& Cont, double x, double y);

// The contour's box from its ends, its arcs' extreme points and its circles (radius abs(R)),
// written into its xMin, xMax, yMin and yMax. A contour without segments gets the empty
// box (maxima -1e8, minima 1e8).
void ContourBoundingBox(Contour& cont);

// A contour of the one segment, as a probe or an operand of the contour routines.
inline Contour SegmentContour(const Segment& s) {
  Contour c;
  c.AddSegment(s);
  return c;
}

// Whether the three coordinates of a record's point are all finite.
inline bool Finite(const std::array<double, 3>& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Helpers shared by the contour routines.
bool PointsEqual(double x1, double y1, double x2, double y2, double tolerance = tol::kPoint);
// True when the contour has segments and its last end meets its first start.
bool IsContourClosed(const Contour& Cont);
// Raises ComError(E_INVALIDARG) naming `routine` and `argName` when the record cannot be
// read safely (see the header comment). Segments past NumSegm are not looked at.
void CheckContour(const Contour& Cont, std::string_view routine, std::string_view argName);

}  // namespace geometry
