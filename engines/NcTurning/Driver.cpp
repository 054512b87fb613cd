// The turning steps of a run on the lathe contour driver: the insert, the checks, the
// passes and the stock they leave.
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "EnginePlumbing.h"
#include "ObjectFactory.h"
#include "Turning.h"

namespace turning {

using com::Variant;


// Returns the run's state to empty, so nothing of an earlier toolpath or work area reaches the
// next run. The tool is left alone: ReadToolData replaces it once a new one has passed its checks.
void Turning::ClearRun() {
  nCutSide = 1;
  for (auto* c : {&BlankContour, &NewBlankContour, &WorkArea, &WorkContour, &WorkContourOrig,
                  &FinishOffsetContour, &SemiFinishOffsetContour, &RoughRegion, &ToolPath})
    *c = geometry::Contour{};
  split = lathekit::BlankSplit{};
  Feeds.clear();
  orientationToWrite.clear();
}

bool Turning::ReadToolData(jobstore::CAMBlockSet& bs) {
  const int32_t number = enginekit::BlockSetToolNumber(bs);
  auto showMissing = [&] {
    messages.ShowCheckText(
        enginekit::FillFirst(messages.Text(text::kToolMissing), std::to_string(number)));
    return false;
  };
  auto t = enginekit::OperationTool(bs);
  if (!t) return showMissing();
  // The values go into a copy that is assigned to the member only at the end, so a failed read or
  // a refused insert leaves the earlier tool whole.
  LatheTool r = tool;
  try {
    r.strToolType = enginekit::ToolText(*t, "CAM_ToolType");
    r.strToolSubType = enginekit::ToolText(*t, "CAM_ToolSubType");
    r.strToolMeasure = enginekit::ToolText(*t, "Measure");
    r.dblToolAngle = enginekit::ToolNumber(*t, "Angle");
    r.dblToolFrontAngle = enginekit::ToolNumber(*t, "CAM_ToolFrontAngle");
    r.dblToolCornerRadius = enginekit::ToolNumber(*t, "CAM_ToolCornerRadius");
    r.dblToolWidth = enginekit::ToolNumber(*t, "CAM_ToolWidth");
    r.dblToolInscribedCircle = enginekit::ToolNumber(*t, "CAM_ToolInscribedCircle");
    r.strToolHand = enginekit::ToolText(*t, "CAM_ToolHand");
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(number, e));
    return showMissing();
  }
  r.dblToolOverallLength = 0;
  // A value the tool does not give keeps its default; one it gives that cannot be read is
  // no tool the engine can cut with, never a default in its place.
  auto optional = [&](const char* key, double& member) {
    if (!t->GetPropByName(key).IsEmpty()) member = enginekit::ToolNumber(*t, key);
  };
  try {
    optional("CAM_ToolOverallLength", r.dblToolOverallLength);
    optional("CAM_ToolHeadLength", r.dblToolHeadLength);
    optional("CAM_ToolHeight", r.dblToolHeight);
    const Variant side = t->GetPropByName("CAM_ToolIsSide");
    if (!side.IsEmpty()) r.bToolIsSide = side.ToBool();
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(number, e));
    return showMissing();
  }
  // The three angles share 90 degrees: an insert angle of 80 with a front angle of 5 leaves 90 -
  // (80 + 5) = 5 at the back.
  r.dblToolBackAngle = 90 - (r.dblToolAngle + r.dblToolFrontAngle);
  if (r.strToolSubType != camprops::toolkinds::kTurning[0]) {
    messages.ShowToolRefused(r.strToolSubType);
    return false;
  }
  if (Text("CAM_TurningTrajectoryType") == "Face" && r.dblToolFrontAngle < -1e-6) {
    messages.ShowText(text::kFaceTool, enginekit::msg::kCannotPerform);
    return false;
  }
  if (!enginekit::OperationPartOrShow(bs, kOperationWord, messages)) return false;
  const auto scale = enginekit::ToolUnitScale(r.strToolMeasure, enginekit::DrawingUnitName(bs));
  if (!scale) return showMissing();
  for (double* v : {&r.dblToolCornerRadius, &r.dblToolWidth, &r.dblToolInscribedCircle,
                    &r.dblToolOverallLength, &r.dblToolHeadLength, &r.dblToolHeight})
    *v *= *scale;
  r.dblCornerRadius = r.dblToolCornerRadius < 0.0001 ? 0 : r.dblToolCornerRadius;
  r.dblToolAngleRad = enginekit::DegToRad(r.dblToolAngle);
  r.dblFrontAngleRad = enginekit::DegToRad(r.dblToolFrontAngle);
  r.dblBackAngleRad = enginekit::DegToRad(r.dblToolBackAngle);
  tool = r;
  return true;
}

bool Turning::CheckParameters() {
  auto fail = [&](int32_t id) {
    messages.ShowCheck(id);
    return false;
  };
  auto finite = [&](const char* key) { return std::isfinite(Num(key)); };
  // The comparison is negated so that NaN fails it too; infinity would pass it, hence the separate
  // finite test.
  if (!(Num("Feed") >= 1e-6) || !finite("Feed")) return fail(text::kFeed);
  if (!(Num("Speed") >= 1e-6) || !finite("Speed")) return fail(text::kSpeed);
  if (!(Num("CAM_TurningDepthOnPass") >= 1e-6) || !finite("CAM_TurningDepthOnPass"))
    return fail(text::kDepth);
  const double finish = Num("CAM_TurningFinishThickness");
  const double semi = Num("CAM_TurningSemiFinishThickness");
  if (!(finish >= -1e-6) || !std::isfinite(finish)) return fail(text::kFinish);
  // The amount must be about zero or less, or else exceed the finish amount. With a finish of
  // 0.25, both 0.5 and 0 pass, while 0.2 is refused.
  if (!std::isfinite(semi) || !(semi >= finish + 1e-6 || semi <= 1e-6))
    return fail(text::kSemiFinish);
  if (BlankContour.NumSegm == 0) return true;
  // The nose must start clear of the stock, not only its centre.
  const double x = Num("CAM_TurningStartPointZ"), y = Num("CAM_TurningStartPointX") / 2;
  if (!lathekit::StartPointClear(BlankContour, x, y, tool.dblCornerRadius))
    return fail(text::kStartPoint);
  return true;
}

// The order matters: BuildPasses empties and fills ToolPath, then AddApproachAndRetract reads its
// first and last points and rebuilds it with the links to the start point. On cut side 1 the
// passes reverse the finishing contours in place, so a second call needs them built afresh. On
// false the refusal has already been shown.
bool Turning::BuildToolPath() {
  if (!BuildPasses()) return false;
  AddApproachAndRetract();
  return true;
}

bool Turning::BuildStock(jobstore::CAMBlockSet& bs, lathekit::StockGraphics& stock, bool& commit) {
  commit = true;
  return lathekit::BuildStockGraphics(bs, NewBlankContour, WorkArea, BlankContour,
                                      lathekit::HatchScale(25.0), stock);
}

}  // namespace turning
