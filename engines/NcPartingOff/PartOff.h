#pragma once
// The lathe part-off engine "NcPartingOff.LathePartOff": a cut-off tool plunges radially
// through the whole stock at the part-off line in steps, with a short retract after each,
// and the piece on one side of the line is separated from the bar.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "CycleEngine.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"

namespace partoff {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::LathePartOff;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kComponent = "NcPartingOff";
inline constexpr const char* kOperationWord = camprops::OperationWord(kKind);

// Texts of the engine's table.
namespace text {
inline constexpr int32_t kSpeed = 101, kCheckParameters = 102, kCannotPerform = 103, kFeed = 104,
                         kDepth = 105, kCurrentTool = 106, kCantPerform = 107, kToolTitle = 108,
                         kToolMissing = 120, kNoBlank = 121, kNextNotRebuilt = 122,
                         kTooManySteps = 123, kNotComputed = 124, kUnknownUnit = 125,
                         kPosition = 126, kStartPoint = 127, kToolWidth = 128;
}

// Plunges beyond this count are refused before anything is built.
inline constexpr int64_t kMaxPlunges = 100000;

void RegisterNcPartingOff(com::ObjectFactory& factory);

class LathePartOff : public lathekit::CycleEngine {
 public:
  LathePartOff();
  bool Do(jobstore::CAMBlockSet& bs) override { return DoCycle(bs); }
  bool DoLathePartOff(jobstore::CAMBlockSet& bs) { return DoCycle(bs); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;

  double toolWidth = 0;  // the cut-off tool's width in drawing units

  // The state of one run.
  geometry::Contour BlankContour, NextBlankContour;
  geometry::Contours RemovedContours;
  geometry::Contour ToolPath;
  double UnitScale = 25.0;

  // The steps, open for the tests. Each shows its own message when it fails.
  bool ReadToolData(jobstore::CAMBlockSet& bs);
  bool CheckParameters();
  bool SplitBlank(jobstore::CAMBlockSet& bs);
  bool PartOffPath();

 private:
  bool ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) override;
  void SaveParameters(jobstore::CAMBlockSet& bs) override;
  const geometry::Contour* StockAfterRun() const override { return &NextBlankContour; }
};

}  // namespace partoff
