/*
 * Runs a peck-drilling cycle on a lathe's axis, from default values and tool checks to the written
 * path. Settings pass through params, which the constructor seeds from the selected blank and
 * ReadToolData completes with the drill's diameter. UpdateBlockSet vets the tool and the stored
 * values before it loads them and hands over to the run. ComputePath then makes the pecks, reads
 * the blank and cuts the drill's section out of it, each step leaving its result in the contour
 * members for the next.
 */
#include "LatheDrill.h"

#include <array>
#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "Lingo.h"
#include "ObjectFactory.h"

namespace lathedrill {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Drilling function"},
    {103, "CAM LatheDrilling"},
    {104, "Speed must be more than zero."},
    {105, "Please, check parameters."},
    {106, "NcDrilling function cannot be performed."},
    {107, "Feed must be more than zero."},
    {108, "Peck must be more than zero."},
    {109, "Start Pos Z must be more than Depth."},
    {126, "Start Pos Z lies inside the blank: the drill would enter the material at rapid feed."},
};

// The tool texts stand where the engine kit's messages read them.
constexpr lathekit::CycleTexts kCycleTexts{
    text::kCheckParameters,       text::kCannotPerform,         text::kCannotPerform,
    enginekit::msg::kCurrentTool, enginekit::msg::kCantPerform, enginekit::msg::kToolTitle};

// ToolNumber and Diameter first (never loaded from a block set), then the keys in the order
// they are loaded.
const std::array<ParamSpec, 10>& Table() {
  static const std::array<ParamSpec, 10> kTable{{
      {"ToolNumber", ParamKind::Long, 0, 0},
      {"Diameter", ParamKind::Double, 0.5, 12},
      {"CAM_LatheDrillStartPosZ", ParamKind::Double, 0, 0},
      {"CAM_LatheDrillDepth", ParamKind::Double, 0, 0},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 115},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_DrillFirstPeck", ParamKind::Double, 0.2, 5},
      {"CAM_LatheDrillCycle", ParamKind::Text, 0, 0, "G74"},
  }};
  return kTable;
}

}  // namespace

void RegisterNcLatheDrilling(com::ObjectFactory& factory) {
  lathekit::RegisterCycleEngine<LatheDrill>(factory, kComponent, kOperationWord, false, kTexts,
                                            std::size(kTexts));
}

LatheDrill::LatheDrill()
    : CycleEngine(kProgId, kComponent, kOperationWord, Table(), 2, kCycleTexts) {
  // Without a readable blank the start and the depth stay 0.
  geometry::Contour blank;
  if (lathekit::ReadSelectedPartBlank(blank)) {
    geometry::ContourBoundingBox(blank);
    // The start stands 0.1 clear of the blank's right end and the depth at its middle: a blank
    // from 0 to 100 gives 100.1 and 50.
    params.Set("CAM_LatheDrillStartPosZ", Variant(blank.xMax + 0.1));
    params.Set("CAM_LatheDrillDepth", Variant((blank.xMax + blank.xMin) / 2));
  }
}

void LatheDrill::SaveParameters(jobstore::CAMBlockSet& bs) {
  const std::vector<enginekit::ParamWrite> writes{
      {"CAM_LatheDrillStartPosZ"},
      {"CAM_LatheDrillDepth"},
      {"Speed"},
      {"Feed"},
      {"CAM_SpeedFactor"},
      {"CAM_FeedFactor"},
      {"CAM_LatheDrillCycle"},
      {"CAM_DrillFirstPeck"},
      {"OperationType", Variant(kOperationWord)},
      {"Diameter"},
      {"ToolNumber"},
  };
  params.SaveTo(bs, writes);
}

bool LatheDrill::ReadToolData(jobstore::CAMBlockSet& bs) {
  auto missing = [&] {
    ShowToolMissing(enginekit::BlockSetToolNumber(bs));
    return false;
  };
  auto t = enginekit::OperationTool(bs);
  if (!t) return missing();
  std::string subType, measure;
  double diameter = 0, top = 0, bottom = 0;
  // A property that cannot be read is reported to the user as a missing tool, while the recorded
  // failure keeps the real cause.
  try {
    subType = enginekit::ToolText(*t, "CAM_ToolSubType");
    measure = enginekit::ToolText(*t, "Measure");
    diameter = enginekit::ToolNumber(*t, "Diameter");
    top = enginekit::ToolNumber(*t, "CAM_ToolTopDiameter");
    bottom = enginekit::ToolNumber(*t, "CAM_ToolBottomDiameter");
  } catch (const com::ComError& e) {
    SetLastFailure(enginekit::ToolReadFailure(enginekit::BlockSetToolNumber(bs), e));
    return missing();
  }
  if (subType != "Twist Drill") {
    ShowToolRefused(subType);
    return false;
  }
  // A tool without a diameter of its own takes the mean of its two end diameters: 10 and 12 give
  // 11.
  if (diameter < 1e-6) diameter = (bottom + top) / 2;
  const auto scale = ToolScale(measure, bs);
  if (!scale) return false;
  params.Set("Diameter", Variant(diameter * *scale));
  return true;
}

// Stops at the first bad value, so one message appears at a time. The comparisons are negated
// because NaN fails every comparison and would slip through a plain "<= 0" test; infinity needs
// the separate finite test. A peck of 0 passes, as MakeDrillCycle turns any peck below 1e-6 into
// the whole depth.
bool LatheDrill::CheckParameters() {
  auto fail = [&](int32_t id) {
    messages.ShowCheck(id);
    return false;
  };
  auto finite = [&](const char* key) { return std::isfinite(Num(key)); };
  if (!(Num("Speed") > 0) || !finite("Speed")) return fail(text::kSpeed);
  if (!(Num("Feed") > 0) || !finite("Feed")) return fail(text::kFeed);
  if (!(Num("CAM_DrillFirstPeck") >= 0) || !finite("CAM_DrillFirstPeck")) return fail(text::kPeck);
  const double start = Num("CAM_LatheDrillStartPosZ"), depth = Num("CAM_LatheDrillDepth");
  if (!std::isfinite(start) || !std::isfinite(depth) || !(depth < start))
    return fail(text::kStartDepth);
  return true;
}

bool LatheDrill::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) {
  std::string subType;
  // A tool that cannot do the work is named before the values it brought; a tool number
  // that names none is named as the stored value it is.
  switch (enginekit::CheckToolKind(bs, kOperationWord, messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      // The missing tool is reported only when the stored values pass; either way the update ends
      // here.
      if (params.StoredValuesPass(bs, kOperationWord, messages))
        ShowToolMissing(enginekit::BlockSetToolNumber(bs));
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  if (!params.StoredValuesPass(bs, kOperationWord, messages)) return false;
  SetParameters(bs);
  // The check must follow SetParameters, since it reads the values just loaded into params.
  if (!CheckParameters()) return false;
  return RunAndHandOver(bs, bUpdToolPath);
}

bool LatheDrill::ComputePath(jobstore::CAMBlockSet& bs, bool updateToolPath) {
  // Results of an earlier run are dropped first. RemovedContours matters most, because
  // MakeDrillRegion appends to it and old pieces would pile up.
  BlankContour = NextBlankContour = DrillOutline = ToolPath = geometry::Contour{};
  RemovedContours = geometry::Contours{};
  blankRead = false;
  UnitScale = lathekit::HatchScale(params.Inch() ? 1.0 : 25.0);
  try {
    if (!bs.GetGraphic()) return false;
    // The diameter has to be set before the stock steps below, which build the drill's section
    // from it.
    if (!ReadToolData(bs)) return false;
    if (!CheckParameters()) return false;
    if (!MakeDrillCycle()) return false;
    ReadBlank(bs);
    // Without a usable blank both stock steps are skipped and the path is still written, with a
    // null stock.
    if (blankRead && StartsInsideTheStock()) {
      messages.ShowCheck(text::kStartInside);
      return false;
    }
    // Thrown rather than returned, so that the handler below records the cause and the closing
    // message is shown.
    if (blankRead && !MakeDrillRegion()) throw com::ComError(com::E_FAIL, "drill region");
    const lathekit::RunStock stock{NextBlankContour, RemovedContours, BlankContour, UnitScale};
    if (lathekit::WriteRun(bs, ToolPath, updateToolPath, blankRead ? &stock : nullptr)) return true;
  } catch (const std::exception& e) {
    // The message below says the cycle was not computed; this says why.
    SetLastFailure(com::FailureOf(e, kProgId));
  }
  // Reached after an exception or when WriteRun returns false; the early returns above bypass it,
  // so a refusal already explained gets no second message.
  ShowAlone(text::kNotComputed);
  return false;
}

}  // namespace lathedrill
