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
  std::string subType;
  switch (enginekit::CheckToolKind(camBSet, kOperationType, messages, subType)) {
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

std::optional<enginekit::MillTool> MillSide::ReadToolData(jobstore::CAMBlockSet& camBSet) {
  std::string cause;
  enginekit::MillTool tool;
  if (enginekit::ReadMillTool(camBSet, tool, &cause) == enginekit::ToolRead::Ok) {
    // The "Diameter" parameter is now the tool's, which the block set stores.
    diameter_ = tool.CurToolDiameter;
    return tool;
  }
  ShowToolUnreadable(BlockSetToolNumber(camBSet));
  if (!cause.empty())
    SetLastFailure({com::DISP_E_TYPEMISMATCH, 0, "tool " + std::to_string(BlockSetToolNumber(camBSet)) + ": " + cause,
                    kProgId});
  return std::nullopt;
}

// ---- Checks -------------------------------------------------------------------------

bool MillSide::CheckZLevels() {
  const double rapid = Number("RapidZPlane"), clear = Number("ClearPlaneHeight"),
               top = Number("MaterialZTop");
  int32_t failed = 0;
  if (!(rapid > top))
    failed = msg::kRapidAboveTop;
  else if (!(clear - 1e-6 <= rapid))
    failed = msg::kRapidBelowClear;
  else if (!(clear >= top))
    failed = msg::kClearAboveTop;
  else if (!(top > Number("FinalZDepth")))
    failed = msg::kTopAboveDepth;
  if (failed) ShowCheckMessage(failed);
  return failed == 0;
}

com::Expected<AreaParams> MillSide::ReadArea() const {
  auto fail = [](int32_t id, std::string text = {}) {
    return com::Failure{com::E_INVALIDARG, id, std::move(text), kProgId};
  };
  AreaParams a;
  a.toolDiameter = diameter_;
  a.rapidZ = Number("RapidZPlane");
  a.clearZ = Number("ClearPlaneHeight");
  a.topZ = Number("MaterialZTop");
  const double top = a.topZ;
  // Every comparison is written so that a value that is no number fails it.
  if (!(a.rapidZ > top)) return fail(msg::kRapidAboveTop);
  if (!(a.clearZ >= top)) return fail(msg::kClearAboveTop);
  a.finalZ = Number("FinalZDepth");
  if (!(a.finalZ < top)) return fail(msg::kTopAboveDepth);
  a.stepover = Number("CAM_MillOffsetAmount");
  if (!(a.stepover <= a.toolDiameter)) return fail(msg::kStepoverAboveDiameter);
  if (!(a.stepover >= 1e-6)) return fail(msg::kStepoverAboveZero);
  a.finishThickness = Number("CAM_MillFinishThickness");
  if (!(a.finishThickness <= a.toolDiameter)) return fail(msg::kFinishAboveDiameter);
  a.depthPerPass = Number("CAM_MillDepthOnPass");
  a.totalDepth = top - a.finalZ;
  if (a.depthPerPass < 1e-6) a.depthPerPass = a.totalDepth;
  if (a.depthPerPass > a.totalDepth) a.depthPerPass = a.totalDepth;
  a.finishPass = Number("CAM_MillFinishFinishPassCut") == 1 && a.finishThickness > 1e-6;
  // Work without a sensible end: more depth levels than anyone can machine.
  if (!std::isfinite(a.totalDepth) || !(a.totalDepth / a.depthPerPass <= kMaxDepthLevels)) {
    if (std::isfinite(a.totalDepth))
      return fail(msg::kCheckParameters,
                  enginekit::ValueRefusedText(kOperationType, "CAM_MillDepthOnPass", a.depthPerPass));
    return fail(msg::kCheckParameters,
                enginekit::ValueRefusedText(kOperationType, "FinalZDepth", a.finalZ));
  }
  // A path must not depend on what the object computed before: a text that names no
  // trajectory is refused.
  a.trajectory = areamill::TrajectoryOf(Text("CAM_MillTrajectoryType"));
  if (a.trajectory == TrajectoryKind::None) return fail(msg::kCheckParameters);
  a.entry = Text("CAM_MillEntryMethod") == "Plunge" ? EntryKind::Plunge : EntryKind::ZigZag;
  a.direction = Text("CAM_MillCutDirection") == "Conventional" ? CutDirection::Conventional
                                                                 : CutDirection::Climb;
  // Values no machine can run: negative feeds, planes beyond any machine's reach.
  if (auto refusal = params.RuleRefusal(kOperationType))
    return fail(msg::kCheckParameters, *refusal);
  return a;
}

bool MillSide::CheckOptions() {
  auto area = ReadArea();
  if (!area) Tell(area.Error());
  return area.HasValue();
}

void MillSide::Tell(const com::Failure& failure) {
  const int32_t id = failure.messageId;
  switch (id) {
    case 0:
      break;
    case msg::kCheckParameters:
      // A check's refusal is shown as a check; the check is its cause. Without a refusal
      // the box asks for the parameters to be checked.
      if (failure.text.empty())
        ShowMessage(LoadLangString(msg::kCheckParameters), LoadLangString(msg::kCannotPerform));
      else
        messages.ShowCheckText(failure.text);
      return;
    case msg::kRapidAboveTop:
    case msg::kRapidBelowClear:
    case msg::kClearAboveTop:
    case msg::kTopAboveDepth:
    case msg::kStepoverAboveDiameter:
    case msg::kStepoverAboveZero:
    case msg::kFinishAboveDiameter:
      ShowCheckMessage(id);
      return;
    case msg::kSelfIntersections:
    case msg::kUnclosed:
    case msg::kContoursIntersect:
      ShowMessage(LoadLangString(id), LoadLangString(msg::kCannotPerform));
      break;
    case msg::kToolTooLarge:
      ShowMessage(LoadLangString(id), LoadLangString(msg::kCannotPerform), true);
      break;
    default:
      ShowMessage(LoadLangString(id), LoadLangString(msg::kSideMillingTitle));
      break;
  }
  if (!failure.text.empty()) SetLastFailure(failure);
}

// ---- Computation --------------------------------------------------------------------

bool SideServices::Circle_Pocket_Boss(SidePlanner& plan, const std::string&, double,
                                      const std::vector<std::optional<CircleData>>&, int16_t, bool,
                                      double, geometry::Contours&, geometry::Contour&) {
  return plan.Fail(msg::kFunctionFailed);
}

bool SideServices::BuildSideBorders(SidePlanner& plan) {
  return plan.Fail(msg::kFunctionFailed);
}

SidePlanner::SidePlanner(const SideJob& job, TrajectoryBuilder& trajectories,
                         SideServices& services)
    : area(job.area), tool(job.tool), trajectories_(&trajectories), services_(&services) {}

SidePlanner::SidePlanner(const SideJob& job)
    : area(job.area),
      tool(job.tool),
      ownTrajectories_(MakeAreaTrajectoryBuilder()),
      ownServices_(MakeSideServices()),
      trajectories_(ownTrajectories_.get()),
      services_(ownServices_.get()) {}

bool SidePlanner::Fail(com::Failure failure) {
  failure_ = std::move(failure);
  return false;
}

bool SidePlanner::Fail(int32_t messageId) {
  com::Failure f = failure_ ? *failure_ : com::Failure{com::E_FAIL, 0, {}, kProgId};
  f.messageId = messageId;
  return Fail(std::move(f));
}

bool SidePlanner::ComputePath(const SideContours& contours, geometry::Contour& path) {
  try {
    path = geometry::Contour();
    if (contours.shapes.empty()) return false;
    if (!ReadContours(contours)) return false;
    // Work without a sensible end is refused before it is begun.
    const geometry::Contours* areas[] = {&lists.PartContours, &lists.BorderContours};
    if (auto refusal = enginekit::WorkRefusal(
            kOperationType,
            enginekit::EstimateAreaWork(areas, area.totalDepth, area.depthPerPass, area.stepover),
            "CAM_MillDepthOnPass", "CAM_MillOffsetAmount"))
      return Fail({com::E_INVALIDARG, msg::kCheckParameters, *refusal, kProgId});
    if (machiningKind == "Boss") PrepareBossOutline();

    // A circular pocket or boss goes to the circle builder.
    std::vector<const PickedShape*> set;
    for (const PickedShape& shape : contours.shapes)
      if (shape.kind != PickedShape::Kind::Border) set.push_back(&shape);
    const bool circleRoad = area.trajectory == TrajectoryKind::Spiral && machiningKind != "Side";
    const bool oneCircle = circleRoad && set.size() == 1 && set[0]->trueCircle;
    const bool ring = circleRoad && !oneCircle && set.size() == 2 && set[0]->trueCircle &&
                      set[1]->trueCircle && std::fabs(set[0]->xc - set[1]->xc) < 1e-6 &&
                      std::fabs(set[0]->yc - set[1]->yc) < 1e-6;
    if (oneCircle || ring) {
      std::vector<std::optional<CircleData>> circles;
      for (const PickedShape* shape : set) circles.push_back(shape->circle);
      geometry::Contour spiral;
      if (!services_->Circle_Pocket_Boss(*this, machiningKind, area.toolDiameter, circles,
                                         area.direction == CutDirection::Conventional ? -1 : 1,
                                         area.finishPass, area.finishThickness, lists.PassContours,
                                         spiral))
        return false;
      // A circle's spiral is entered by a plunge.
      area.entry = EntryKind::Plunge;
      if (!services_->MakeCircleEntry(*this, spiral, path) || path.NumSegm <= 0)
        return Fail(msg::kFunctionFailed);
      return true;
    }

    // Islands without an outer contour (letters picked alone) bound no area for a raster:
    // the tool runs round them along their passes, and the letter holes get the raster.
    const TrajectoryKind trajectory = area.trajectory;
    bool unbounded = machiningKind == "Boss";
    for (int32_t i = 0; i < lists.PartContours.NumCont && unbounded; ++i)
      unbounded = HasRole(lists.PartContours.Cont[i], ContourRole::InternalBase);
    if (unbounded) area.trajectory = TrajectoryKind::Spiral;
    const bool passes = BuildOffsetPasses();
    if (passes) DropRedundantLaps();
    const bool made = passes && trajectories_->MakeTrajectory(*this, path);
    area.trajectory = trajectory;
    if (!passes) return false;
    if (!made || path.NumSegm <= 0) return Fail(msg::kFunctionFailed);

    // Each letter hole is milled afterwards as a walled pocket of its own, reached by a
    // rapid line from the end of the toolpath.
    if (lists.BossContours.NumCont > 0) {
      geometry::Contours kept = lists.PassContours;
      const std::string kind = machiningKind;
      const geometry::Contours holes = lists.BossContours;
      machiningKind = "Pocket";
      // The main area's laps that went are no holes' laps.
      lists.DroppedLaps.clear();
      for (int32_t b = 0; b < holes.NumCont; ++b) {
        lists.PartContours.Clear();
        lists.PartContours.AddContour(holes.Cont[b]);
        lists.BossOutline = geometry::Contour();
        // An area the tool does not fit into is left out, with its message.
        if (!MakeBossPasses()) {
          if (failure_) notices.push_back(*failure_);
          failure_.reset();
          continue;
        }
        geometry::Contour hole;
        if (!trajectories_->MakeTrajectory(*this, hole) || hole.NumSegm <= 0) {
          machiningKind = kind;
          return Fail(msg::kFunctionFailed);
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
      machiningKind = kind;
      lists.PassContours = kept;
    }
    return true;
  } catch (const std::exception& e) {
    // A geometry routine's error: the message says the function failed, this why.
    SetCause(com::FailureOf(e, kProgId));
    return Fail(msg::kFunctionFailed);
  }
}

com::Expected<SidePlan> PlanSide(const SideJob& job, TrajectoryBuilder& trajectories,
                                 SideServices& services, std::vector<com::Failure>* notices) {
  SidePlanner planner(job, trajectories, services);
  SidePlan plan;
  const bool made = planner.ComputePath(job.contours, plan.path);
  if (notices) *notices = planner.notices;
  if (!made)
    return planner.Failure() ? *planner.Failure() : com::Failure{com::E_FAIL, 0, {}, kProgId};
  plan.firstPasses = std::move(planner.lists.PassContours);
  return plan;
}

com::Expected<SidePlan> PlanSide(const SideJob& job, std::vector<com::Failure>* notices) {
  auto trajectories = MakeAreaTrajectoryBuilder();
  auto services = MakeSideServices();
  return PlanSide(job, *trajectories, *services, notices);
}

// ---- The adapter ----------------------------------------------------------------------

std::optional<SideJob> MillSide::ReadJob(jobstore::CAMBlockSet& camBSet) {
  auto tool = ReadToolData(camBSet);
  if (!tool) return std::nullopt;
  auto area = ReadArea();
  if (!area) {
    Tell(area.Error());
    return std::nullopt;
  }
  return SideJob{std::move(area).Value(), std::move(tool).value(), {}};
}

com::Expected<SidePlan> MillSide::Plan(const SideJob& job) {
  std::vector<com::Failure> notices;
  auto plan = PlanSide(job, *trajectories_, *services_, &notices);
  for (const com::Failure& notice : notices) Tell(notice);
  if (!plan) Tell(plan.Error());
  return plan;
}

bool MillSide::BuildToolpath(jobstore::CAMBlockSet& camBSet, bool) {
  host::GraphicPtr graphic;
  std::shared_ptr<host::Drawing> drawing;
  if (!enginekit::ReadOperationGraphic(*this, kProgId, camBSet, graphic, drawing)) return false;
  std::optional<SideJob> job = ReadJob(camBSet);
  if (!job) return false;
  std::shared_ptr<host::GraphicSet> contours;
  if (!enginekit::ReadContourGraphics(*this, kProgId, camBSet, contours)) return false;
  ReadContours(*contours, *job);
  auto plan = Plan(*job);
  if (!plan) return false;
  host::GraphicPtr toolpath = MakeTrajectoryGraphic(plan->path, *drawing);
  // The new toolpath is whole: only now is the drawing changed.
  if (!toolpath ||
      !enginekit::CommitToolpath(
          camBSet, toolpath, [&] { services_->RestorePartBlank(*this, camBSet); },
          [&] { services_->ShowRemovedMaterial(*this, camBSet, *job, *plan); })) {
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
    // The body of the block set's own values, tool and contours, planned afresh and
    // without a box: nothing of an earlier computation stands in for it.
    enginekit::QuietScope quiet(messages, true, messages.BeepWhenQuiet());
    std::optional<SideJob> job = ReadJob(camBSet);
    if (!job) return nullptr;
    auto contours = camBSet.ContourGraphics();
    if (!contours) return nullptr;
    ReadContours(*contours, *job);
    auto plan = Plan(*job);
    if (!plan) return nullptr;
    return services_->RemovedBodySide(*this, camBSet, *job, *plan);
  } catch (const std::exception&) {
    // No body: the operation is shown without its removed material, which is drawn
    // again by the next regeneration; the toolpath does not depend on it.
    return nullptr;
  }
}

}  // namespace sidemill
