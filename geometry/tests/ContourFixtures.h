#pragma once
// Small contour builders for the geometry tests.
#include <string>
#include <utility>
#include <vector>

#include "ContourGeometry.h"

namespace geometry::testing {

// A Line with its length and direction filled in.
Segment MakeLine(double x1, double y1, double x2, double y2);
// An Arc about (cx, cy) with its mid point, tangents and Distinct filled in.
Segment MakeArc(double cx, double cy, double bx, double by, double ex, double ey, double R,
                int16_t rot);
// An Arc from (x1, y1) to (x2, y2) sweeping `theta` radians in direction `rot`.
Segment MakeArcOnChord(double x1, double y1, double x2, double y2, double theta, int16_t rot);
// A whole circle starting at (cx + R, cy).
Segment MakeCircle(double cx, double cy, double R);

Contour FromSegments(std::vector<Segment> segs);
// Lines through the points; closed back to the first point when `close`.
Contour Polyline(const std::vector<std::pair<double, double>>& pts, bool close);
// The axis-parallel square with lower left (x, y) and side a, counter-clockwise from there.
Contour Square(double x, double y, double a);
// A Line (-5,0)->(5,0) and the upper half circle back about (0,0), R 5.
Contour DShape();

// Every field of a record as text, NaN included, for before/after comparisons.
std::string Dump(const Contour& c);
std::string Dump(const IntersTwoCont& t);

}  // namespace geometry::testing
