// The Finish checks of the area commands.
#include "AreaChecks.h"

#include <cmath>

#include "ToolReading.h"

namespace cmdkit {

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

std::optional<AreaCheck> FirstFailedAreaCheck(const FinishValues& v, double d) {
  using enum AreaCheck;
  if (Fails(v.stepover > d, {v.stepover, d})) return StepoverOverDiameter;
  if (Fails(v.stepover < kZeroValue, {})) return StepoverZero;
  if (Fails(v.finishThickness > d, {v.finishThickness})) return FinishOverDiameter;
  if (Fails(v.speed < kZeroValue, {v.speed})) return SpeedZero;
  if (Fails(v.feed < kZeroValue, {v.feed})) return FeedZero;
  if (Fails(v.rapidZ <= v.materialTop, {v.rapidZ, v.materialTop})) return RapidBelowTop;
  if (Fails(v.materialTop > v.clearZ, {v.clearZ})) return ClearBelowTop;
  if (Fails(v.finalDepth >= v.materialTop, {v.finalDepth})) return TopBelowDepth;
  return std::nullopt;
}

}  // namespace cmdkit
