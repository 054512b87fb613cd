#pragma once
// The lathe grooving engine "NcGrooving.Groove": a blade of width W and corner radius r
// plunged straight into the stock along an open work contour, in radial grooves (external
// or internal) or axial ones (face or back face).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ContourEngine.h"
#include "ContourRecords.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"

namespace grooving {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Groove;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kComponent = "NcGrooving";
inline constexpr const char* kOperationWord = camprops::OperationWord(kKind);

// Texts of the engine's table.
namespace text {
inline constexpr int32_t kFeed = 104, kSpeed = 107, kFinish = 108, kStartPoint = 109,
                         kCornerTooLarge = 110, kTurnFailed = 111, kFaceFailed = 112,
                         kBlankSelfCrossing = 113, kBlankOpen = 114, kWorkClosed = 116,
                         kWorkSelfCrossing = 117, kNoCrossing = 118, kManyCrossings = 119,
                         kToolUsedFor = 120, kToolCantBeUsedFor = 121, kToolOperation = 122,
                         kGroove = 123, kCantBePerformed = 124, kInternalTooNarrow = 125,
                         kCheckGeometry = 126, kToolMissing = 127, kNoWorkContour = 128,
                         kNoBlank = 129, kTooManyMoves = 130, kNotWritten = 131,
                         kNextNotRebuilt = 132, kTurnNarrower = 133, kFaceNarrower = 134,
                         kTurnNarrowerWithFinish = 135, kFaceNarrowerWithFinish = 136,
                         kTurnTooDeep = 137, kFaceTooDeep = 138;
}

// More stations in one builder, or pecks in one plunge, are refused.
inline constexpr int32_t kMaxCount = 100000;

void RegisterNcGrooving(com::ObjectFactory& factory);

// The blade of a grooving run, in drawing units.
struct GrooveTool {
  std::string strToolSubType, strToolMeasure;
  double dblToolWidth = 0, dblToolCornerRadius = 0, dblCornerRadiusEff = 0;
  // How deep the blade reaches from its tip; 0 when the tool does not say.
  double dblToolHeadLength = 0;
};

// The four grooving toolpaths: radial (turn) grooves from outside or inside, axial (face)
// grooves into the end face at high x or at low x.
enum class PathCase { TurnExternal, TurnInternal, Face, BackFace };

// Removes degenerate segments and turns nearly straight arcs into lines.
void CleanContourSegments(geometry::Contour& cont);
// Removes lines shorter than 1e-5.
void DropShortLines(geometry::Contour& cont);
// The extent of an area along the main axis (x for turn grooves, y for face grooves).
double AcrossExtent(const geometry::Contour& area, bool turn);
// Where the blade's low corner centre stands along the axis when the area of corner
// positions is as wide as the blade's corner-to-corner span `span` (within the working
// tolerance); nothing for any other area.
std::optional<double> BladeWidePosition(const geometry::Contour& area, bool turn, double span);

class Groove : public lathekit::ContourEngine {
 public:
  Groove();
  bool DoGroove(jobstore::CAMBlockSet& bs) { return Do(bs); }

  GrooveTool tool;

  // The state of one run (emptied at its start).
  int32_t nDirection = 1;
  geometry::Contour ContBlank, ContWork, ContWorkFull, ContWorkArea, ContNewBlank, ContRegion1,
      ContRegion2, ContBlankPiece1, ContBlankPiece2, ContCentreArea;
  lathekit::BlankSplit split;  // the last split of the blank by the work contour
  geometry::Contour ToolPath;
  // The reach stages give up after this many rounds per segment of the work contour.
  int reachRoundFactor = 3;
  // A test double: the repeated offset after a failed side check fails.
  bool failRepeatedOffset = false;
  geometry::Contour ContFinishOffset;
  // A groove as wide as the blade keeps the finish amount on its floor alone: the rough
  // plunge stops this much short of it and a finish plunge goes down to it (0: no such
  // groove, or no finish amount).
  double floorAllowance = 0;
  // How wide the corner centre's area would be with no finish allowance (-1: not built).
  double acrossWithoutFinish = -1;

  // The steps, open for the tests.
  bool ReadToolData(jobstore::CAMBlockSet& bs) override;
  bool CheckParameters() override;
  // 0 when the work area is ready, -1 when refused with a message already shown, else the
  // message to show.
  int32_t PrepareWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours);
  // Cuts ContWork to its stretch between its first and last crossing with ContBlank; false
  // when it does not cross it.
  bool ClipWorkContourToBlank();
  // Rewrites ContWork as the profile a straight plunge can reach; false when none is; a
  // geometry routine's failure is raised with its cause.
  bool ReachWorkContour();
  // The area the corner centre may sweep (ContCentreArea), with the corner path in
  // ContWork and the finish offset; false when it cannot be built.
  bool BuildCentreArea();
  // The corner path `final` closed with the work area into the centre area `centre`,
  // `area` being the work area split where they meet; false when they cannot be closed.
  bool CloseCentreArea(const geometry::Contour& final, bool offsetMade, geometry::Contour& area,
                       geometry::Contour& centre) const;
  // The positions the blade's low corner centre may take; false when there are none.
  bool ToolRegion(PathCase which, geometry::Contour& region);
  // Builds ToolPath and clips ContWorkArea and ContNewBlank to what the blade reached: 0,
  // or the message that says why it failed.
  int32_t BuildPath(PathCase which);
  // The builder a run takes, from the trajectory type and the side.
  PathCase Builder() const;
  // The feed of each move of ToolPath (0: the operation's feed).
  std::vector<double> MoveFeeds() const;

 protected:
  void ClearRun() override;
  int32_t ShapeWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours) override {
    return PrepareWorkArea(bs, contours);
  }
  int32_t WorkAreaFailure() const override;
  // The path of the run's builder; its refusal shown.
  bool BuildToolPath() override;
  const geometry::Contour& RunToolPath() const override { return ToolPath; }
  std::vector<double> RunFeeds() const override { return MoveFeeds(); }
  // The stock of a part with a blank body; the contours tidied first.
  bool BuildStock(jobstore::CAMBlockSet& bs, lathekit::StockGraphics& stock, bool& commit) override;
  int32_t CutSide() const override { return nDirection; }
  const geometry::Contour& RemainingStock() const override { return ContNewBlank; }

 private:
  bool Reach();
  int32_t BuildPathOrThrow(PathCase which);
  // Why no blade position fits the centre area: the groove narrower than the blade, or than
  // the blade with the finish allowance on both walls; else the builder's general refusal.
  int32_t WhyNoRegion(bool turn) const;
  void ClipToReached(const geometry::Contour& rect);
  bool SplitBlank(const geometry::Contour& work);
};

}  // namespace grooving
