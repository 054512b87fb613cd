// The grooving steps of a run on the lathe contour driver: the blade, the checks, the
// builder of the path and the stock it leaves.
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "EnginePlumbing.h"
#include "Groove.h"
#include "RunCleanup.h"

namespace grooving {

using com::Variant;

// Empties what one run leaves behind, so nothing from an earlier work area reaches the next. The
// blade in tool is not touched here; ReadToolData replaces it as a whole.
void Groove::ClearRun() {
  nDirection = 1;
  for (auto* c : {&ContBlank, &ContWork, &ContWorkFull, &ContWorkArea, &ContNewBlank, &ContRegion1,
                  &ContRegion2, &ContBlankPiece1, &ContBlankPiece2, &ContCentreArea,
                  &ContFinishOffset, &ToolPath})
    *c = geometry::Contour{};
  split = lathekit::BlankSplit{};
  floorAllowance = 0;
  // -1 stands for not built, because 0 is a possible extent. WhyNoRegion uses any value from 0 up
  // and otherwise measures ContCentreArea.
  acrossWithoutFinish = -1;
  orientationToWrite.clear();
}

// Gathers the blade in a local copy and assigns it to tool only after the last check, so a refusal
// leaves the previous blade as it was, not half filled.
bool Groove::ReadToolData(jobstore::CAMBlockSet& bs) {
  auto t = enginekit::OperationTool(bs);
  if (!t) {
    ShowToolMissing(bs);
    return false;
  }
  GrooveTool r;
  try {
    r.strToolSubType = enginekit::ToolText(*t, "CAM_ToolSubType");
    r.strToolMeasure = enginekit::ToolText(*t, "Measure");
    r.dblToolCornerRadius = enginekit::ToolNumber(*t, "CAM_ToolCornerRadius");
    r.dblToolWidth = enginekit::ToolNumber(*t, "CAM_ToolWidth");
    // The head length is optional. Left at 0, it makes DeeperThanReach skip the depth check.
    if (!t->GetPropByName("CAM_ToolHeadLength").IsEmpty())
      r.dblToolHeadLength = enginekit::ToolNumber(*t, "CAM_ToolHeadLength");
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(enginekit::BlockSetToolNumber(bs), e));
    ShowToolMissing(bs);
    return false;
  }
  if (r.strToolSubType != kOperationWord) {
    messages.ShowToolRefused(r.strToolSubType);
    return false;
  }
  // A blade without a usable width would divide the groove into no stations at all.
  if (!std::isfinite(r.dblToolWidth) || !(r.dblToolWidth > 1e-6) ||
      !std::isfinite(r.dblToolCornerRadius)) {
    ShowToolMissing(bs);
    return false;
  }
  // Both values are still in the tool's own units, so they compare directly. Equality passes:
  // width 4 with radius 2 gives a full-radius blade whose corner-to-corner span is 0.
  if (r.dblToolWidth / 2 < r.dblToolCornerRadius) {
    messages.ShowText(text::kCornerTooLarge, enginekit::msg::kToolTitle);
    return false;
  }
  if (!enginekit::OperationPartOrShow(bs, kOperationWord, messages)) return false;
  const auto scale = enginekit::ToolUnitScale(r.strToolMeasure, enginekit::DrawingUnitName(bs));
  if (!scale) {
    ShowToolMissing(bs);
    return false;
  }
  r.dblToolWidth *= *scale;
  r.dblToolCornerRadius *= *scale;
  r.dblToolHeadLength = std::isfinite(r.dblToolHeadLength) && r.dblToolHeadLength > 0
                            ? r.dblToolHeadLength * *scale
                            : 0;
  // Tested after scaling, so the limit is in drawing units. A radius below 1e-4 counts as a sharp
  // corner, and BuildCentreArea then makes no corner offset.
  r.dblCornerRadiusEff = r.dblToolCornerRadius < 1e-4 ? 0 : r.dblToolCornerRadius;
  tool = r;
  return true;
}

bool Groove::CheckParameters() {
  auto fail = [&](int32_t id) {
    messages.ShowCheck(id);
    return false;
  };
  // The negated comparison also refuses NaN, which fails every ordered comparison; infinity passes
  // it and needs the isfinite test.
  if (!(Num("Feed") >= 1e-6) || !std::isfinite(Num("Feed"))) return fail(text::kFeed);
  if (!(Num("Speed") >= 1e-6) || !std::isfinite(Num("Speed"))) return fail(text::kSpeed);
  const double finish = Num("CAM_TurningFinishThickness");
  if (!(finish >= -1e-6) || !std::isfinite(finish)) return fail(text::kFinish);
  // Without a blank there is nothing to measure the start point against, so the remaining checks
  // are skipped.
  if (ContBlank.NumSegm == 0) return true;
  // The blade's corners reach r beyond the reference point: it must start clear of the
  // stock and of its mirror image by that much.
  const double x = Num("CAM_TurningStartPointZ"), y = Num("CAM_TurningStartPointX") / 2;
  // Start X is a diameter, so y is half of it: 50 gives a radius of 25.
  if (!std::isfinite(x) || !std::isfinite(y) ||
      !lathekit::StartPointClear(ContBlank, x, y, tool.dblCornerRadiusEff))
    return fail(text::kStartPoint);
  // Internal turn and face grooves enter radially at the start Z: that Z must lie beyond
  // the stock's axial extent, corners included.
  const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
  if (turn ? nDirection == -1 : nDirection == 1) {
    // The bounding box is written into the contour it is given, so a copy keeps ContBlank
    // unchanged.
    geometry::Contour box = ContBlank;
    geometry::ContourBoundingBox(box);
    const double r = tool.dblCornerRadiusEff;
    // With stock from 0 to 100 and r = 0.5, a start Z between -0.5 and 100.5 is refused; exactly
    // 100.5 passes.
    if (x > box.xMin - r && x < box.xMax + r) return fail(text::kStartPoint);
  }
  return true;
}

int32_t Groove::WorkAreaFailure() const {
  return Text("CAM_TurningTrajectoryType") == "Turn" ? text::kTurnFailed : text::kFaceFailed;
}

// BuildPath returns 0 or a text number. Too many moves is shown as a parameter check, other
// failures as an operation that cannot be performed.
bool Groove::BuildToolPath() {
  const int32_t failure = BuildPath(Builder());
  if (failure == 0) return true;
  if (failure == text::kTooManyMoves)
    messages.ShowCheck(failure);
  else
    ShowCannotPerform(failure);
  return false;
}

bool Groove::BuildStock(jobstore::CAMBlockSet& bs, lathekit::StockGraphics& stock, bool& commit) {
  commit = lathekit::FindBlankBody(bs.GetPart() ? bs.GetPart()->GetGraphic() : nullptr) != nullptr;
  for (auto* c : {&ContNewBlank, &ContWorkArea}) {
    geometry::MergeCollinearSegments(*c, 1e-4);
    CleanContourSegments(*c);
  }
  // A part without a blank body succeeds with commit false and no graphics built. With a body, an
  // empty new blank is a failure.
  return !commit || (ContNewBlank.NumSegm > 0 &&
                     lathekit::BuildStockGraphics(bs, ContNewBlank, ContWorkArea, ContBlank,
                                                  lathekit::HatchScale(25.0), stock));
}

// Any trajectory type other than "Turn" selects a face builder.
PathCase Groove::Builder() const {
  if (Text("CAM_TurningTrajectoryType") == "Turn")
    return nDirection == 1 ? PathCase::TurnExternal : PathCase::TurnInternal;
  return nDirection == 1 ? PathCase::Face : PathCase::BackFace;
}

}  // namespace grooving
