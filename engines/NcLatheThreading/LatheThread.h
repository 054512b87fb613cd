#pragma once
// The lathe threading engine "NcLatheThreading.LatheThread": the threading tool runs along
// the thread line in passes of growing depth, each synchronised to the spindle, and the
// blank outline takes the 60-degree grooves of the finished thread.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "CycleEngine.h"
#include "EngineKit.h"
#include "LatheKit.h"
#include "OperationKindTable.h"

namespace lathethread {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::LatheThread;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kComponent = "NcLatheThreading";
inline constexpr const char* kOperationWord = camprops::OperationWord(kKind);

// Texts of the engine's table.
namespace text {
inline constexpr int32_t kSpeed = 101, kCheckParameters = 102, kCannotPerform = 103, kFeed = 104,
                         kPitch = 105, kDepth = 106, kDepthOverPitch = 107, kCurrentTool = 108,
                         kCantPerform = 109, kToolTitle = 110, kToolMissing = 120, kNoBlank = 121,
                         kNextNotRebuilt = 122, kTooManySteps = 123, kNotComputed = 124,
                         kUnknownUnit = 125, kStartNumber = 126, kStartPoint = 127,
                         kThreadOffStock = 128;
}

// Work beyond these counts is refused before anything is built.
inline constexpr int64_t kMaxPasses = 10000, kMaxTeeth = 100000;

void RegisterNcLatheThreading(com::ObjectFactory& factory);

// The angle in [0, 2*pi) whose sine and cosine are given; 0 when both are within 1e-13 of
// zero.
double AngleFromSinCos(double s, double c);

// The cumulative depths of the passes of a thread of depth `depth`: one at the full depth
// for the cycle "G76", else the infeed law of the first-pass depth or the pass count. Empty
// when more than `limit` passes are needed; `needed` is then their count.
std::vector<double> PassDepths(const std::string& cycle, double depth, double firstPass,
                               int32_t passCount, int32_t infeed, int64_t limit, int64_t& needed);

class LatheThread : public lathekit::CycleEngine {
 public:
  LatheThread();
  bool Do(jobstore::CAMBlockSet& bs) override { return DoCycle(bs); }
  bool DoLatheThread(jobstore::CAMBlockSet& bs) { return DoCycle(bs); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;

  // The state of one run.
  geometry::Contour BlankContour, NextBlankContour, RemovedContour;
  geometry::Contour ToolPath;
  double UnitScale = 25.0;

  // The steps, open for the tests. Each shows its own message when it fails.
  bool ReadToolData(jobstore::CAMBlockSet& bs);
  bool CheckParameters();
  bool ThreadBody(jobstore::CAMBlockSet& bs);
  bool ThreadPasses();

 private:
  bool ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) override;
  void SaveParameters(jobstore::CAMBlockSet& bs) override;
  const geometry::Contour* StockAfterRun() const override { return &NextBlankContour; }
  void ShowTooMany(int64_t needed, int64_t limit);
  // The thread line: s, its ends and the radius at its end.
  struct Line {
    double s, z0, r0, z1, r1;
  };
  Line ThreadLine() const;
  // The boolean's result set, kept between runs: after a run it holds the stock of the run
  // before, whose segment array the next run's result reuses.
  geometry::Contours bodyResult_;
};

}  // namespace lathethread
