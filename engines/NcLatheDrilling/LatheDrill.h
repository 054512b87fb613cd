#pragma once
// The lathe drilling engine "NcLatheDrilling.LatheDrill": a twist drill on the spindle axis
// drills from a start position down to a depth in pecks, with a short rapid retract after
// each, and the drill's section is cut out of the stock.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "CycleEngine.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"

namespace lathedrill {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::LatheDrilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kComponent = "NcLatheDrilling";
inline constexpr const char* kOperationWord = camprops::OperationWord(kKind);

// Texts of the engine's table.
namespace text {
inline constexpr int32_t kSpeed = 104, kCheckParameters = 105, kCannotPerform = 106, kFeed = 107,
                         kPeck = 108, kStartDepth = 109, kToolMissing = 120, kNextNotRebuilt = 122,
                         kTooManySteps = 123, kNotComputed = 124, kUnknownUnit = 125,
                         kStartInside = 126;
}

// Peck levels beyond this count are refused before anything is built.
inline constexpr int64_t kMaxLevels = 100000;

void RegisterNcLatheDrilling(com::ObjectFactory& factory);

class LatheDrill : public lathekit::CycleEngine {
 public:
  LatheDrill();
  bool Do(jobstore::CAMBlockSet& bs) override { return DoCycle(bs); }
  bool DoLatheDrill(jobstore::CAMBlockSet& bs) { return DoCycle(bs); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;

  // The state of one run.
  bool blankRead = false;  // false: the toolpath is written, the stock left alone
  geometry::Contour BlankContour, NextBlankContour, DrillOutline;
  geometry::Contours RemovedContours;
  geometry::Contour ToolPath;
  double UnitScale = 25.0;

  // The steps, open for the tests. Each shows its own message when it fails.
  bool ReadToolData(jobstore::CAMBlockSet& bs);
  bool CheckParameters();
  bool MakeDrillCycle();
  // The drill's section from the start position down to its point.
  geometry::Contour MakeDrillOutline() const;
  // Reads the stock the operation starts from; blankRead tells whether there is one (the
  // toolpath is written without one).
  void ReadBlank(jobstore::CAMBlockSet& bs);
  // Cuts the drill's section out of the stock read; false when the booleans fail.
  bool MakeDrillRegion();
  // Whether the drill's start section has a point more than 1e-6 inside the stock.
  bool StartsInsideTheStock() const;

 private:
  bool ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) override;
  void SaveParameters(jobstore::CAMBlockSet& bs) override;
  // Without a stock that could be read there is nothing to hand on.
  const geometry::Contour* StockAfterRun() const override {
    return blankRead ? &NextBlankContour : nullptr;
  }
};

}  // namespace lathedrill
