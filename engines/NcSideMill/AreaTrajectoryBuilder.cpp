// The side planner's toolpath step: the area trajectory run on the planner's passes and
// values.
#include "MillSide.h"
#include "Trajectory.h"

namespace sidemill {

using geometry::Contour;

namespace {

class AreaTrajectoryBuilder : public TrajectoryBuilder {
 public:
  bool MakeTrajectory(SidePlanner& plan, Contour& path) override {
    AreaTrajectory t;
    t.params = areamill::TrajectoryParamsOf(plan.area, plan.machiningKind);
    t.PassContours = plan.lists.PassContours;
    t.IslandOffsetContours = plan.lists.IslandOffsetContours;
    t.BossOutline = plan.lists.BossOutline;
    t.DroppedPasses = plan.lists.DroppedLaps;
    t.MakeTrajectory(plan.lists.PartContours, path);
    plan.lists.BossOutline = t.BossOutline;
    if (!t.UncutPasses.empty()) {
      // Part of the area would be left without a word: the operation fails instead.
      plan.SetCause({com::E_FAIL, 0, t.UncutText(plan.lists.PartContours), kProgId});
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
