#include "PartOff.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"

namespace partoff {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Speed must be more than zero."},
    {102, "Please, check parameters."},
    {103, "NcPartOff function cannot be performed."},
    {104, "Feed must be more than zero."},
    {105, "Depth on pass must be more than zero."},
    {106, "Current Tool - "},
    {107, " can't perform PartOff function"},
    {108, "CAM PartOff"},
    {120, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {121, "The operation's part has no closed blank outline."},
    {122,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
    {123, "The operation needs %1 steps; at most %2 are allowed."},
    {124, "The toolpath could not be computed."},
    {125, "The unit \"%1\" is not known."},
    {126, "Part Off Z must cut through the blank."},
    {127, "Start Point must lie outside the blank."},
    {128, "Tool Width must be more than zero."},
};

// ToolNumber first (never loaded from a block set), then the keys in the order they are
// loaded.
const std::array<ParamSpec, 10>& Table() {
  static const std::array<ParamSpec, 10> kTable{{
      {"ToolNumber", ParamKind::Long, 0, 0},
      {"CAM_TurningStartPointX", ParamKind::Double, 0, 0},
      {"CAM_TurningStartPointZ", ParamKind::Double, 0, 0},
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0, 0},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 115},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_ZPartOff", ParamKind::Double, -5, 120},
      {"CAM_TurningDirection", ParamKind::Text, 0, 0, "Left"},
  }};
  return kTable;
}

}  // namespace

void RegisterNcPartingOff(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationWord,
                            [] { return std::make_shared<LathePartOff>(); });
}

LathePartOff::LathePartOff() : CycleEngine(kProgId, kComponent, kOperationWord, Table(), 1) {
  // Without a readable blank the three blank-based values stay 0.
  geometry::Contour blank;
  if (lathekit::ReadSelectedPartBlank(blank)) {
    geometry::ContourBoundingBox(blank);
    params.Set("CAM_TurningStartPointZ", Variant(blank.xMax + 1));
    params.Set("CAM_TurningStartPointX", Variant(2 * blank.yMax + 1));
    params.Set("CAM_TurningDepthOnPass", Variant(blank.yMax - blank.yMin));
  }
}

void LathePartOff::SaveParameters(jobstore::CAMBlockSet& bs) {
  const std::vector<enginekit::ParamWrite> writes{
      {"CAM_TurningStartPointX"},
      {"CAM_TurningStartPointZ"},
      {"CAM_TurningDepthOnPass"},
      {"CAM_ZPartOff"},
      {"Speed"},
      {"Feed"},
      {"CAM_SpeedFactor"},
      {"CAM_FeedFactor"},
      {"OperationType", Variant(kOperationWord)},
      {"ToolNumber"},
      {"CAM_TurningDirection"},
  };
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr LathePartOff::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

void LathePartOff::ShowCheck(const std::string& t) {
  messages.Show(t + "\r\n\r\n" + messages.Text(text::kCheckParameters),
                messages.Text(text::kCannotPerform));
}

void LathePartOff::ShowAlone(int32_t id) {
  messages.Show(messages.Text(id), messages.Text(text::kCannotPerform));
}

bool LathePartOff::ReadToolData(jobstore::CAMBlockSet& bs) {
  const int32_t number = enginekit::BlockSetToolNumber(bs);
  auto missing = [&] {
    messages.Show(enginekit::FillFirst(messages.Text(text::kToolMissing), std::to_string(number)),
                  messages.Text(text::kCannotPerform));
    return false;
  };
  auto t = enginekit::OperationTool(bs);
  if (!t) return missing();
  std::string subType, measure;
  double width = 0;
  try {
    subType = enginekit::ToolText(*t, "CAM_ToolSubType");
    measure = enginekit::ToolText(*t, "Measure");
  } catch (const com::ComError&) {
    return missing();
  }
  if (subType != "Cut") {
    messages.Show(messages.Text(text::kCurrentTool) + "\"" + subType + "\"" +
                      messages.Text(text::kCantPerform),
                  messages.Text(text::kToolTitle));
    return false;
  }
  try {
    width = enginekit::ToolNumber(*t, "CAM_ToolWidth");
  } catch (const com::ComError&) {
    ShowCheck(messages.Text(text::kToolWidth));
    return false;
  }
  const std::string unit = enginekit::DrawingUnitName(bs);
  const auto scale = enginekit::ToolUnitScale(measure, unit);
  if (!scale) {
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    ShowCheck(
        enginekit::FillFirst(messages.Text(text::kUnknownUnit), toolUnitKnown ? unit : measure));
    return false;
  }
  width *= *scale;
  if (!(width >= 1e-6) || !std::isfinite(width)) {
    ShowCheck(messages.Text(text::kToolWidth));
    return false;
  }
  toolWidth = width;
  return true;
}

bool LathePartOff::CheckParameters() {
  auto fail = [&](int32_t id) {
    ShowCheck(messages.Text(id));
    return false;
  };
  auto positive = [&](const char* key, double least) {
    const double v = Num(key);
    return std::isfinite(v) && v >= least;
  };
  if (!positive("Speed", 1e-300)) return fail(text::kSpeed);
  if (!positive("Feed", 1e-300)) return fail(text::kFeed);
  if (!positive("CAM_TurningDepthOnPass", 1e-6)) return fail(text::kDepth);
  const double zs = Num("CAM_TurningStartPointZ"), rs = Num("CAM_TurningStartPointX") / 2;
  if (!std::isfinite(zs) || !std::isfinite(rs) ||
      (BlankContour.NumSegm > 0 &&
       geometry::PointIntoContour().PointInsideContour(BlankContour, zs, rs) == 1))
    return fail(text::kStartPoint);
  return true;
}

bool LathePartOff::DoLathePartOff(jobstore::CAMBlockSet& bs) {
  if (!ComputePath(bs, true)) return false;
  try {
    SaveParameters(bs);
  } catch (...) {
  }
  return true;
}

bool LathePartOff::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  if (!ReadToolData(bs)) return false;
  SetParameters(bs);
  auto graphic = bs.GetGraphic();
  if (!graphic) return false;
  graphic->BeginUpdate();
  const bool ok = ComputePath(bs, bUpdToolPath);
  graphic->EndUpdate();
  if (!ok) return false;
  // The remaining stock goes on to the next lathe operation of the same part.
  const geometry::Contour remaining = NextBlankContour;
  lathekit::HandStockOverNaming(bs, remaining, messages, text::kNextNotRebuilt,
                                text::kCannotPerform);
  return true;
}

bool LathePartOff::ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) {
  BlankContour = NextBlankContour = ToolPath = geometry::Contour{};
  RemovedContours = geometry::Contours{};
  UnitScale = lathekit::HatchScale(params.Inch() ? 1.0 : 25.0);
  try {
    if (!SplitBlank(bs)) return false;
    if (!bs.GetGraphic()) return false;
    if (!ReadToolData(bs)) return false;
    if (!CheckParameters()) return false;
    if (!PartOffPath()) return false;
    const lathekit::RunStock stock{NextBlankContour, RemovedContours, BlankContour, UnitScale};
    if (lathekit::WriteRun(bs, ToolPath, updateToolPath, &stock)) return true;
  } catch (...) {
  }
  ShowAlone(text::kNotComputed);
  return false;
}

}  // namespace partoff
