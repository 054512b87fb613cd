#pragma once
// The point probe that finds where a point lies on a contour, and the splits of a contour's
// segments at such a point.
#include <cstdint>

#include "ContourRecords.h"

namespace geometry {

// The directions of the probe lines: a0 and a0 + π/2, or a0 alone.
enum class ProbeAngles { BaseAndNormal, BaseOnly };

// Crosses the contour with a short line through (x, y), first at angle a0 (and a0 + π/2),
// then ever longer (half-lengths 1e-4, 1e-3 ... by tens, up to `limit`). On a hit gives the
// contour's segment and the first crossing point.
bool ProbePoint(const Contour& cont, double x, double y, double a0, double limit, int32_t& segment,
                double& hx, double& hy, ProbeAngles angles = ProbeAngles::BaseAndNormal);

// The base angle of the milling commands' probes, π/13: oblique to the usual drawing
// directions, so a probe seldom runs along a line.
inline constexpr double kMillingProbeAngle = 3.14159265358979 / 13;

// Starts a closed contour at the point where a probe through the pick (x, y) crosses it
// (single-angle probes of kMillingProbeAngle, half-lengths up to 1). A crossing within a
// twentieth of its segment's chord of that segment's start turns the contour to begin there
// (false when that is its start already, the contour unchanged); elsewhere the segment is
// split at the crossing and the contour begins at it. No crossing: unchanged, true.
bool StartContourAtPick(Contour& cont, double x, double y);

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

}  // namespace geometry
