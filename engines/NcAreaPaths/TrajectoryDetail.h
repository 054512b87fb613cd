#pragma once
// Small routines the toolpath builders share.
#include <cstdint>

#include "ContourRecords.h"

namespace sidemill::traj {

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
