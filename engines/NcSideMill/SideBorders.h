#pragma once
// Side-milling borders: the point probe that finds where a point lies on a contour, the
// split of a contour at such a point, and the partition of the side contour into the open
// stretches under the "OutBorder" graphics and the walls between them.
#include <cstdint>

#include "ContourRecords.h"

namespace sidemill {

// Crosses the contour with a short line through (x, y), first at angle a0 and a0 + π/2,
// then ever longer (half-lengths 1e-4 to 1, up to `limit`). On a hit gives the contour's
// segment and the crossing point.
bool ProbePoint(const geometry::Contour& cont, double x, double y, double a0, double limit,
                int32_t& segment, double& hx, double& hy);

// Moves a segment's start or end to (x, y) and refits what follows from it: a line's
// length and direction, an arc's mid point and tangents. A piece of a "Circle" becomes an
// "Arc": a "Circle" always means a full turn.
void MoveSegmentStart(geometry::Segment& s, double x, double y);
void MoveSegmentEnd(geometry::Segment& s, double x, double y);

// Splits the segment that holds the probed point into two at the probe's crossing; a
// point at a vertex or not reached leaves the contour as it is.
void SplitContourAtPoint(geometry::Contour& cont, double x, double y);

// Cuts a copy of the side contour at every border's start and end and lists its stretches
// in order along it, starting at the first border's start: "OutBorder" for the stretch
// under a border, "InBorder" for the wall after it. False (out empty) when a border end
// cannot be found on the side contour or a border has no segments.
bool PartitionSideBorders(const geometry::Contour& side, const geometry::Contours& borders,
                          geometry::Contours& out);

}  // namespace sidemill
