#pragma once
// The removed material of the engines that work round hole centres: one profile revolved
// about the hole's axis, stood on every centre, the copies united into one solid.
#include <span>

#include "Drawing.h"
#include "EnginePlumbing.h"

namespace solids {
class Boolean3D;
}

namespace enginekit {

// A point of a profile: its distance along the axis (downwards from the top) and from it.
struct ProfilePoint {
  double along = 0, radius = 0;
};

// The closed profile revolved a full turn about its axis, which runs from `zTop` down to
// zTop - axisLength, stood on every centre, and the copies united in one call; a copy the
// server cannot unite is left out. The result is a free graphic of `drawing` named
// "RemovedMaterial", green; null when no solid could be made. Every other graphic made on
// the way is deleted, whether it succeeds or not.
host::GraphicPtr RevolveOverHoles(host::Drawing& drawing, std::span<const ProfilePoint> profile,
                                  double axisLength, double zTop,
                                  std::span<const CircleParam> centres, solids::Boolean3D& server);

}  // namespace enginekit
