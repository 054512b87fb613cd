// Travel between the operations of a mill: the tool leaves one operation, climbs in Z alone
// to a height above every part of the job, moves across there and goes down to the level
// the next operation starts from, so that a control which moves its axes one after another,
// or positions a canned cycle at the height where it finds the tool, never drives it
// through a part.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Drawing.h"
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

double CGMachine::JobClearHeight() {
  if (!jobClearZ_) {
    double high = -std::numeric_limits<double>::infinity();
    if (drawing_)
      for (const auto& g : drawing_->Graphics().Live()) {
        std::string type;
        if (jGetProperty(g.get(), "OperationType", type) != com::S_OK) continue;
        // A plane no word can state is refused with its own operation, by name, when that
        // operation is written; it must not fail the operations before it.
        if (const auto z = RapidPlaneOf(*g); z && CGProgram::WordFits(*z)) high = std::max(high, *z);
      }
    jobClearZ_ = high;
  }
  return *jobClearZ_;
}

void CGMachine::TravelToFirstPoint(double travelZ, double ownZ) {
  const CGPoint3D at = GetCurrentPoint();
  const CGPoint3D first{P(Known::kFirstToolpathPointX)->NumericValueOr(0),
                        P(Known::kFirstToolpathPointY)->NumericValueOr(0),
                        P(Known::kFirstToolpathPointZ)->NumericValueOr(0)};
  const bool across = std::hypot(first.X - at.X, first.Y - at.Y) > kTravelTolerance;
  const bool unknown = !positionKnown_;
  positionKnown_ = true;
  // The machine knows no part's outline: a move across, or one from where the program's
  // start or a tool change left the tool, may pass over any part of the job, and runs above
  // all of them.
  const double crossZ = across || unknown ? std::max(travelZ, JobClearHeight()) : travelZ;
  // A cycle still running returns to a level of its own (its R plane or where it started):
  // the tool's height is stated again after the cycle ends.
  const bool cycleRuns = gcode::IsCycleMove(previousMoveKind_);
  const bool low = at.Z < crossZ - kTravelTolerance;
  const bool climb = low || cycleRuns || unknown;
  const double z = climb ? std::max(at.Z, crossZ) : at.Z;
  // The operation starts from its own level, where its canned cycle returns between holes.
  const bool lower = z > ownZ + kTravelTolerance;
  if (!across && !climb && !lower) return;
  std::string kind = P(Known::kMoving)->StringValue;
  // A cycle left over from the operation before ends here; this operation's own cycle
  // starts again after the travel, at the travel height.
  if (gcode::IsCycleMove(kind) && !fixedCycle_) kind = "Rapid";
  SetMoving("Rapid");
  if (climb) {
    SetCurrentPoint({at.X, at.Y, z});
    P(Known::kCurrentZ)->Changed = true;
    Move();
  }
  if (across) {
    SetCurrentPoint({first.X, first.Y, z});
    Move();
  }
  if (lower) {
    SetCurrentPoint({first.X, first.Y, ownZ});
    Move();
  }
  if (!kind.empty()) SetMoving(kind);
}
