#pragma once
// The point probe that finds where a point lies on a contour, and the splits of a contour's
// segments at such a point.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"
#include "CoreNumbers.h"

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
inline constexpr double kMillingProbeAngle = kPi / 13;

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

// Where a pick met a closed contour: the segment a probe through the pick crossed, the
// crossing (hx, hy), and the pick itself.
struct PickCrossing {
  int32_t segment = 0;
  double hx = 0, hy = 0;
  double xPick = 0, yPick = 0;
};

// How near a vertex a crossing counts as that vertex: within a share of the segment's chord
// (straight distance), or within a share of its radius (arc) or length (line) in x and in y.
enum class SnapMeasure { ChordDistance, SizeBox };
// Where a crossing away from the vertices splits its segment: anywhere, or only where it is
// the pick itself (within 1e-6) on a line or an arc (never a full circle).
enum class PickSplit { AtCrossing, OnlyAtPick };

struct PickStartRule {
  double snapShare = 0;
  SnapMeasure measure = SnapMeasure::ChordDistance;
  bool snapToEnd = false;  // a crossing near its segment's end starts the contour there
  PickSplit split = PickSplit::AtCrossing;
};
// The path milling command's rule: a twentieth of the chord, starts only.
inline constexpr PickStartRule kPathPickStart{1.0 / 20, SnapMeasure::ChordDistance, false, PickSplit::AtCrossing};
// The chain-offset milling command's rule: a tenth of the size, start or end, split only at
// the pick.
inline constexpr PickStartRule kChainPickStart{0.1, SnapMeasure::SizeBox, true, PickSplit::OnlyAtPick};

// Makes a closed contour start where the pick crossed it. A crossing on the contour's start,
// or near the start of the contour's first segment, leaves it unchanged and gives false. Near
// its segment's start (or, by the rule, its end) the contour is turned to begin at that
// vertex; elsewhere the segment is split at the crossing (as the rule allows) and the
// contour begins there, the segment's first part going to the contour's end. Gives true
// except in the unchanged-start cases.
bool StartContourAtPick(Contour& c, const PickCrossing& at, const PickStartRule& rule);

}  // namespace geometry
