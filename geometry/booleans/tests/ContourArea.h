#pragma once
// Exact measures of contour records for the boolean tests: areas with true arcs, and
// which side of a set of result contours a point lies on.
#include "ContourRecords.h"

namespace geometry::testing {

// Signed area enclosed by a closed chain of lines and arcs (or one Circle): positive when
// it runs counter-clockwise. Each arc adds its circular segment beside the chord.
double SignedArea(const Contour& c);

// The area of the region that a set of result contours bounds: a contour inside an odd
// number of the others is a hole.
double RegionArea(const Contours& cs);

// True when the point lies inside an odd number of the contours (on an outline counts as
// outside).
bool InRegion(const Contours& cs, double x, double y);

}  // namespace geometry::testing
