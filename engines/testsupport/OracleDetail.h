#pragma once
// The plane helpers of the machining check, on Clipper's integer polygons, for the checks
// that are built on it (MachiningOracle.cpp holds them).
#include <polyclipping/clipper.hpp>
#include <vector>

#include "MachiningOracle.h"

namespace machining::detail {

// Clipper works on integers: a nanometre grid is far finer than every tolerance here.
inline constexpr double kScale = 1e6;
inline constexpr double kChord = 1e-4;
// The chord error of outlines and of the exact gouge check.
inline constexpr double kFine = 1e-5;
// Moves nearer than this in Z are at the same level.
inline constexpr double kLevelTol = 1e-5;

ClipperLib::IntPoint Int(double x, double y);
// The signed angle an arc from (x0, y0) to (x1, y1) about (cx, cy) turns through: positive
// counter-clockwise (rot 1), negative clockwise (rot -1); a full turn when the ends meet.
double ArcSweep(double x0, double y0, double x1, double y1, double cx, double cy, int rot);
// The region as non-overlapping, consistently oriented polygons.
ClipperLib::Paths Normalized(const Region& region);
ClipperLib::Paths Offset(const ClipperLib::Paths& in, double delta, ClipperLib::EndType ends,
                         double chord = kChord);
ClipperLib::Paths Boolean(const ClipperLib::Paths& a, const ClipperLib::Paths& b,
                          ClipperLib::ClipType op);
double AreaOf(const ClipperLib::Paths& ps);
// The middle of the box of the largest outer polygon, and the total area.
double Largest(const ClipperLib::Paths& ps, Point& at);
// The tool's path in the plane: consecutive moves joined into polylines, arcs flattened to
// the chord error.
ClipperLib::Paths Centres(const std::vector<const Move*>& moves, double chord);
// Where the tool may cut: the allowed region less the finish allowance.
ClipperLib::Paths AllowedOf(const Job& job);
// What the tool can reach of it and of the stock: the allowed region opened by the tool.
ClipperLib::Paths ReachOf(const ClipperLib::Paths& allowed, const Job& job);

}  // namespace machining::detail
