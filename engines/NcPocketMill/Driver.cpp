// The computation behind DoMillPocket and UpdateBlockSet. A run first computes the whole
// new toolpath without touching the drawing; only a finished toolpath is committed, so a
// failed run leaves the operation exactly as it was.
#include "Application.h"
#include "CAMProps.h"
#include "ContourRoles.h"
#include "MillPocket.h"
#include "Trajectory.h"

namespace pocketmill {

using com::Variant;

namespace {

void EmptyLists(PocketLists& lists) {
  lists.WorkContours.Clear();
  lists.ContsFirst.Clear();
  lists.IslandOffsetContours.Clear();
  lists.LetterPassContours.Clear();
  lists.LetterHoleContours.Clear();
  lists.NumLetter = 0;
}

}  // namespace

bool MillPocket::MakeTrajectory(geometry::Contour& path, bool* uncut) {
  if (uncut) *uncut = false;
  sidemill::AreaTrajectory t;
  t.params.WorkToolDiameter = work.WorkToolDiameter;
  t.params.WorkRapidZ = work.WorkRapidZ;
  t.params.WorkClearZ = work.WorkClearZ;
  t.params.WorkMaterialTopZ = work.WorkMaterialTopZ;
  t.params.WorkFinalZ = work.WorkFinalZ;
  t.params.WorkDepthPerPass = work.WorkDepthPerPass;
  t.params.StepoverWork = work.StepoverWork;
  t.params.WorkEntryCode = work.WorkEntryCode;
  t.params.CutDirectionSign = work.CutDirectionSign;
  t.params.TrajectoryCode = work.TrajectoryCode;
  t.params.MachiningKind = "Pocket";
  // A pocket's raster keeps the segments of its scan boundary as they are, and every
  // pass is entered the operation's way.
  t.options.removeBacktrack = false;
  t.options.plungeOutsideOuter = false;
  t.PassContours = lists.ContsFirst;
  t.IslandOffsetContours = lists.IslandOffsetContours;
  path = geometry::Contour();
  t.MakeTrajectory(lists.WorkContours, path);
  if (!t.UncutPasses.empty()) {
    // Part of the pocket would be left without a word: the operation fails instead.
    SetLastFailure({com::E_FAIL, 0, t.UncutText(lists.WorkContours), kProgId});
    path = geometry::Contour();
    if (uncut) *uncut = true;
    return false;
  }
  return path.NumSegm > 0;
}

bool MillPocket::MillLetterHoles(geometry::Contour& path) {
  geometry::Contours kept = lists.ContsFirst;
  const geometry::Contours holes = lists.LetterHoleContours;
  bool leftOut = false;
  for (int32_t h = 0; h < holes.NumCont; ++h) {
    lists.WorkContours.Clear();
    lists.WorkContours.AddContour(holes.Cont[h]);
    // A hole the tool does not fit is reported once, after all holes.
    int16_t done = 0;
    bool built = false;
    {
      enginekit::QuietScope quiet(messages, true, messages.BeepWhenQuiet());
      built = BuildPocketPasses(done);
    }
    geometry::Contour hole;
    bool uncut = false;
    if (built && !MakeTrajectory(hole, &uncut) && uncut) {
      // Not a hole left out but a pocket not machined whole: the operation fails.
      path = geometry::Contour();
      return false;
    }
    if (!built || hole.NumSegm <= 0) {
      // Reported once as a hole left out, not as the cause of a failure.
      ClearLastFailure();
      leftOut = true;
      continue;
    }
    AppendJoined(path, hole);
    for (int32_t i = 0; i < lists.ContsFirst.NumCont; ++i)
      if (lists.ContsFirst.Cont[i].ConType == geometry::RoleText(geometry::ContourRole::External)) {
        geometry::Contour c = lists.ContsFirst.Cont[i];
        c.ConType = RoleText(ContourRole::IntExt);
        kept.AddContour(c);
      }
  }
  lists.ContsFirst = kept;
  return leftOut;
}

bool MillPocket::ComputePath(host::GraphicSet& gxCntrSet, geometry::Contour& path) {
  path = geometry::Contour();
  if (gxCntrSet.Count() == 0) return false;
  if (!ReadContours(gxCntrSet)) return false;
  // Work without a sensible end is refused before it is begun.
  if (!CheckWork()) return false;
  if (MillCircles(gxCntrSet, path)) return true;
  int16_t done = 0;
  if (!BuildPocketPasses(done)) return false;
  if (!MakeTrajectory(path)) {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
    return false;
  }
  if (lists.LetterHoleContours.NumCont > 0 && MillLetterHoles(path))
    ShowMessage(LoadLangString(msg::kLetterHolesLeft), LoadLangString(msg::kPocketMillingTitle));
  return true;
}

bool MillPocket::Compute(jobstore::CAMBlockSet& camBSet, const char* caller, Run& run) {
  EmptyLists(lists);
  if (!enginekit::ReadOperationGraphic(*this, kProgId, camBSet, run.graphic, run.drawing)) return false;
  if (!ReadToolData(camBSet, caller)) return false;
  if (!CheckOptions()) return false;
  std::shared_ptr<host::GraphicSet> set;
  if (!enginekit::ReadContourGraphics(*this, kProgId, camBSet, set)) return false;
  bool computed = false;
  try {
    auto first = set->Item(0);
    run.textRoad = first && first->TypeName() == "TEXT";
    computed = run.textRoad ? PocketTextLetters(*set, run.path) : ComputePath(*set, run.path);
  } catch (const std::exception& e) {
    SetLastFailure(com::FailureOf(e, kProgId));
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
    computed = false;
  }
  // A failing step has shown its message.
  if (!computed) return false;
  if (run.path.NumSegm <= 0) {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kPocketMillingTitle));
    return false;
  }
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  work.MaxArcAngle = options.maxArcAngle;
  // The engine draws only when the host can make its graphics.
  if (host_.ScratchGraphic())
    run.toolpath = enginekit::WriteTrajectoryGraphic(run.path, *run.drawing, options);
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
      [&] {
        if (run.textRoad) lists.ContsFirst = lists.LetterPassContours;
        ShowRemovedMaterial(camBSet);
      },
      options);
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
