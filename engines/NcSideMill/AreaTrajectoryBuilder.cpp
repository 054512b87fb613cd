// The side engine's toolpath step: the area trajectory run on the engine's passes and
// working values.
#include "MillSide.h"
#include "Trajectory.h"

namespace sidemill {

using geometry::Contour;

namespace {

class AreaTrajectoryBuilder : public TrajectoryBuilder {
 public:
  bool MakeTrajectory(MillSide& engine, Contour& path) override {
    AreaTrajectory t;
    const WorkValues& w = engine.work;
    t.params.WorkToolDiameter = w.WorkToolDiameter;
    t.params.WorkRapidZ = w.WorkRapidZ;
    t.params.WorkClearZ = w.WorkClearZ;
    t.params.WorkMaterialTopZ = w.WorkMaterialTopZ;
    t.params.WorkFinalZ = w.WorkFinalZ;
    t.params.WorkDepthPerPass = w.WorkDepthPerPass;
    t.params.StepoverWork = w.StepoverWork;
    t.params.WorkEntryCode = w.WorkEntryCode;
    t.params.CutDirectionSign = w.CutDirectionSign;
    t.params.TrajectoryCode = w.TrajectoryCode;
    t.params.MachiningKind = w.MachiningKind;
    t.PassContours = engine.lists.PassContours;
    t.IslandOffsetContours = engine.lists.IslandOffsetContours;
    t.BossOutline = engine.lists.BossOutline;
    t.DroppedPasses = engine.lists.DroppedLaps;
    t.MakeTrajectory(engine.lists.PartContours, path);
    engine.lists.BossOutline = t.BossOutline;
    if (!t.UncutPasses.empty()) {
      // Part of the area would be left without a word: the operation fails instead.
      engine.SetLastFailure({com::E_FAIL, 0, t.UncutText(engine.lists.PartContours), kProgId});
      path.ClearSegments();
      return false;
    }
    return true;
  }
};

}  // namespace

std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder() {
  return std::make_shared<AreaTrajectoryBuilder>();
}

}  // namespace sidemill
