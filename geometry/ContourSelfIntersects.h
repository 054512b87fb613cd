#pragma once
// Whether a closed contour crosses itself, for opening it before it is offset as a chain. A
// segment that only touches another (a line tangent to an arc) does not count; a vertex that
// lies on the inside of another segment counts once, through the segment that ends there.
// Candidate pairs come from a box index, so long contours are not tested pair by pair.
#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace geometry {

// True when two segments meet at a point that is not the start of the later one nor their
// shared vertex. Leaves TakePart True on every segment.
bool ContourSelfIntersects(Contour& cont);

// The point where two segments of one contour meet that makes ContourSelfIntersects true,
// with `i` before `j`; false when they have none.
bool SegmentsCross(const Segment& i, const Segment& j, Point& at);

}  // namespace geometry
