#pragma once
// The lathe turning engine "NcTurning.Turning": the material a work contour cuts off the
// stock, cleared in rough layers (external or internal turning, facing or back facing)
// and finished along the profile offset by the tool's nose radius.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ContourEngine.h"
#include "ContourRecords.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"

namespace turning {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Turning;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kComponent = "NcTurning";
inline constexpr const char* kOperationWord = camprops::OperationWord(kKind);

// Texts of the engine's table.
namespace text {
inline constexpr int32_t kFeed = 104, kSpeed = 107, kDepth = 108, kFinish = 109, kSemiFinish = 110,
                         kStartPoint = 111, kFaceTool = 113, kBlankSelfCrossing = 114,
                         kBlankOpen = 115, kWorkClosed = 116, kWorkSelfCrossing = 117,
                         kNoCrossing = 118, kManyCrossings = 119, kWorkArea = 120,
                         kToolUsedFor = 121, kToolCantBeUsedFor = 122, kToolOperation = 123,
                         kToolMissing = 124, kTooManyPasses = 125, kNoWorkContour = 126,
                         kNoBlank = 127, kNotWritten = 128, kNextNotRebuilt = 129;
}

// Rough passes beyond this count are refused.
inline constexpr int32_t kMaxPasses = 100000;

void RegisterNcTurning(com::ObjectFactory& factory);

// The tool of a turning run, in drawing units, with its derived angles.
struct LatheTool {
  std::string strToolType, strToolSubType, strToolMeasure, strToolHand;
  double dblToolAngle = 0, dblToolFrontAngle = 0, dblToolCornerRadius = 0, dblToolWidth = 0,
         dblToolInscribedCircle = 0, dblToolOverallLength = 0, dblToolHeadLength = 0,
         dblToolHeight = 0;
  bool bToolIsSide = false;
  double dblToolBackAngle = 0, dblCornerRadius = 0, dblToolAngleRad = 0, dblFrontAngleRad = 0,
         dblBackAngleRad = 0;
};

class Turning : public lathekit::ContourEngine {
 public:
  Turning();
  bool DoTurning(jobstore::CAMBlockSet& bs) { return Do(bs); }

  enginekit::EngineHost host{kProgId};
  LatheTool tool;

  // The state of one run (emptied at its start).
  int32_t nCutSide = 1;
  geometry::Contour BlankContour, NewBlankContour, WorkArea, WorkContour, WorkContourOrig,
      FinishOffsetContour, SemiFinishOffsetContour, RoughRegion;
  lathekit::BlankSplit split;
  // The run's moves and the feed of each (0: the block set's).
  geometry::Contour ToolPath;
  std::vector<double> Feeds;
  // The directions of the insert's two edges in the last adaptation.
  double edgeAngle1 = 0, edgeAngle2 = 0;
  // An adaptation sweep restarts at most this many times the work contour's segments.
  int adaptRestartFactor = 10;

  // The steps, open for the tests.
  bool ReadToolData(jobstore::CAMBlockSet& bs) override;
  bool CheckParameters() override;
  // 0 when the work area is ready, else the message shown.
  int32_t DefineWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours);
  // Keeps the insert's edges out of undercuts they cannot reach (back facing when asked);
  // false leaves WorkContour as it was.
  bool AdaptWorkContour(bool backFace);
  bool BuildOffsetContours();
  bool BuildPasses();  // false after refusing the pass count
  void BuildTurnPasses();
  void BuildFacePasses();
  void AddApproachAndRetract();

 protected:
  void ClearRun() override;
  int32_t ShapeWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours) override {
    return DefineWorkArea(bs, contours);
  }
  // A geometry routine failed inside the work-area step.
  int32_t WorkAreaFailure() const override { return text::kWorkArea; }
  // The passes with the approach and the retract.
  bool BuildToolPath() override;
  const geometry::Contour& RunToolPath() const override { return ToolPath; }
  std::vector<double> RunFeeds() const override { return Feeds; }
  // The stock, hatched at the scale of the job's unit system.
  bool BuildStock(jobstore::CAMBlockSet& bs, lathekit::StockGraphics& stock, bool& commit) override;
  int32_t CutSide() const override { return nCutSide; }
  const geometry::Contour& RemainingStock() const override { return NewBlankContour; }

 private:
  void AddMove(double x0, double y0, double x1, double y1, int16_t upDown, double feed = 0);
  void AddSegment(const geometry::Segment& s, double feed);
  double Clearance(double value) const;
  // The finishing passes in the order they run (semi-finish, finish, then the nose-centre
  // path), each with its feed.
  struct FinishingPasses {
    geometry::Contour* passes[3];
    double feeds[3];
  };
  FinishingPasses Finishing();
  // The segments of a finishing pass as cutting moves at `feed`.
  void AddCuts(const geometry::Contour& pass, double feed);
};

}  // namespace turning
