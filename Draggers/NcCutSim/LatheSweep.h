#pragma once
// What a lathe tool has cut after some moves, in the profile plane (x along the spindle, y
// the radius): the cutting end of the tool as a convex outline about the point the moves
// follow, that outline swept along each move (along a line the hull of the outline at its
// two ends, arcs taken as short chords), and the stock shown while an operation plays: the
// operation's start profile less everything swept so far, never less than the profile the
// operation leaves, so the stock only loses what the operation removes and stands exactly
// at that profile once it ends.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"
#include "SimulatorState.h"

namespace cutsim {

using PlanPoint = std::array<double, 2>;
// A closed outline, its last point joined back to its first.
using Ring = std::vector<PlanPoint>;
using Rings = std::vector<Ring>;

// The rings a profile graphic and its drawn children draw (pen-up moves start a new one),
// in world coordinates, curves within the view's chord tolerance.
Rings ProfileRings(const host::Graphic& g);

// The convex hull of the points, counter-clockwise; fewer than 3 points when they span no
// area.
Ring ConvexHull(std::vector<PlanPoint> points);

// The cutting end of a tool drawn by `outline` (even-odd rings about the point the moves
// follow): the part within `reach` of that point, as its convex hull. Empty when that part
// has no area or the reach is not a finite length above 0.
Ring CuttingPattern(const Rings& outline, double reach);

// The cutting end of the lathe tool `values` names (its tool number, kind and the side the
// operation cuts), drawn as the simulator draws its body, about the point its moves follow:
// the part of the body within the tool's width (or diameter, or twice its corner radius)
// of that point. The body is made in `graphics` and deleted again; empty when it cannot be
// made.
Ring LatheToolPattern(const SimulatorState& values, const host::GraphicPtr& operation, host::Graphics& graphics);

// Moves [first, first + count) of `moves` as chords in the plane: lines as they are, arcs
// and circles by chords that stray at most `tolerance` from them.
std::vector<std::array<PlanPoint, 2>> MoveChords(const geometry::Contour& moves, int32_t first, int32_t count,
                                                 double tolerance);

// The convex pattern swept along each chord: the hull of the pattern at its two ends.
Rings SweptHulls(const Ring& pattern, const std::vector<std::array<PlanPoint, 2>>& chords);

// The union of the pieces (each read by its winding): counter-clockwise outlines with
// clockwise holes; none when the boolean fails.
std::optional<Rings> Unite(const Rings& pieces);

// `end` together with what `swept` leaves of `start` (all read even-odd, `swept` as a
// union): the stock shown after the sweeps. Outer rings counter-clockwise, holes
// clockwise; none when the boolean fails.
std::optional<Rings> StockAfterSweep(const Rings& start, const Rings& end, const Rings& swept);

// The area the rings bound, holes (clockwise) taken off.
double SignedArea(const Rings& rings);

}  // namespace cutsim
