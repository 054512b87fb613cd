#pragma once
// The depth levels of a milling operation and the 3-degree zig-zag ramp down to the first
// of them. One generator each; every caller applies its own guard (where a ramp may run,
// what happens to a ramp of too many legs).
#include <cstdint>
#include <vector>

#include "ContourRecords.h"

namespace enginekit {

// The largest number of depth levels or ramp legs a computation accepts; a larger count
// means coordinates far beyond the tool's scale.
inline constexpr int64_t kMaxZLevels = 100'000;

// The levels from `top` down to `bottom` in whole steps of `step`, the last at `bottom`
// (within 1e-6), highest first. False, with `levels` empty, when a value is not finite,
// `step` is not positive or the count would exceed kMaxZLevels; nothing is allocated then.
bool ComputeZLevels(double top, double bottom, double step, std::vector<double>& levels);

// A line move with its length and direction, of move kind `kind`.
geometry::Segment MoveLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           int16_t kind);
// Every straight climb of a toolpath (a line that only rises, standing in X and Y) becomes a
// rapid: the tool leaves through the room it has cut, touching no wall, and a climb at the
// feed only wastes time.
void RapidClimbs(geometry::Contour& path);

// Whether a level that starts at (x, y) begins where the level before ended, at (px, py):
// the tool then steps down in place instead of climbing out and coming back.
bool StartsInPlace(double px, double py, double x, double y);

enum class RampLegs { Made, TooMany };
// The zig-zag ramp at (px, py) from `zTop` down to `zEnd`: legs of length `D` alternately
// along the direction `a` and back, each dropping the same height, at most 3 degrees steep
// (an even number of legs, at least 2), so that the ramp ends where it started. Feed moves
// (kind 2) appended to `out`. TooMany, with nothing appended, when more than kMaxZLevels
// legs would be needed; `D` must be positive.
RampLegs AppendRampLegs(double px, double py, double a, double D, double zTop, double zEnd,
                        geometry::Contour& out);

}  // namespace enginekit
