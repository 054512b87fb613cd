#pragma once
// The point probe that finds where a point lies on a contour, and the splits of a contour's
// segments at such a point.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"

namespace geometry {

// Crosses the contour with a short line through (x, y), first at angle a0 and a0 + π/2,
// then ever longer (half-lengths 1e-4 to 1, up to `limit`). On a hit gives the contour's
// segment and the crossing point.
bool ProbePoint(const Contour& cont, double x, double y, double a0, double limit, int32_t& segment,
                double& hx, double& hy);

// The same probe with its own schedule: half-lengths from `firstHalfLength`, ten times
// longer each round, each at a0 and a0 + π/2, up to the first round longer than `limit`.
// On a hit gives the crossing nearest to (x, y) (the first of equal distances) and its
// segment.
bool ProbeNearest(const Contour& cont, double x, double y, double a0, double firstHalfLength, double limit,
                  int32_t& segment, double& hx, double& hy);

// One try of a probe: a line of this half-length through the point at this angle.
struct ProbeTry {
  double halfLength;
  double angle;
};
// The probe with an explicit list of tries, in order; on the first try that crosses the
// contour gives the first crossing listed and its segment.
bool ProbeByTries(const Contour& cont, double x, double y, const std::vector<ProbeTry>& tries, int32_t& segment,
                  double& hx, double& hy);

// A one-segment "Line" contour from (xb, yb) to (xe, ye): the probe laid across a place.
Contour ProbeLine(double xb, double yb, double xe, double ye);

// Moves a segment's start or end to (x, y) and refits what follows from it: a line's
// length and direction, an arc's mid point and tangents. A piece of a "Circle" becomes an
// "Arc": a "Circle" always means a full turn.
void MoveSegmentStart(Segment& s, double x, double y);
void MoveSegmentEnd(Segment& s, double x, double y);

// Splits segment k at (x, y) into two, unless (x, y) is one of its ends (within 1e-6).
void SplitSegmentAt(Contour& c, int32_t k, double x, double y);
// Splits the segment that holds the probed point into two at the probe's crossing; a
// point at a vertex or not reached leaves the contour as it is. `a0` is the probes' base
// angle in radians.
void SplitContourAtPoint(Contour& cont, double x, double y, double a0 = 0.5);

// Makes a closed contour, whose first segment holds the probe point (hx, hy), start at a
// picked point: a probe point within `snapShare` of the segment's size (its radius for an
// arc, its length for a line) of the segment's start leaves the contour as it is; within
// that of its end, the contour is rotated to start there; otherwise, when the probe point
// is the pick itself (within 1e-6), the segment is split there, its first part going to
// the end of the contour. A circle segment, or a probe point away from the pick, leaves
// the contour as it is.
inline constexpr double kPickSnapShare = 0.1;
void StartClosedContourAtPick(Contour& c, double hx, double hy, double xPick, double yPick,
                              double snapShare = kPickSnapShare);

}  // namespace geometry
