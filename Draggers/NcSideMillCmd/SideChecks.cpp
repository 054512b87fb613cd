// The Finish checks of the side milling command.
#include "SideChecks.h"

#include <cmath>

#include "SideTexts.h"
#include "ToolReading.h"

namespace sidemillcmd {

namespace {

double ToolDouble(const jobstore::CAMTool& tool, const char* name) {
  const com::Variant v = tool.GetPropByName(name);
  return v.IsEmpty() ? 0.0 : v.ToDouble();
}

// True when `bad` holds or a value is not finite (a NaN passes every comparison).
bool Fails(bool bad, std::initializer_list<double> values) {
  for (double x : values)
    if (!std::isfinite(x)) return true;
  return bad;
}

}  // namespace

double EffectiveDiameter(const jobstore::CAMTool& tool) {
  const std::string subType = tool.GetPropByName("CAM_ToolSubType").ToString();
  if (subType == "Corner Rounding End Mill") return ToolDouble(tool, "CAM_ToolTopDiameter");
  if (subType == "Tapered End Mill") {
    const double bottom = ToolDouble(tool, "CAM_ToolBottomDiameter");
    return bottom < kZeroValue ? kTaperedFallbackDiameter : bottom;
  }
  return ToolDouble(tool, "Diameter");
}

std::variant<double, UnitRefusal> DiameterInDrawingUnits(const jobstore::CAMTool& tool,
                                                         const std::string& drawingUnit) {
  const std::string measure = tool.GetPropByName("Measure").ToString();
  const auto scale = enginekit::ToolUnitScale(measure, drawingUnit);
  if (!scale) {
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    return UnitRefusal{toolUnitKnown ? drawingUnit : measure};
  }
  return EffectiveDiameter(tool) * *scale;
}

std::optional<int32_t> FirstFailedCheck(const FinishValues& v, double d) {
  using namespace text;
  if (Fails(v.stepover > d, {v.stepover, d})) return kStepoverOverDiameter;
  if (Fails(v.stepover < kZeroValue, {})) return kStepoverZero;
  if (Fails(v.finishThickness > d, {v.finishThickness})) return kFinishOverDiameter;
  if (Fails(v.speed < kZeroValue, {v.speed})) return kSpeedZero;
  if (Fails(v.feed < kZeroValue, {v.feed})) return kFeedZero;
  if (Fails(v.rapidZ <= v.materialTop, {v.rapidZ, v.materialTop})) return kRapidBelowTop;
  if (Fails(v.materialTop > v.clearZ, {v.clearZ})) return kClearBelowTop;
  if (Fails(v.finalDepth >= v.materialTop, {v.finalDepth})) return kTopBelowDepth;
  return std::nullopt;
}

}  // namespace sidemillcmd
