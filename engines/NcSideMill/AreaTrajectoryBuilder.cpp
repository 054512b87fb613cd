// The side planner's toolpath step: the area trajectory run on the planner's passes and
// values.
#include "MillSide.h"
#include "Trajectory.h"

namespace sidemill {

using geometry::Contour;

namespace {

class AreaTrajectoryBuilder : public TrajectoryBuilder {
 public:
  com::Expected<Contour> MakeTrajectory(const AreaParams& area, const SideWork& work) override {
    const ContourLists& lists = work.lists;
    AreaTrajectory t;
    t.params = areamill::TrajectoryParamsOf(area, work.machiningKind);
    t.PassContours = lists.PassContours;
    t.IslandOffsetContours = lists.IslandOffsetContours;
    t.BossOutline = lists.BossOutline;
    t.DroppedPasses = lists.DroppedLaps;
    Contour path;
    // The trajectory works on the passes it links.
    geometry::Contours part = lists.PartContours;
    t.MakeTrajectory(part, path);
    // Part of the area would be left without a word: the operation fails instead.
    if (!t.UncutPasses.empty()) return com::Failure{com::E_FAIL, 0, t.UncutText(part), kProgId};
    return path;
  }
};

}  // namespace

std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder() {
  return std::make_shared<AreaTrajectoryBuilder>();
}

}  // namespace sidemill
