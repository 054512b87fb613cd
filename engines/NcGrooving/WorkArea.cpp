// The work area: the stock the work contour cuts off, the side and direction of the
// plunges, the tool's orientation, and the reachable profile closed with the stock.
#include <cmath>

#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "Groove.h"
#include "InitializeContour.h"
#include "PointIntoContour.h"
#include "WorkSide.h"

namespace grooving {

using geometry::Contour;

namespace {

// A contour whose ends lie closer than this in x and in y is closed.
constexpr double kClosedGap = 15e-6;

bool EndsMeet(const Contour& c, bool inclusive) {
  const auto& f = c.Segm.front();
  const auto& l = c.Segm[c.NumSegm - 1];
  const double dx = std::fabs(f.xyBeg[0] - l.xyEnd[0]), dy = std::fabs(f.xyBeg[1] - l.xyEnd[1]);
  return inclusive ? dx <= kClosedGap && dy <= kClosedGap : dx < kClosedGap && dy < kClosedGap;
}

int32_t Crossings(const Contour& a, const Contour& b) {
  geometry::IntersTwoCont inter;
  if (!geometry::DefineIntersections().RunIntersect(a, b, inter)) return 0;
  return inter.NumInt;
}

}  // namespace

bool Groove::SplitBlank(const Contour& work) {
  split = lathekit::BlankSplit{};
  if (!lathekit::TrimWorkContourToBlank(work, ContBlank, split)) return false;
  ContWork = split.work;
  ContRegion1 = split.pieceA;
  ContRegion2 = split.pieceB;
  ContBlankPiece1 = split.pieceAOrig;
  ContBlankPiece2 = split.pieceBOrig;
  return true;
}

int32_t Groove::PrepareWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours) {
  // The stock: the previous operation's "LastPartBlank", else the part's blank.
  if (std::string cause; !lathekit::ReadOperationBlank(bs, ContBlank, &cause) || ContBlank.NumSegm == 0) {
    if (!cause.empty()) SetLastFailure(lathekit::BlankFailure(cause, text::kNoBlank, kProgId));
    return text::kNoBlank;
  }
  if (lathekit::FindSelfIntersections(ContBlank)) return text::kBlankSelfCrossing;
  if (!EndsMeet(ContBlank, true)) return text::kBlankOpen;
  // An outline whose ends miss by the tolerance is taken as closed: made so, or the pieces
  // the work contour splits it into keep the gap and the side of the work is misjudged.
  lathekit::CloseOutline(ContBlank);
  // The work contour, read afresh for this operation.
  host::GraphicPtr workGraphic;
  for (int32_t i = 0; i < contours.Count() && !workGraphic; ++i) {
    auto g = contours.Item(i);
    if (g && g->Name() == "WorkContour") workGraphic = g;
  }
  if (!workGraphic) return text::kNoWorkContour;
  try {
    geometry::InitializeContour().RunInitialize(*workGraphic, ContWork, 0, 0);
  } catch (const std::exception& e) {
    // Told as no work contour, with the cause that made it none.
    SetLastFailure(com::FailureOf(e, kProgId));
    ContWork = Contour{};
  }
  if (ContWork.NumSegm < 1) return text::kNoWorkContour;
  for (const auto& s : ContWork.Segm)
    if (!s.IsLine() && !s.IsArc()) return text::kNoWorkContour;
  ContWorkFull = ContWork;
  if (EndsMeet(ContWork, false)) return text::kWorkClosed;
  if (lathekit::FindSelfIntersections(ContWork)) return text::kWorkSelfCrossing;
  lathekit::FitWorkContourToBlank(ContWork, ContBlank);
  const int32_t n = Crossings(ContBlank, ContWork);
  if (n < 2) return text::kNoCrossing;
  if (n > 2) return text::kManyCrossings;
  // The direction of the plunges, from the runs of the blank stretch on the work side.
  const bool external = Text("CAM_TurningDirection") == "External";
  const double probe = (external ? 1 : -1) * 1e-4;
  nDirection = 1;
  const Contour fitted = ContWork;
  if (!SplitBlank(fitted)) return text::kNoCrossing;
  const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
  const int32_t failed = turn ? text::kTurnFailed : text::kFaceFailed;
  bool pieceA = true;
  lathekit::ExtentSums e;
  const bool sideKnown = lathekit::PickBlankSide(ContWork, ContBlank, split, probe, pieceA);
  if (sideKnown) e = lathekit::StretchExtents(pieceA ? ContBlankPiece1 : ContBlankPiece2);
  // An opening in the stock narrower than the blade says so; without a known side, the
  // general refusal.
  const int32_t narrower = !sideKnown ? failed : turn ? text::kTurnNarrower : text::kFaceNarrower;
  const double W = tool.dblToolWidth;
  // A stretch as wide as the blade, summed from its pieces, may come out a hair short.
  constexpr double kWidthTol = 1e-6;
  if (turn) {
    if (e.xNeg > 1e-6 && e.xPos > 1e-6) return failed;
    if (!(e.xNeg >= W - kWidthTol || e.xPos >= W - kWidthTol)) return narrower;
    nDirection = e.xNeg > e.xPos ? 1 : -1;
  } else {
    if (e.yPos > 1e-6 && e.yNeg > 1e-6) return failed;
    if (!(e.yPos >= W - kWidthTol || e.yNeg >= W - kWidthTol)) return narrower;
    nDirection = e.yPos > e.yNeg ? 1 : -1;
  }
  // The tool's orientation, decided now and recorded with the run's other results. The
  // blade has no orientation compatible with another.
  const auto orientation = lathekit::DecideCutOrientation(
      bs, turn, nDirection, false, messages, {text::kToolUsedFor, text::kToolCantBeUsedFor, text::kToolOperation});
  if (!orientation) return -1;
  orientationToWrite = *orientation;
  // The profile the blade can reach, closed with the stock.
  ContWork = fitted;
  if (!ReachWorkContour()) return failed;
  ContWorkFull = ContWork;
  if (!SplitBlank(ContWorkFull) || ContRegion1.NumSegm == 0 || ContRegion2.NumSegm == 0) {
    messages.Show(messages.Text(text::kGroove) + Text("CAM_TurningDirection") +
                      messages.Text(text::kCantBePerformed),
                  messages.Text(enginekit::msg::kCannotPerform));
    return -1;
  }
  // The last segment whose work side lies in the stock tells which region is the work
  // area: found from the end, so a long contour costs one containment test, not one each.
  ContWorkArea = Contour{};
  geometry::PointIntoContour pic;
  for (int32_t i = ContWorkFull.NumSegm - 1; i >= 0; --i) {
    double x, y;
    lathekit::SideProbe(ContWorkFull.Segm[static_cast<size_t>(i)], probe, x, y);
    if (pic.PointInsideContour(ContBlank, x, y) != 1) continue;
    const bool first = pic.PointInsideContour(ContRegion1, x, y) == 1;
    ContWorkArea = first ? ContRegion1 : ContRegion2;
    ContNewBlank = first ? ContRegion2 : ContRegion1;
    break;
  }
  if (turn && nDirection == -1 && ContWorkArea.NumSegm > 0) {
    Contour box = ContWorkArea;
    geometry::ContourBoundingBox(box);
    if (box.yMin + 1e-9 < W) return text::kInternalTooNarrow;
  }
  if (ContWorkArea.NumSegm == 0) return text::kNoCrossing;
  return BuildCentreArea() ? 0 : text::kCheckGeometry;
}

}  // namespace grooving
