// The pocket planner's driver: the work check, the circle spiral or the general passes and
// their toolpath, then the letter holes; or, for a text, the letter pockets.
#include "ContourRoles.h"
#include "MillPocket.h"
#include "PocketPlan.h"
#include "Trajectory.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

com::Failure Shown(int32_t messageId) {
  return {com::E_FAIL, messageId, {}, kProgId};
}

com::Failure Shown(com::Failure cause, int32_t messageId) {
  cause.messageId = messageId;
  return cause;
}

com::Expected<void> CheckWork(const PocketArea& area, const PocketContours& contours) {
  const Contours* areas[] = {&contours.boundary, &contours.letterHoles};
  auto refusal = enginekit::WorkRefusal(
      kOperationType,
      enginekit::EstimateAreaWork(areas, area.totalDepth, area.depthPerPass, area.stepover),
      "CAM_MillDepthOnPass", "CAM_MillOffsetAmount");
  if (refusal) return com::Failure{com::E_INVALIDARG, msg::kCheckParameters, *refusal, kProgId};
  return {};
}

com::Expected<Contour> MakeTrajectory(const PocketArea& area, PocketPasses passes) {
  sidemill::AreaTrajectory t;
  t.params = areamill::TrajectoryParamsOf(area, "Pocket");
  // A pocket's raster keeps the segments of its scan boundary as they are, and every
  // pass is entered the operation's way.
  t.options.removeBacktrack = false;
  t.options.plungeOutsideOuter = false;
  t.PassContours = std::move(passes.firstPasses);
  t.IslandOffsetContours = std::move(passes.islandOffsets);
  Contour path;
  t.MakeTrajectory(passes.work, path);
  // Part of the pocket would be left without a word: the operation fails instead.
  if (!t.UncutPasses.empty())
    return com::Failure{com::E_FAIL, msg::kFunctionFailed, t.UncutText(passes.work), kProgId};
  return path;
}

com::Expected<HoleCuts> MillLetterHoles(const PocketArea& area, const Contours& holes,
                                        const Contours& islandOffsets) {
  HoleCuts cuts;
  for (int32_t h = 0; h < holes.NumCont; ++h) {
    Contours base;
    base.AddContour(holes.Cont[h]);
    // A hole the tool does not fit is reported once, after all holes, as a hole left out
    // rather than as the cause of a failure.
    auto passes = BuildPocketPasses(area, std::move(base), PassGenerations::All, islandOffsets);
    if (!passes) {
      cuts.leftOut = true;
      continue;
    }
    const Contours first = passes->firstPasses;
    // Not a hole left out but a pocket not machined whole: the operation fails.
    auto hole = MakeTrajectory(area, std::move(passes).Value());
    if (!hole) return hole.Error();
    if (hole->NumSegm <= 0) {
      cuts.leftOut = true;
      continue;
    }
    cuts.paths.push_back(std::move(hole).Value());
    for (int32_t i = 0; i < first.NumCont; ++i)
      if (first.Cont[i].ConType == geometry::RoleText(geometry::ContourRole::External)) {
        Contour c = first.Cont[i];
        c.ConType = RoleText(ContourRole::IntExt);
        cuts.firstPasses.AddContour(c);
      }
  }
  return cuts;
}

namespace {

com::Expected<PocketPlan> PlanArea(const PocketJob& job) {
  const PocketArea& area = job.area;
  // Work without a sensible end is refused before it is begun.
  if (auto work = CheckWork(area, job.contours); !work) return work.Error();
  PocketPlan plan;
  if (auto circles = MillCircles(area, job.circles)) {
    plan.path = std::move(circles->path);
    plan.firstPasses = std::move(circles->firstPasses);
    return plan;
  }
  auto passes = BuildPocketPasses(area, job.contours.boundary);
  if (!passes) return passes.Error();
  plan.firstPasses = passes->firstPasses;
  const Contours islandOffsets = passes->islandOffsets;
  auto path = MakeTrajectory(area, std::move(passes).Value());
  if (!path) return path.Error();
  if (path->NumSegm <= 0) return Shown(msg::kFunctionFailed);
  plan.path = std::move(path).Value();
  if (job.contours.letterHoles.NumCont > 0) {
    auto holes = MillLetterHoles(area, job.contours.letterHoles, islandOffsets);
    if (!holes) return holes.Error();
    for (const Contour& hole : holes->paths) AppendJoined(plan.path, hole);
    for (int32_t i = 0; i < holes->firstPasses.NumCont; ++i)
      plan.firstPasses.AddContour(holes->firstPasses.Cont[i]);
    if (holes->leftOut) plan.notices.push_back(Shown(msg::kLetterHolesLeft));
  }
  return plan;
}

}  // namespace

com::Expected<PocketPlan> PlanPocket(const PocketJob& job) {
  try {
    PocketPlan plan;
    if (job.text) {
      auto letters = PocketTextLetters(job.area, job.letters);
      if (!letters) return letters.Error();
      plan.path = std::move(letters->path);
      plan.firstPasses = std::move(letters->firstPasses);
    } else {
      auto area = PlanArea(job);
      if (!area) return area;
      plan = std::move(area).Value();
    }
    if (plan.path.NumSegm <= 0) return Shown(msg::kFunctionFailed);
    return plan;
  } catch (const std::exception& e) {
    return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
}

com::Expected<Contours> PlanFirstPasses(const PocketJob& job) {
  auto passes = BuildPocketPasses(job.area, job.contours.boundary, PassGenerations::FirstOnly);
  if (!passes) return passes.Error();
  return std::move(passes).Value().firstPasses;
}

}  // namespace pocketmill
