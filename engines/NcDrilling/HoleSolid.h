#pragma once
// The removed material of drilling and boring: the hole's half cross-section by the tool's
// kind, revolved and united over every hole centre.
#include "HoleTool.h"
#include "RevolvedBodies.h"

namespace drilling {

// Where the axis of revolution runs: the drilling axis starts at the material top and
// reaches past the tip; the boring axis reaches 1 beyond both ends.
enum class HoleAxis { Drilling, Boring };

// The profile of a hole of depth `depth` cut by the tool. No points when the profile has no
// width (a tool whose diameters are all 0) or the depth is below 1e-6.
enginekit::HoleProfile HoleProfileOf(const HoleTool& tool, double depth, HoleAxis axis);

// The body over the block set's points, named "RemovedMaterial", from `topZ` down to
// `finalZ`; null when there is no material, no point or no profile. A point that cannot be
// read or a solid that cannot be made raises its error, for the display to tell; the
// engine's RemovedBody answers null for it.
host::GraphicPtr BuildHoleSolid(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                                const HoleTool& tool, double topZ, double finalZ, HoleAxis axis);

}  // namespace drilling
