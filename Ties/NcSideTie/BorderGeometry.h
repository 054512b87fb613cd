#pragma once
// Where a side border lies along its external contour: the arc length from the contour's
// start to a point on it, and the direction in which a border runs from its begin to its
// end through its middle.
#include "ContourRecords.h"

namespace sidetie {

// The answer of ContourLengthAtPoint for a point no probe places on the contour.
inline constexpr double kNotOnContour = -1;

// The arc length from the contour's start to (x, y): the stored lengths L of the segments
// before the one under the point, plus the way along that one (from its start to the
// point for a "Line", the turned angle times the radius for an "Arc" or "Circle", a
// point at an arc's start measuring 0 either way). The segment is found by probes of
// half-length 1e-4 at π/6.5, then 1e-3 to 1 at 0 and π/2; kNotOnContour when none meets.
// The caller refreshes the segments' L first.
double ContourLengthAtPoint(const geometry::Contour& contour, double x, double y);

enum class BorderDirection { Forward, Backward };

// The way from the begin position sB to the end position sE that passes the middle sM:
// backward when sM lies between them going down, or outside them going up; forward
// otherwise (ties count as forward), across the contour's start where need be.
BorderDirection DirectionThrough(double sB, double sM, double sE);

}  // namespace sidetie
