// Travel between the operations of a mill: the tool leaves one operation and reaches the
// first point of the next only above the rapid planes of both, climbing in Z alone before
// it moves across, so that a control which moves its axes one after another, or positions a
// canned cycle at the height where it finds the tool, never drives it through a part.
#include <algorithm>
#include <cmath>

#include "Graphic.h"
#include "HostAccess.h"
#include "Machine.h"
#include "Text.h"

using Known = CGPropertyMap;

namespace {

// Points nearer than this in X and Y are one place; a level nearer than this is reached.
constexpr double kTravelTolerance = 1e-6;

}  // namespace

std::optional<double> CGMachine::RapidPlaneOf(host::Graphic& graphic) {
  double z = 0;
  if (jGetProperty(&graphic, "RapidZPlane", z) != com::S_OK || !std::isfinite(z))
    return std::nullopt;
  return z;
}

double CGMachine::TravelHeight(std::optional<double> entering, const CGPoint3D& first) const {
  double z = std::max(entering.value_or(first.Z), first.Z);
  if (leavingRapidZ_) z = std::max(z, *leavingRapidZ_);
  return z;
}

void CGMachine::TravelToFirstPoint(double travelZ) {
  const CGPoint3D at = GetCurrentPoint();
  const CGPoint3D first{P(Known::kFirstToolpathPointX)->NumericValueOr(0),
                        P(Known::kFirstToolpathPointY)->NumericValueOr(0),
                        P(Known::kFirstToolpathPointZ)->NumericValueOr(0)};
  const bool across = std::hypot(first.X - at.X, first.Y - at.Y) > kTravelTolerance;
  // A cycle still running returns to a level of its own (its R plane or where it started):
  // the tool's height is stated again after the cycle ends.
  const bool cycleRuns = gcode::IsCycleMove(previousMoveKind_);
  const bool low = at.Z < travelZ - kTravelTolerance;
  if (!across && !cycleRuns && !low) return;
  std::string kind = P(Known::kMoving)->StringValue;
  // A cycle left over from the operation before ends here; this operation's own cycle
  // starts again after the travel, at the travel height.
  if (gcode::IsCycleMove(kind) && !fixedCycle_) kind = "Rapid";
  SetMoving("Rapid");
  const double z = std::max(at.Z, travelZ);
  if (low || cycleRuns) {
    SetCurrentPoint({at.X, at.Y, z});
    P(Known::kCurrentZ)->Changed = true;
    Move();
  }
  if (across) {
    SetCurrentPoint({first.X, first.Y, z});
    Move();
  }
  if (!kind.empty()) SetMoving(kind);
}
