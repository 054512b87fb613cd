#pragma once
// Laps that remove nothing: of the closed tool-centre paths cut at one depth level, the
// ones whose swept band (the path widened by the tool radius on both sides) holds no
// material that the other kept laps do not sweep too. Such a lap is air cutting for its
// whole length, and it can go without changing what the level removes.
//
// The test looks along normals of the lap: every point of its swept band lies on a normal
// of the lap through a point of it (or, at a corner, on a normal turning between those of
// the two segments), so the band is sampled by normals a fraction of the tool radius
// apart, and on each the stretches swept by the other laps are computed exactly, for lines
// and arcs alike. A stretch that no other lap sweeps and that holds material keeps the lap.
#include <cstddef>
#include <vector>

#include "ContourRecords.h"

namespace sidemill {

// A lap within this distance of being covered is covered: a sliver of material that thin
// is far finer than any cusp the stepover leaves, and the machining check counts slivers
// many times wider as cusps, not as missed material.
inline constexpr double kLapTolerance = 0.01;

enum class LapRole {
  Finishing,  // cuts the wall: never dropped
  Roughing,   // may be dropped when the others sweep all it sweeps
};

struct Lap {
  const geometry::Contour* path = nullptr;  // closed, lines and arcs
  LapRole role = LapRole::Roughing;
};

// The material at the level: inside the outline (none: unbounded) and outside the islands.
struct LapMaterial {
  const geometry::Contour* outline = nullptr;
  std::vector<const geometry::Contour*> islands;
};

struct LapCheck {
  double toolRadius = 0;
  // With a separate finish pass the roughing laps clear the material on their own: the
  // finishing laps then cover no roughing lap.
  bool separateFinish = false;
  double tolerance = kLapTolerance;
};

// The indices of the laps to drop, ascending. Roughing laps are tried farthest from the
// finishing laps first, so that of a row of laps that cover one another the fewest are
// kept; every lap that stays is needed by the ones that stay. Laps without segments, not
// closed, or a tool radius that is not positive: nothing is dropped.
std::vector<size_t> RedundantLaps(const std::vector<Lap>& laps, const LapMaterial& material,
                                  const LapCheck& check);

}  // namespace sidemill
