#include "LatheThread.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"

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
    {120, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {121, "The operation's part has no closed blank outline."},
    {122,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
    {123, "The operation needs %1 steps; at most %2 are allowed."},
    {124, "The toolpath could not be computed."},
    {125, "The unit \"%1\" is not known."},
    {126, "Start Number must be 1: multi-start threads are not supported."},
    {127, "Start Point must lie outside the blank."},
};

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
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationWord,
                            [] { return std::make_shared<LatheThread>(); });
}

LatheThread::LatheThread() : CycleEngine(kProgId, kComponent, kOperationWord, Table(), 1) {
  // The pass-depth text as the threading dialog shows it for each unit system.
  params.Set("CAM_LatheThreadPassDepth", Variant(params.Inch() ? "0.05" : "1.27"));
  // The start point lies one unit beyond the blank's end and its radius; X is a diameter.
  geometry::Contour blank;
  if (lathekit::ReadSelectedPartBlank(blank)) {
    geometry::ContourBoundingBox(blank);
    params.Set("CAM_TurningStartPointZ", Variant(blank.xMax + 1));
    params.Set("CAM_TurningStartPointX", Variant(2 * blank.yMax + 1));
  }
}

void LatheThread::SaveParameters(jobstore::CAMBlockSet& bs) {
  std::vector<enginekit::ParamWrite> writes{{"ToolNumber"},
                                            {"OperationType", Variant(kOperationWord)}};
  for (auto& w : params.Writes(1)) writes.push_back(w);
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr LatheThread::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

void LatheThread::ShowCheck(const std::string& t) {
  messages.Show(t + "\r\n\r\n" + messages.Text(text::kCheckParameters),
                messages.Text(text::kCheckParameters));
}

void LatheThread::ShowAlone(int32_t id) {
  messages.Show(messages.Text(id), messages.Text(text::kCannotPerform));
}

void LatheThread::ShowTooMany(int64_t needed, int64_t limit) {
  ShowCheck(lathekit::FillTwo(messages.Text(text::kTooManySteps),
                              needed > 0 ? std::to_string(needed) : std::string("more"),
                              std::to_string(limit)));
}

bool LatheThread::ReadToolData(jobstore::CAMBlockSet& bs) {
  const int32_t number = enginekit::BlockSetToolNumber(bs);
  auto missing = [&] {
    messages.Show(enginekit::FillFirst(messages.Text(text::kToolMissing), std::to_string(number)),
                  messages.Text(text::kCannotPerform));
    return false;
  };
  auto t = enginekit::OperationTool(bs);
  if (!t) return missing();
  std::string subType, measure;
  try {
    subType = enginekit::ToolText(*t, "CAM_ToolSubType");
    measure = enginekit::ToolText(*t, "Measure");
  } catch (const com::ComError&) {
    return missing();
  }
  if (subType != "Threading") {
    messages.Show(messages.Text(text::kCurrentTool) + "\"" + subType + "\"" +
                      messages.Text(text::kCantPerform),
                  messages.Text(text::kToolTitle));
    return false;
  }
  // The passes use no tool length, yet a tool whose lengths cannot be read in the
  // drawing's unit is no tool this job can run.
  const std::string unit = enginekit::DrawingUnitName(bs);
  if (!enginekit::ToolUnitScale(measure, unit)) {
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    ShowCheck(
        enginekit::FillFirst(messages.Text(text::kUnknownUnit), toolUnitKnown ? unit : measure));
    return false;
  }
  return true;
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
  const double zs = Num("CAM_TurningStartPointZ"), rs = Num("CAM_TurningStartPointX") / 2;
  if (BlankContour.NumSegm > 0 &&
      geometry::PointIntoContour().PointInsideContour(BlankContour, zs, rs) == 1)
    return fail(text::kStartPoint);
  return true;
}

bool LatheThread::DoLatheThread(jobstore::CAMBlockSet& bs) {
  if (!ComputePath(bs, true)) return false;
  try {
    SaveParameters(bs);
  } catch (...) {
  }
  return true;
}

bool LatheThread::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  if (!ReadToolData(bs)) return false;
  SetParameters(bs);
  if (!CheckParameters()) return false;
  auto graphic = bs.GetGraphic();
  if (!graphic) return false;
  graphic->BeginUpdate();
  const bool ok = ComputePath(bs, bUpdToolPath);
  graphic->EndUpdate();
  if (!ok) return false;
  // The threaded stock goes on to the next lathe operation of the same part.
  const geometry::Contour remaining = NextBlankContour;
  lathekit::HandStockOverNaming(bs, remaining, messages, text::kNextNotRebuilt,
                                text::kCannotPerform);
  return true;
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
  } catch (...) {
  }
  ShowAlone(text::kNotComputed);
  return false;
}

}  // namespace lathethread
