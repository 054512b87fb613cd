#pragma once
// The checks the area commands (side and pocket milling) make at Finish before they create
// an operation: the values read from the tool's properties against the current tool's
// effective diameter and each other. Plain values in, the first failing check out; each
// command names the check with its own text.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

#include "NcJobStore.h"

namespace cmdkit {

// A value below this counts as zero.
inline constexpr double kZeroValue = 1e-6;
// The diameter of a tapered end mill that names no bottom diameter.
inline constexpr double kTaperedFallbackDiameter = 0.5;

// What Finish reads from the tool's properties for the checks.
struct FinishValues {
  double rapidZ = 0, clearZ = 0, materialTop = 0, finalDepth = 0;
  double speed = 0, feed = 0, stepover = 0, finishThickness = 0;
};

// The checks in the order they run.
enum class AreaCheck {
  StepoverOverDiameter,
  StepoverZero,
  FinishOverDiameter,
  SpeedZero,
  FeedZero,
  RapidBelowTop,
  ClearBelowTop,
  TopBelowDepth,
};
inline constexpr size_t kAreaCheckCount = 8;

// A command's text numbers of the checks, in the order of AreaCheck.
using AreaCheckTextIds = std::array<int32_t, kAreaCheckCount>;
inline int32_t TextIdOf(AreaCheck check, const AreaCheckTextIds& ids) { return ids[static_cast<size_t>(check)]; }

// The diameter the checks compare with: a corner-rounding end mill's top diameter, a
// tapered end mill's bottom diameter (kTaperedFallbackDiameter when it names none), else
// its "Diameter"; in the tool's own unit.
double EffectiveDiameter(const jobstore::CAMTool& tool);

// The effective diameter in drawing units, or the refusal naming the unit the unit table
// lacks.
struct UnitRefusal {
  std::string unit;
};
std::variant<double, UnitRefusal> DiameterInDrawingUnits(const jobstore::CAMTool& tool,
                                                         const std::string& drawingUnit);

// A check fails when `bad` holds or one of `values` is not finite (a NaN passes every
// comparison, so it must fail the first check that reads it).
bool CheckFails(bool bad, std::initializer_list<double> values);

// The first check that fails; nothing when all pass. Values that are not finite fail the
// first check that reads them.
std::optional<AreaCheck> FirstFailedAreaCheck(const FinishValues& v, double diameter);

}  // namespace cmdkit
