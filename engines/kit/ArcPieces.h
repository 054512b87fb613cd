#pragma once
// How many pieces an arc is written in: a control takes no arc wider than the tool set's
// largest arc angle, so a wider sweep goes out as the fewest equal pieces within it.
#include <cstdint>

namespace enginekit {

// The fewest equal pieces of `sweep` radians none of which is wider than `maxArc`
// (within 1e-6); 1 when `maxArc` is 0 or less (arcs left whole).
int32_t ArcPieceCount(double sweep, double maxArc);

}  // namespace enginekit
