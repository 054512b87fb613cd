// The side engine's toolpath step: the area trajectory run on the engine's passes and
// working values.
#include <string>

#include "MillSide.h"
#include "Trajectory.h"

namespace sidemill {

using geometry::Contour;

namespace {

// Which picked contour a pass was offset from, and that the pass could not be cut round.
std::string UncutText(const geometry::Contours& passes, int32_t pass) {
  int32_t base = pass;
  for (int32_t guard = 0; guard <= passes.NumCont; ++guard) {
    const int32_t parent = passes.Cont[static_cast<size_t>(base)].ParentIndex;
    if (parent < 0 || parent >= passes.NumCont) break;
    base = parent;
  }
  return "contour " + std::to_string(base + 1) +
         ": an offset pass round it does not close and "
         "cannot be cut round; nothing is machined";
}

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
      engine.SetLastFailure(
          {com::E_FAIL, 0, UncutText(engine.lists.PartContours, t.UncutPasses.front()), kProgId});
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
