// The engine's adapter behind DoMillPocket and UpdateBlockSet. A run reads the job, plans
// the whole new toolpath without touching the drawing and commits only a finished
// toolpath, so a failed run leaves the operation exactly as it was.
#include "Application.h"
#include "AreaReading.h"
#include "CAMProps.h"
#include "MillPocket.h"

namespace pocketmill {

using com::Variant;

// What one run computes before anything in the drawing changes.
struct MillPocket::Run {
  host::GraphicPtr graphic;  // the operation graphic
  std::shared_ptr<host::Drawing> drawing;
  std::optional<PocketJob> job;
  std::optional<PocketPlan> plan;
  host::GraphicPtr toolpath;  // the new "Trajectory", not yet attached
};

void MillPocket::Tell(const com::Failure& failure) {
  // The checks' failures are shown before the plan (ShowCheckFailure); a refusal's text is
  // shown as a check.
  static const areamill::AreaTelling how = [] {
    areamill::AreaTelling t;
    t.title = msg::kPocketMillingTitle;
    t.cannotPerform = msg::kCannotPerform;
    t.checkParameters = msg::kCheckParameters;
    t.toolTooLarge = msg::kToolTooLarge;
    t.contourFaults = {msg::kSelfIntersections, msg::kUnclosed, msg::kContoursIntersect};
    return t;
  }();
  if (areamill::TellAreaFailure(messages, failure, how)) SetLastFailure(failure);
}

std::optional<PocketJob> MillPocket::ReadJob(jobstore::CAMBlockSet& camBSet, const char* caller) {
  auto tool = ReadToolData(camBSet, caller);
  if (!tool) return std::nullopt;
  // The job's area is worked out for the job's own tool.
  auto area = ReadArea(tool->CurToolDiameter);
  if (!area) {
    ShowCheckFailure(area.Error(), false);
    return std::nullopt;
  }
  std::shared_ptr<host::GraphicSet> set;
  if (!enginekit::ReadContourGraphics(*this, kProgId, camBSet, set)) return std::nullopt;
  auto job = ReadPocketJob(*area, *tool, *set);
  if (!job) {
    Tell(job.Error());
    return std::nullopt;
  }
  job.Value().area.maxArcAngle = enginekit::ReadMaxArcAngle();
  return std::move(job).Value();
}

bool MillPocket::Compute(jobstore::CAMBlockSet& camBSet, const char* caller, Run& run) {
  if (!enginekit::ReadOperationGraphic(*this, kProgId, camBSet, run.graphic, run.drawing)) return false;
  run.job = ReadJob(camBSet, caller);
  if (!run.job) return false;
  auto plan = PlanPocket(*run.job);
  if (!plan) {
    Tell(plan.Error());
    return false;
  }
  for (const com::Failure& notice : plan->notices) Tell(notice);
  run.plan = std::move(plan).Value();
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = run.job->area.maxArcAngle;
  // The engine draws only when the host can make its graphics.
  if (host_.ScratchGraphic())
    run.toolpath = enginekit::WriteTrajectoryGraphic(run.plan->path, *run.drawing, options);
  if (!run.toolpath) {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
    return false;
  }
  return true;
}

bool MillPocket::Commit(jobstore::CAMBlockSet& camBSet, Run& run, bool regenerate) {
  enginekit::CommitOptions options;
  options.clearOld = regenerate;
  // The old removed material is redrawn away before it goes.
  options.redrawBeforeDelete = true;
  const bool attached = enginekit::CommitToolpath(
      camBSet, run.toolpath, regenerate ? std::function<void()>([&] { AddBodyToPart(camBSet); }) : nullptr,
      [&] { ShowRemovedMaterial(camBSet, *run.job, *run.plan); }, options);
  if (!attached)
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
  return attached;
}

bool MillPocket::DoMillPocket(jobstore::CAMBlockSet& camBSet) {
  Run run;
  if (!Compute(camBSet, "DoMillPocket", run)) return false;
  if (!Commit(camBSet, run, false)) return false;
  SaveParameters(camBSet);
  return true;
}

bool MillPocket::UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool) {
  if (!params.StoredValuesPass(camBSet, kOperationType, messages)) return false;
  constexpr const char* kCaller = "UpdateBlockSet";
  if (!CheckToolKind(camBSet, kCaller)) return false;
  SetParameters(camBSet);
  if (!params.LoadedValuesReadable(kOperationType, messages)) return false;
  if (!CheckZLevels()) return false;
  Run run;
  if (!Compute(camBSet, kCaller, run)) return false;
  // The new toolpath is whole: the old removed material goes back to the part and its
  // display goes, then the new toolpath is attached.
  return Commit(camBSet, run, true);
}

bool MillPocket::AddBodyToPart(jobstore::CAMBlockSet& camBSet) {
  return enginekit::AddBodyToPart(camBSet);
}

}  // namespace pocketmill
