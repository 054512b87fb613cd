#pragma once
// The area values both area-milling engines (side and pocket milling) plan with: read
// once from the operation's parameters by the engine, checked and in the drawing's units,
// and handed to the area trajectories as one record.
#include <string>

#include "Trajectory.h"

namespace areamill {

enum class TrajectoryKind { None, Spiral, HorizontalZigZag, VerticalZigZag };
enum class EntryKind { Plunge, ZigZag };
enum class CutDirection { Climb, Conventional };

// The trajectory of a "CAM_MillTrajectoryType" text; None for a text that names none.
TrajectoryKind TrajectoryOf(const std::string& type);
// The area trajectories' code of a trajectory: empty for None, which builds nothing.
const char* TrajectoryCode(TrajectoryKind trajectory);

// The area values of the operation, checked and in the drawing's units.
struct AreaParams {
  double toolDiameter = 0;
  double rapidZ = 0, clearZ = 0, topZ = 0, finalZ = 0;
  double totalDepth = 0;    // topZ - finalZ
  double depthPerPass = 0;  // at most the total depth
  double stepover = 0;
  double finishThickness = 0;
  bool finishPass = false;  // a finish pass is asked and there is stock for it
  TrajectoryKind trajectory = TrajectoryKind::None;
  EntryKind entry = EntryKind::Plunge;
  CutDirection direction = CutDirection::Climb;
  double maxArcAngle = 0;  // radians: the tool set's largest arc the toolpath graphic keeps
};

// What the area trajectories read of the values, for an area of `machiningKind` ("Boss",
// "Side" or "Pocket"): every field comes from the record, none from a default.
sidemill::TrajectoryParams TrajectoryParamsOf(const AreaParams& area, std::string machiningKind);

}  // namespace areamill
