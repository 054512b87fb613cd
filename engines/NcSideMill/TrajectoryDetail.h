#pragma once
// Small routines the toolpath builders share.
#include <cstdint>

#include "ContourRecords.h"

namespace sidemill::traj {

// PointInsideContour: 1 inside, 0 on the outline, -1 outside (-1 for an empty contour).
int16_t Inside(const geometry::Contour& c, double x, double y);
// True when the two contours cross.
bool Crosses(const geometry::Contour& a, const geometry::Contour& b);
// A "Line" move with its length and direction.
geometry::Segment MakeLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           int16_t kind);
geometry::Contour OneSegment(const geometry::Segment& s);
// Puts z in element 2 of the four points.
void SetLevel(geometry::Segment& s, double z);
// Length of a line, an arc (radius times sweep) or a circle.
double SegmentLength(const geometry::Segment& s);
// Mid point, end tangents and Distinct of an arc from its ends, centre, radius and Rot.
void FinishArc(geometry::Segment& s);
// L and direction of a line from its ends.
void FinishLine(geometry::Segment& s);
// The segment cut short to end at (x, y).
geometry::Segment ShortenTo(const geometry::Segment& s, double x, double y);

}  // namespace sidemill::traj
