#pragma once
// Side borders along their side contour: lengths along a contour, the point at a length and
// the length at a point, the way a border runs from its begin through its middle to its
// end, and the stretch of the contour a border covers. The side-milling engine rebuilds a
// loose border with these, and the side-contour ties measure and redraw borders with them.
#include <cstdint>

#include "ContourRecords.h"

namespace geometry {

// Every segment's L rewritten from its geometry (a "Circle" 2π|R|, an "Arc" its sweep in
// its sense times |R|; a "Line" keeps its stored L); the total.
double ContourLength(Contour& cont);

// The point at that length from the contour's start, walking the stored L: a segment start
// or end within 1e-4 of the length is taken as it stands. x and y stay as they are when no
// segment holds the length (negative, or beyond the contour).
void PointAtLength(const Contour& cont, double length, double& x, double& y);

// The answer of ContourLengthAtPoint for a point no probe places on the contour.
inline constexpr double kNotOnContour = -1;

// The arc length from the contour's start to (x, y): the stored lengths L of the segments
// before the one under the point, plus the way along that one (from its start to the point
// for a "Line", the turned angle times the radius for an "Arc" or "Circle", a point at an
// arc's start measuring 0 either way). The segment is found by probes of half-length 1e-4
// at π/6.5, then 1e-3 to 1 at 0 and π/2; kNotOnContour when none meets. The caller
// refreshes the segments' L first (ContourLength).
double ContourLengthAtPoint(const Contour& contour, double x, double y);

// The same length with the side milling command's probes: half-lengths 1e-4 to 1, each at
// 0.7 and 0.7 + π/2; kNotOnContour when none meets.
double PositionOnContour(const Contour& contour, double x, double y);

enum class BorderDirection { Forward, Backward };

// The way from the begin position sB to the end position sE that passes the middle sM:
// backward when sM lies between them going down, or outside them going up; forward
// otherwise (ties count as forward), across the contour's start where need be.
BorderDirection DirectionThrough(double sB, double sM, double sE);

// A contour that is one "Circle" becomes two counter-clockwise half arcs, split at the point
// opposite its start; any other contour stays as it is.
void SplitCircleIntoHalves(Contour& cont);

// The stretch of the closed side contour from B to E that passes the middle position, in
// the side contour's own direction (LBeg, LMid, LEnd are the three positions along it, in
// length). B and E coinciding within 1e-6 give the whole contour. Otherwise a lone circle is
// split into half arcs first, and B and E come back moved onto the contour (probes of
// half-length 1e-4 to 1 at 0 and π/2). Ends on one segment with E behind B go round the
// whole contour. Works on a copy: the side contour keeps its start and direction. False
// (stretch untouched) when B or E is not found on it.
bool ExtractBorderStretch(const Contour& side, double& xB, double& yB, double& xE, double& yE, double LBeg,
                          double LMid, double LEnd, Contour& stretch);

// What OutBorderContour made.
enum class OutBorder { Made, SameEnds, NotFound };

// The out segment of a closed external contour: the stretch from the start point S to the
// end point E along the side that passes the directional point D, in the contour's own
// direction (from E to S when the way from S through D runs against it). A lone circle is
// split into half arcs first. S and E are found by probes of half-length 1e-4 to 1 at 0.5
// and 0.5 + π/2; an E found at the start of a segment ends the stretch with the segment
// before. SameEnds (S and E within 1e-6) and NotFound leave `border` untouched.
OutBorder OutBorderContour(const Contour& external, double sx, double sy, double dx, double dy, double ex,
                           double ey, Contour& border);

}  // namespace geometry
