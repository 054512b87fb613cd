// The Finish checks of the area commands.
#include "AreaChecks.h"

#include <cmath>

#include "ToolReading.h"

namespace cmdkit {

namespace {

double ToolDouble(const jobstore::CAMTool& tool, const char* name) {
  const com::Variant v = tool.GetPropByName(name);
  // An empty property reads as 0, so a tool without a diameter fails StepoverOverDiameter for any
  // positive stepover.
  return v.IsEmpty() ? 0.0 : v.ToDouble();
}


}  // namespace

bool CheckFails(bool bad, std::initializer_list<double> values) {
  for (double x : values)
    if (!std::isfinite(x)) return true;
  return bad;
}

double EffectiveDiameter(const jobstore::CAMTool& tool) {
  const std::string subType = tool.GetPropByName("CAM_ToolSubType").ToString();
  if (subType == "Corner Rounding End Mill") return ToolDouble(tool, "CAM_ToolTopDiameter");
  if (subType == "Tapered End Mill") {
    const double bottom = ToolDouble(tool, "CAM_ToolBottomDiameter");
    // The fallback is in the tool's own unit too, since DiameterInDrawingUnits scales whatever is
    // returned here.
    return bottom < kZeroValue ? kTaperedFallbackDiameter : bottom;
  }
  return ToolDouble(tool, "Diameter");
}

std::variant<double, UnitRefusal> DiameterInDrawingUnits(const jobstore::CAMTool& tool,
                                                         const std::string& drawingUnit) {
  const std::string measure = tool.GetPropByName("Measure").ToString();
  const auto scale = enginekit::ToolUnitScale(measure, drawingUnit);
  if (!scale) {
    // A missing scale doesn't say which unit is unknown, so the tool's unit is tried against "mm":
    // if that works, the drawing unit is to blame.
    const bool toolUnitKnown = enginekit::ToolUnitScale(measure, "mm").has_value();
    return UnitRefusal{toolUnitKnown ? drawingUnit : measure};
  }
  return EffectiveDiameter(tool) * *scale;
}

std::optional<AreaCheck> FirstFailedAreaCheck(const FinishValues& v, double d) {
  using enum AreaCheck;
  if (CheckFails(v.stepover > d, {v.stepover, d})) return StepoverOverDiameter;
  // The list is empty because the check before has already refused a stepover that is not finite;
  // the later checks likewise leave out d and materialTop, so the order matters.
  if (CheckFails(v.stepover < kZeroValue, {})) return StepoverZero;
  if (CheckFails(v.finishThickness > d, {v.finishThickness})) return FinishOverDiameter;
  if (CheckFails(v.speed < kZeroValue, {v.speed})) return SpeedZero;
  if (CheckFails(v.feed < kZeroValue, {v.feed})) return FeedZero;
  if (CheckFails(v.rapidZ <= v.materialTop, {v.rapidZ, v.materialTop})) return RapidBelowTop;
  // Equality passes here but not for rapidZ: with materialTop 5, clearZ 5 is accepted while rapidZ
  // 5 gives RapidBelowTop.
  if (CheckFails(v.materialTop > v.clearZ, {v.clearZ})) return ClearBelowTop;
  if (CheckFails(v.finalDepth >= v.materialTop, {v.finalDepth})) return TopBelowDepth;
  return std::nullopt;
}

}  // namespace cmdkit
