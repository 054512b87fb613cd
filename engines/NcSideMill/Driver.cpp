// The computation behind DoMillSide and UpdateBlockSet: the block set made from picked
// contours, the tool, the checks and the order in which the drawing is changed.
#include <cmath>

#include "Application.h"
#include "AreaReading.h"
#include "CAMProps.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "MillSide.h"

namespace sidemill {

using com::Variant;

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
    params.Set("Diameter", Variant(tool.CurToolDiameter));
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

namespace {

// Side milling refuses a text that names no trajectory and work of too many depth
// levels; a depth per pass that is no number is refused with them.
areamill::AreaReading SideReading() {
  areamill::AreaReading r;
  r.operationType = kOperationType;
  r.progId = kProgId;
  r.limitDepthLevels = true;
  r.refuseNoTrajectory = true;
  return r;
}

// The checks' failures are shown as checks; a bare 105 asks for the parameters.
areamill::AreaTelling SideTelling() {
  areamill::AreaTelling t;
  t.title = msg::kSideMillingTitle;
  t.cannotPerform = msg::kCannotPerform;
  t.checkParameters = msg::kCheckParameters;
  t.toolTooLarge = msg::kToolTooLarge;
  t.checks = {msg::kRapidAboveTop,      msg::kRapidBelowClear,       msg::kClearAboveTop,
              msg::kTopAboveDepth,      msg::kStepoverAboveDiameter, msg::kStepoverAboveZero,
              msg::kFinishAboveDiameter};
  t.contourFaults = {msg::kSelfIntersections, msg::kUnclosed, msg::kContoursIntersect};
  t.bareCheckAsBox = true;
  return t;
}

}  // namespace

com::Expected<AreaParams> MillSide::ReadArea(double toolDiameter) const {
  static const areamill::AreaReading how = SideReading();
  return areamill::ReadAreaParams(params, toolDiameter, how);
}

bool MillSide::CheckOptions() {
  auto area = ReadArea(Number("Diameter"));
  if (!area) Tell(area.Error());
  return area.HasValue();
}

void MillSide::Tell(const com::Failure& failure) {
  static const areamill::AreaTelling how = SideTelling();
  if (areamill::TellAreaFailure(messages, failure, how)) SetLastFailure(failure);
}

// ---- Computation --------------------------------------------------------------------

com::Failure Shown(int32_t messageId) {
  return {com::E_FAIL, messageId, {}, kProgId};
}

com::Failure Shown(com::Failure cause, int32_t messageId) {
  cause.messageId = messageId;
  return cause;
}

com::Expected<CircleChain> SideServices::Circle_Pocket_Boss(
    const std::string&, double, const std::vector<std::optional<CircleData>>&, int16_t, bool,
    double, double) {
  return Shown(msg::kFunctionFailed);
}

com::Expected<geometry::Contour> SideServices::MakeCircleEntry(const AreaParams&,
                                                               const CircleRegion&,
                                                               const geometry::Contour&) {
  return Shown(msg::kFunctionFailed);
}

com::Expected<SideBorderPaths> SideServices::BuildSideBorders(const AreaParams&,
                                                              const ContourLists&) {
  return Shown(msg::kFunctionFailed);
}

namespace {

// The toolpath of `job` over its contours; see PlanSide.
com::Expected<SidePlan> ComputePath(const SideJob& job, TrajectoryBuilder& trajectories,
                                    SideServices& services, std::vector<com::Failure>& notices) {
  // The trajectory and the entry change on the way for circles, letters and holes.
  AreaParams area = job.area;
  const SideContours& contours = job.contours;
  if (contours.shapes.empty()) return Shown(0);
  auto intake = ReadContours(area, contours, services);
  if (!intake) return intake.Error();
  SideWork work = std::move(intake).Value();
  ContourLists& lists = work.lists;
  // Work without a sensible end is refused before it is begun.
  const geometry::Contours* areas[] = {&lists.PartContours, &lists.BorderContours};
  if (auto refusal = enginekit::WorkRefusal(
          kOperationType,
          enginekit::EstimateAreaWork(areas, area.totalDepth, area.depthPerPass, area.stepover),
          "CAM_MillDepthOnPass", "CAM_MillOffsetAmount"))
    return com::Failure{com::E_INVALIDARG, msg::kCheckParameters, *refusal, kProgId};
  if (work.machiningKind == "Boss")
    lists.BossOutline = PrepareBossOutline(area, lists.PartContours);

  // A circular pocket or boss goes to the circle builder.
  std::vector<const PickedShape*> set;
  for (const PickedShape& shape : contours.shapes)
    if (shape.kind != PickedShape::Kind::Border) set.push_back(&shape);
  const bool circleRoad = area.trajectory == TrajectoryKind::Spiral && work.machiningKind != "Side";
  const bool oneCircle = circleRoad && set.size() == 1 && set[0]->trueCircle;
  const bool ring = circleRoad && !oneCircle && set.size() == 2 && set[0]->trueCircle &&
                    set[1]->trueCircle && std::fabs(set[0]->xc - set[1]->xc) < 1e-6 &&
                    std::fabs(set[0]->yc - set[1]->yc) < 1e-6;
  if (oneCircle || ring) {
    std::vector<std::optional<CircleData>> circles;
    for (const PickedShape* shape : set) circles.push_back(shape->circle);
    auto chain = services.Circle_Pocket_Boss(work.machiningKind, area.toolDiameter, circles,
                                             area.direction == CutDirection::Conventional ? -1 : 1,
                                             area.finishPass, area.finishThickness, area.stepover);
    if (!chain) return chain.Error();
    // A circle's spiral is entered by a plunge.
    area.entry = EntryKind::Plunge;
    auto path = services.MakeCircleEntry(area, chain->region, chain->spiral);
    if (!path) return Shown(path.Error(), msg::kFunctionFailed);
    if (path->NumSegm <= 0) return Shown(msg::kFunctionFailed);
    return SidePlan{std::move(path).Value(), chain->firstPasses};
  }

  // Islands without an outer contour (letters picked alone) bound no area for a raster:
  // the tool runs round them along their passes, and the letter holes get the raster.
  bool unbounded = work.machiningKind == "Boss";
  for (int32_t i = 0; i < lists.PartContours.NumCont && unbounded; ++i)
    unbounded = HasRole(lists.PartContours.Cont[i], ContourRole::InternalBase);
  AreaParams main = area;
  if (unbounded) main.trajectory = TrajectoryKind::Spiral;
  auto passes = BuildOffsetPasses(main, work.machiningKind, std::move(lists));
  if (!passes) return passes.Error();
  lists = std::move(passes).Value();
  lists.DroppedLaps = DropRedundantLaps(main, work.machiningKind, lists.PartContours);
  auto made = trajectories.MakeTrajectory(main, work);
  if (!made) return Shown(made.Error(), msg::kFunctionFailed);
  SidePlan plan{std::move(made).Value(), lists.PassContours};
  geometry::Contour& path = plan.path;
  if (path.NumSegm <= 0) return Shown(msg::kFunctionFailed);

  // Each letter hole is milled afterwards as a walled pocket of its own, reached by a
  // rapid line from the end of the toolpath.
  for (int32_t b = 0; b < lists.BossContours.NumCont; ++b) {
    SideWork hole{"Pocket", {}};
    hole.lists.PartContours.AddContour(lists.BossContours.Cont[b]);
    // The links of a hole's passes keep clear of the main area's grown islands too.
    hole.lists.IslandOffsetContours = lists.IslandOffsetContours;
    // An area the tool does not fit into is left out, with its message.
    auto holePasses = MakeBossPasses(area, std::move(hole.lists));
    if (!holePasses) {
      notices.push_back(holePasses.Error());
      continue;
    }
    hole.lists = std::move(holePasses).Value();
    auto holePath = trajectories.MakeTrajectory(area, hole);
    if (!holePath) return Shown(holePath.Error(), msg::kFunctionFailed);
    if (holePath->NumSegm <= 0) return Shown(msg::kFunctionFailed);
    const geometry::Contour& cut = *holePath;
    geometry::Segment link = cut.Segm[0];
    link.SegType = geometry::segtype::kLine;
    link.UpDown = 0;
    link.xyBeg = path.Segm[path.NumSegm - 1].xyEnd;
    link.xyEnd = cut.Segm[0].xyBeg;
    geometry::LineLengthAngle(link.xyBeg[0], link.xyBeg[1], link.xyEnd[0], link.xyEnd[1], link.L,
                              link.Alp[0]);
    link.Alp[1] = link.Alp[0];
    path.AddSegment(link);
    for (int32_t k = 0; k < cut.NumSegm; ++k) path.AddSegment(cut.Segm[k]);
    for (int32_t k = 0; k < hole.lists.PassContours.NumCont; ++k)
      if (HasRole(hole.lists.PassContours.Cont[k], ContourRole::External)) {
        geometry::Contour c = hole.lists.PassContours.Cont[k];
        c.ConType = RoleText(ContourRole::IntExt);
        plan.firstPasses.AddContour(c);
      }
  }
  return plan;
}

}  // namespace

com::Expected<SidePlan> PlanSide(const SideJob& job, TrajectoryBuilder& trajectories,
                                 SideServices& services, std::vector<com::Failure>* notices) {
  std::vector<com::Failure> met;
  com::Expected<SidePlan> plan = Shown(0);
  try {
    plan = ComputePath(job, trajectories, services, met);
  } catch (const std::exception& e) {
    // A geometry routine's error: the message says the function failed, this why.
    plan = Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
  if (notices) *notices = std::move(met);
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
  // The job's area is worked out for the job's own tool.
  auto area = ReadArea(tool->CurToolDiameter);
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
  SetParameters(camBSet);
  // The body of the block set's own values, tool and contours, planned afresh and without
  // a box: nothing of an earlier computation stands in for it. A job that cannot be read
  // or planned has no body (its failure is kept); a body that cannot be built raises its
  // cause, which the display reports.
  enginekit::QuietScope quiet(messages, true, messages.BeepWhenQuiet());
  std::optional<SideJob> job = ReadJob(camBSet);
  if (!job) return nullptr;
  auto contours = camBSet.ContourGraphics();
  if (!contours) return nullptr;
  ReadContours(*contours, *job);
  auto plan = Plan(*job);
  if (!plan) return nullptr;
  return services_->RemovedBodySide(*this, camBSet, *job, *plan);
}

}  // namespace sidemill
