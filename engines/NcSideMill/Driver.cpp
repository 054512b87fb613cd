// The computation behind DoMillSide and UpdateBlockSet: the block set made from picked
// contours, the tool, the checks and the order in which the drawing is changed.
#include <cmath>

#include "Application.h"
#include "CAMProps.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "MillSide.h"

namespace sidemill {

using com::Variant;

namespace {

// More depth levels than this is work without a sensible end.
constexpr double kMaxDepthLevels = 100000;

}  // namespace

void MillSide::ClearContourLists() {
  lists = ContourLists();
}

// ---- Block set --------------------------------------------------------------------------

jobstore::CAMBlockSetPtr MillSide::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  return enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::PartFirst);
}

// ---- Tool ---------------------------------------------------------------------------

void MillSide::ShowToolUnreadable(int32_t toolNumber) {
  messages.ShowCheckText(
      enginekit::FillFirst(LoadLangString(msg::kToolUnreadable), std::to_string(toolNumber)));
}

bool MillSide::CheckToolKind(jobstore::CAMBlockSet& camBSet) {
  switch (enginekit::CheckToolKind(camBSet, kOperationType, messages, tool.CurToolSubType)) {
    case enginekit::ToolKindCheck::Ok:
      return true;
    case enginekit::ToolKindCheck::Missing:
      ShowToolUnreadable(BlockSetToolNumber(camBSet));
      return false;
    case enginekit::ToolKindCheck::Refused:
      break;
  }
  return false;
}

bool MillSide::ReadToolData(jobstore::CAMBlockSet& camBSet) {
  std::string cause;
  if (enginekit::ReadMillTool(camBSet, tool, &cause) == enginekit::ToolRead::Ok) return true;
  ShowToolUnreadable(BlockSetToolNumber(camBSet));
  if (!cause.empty())
    SetLastFailure({com::DISP_E_TYPEMISMATCH, 0, "tool " + std::to_string(BlockSetToolNumber(camBSet)) + ": " + cause,
                    kProgId});
  return false;
}

// ---- Checks -------------------------------------------------------------------------

void MillSide::CopyZValues() {
  work.WorkToolDiameter = tool.CurToolDiameter;
  work.WorkRapidZ = Number("RapidZPlane");
  work.WorkClearZ = Number("ClearPlaneHeight");
  work.WorkMaterialTopZ = Number("MaterialZTop");
}

bool MillSide::CheckZLevels() {
  CopyZValues();
  const double rapid = work.WorkRapidZ, clear = work.WorkClearZ, top = work.WorkMaterialTopZ;
  int32_t failed = 0;
  if (!(rapid > top))
    failed = msg::kRapidAboveTop;
  else if (!(clear - 1e-6 <= rapid))
    failed = msg::kRapidBelowClear;
  else if (!(clear >= top))
    failed = msg::kClearAboveTop;
  else {
    work.WorkFinalZ = Number("FinalZDepth");
    if (!(top > work.WorkFinalZ)) failed = msg::kTopAboveDepth;
  }
  if (failed) ShowCheckMessage(failed);
  return failed == 0;
}

bool MillSide::CheckOptions() {
  CopyZValues();
  const double rapid = work.WorkRapidZ, clear = work.WorkClearZ, top = work.WorkMaterialTopZ;
  int32_t failed = 0;
  if (!(rapid > top)) {
    failed = msg::kRapidAboveTop;
  } else if (!(clear >= top)) {
    failed = msg::kClearAboveTop;
  } else if (work.WorkFinalZ = Number("FinalZDepth"); !(work.WorkFinalZ < top)) {
    failed = msg::kTopAboveDepth;
  } else if (work.StepoverWork = Number("CAM_MillOffsetAmount");
             !(work.StepoverWork <= work.WorkToolDiameter)) {
    failed = msg::kStepoverAboveDiameter;
  } else if (!(work.StepoverWork >= 1e-6)) {
    failed = msg::kStepoverAboveZero;
  } else if (work.WorkFinishThickness = Number("CAM_MillFinishThickness");
             !(work.WorkFinishThickness <= work.WorkToolDiameter)) {
    failed = msg::kFinishAboveDiameter;
  }
  if (failed) {
    ShowCheckMessage(failed);
    return false;
  }
  work.WorkDepthPerPass = Number("CAM_MillDepthOnPass");
  work.WorkTotalDepth = top - work.WorkFinalZ;
  if (work.WorkDepthPerPass < 1e-6) work.WorkDepthPerPass = work.WorkTotalDepth;
  if (work.WorkDepthPerPass > work.WorkTotalDepth) work.WorkDepthPerPass = work.WorkTotalDepth;
  work.WorkFinishPass =
      Number("CAM_MillFinishFinishPassCut") == 1 && work.WorkFinishThickness > 1e-6;
  work.StepoverWork = work.WorkStepover = Number("CAM_MillOffsetAmount");

  const auto refuse = [this] {
    ShowMessage(LoadLangString(msg::kCheckParameters), LoadLangString(msg::kCannotPerform));
    return false;
  };
  // Work without a sensible end: more depth levels than anyone can machine.
  if (!std::isfinite(work.WorkTotalDepth) ||
      !(work.WorkTotalDepth / work.WorkDepthPerPass <= kMaxDepthLevels)) {
    if (std::isfinite(work.WorkTotalDepth))
      messages.ShowValueRefused(kOperationType, "CAM_MillDepthOnPass", work.WorkDepthPerPass);
    else
      messages.ShowValueRefused(kOperationType, "FinalZDepth", work.WorkFinalZ);
    return false;
  }
  const std::optional<std::string> code = TrajectoryCodeOf(Text("CAM_MillTrajectoryType"));
  if (!code) return refuse();  // a path must not depend on what the object computed before
  work.TrajectoryCode = *code;
  work.WorkEntryCode = Text("CAM_MillEntryMethod") == "Plunge" ? "Plunge" : "ZigZag";
  work.CutDirectionSign = Text("CAM_MillCutDirection") == "Conventional" ? -1 : 1;
  // Values no machine can run: negative feeds, planes beyond any machine's reach.
  if (auto refusal = params.RuleRefusal(kOperationType)) {
    messages.ShowCheckText(*refusal);
    return false;
  }
  return true;
}

// ---- Computation --------------------------------------------------------------------

bool SideServices::Circle_Pocket_Boss(MillSide& engine, const std::string&, double,
                                      host::GraphicSet&, int16_t, bool, double, geometry::Contours&,
                                      geometry::Contour&) {
  engine.ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
  return false;
}

bool SideServices::BuildSideBorders(MillSide& engine) {
  engine.ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
  return false;
}

namespace {

// A "CIRCLE" graphic that is a true circle, with its centre.
bool TrueCircle(const host::Graphic& g, double& xc, double& yc) {
  if (g.TypeName() != "CIRCLE") return false;
  try {
    const auto p = g.ArcParameters();
    xc = p[0];
    yc = p[1];
    return std::fabs(p[6] - 1) < 1e-6;
  } catch (const com::ComError&) {
    return false;  // no arc parameters: milled as the contour it is, not as a circle
  }
}

}  // namespace

bool MillSide::ComputePath(host::GraphicSet& contours, geometry::Contour& path) {
  auto failed = [this] {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
    return false;
  };
  try {
    path = geometry::Contour();
    if (contours.Count() < 1) return false;
    if (!ReadContours(contours)) return false;
    // Work without a sensible end is refused before it is begun.
    const geometry::Contours* areas[] = {&lists.PartContours, &lists.BorderContours};
    if (auto refusal = enginekit::WorkRefusal(
            kOperationType,
            enginekit::EstimateAreaWork(areas, work.WorkTotalDepth, work.WorkDepthPerPass,
                                        work.StepoverWork),
            "CAM_MillDepthOnPass", "CAM_MillOffsetAmount")) {
      messages.ShowCheckText(*refusal);
      return false;
    }
    if (work.MachiningKind == "Boss") PrepareBossOutline();

    // A circular pocket or boss goes to the circle builder.
    auto set = std::make_shared<host::GraphicSet>();
    for (const auto& g : contours.Live())
      if (g->Name() != RoleText(ContourRole::OutBorder)) set->AddGraphic(g);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool circleRoad = work.TrajectoryCode == "Spiral" && work.MachiningKind != "Side";
    const bool oneCircle = circleRoad && set->Count() == 1 && TrueCircle(*set->Item(0), x0, y0);
    const bool ring = circleRoad && !oneCircle && set->Count() == 2 &&
                      TrueCircle(*set->Item(0), x0, y0) && TrueCircle(*set->Item(1), x1, y1) &&
                      std::fabs(x0 - x1) < 1e-6 && std::fabs(y0 - y1) < 1e-6;
    if (oneCircle || ring) {
      geometry::Contour spiral;
      if (!services_->Circle_Pocket_Boss(*this, work.MachiningKind, work.WorkToolDiameter, *set,
                                         work.CutDirectionSign, work.WorkFinishPass,
                                         work.WorkFinishThickness, lists.PassContours, spiral))
        return false;
      work.WorkEntryCode = "Plunge";
      if (!services_->MakeCircleEntry(*this, spiral, path) || path.NumSegm <= 0) return failed();
      return true;
    }

    // Islands without an outer contour (letters picked alone) bound no area for a raster:
    // the tool runs round them along their passes, and the letter holes get the raster.
    const std::string trajectory = work.TrajectoryCode;
    bool unbounded = work.MachiningKind == "Boss";
    for (int32_t i = 0; i < lists.PartContours.NumCont && unbounded; ++i)
      unbounded = HasRole(lists.PartContours.Cont[i], ContourRole::InternalBase);
    if (unbounded) work.TrajectoryCode = "Spiral";
    const bool passes = BuildOffsetPasses();
    if (passes) DropRedundantLaps();
    const bool made = passes && trajectories_->MakeTrajectory(*this, path);
    work.TrajectoryCode = trajectory;
    if (!passes) return false;
    if (!made || path.NumSegm <= 0) return failed();

    // Each letter hole is milled afterwards as a walled pocket of its own, reached by a
    // rapid line from the end of the toolpath.
    if (lists.BossContours.NumCont > 0) {
      geometry::Contours kept = lists.PassContours;
      const std::string kind = work.MachiningKind;
      const geometry::Contours holes = lists.BossContours;
      work.MachiningKind = "Pocket";
      // The main area's laps that went are no holes' laps.
      lists.DroppedLaps.clear();
      for (int32_t b = 0; b < holes.NumCont; ++b) {
        lists.PartContours.Clear();
        lists.PartContours.AddContour(holes.Cont[b]);
        lists.BossOutline = geometry::Contour();
        // An area the tool does not fit into is left out, with its message.
        if (!MakeBossPasses()) continue;
        geometry::Contour hole;
        if (!trajectories_->MakeTrajectory(*this, hole) || hole.NumSegm <= 0) {
          work.MachiningKind = kind;
          return failed();
        }
        geometry::Segment link = hole.Segm[0];
        link.SegType = geometry::segtype::kLine;
        link.UpDown = 0;
        link.xyBeg = path.Segm[path.NumSegm - 1].xyEnd;
        link.xyEnd = hole.Segm[0].xyBeg;
        geometry::LineLengthAngle(link.xyBeg[0], link.xyBeg[1], link.xyEnd[0], link.xyEnd[1],
                                  link.L, link.Alp[0]);
        link.Alp[1] = link.Alp[0];
        path.AddSegment(link);
        for (int32_t k = 0; k < hole.NumSegm; ++k) path.AddSegment(hole.Segm[k]);
        for (int32_t k = 0; k < lists.PassContours.NumCont; ++k)
          if (HasRole(lists.PassContours.Cont[k], ContourRole::External)) {
            geometry::Contour c = lists.PassContours.Cont[k];
            c.ConType = RoleText(ContourRole::IntExt);
            kept.AddContour(c);
          }
      }
      work.MachiningKind = kind;
      lists.PassContours = kept;
    }
    return true;
  } catch (const std::exception& e) {
    // A geometry routine's error: the message says the function failed, this why.
    SetLastFailure(com::FailureOf(e, kProgId));
    return failed();
  }
}

bool MillSide::BuildToolpath(jobstore::CAMBlockSet& camBSet, bool) {
  ClearContourLists();
  host::GraphicPtr graphic;
  std::shared_ptr<host::Drawing> drawing;
  if (!enginekit::ReadOperationGraphic(*this, kProgId, camBSet, graphic, drawing)) return false;
  if (!ReadToolData(camBSet)) return false;
  if (!CheckOptions()) return false;
  std::shared_ptr<host::GraphicSet> contours;
  if (!enginekit::ReadContourGraphics(*this, kProgId, camBSet, contours)) return false;
  geometry::Contour path;
  if (!ComputePath(*contours, path)) return false;
  host::GraphicPtr toolpath = MakeTrajectoryGraphic(path, *drawing);
  // The new toolpath is whole: only now is the drawing changed.
  if (!toolpath ||
      !enginekit::CommitToolpath(
          camBSet, toolpath, [&] { services_->RestorePartBlank(*this, camBSet); },
          [&] { services_->ShowRemovedMaterial(*this, camBSet, false); })) {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
    return false;
  }
  return true;
}

bool MillSide::DoMillSide(jobstore::CAMBlockSet& camBSet) {
  // A new operation passes the same checks its regeneration makes.
  if (!CheckToolKind(camBSet)) return false;
  if (!CheckZLevels()) return false;
  if (!BuildToolpath(camBSet, true)) return false;
  SaveParameters(camBSet);
  return true;
}

bool MillSide::UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) {
  if (!params.StoredValuesPass(camBSet, kOperationType, messages)) return false;
  if (!CheckToolKind(camBSet)) return false;
  SetParameters(camBSet);
  if (!params.LoadedValuesReadable(kOperationType, messages)) return false;
  if (!CheckZLevels()) return false;
  return BuildToolpath(camBSet, bUpdToolPath);
}

host::GraphicPtr MillSide::RemovedBodySide(jobstore::CAMBlockSet& camBSet) {
  try {
    SetParameters(camBSet);
    return services_->RemovedBodySide(*this, camBSet);
  } catch (const std::exception&) {
    // No body: the operation is shown without its removed material, which is drawn
    // again by the next regeneration; the toolpath does not depend on it.
    return nullptr;
  }
}

}  // namespace sidemill
