#pragma once
// The checks Finish makes before it creates a side-milling operation: the values read from
// the tool's properties against the current tool's effective diameter and each other. Plain
// values in, the number of the first failing check's text out.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "NcJobStore.h"

namespace sidemillcmd {

// A value below this counts as zero.
inline constexpr double kZeroValue = 1e-6;
// The diameter of a tapered end mill that names no bottom diameter.
inline constexpr double kTaperedFallbackDiameter = 0.5;

// What Finish reads from the tool's properties for the checks.
struct FinishValues {
  double rapidZ = 0, clearZ = 0, materialTop = 0, finalDepth = 0;
  double speed = 0, feed = 0, stepover = 0, finishThickness = 0;
};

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

// The text number of the first check that fails, in the order the checks run; nothing when
// all pass. Values that are not finite fail the first check that reads them.
std::optional<int32_t> FirstFailedCheck(const FinishValues& v, double diameter);

}  // namespace sidemillcmd
