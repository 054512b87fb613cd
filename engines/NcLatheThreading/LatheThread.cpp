#include "LatheThread.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "Lingo.h"
#include "ObjectFactory.h"

namespace lathethread {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Speed must be more than zero."},
    {102, "Please, check parameters."},
    {103, "NcLatheThreading function cannot be performed."},
    {104, "Feed must be more than zero."},
    {105, "Thread Pitch must be more than zero."},
    {106, "Thread Depth must be more than zero."},
    {107, "Thread Depth must be less than Pitch."},
    {108, "Current Tool - "},
    {109, " can't perform Lathe Thread function"},
    {110, "CAM Lathe Thread"},
    {126, "Start Number must be 1: multi-start threads are not supported."},
    {128, "The thread (StartPosZ = %g to EndPosZ = %g on CAM_LatheThreadDiameter = %g, "
          "CAM_LatheThreadTaper = %g) does not lie on a straight edge of the stock, or cuts "
          "nothing of it."},
};

// A failed check is titled "Please, check parameters." here.
constexpr lathekit::CycleTexts kCycleTexts{text::kCheckParameters, text::kCannotPerform,
                                           text::kCheckParameters, text::kCurrentTool,
                                           text::kCantPerform,     text::kToolTitle};

// ToolNumber first (never loaded from a block set), then the keys in the order they are
// loaded and saved.
const std::array<ParamSpec, 24>& Table() {
  static const std::array<ParamSpec, 24> kTable{{
      {"ToolNumber", ParamKind::Long, 0, 0},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 112.5},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_TurningStartPointX", ParamKind::Double, 0, 0},
      {"CAM_TurningStartPointZ", ParamKind::Double, 0, 0},
      {"StartPosX", ParamKind::Double, 3, 75},
      {"StartPosZ", ParamKind::Double, 0.2, 5},
      {"EndPosZ", ParamKind::Double, -2, -50},
      {"CAM_LatheThreadDiameter", ParamKind::Double, 1, 25},
      {"CAM_LatheThreadPitch", ParamKind::Double, 0.1, 2.5},
      {"CAM_LatheThreadDepth", ParamKind::Double, 0.05, 1.25},
      {"CAM_LatheDepthFirstPass", ParamKind::Double, 0.05, 1.25},
      {"CAM_LatheThreadPassCount", ParamKind::Short, 1, 1},
      {"CAM_LatheThreadPassDepth", ParamKind::Text, 0, 0, ""},
      {"CAM_LatheThreadTaper", ParamKind::Double, 0, 0},
      {"CAM_LatheThreadStartNumber", ParamKind::Short, 1, 1},
      {"CAM_LatheThreadInfeed", ParamKind::Short, 1, 1},
      {"CAM_LatheThreadPullOut", ParamKind::Text, 0, 0, "Straight"},
      {"CAM_LatheThreadCycle", ParamKind::Text, 0, 0, "G76"},
      {"CAM_LatheThreadHand", ParamKind::Text, 0, 0, "Right Hand"},
      {"CAM_LatheThreadDirection", ParamKind::Text, 0, 0, "External"},
      {"CAM_LatheThreadSpindleRotation", ParamKind::Text, 0, 0, "Normal"},
  }};
  return kTable;
}

}  // namespace

void RegisterNcLatheThreading(com::ObjectFactory& factory) {
  lathekit::RegisterCycleEngine<LatheThread>(factory, kComponent, kOperationWord, true, kTexts,
                                             std::size(kTexts));
}

LatheThread::LatheThread()
    : CycleEngine(kProgId, kComponent, kOperationWord, Table(), 1, kCycleTexts) {
  // The pass-depth text as the threading dialog shows it for each unit system.
  params.Set("CAM_LatheThreadPassDepth", Variant(params.Inch() ? "0.05" : "1.27"));
  geometry::Contour blank;
  StartPointFromSelectedBlank(blank);
}

void LatheThread::SaveParameters(jobstore::CAMBlockSet& bs) {
  std::vector<enginekit::ParamWrite> writes{{"ToolNumber"},
                                            {"OperationType", Variant(kOperationWord)}};
  for (auto& w : params.Writes(1)) writes.push_back(w);
  params.SaveTo(bs, writes);
}

void LatheThread::ShowTooMany(int64_t needed, int64_t limit) {
  ShowCheck(lathekit::FillTwo(messages.Text(text::kTooManySteps),
                              needed > 0 ? std::to_string(needed) : std::string("more"),
                              std::to_string(limit)));
}

bool LatheThread::ReadToolData(jobstore::CAMBlockSet& bs) {
  std::string measure;
  if (!ToolOfKind(bs, "Threading", measure)) return false;
  // The passes use no tool length, yet a tool whose lengths cannot be read in the
  // drawing's unit is no tool this job can run.
  return ToolScale(measure, bs).has_value();
}

bool LatheThread::CheckParameters() {
  auto fail = [&](int32_t id) {
    ShowCheck(messages.Text(id));
    return false;
  };
  auto atLeast = [&](const char* key, double least) {
    const double v = Num(key);
    return std::isfinite(v) && v >= least;
  };
  if (!atLeast("Speed", 1e-6)) return fail(text::kSpeed);
  if (!atLeast("Feed", 1e-6)) return fail(text::kFeed);
  if (!atLeast("CAM_LatheThreadPitch", 1e-6)) return fail(text::kPitch);
  if (!atLeast("CAM_LatheThreadDepth", 1e-6)) return fail(text::kDepth);
  if (Num("CAM_LatheThreadDepth") > Num("CAM_LatheThreadPitch")) return fail(text::kDepthOverPitch);
  if (Num("CAM_LatheThreadStartNumber") != 1) return fail(text::kStartNumber);
  // The tool reaches the start point at rapid: it must not lie in the stock.
  if (!StartPointOutside(BlankContour)) return fail(text::kStartPoint);
  return true;
}

bool LatheThread::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  if (!params.StoredValuesPass(bs, kOperationWord, messages)) return false;
  if (!ReadToolData(bs)) return false;
  SetParameters(bs);
  if (!CheckParameters()) return false;
  // The threaded stock goes on to the next lathe operation of the same part.
  return RunAndHandOver(bs, bUpdToolPath);
}

bool LatheThread::ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) {
  BlankContour = NextBlankContour = RemovedContour = ToolPath = geometry::Contour{};
  UnitScale = lathekit::HatchScale(params.Inch() ? 1.0 : 25.0);
  try {
    if (!bs.GetGraphic()) return false;
    if (!ReadToolData(bs)) return false;
    // The numbers first: the thread body divides by the pitch.
    if (!CheckParameters()) return false;
    if (!ThreadBody(bs)) return false;
    if (!CheckParameters()) return false;
    if (!ThreadPasses()) return false;
    if (ToolPath.NumSegm > 0) {
      const geometry::Contours noRemoved;
      const lathekit::RunStock stock{NextBlankContour, noRemoved, BlankContour, UnitScale};
      if (lathekit::WriteRun(bs, ToolPath, updateToolPath, &stock)) return true;
    }
  } catch (const std::exception& e) {
    // The user reads that the thread was not computed; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, kProgId));
  }
  ShowAlone(text::kNotComputed);
  return false;
}

}  // namespace lathethread
