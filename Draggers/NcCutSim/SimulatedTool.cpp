#include "SimulatedTool.h"

#include <cmath>
#include <exception>

#include "CAMProps.h"
#include "MathConstants.h"
#include "TryConvert.h"

namespace cutsim {

namespace {

// Below this a length or an angle counts as not given.
constexpr double kUnset = 1e-6;
// |sin A| below this makes a point angle of 0 or 360 degrees a flat 180.
constexpr double kFlatAngleSine = 0.001;
// The taper given to a tapered end mill that has no angle: bottom diameter, flute, degrees.
constexpr double kDefaultTaperBottom = 0.5, kDefaultTaperFlute = 2.5, kDefaultTaperDegrees = 15;
// A dovetail without a flute length: this share of the bottom radius, and the top
// diameter's share of the bottom diameter when the sides would meet.
constexpr double kDovetailRadiusShare = 0.9, kDovetailTopShare = 0.1;
// Tapping pitches below this are D / kDefaultPitchDivisor.
constexpr double kDefaultPitchDivisor = 10;

}  // namespace

bool ReadNumberValue(const ToolPropertyReader& read, std::string_view key, double& field) {
  try {
    const com::Variant v = read(key);
    if (v.IsEmpty() || !(v.IsNumeric() || v.IsString())) return true;
    field = v.ToDouble();
    return true;
  } catch (const com::ComError& e) {
    // A value that holds no number keeps the one held before, and the caller tells which;
    // a tool or operation that cannot be read at all ends the run with its cause.
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

bool ReadTextValue(const ToolPropertyReader& read, std::string_view key, std::string& field) {
  try {
    const com::Variant v = read(key);
    if (v.IsEmpty()) return true;
    field = v.ToString();
    return true;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // as above: the earlier text stays
  }
}

namespace {

bool IsTapping(const SimulatorState& s) {
  return s.SimToolType == "Tapping" || s.SimToolType == "Tapping Head";
}

void NormaliseAngleAndDiameters(SimulatorState& s) {
  if (s.SimToolSubType == "Corner Rounding End Mill") s.SimDiameter = s.SimTopDiameter;
  s.SimToolDiameter = s.SimDiameter;
  if (std::fabs(std::sin(s.SimPointAngle * kcam::kPi / 180)) < kFlatAngleSine) s.SimPointAngle = 180;
  s.SimPointAngle = s.SimPointAngle / 180 * kcam::kPi;
  const double D0 = s.SimToolDiameter;
  if (D0 < kUnset) s.SimToolDiameter = (s.SimTopDiameter + s.SimBottomDiameter) / 2;
  if (s.SimTopDiameter < kUnset) s.SimTopDiameter = s.SimToolDiameter;
  if (s.SimBottomDiameter < kUnset) s.SimBottomDiameter = s.SimToolDiameter;
}

void NormalisePilotAndCorner(SimulatorState& s) {
  const double D = s.SimToolDiameter;
  if (s.SimToolSubType == "Counterbore/Spotface") {
    if (!(s.SimPilotDiameter >= kUnset && s.SimPilotDiameter <= D - kUnset)) s.SimPilotDiameter = D / 2;
    if (!(s.SimPilotLength >= kUnset && s.SimPilotLength <= 2 * s.SimPilotDiameter))
      s.SimPilotLength = s.SimPilotDiameter;
  }
  if (s.SimToolSubType == "Ball End Mill") s.SimCornerRadius = D / 2;
  if (s.SimToolSubType == "Bull Nose End Mill" || s.SimToolSubType == "Corner Rounding End Mill") {
    if (std::fabs(s.SimCornerRadius) < kUnset || s.SimCornerRadius > D / 2 - kUnset) s.SimCornerRadius = D / 4;
  }
}

void NormaliseLengthAndTaper(SimulatorState& s) {
  s.SimToolLength = s.SimFluteLength;
  if (s.SimToolSubType == "Tapered End Mill") {
    // A flat angle (0 or 180 degrees) gives no taper: the tool gets the default one.
    if (!(s.SimPointAngle >= kUnset) || std::fabs(std::sin(s.SimPointAngle)) < kFlatAngleSine) {
      s.SimBottomDiameter = kDefaultTaperBottom;
      s.SimFluteLength = kDefaultTaperFlute;
      s.SimPointAngle = kDefaultTaperDegrees / 180 * kcam::kPi;
    }
    s.SimTopDiameter = 2 * s.SimFluteLength * std::tan(s.SimPointAngle) + s.SimBottomDiameter;
    s.SimToolLength = s.SimFluteLength;
  }
  if (s.SimToolSubType == "Dovetail Cutter") {
    s.SimToolLength = s.SimFluteLength;
    const double t = std::tan(s.SimPointAngle);
    if (s.SimToolLength < kUnset) s.SimToolLength = s.SimBottomDiameter * kDovetailRadiusShare / 2 * t;
    s.SimTopDiameter = s.SimBottomDiameter - 2 * s.SimToolLength / t;
    if (s.SimTopDiameter < kUnset) {
      s.SimTopDiameter = s.SimBottomDiameter * kDovetailTopShare;
      s.SimToolLength = (s.SimBottomDiameter / 2 - s.SimTopDiameter / 2) * t;
    }
  }
  if (s.SimToolSubType == "Angle Cutter") {
    s.SimToolLength = s.SimFluteLength;
    s.SimTopDiameter = s.SimDiameter;
    s.SimBottomDiameter =
        s.SimDiameter - 2 * s.SimFluteLength * std::tan(kcam::kHalfPi - s.SimPointAngle);
  }
}

void NormalisePitch(SimulatorState& s) {
  if (!IsTapping(s)) return;
  if (s.SimToolUnit == "in" && s.SimPitch > kUnset) s.SimPitch = 1 / s.SimPitch;
  if (s.SimPitch < kUnset) s.SimPitch = s.SimToolDiameter / kDefaultPitchDivisor;
}

void ConvertLengths(SimulatorState& s, std::string_view drawingUnit) {
  if (drawingUnit.empty() || s.SimToolUnit.empty()) return;
  const auto tool = camprops::LinearUnitFactor(s.SimToolUnit);
  const auto drawing = camprops::LinearUnitFactor(drawingUnit);
  if (!tool || !drawing || *drawing <= 0) return;
  const double f = *tool / *drawing;
  for (double* v : {&s.SimToolDiameter, &s.SimPitch, &s.SimCornerRadius, &s.SimToolLength,
                    &s.SimFluteLength, &s.SimPilotDiameter, &s.SimPilotLength, &s.SimTopDiameter,
                    &s.SimBottomDiameter})
    *v *= f;
}

}  // namespace

std::vector<std::string> ReadToolValues(SimulatorState& s, const ToolPropertyReader& read) {
  std::vector<std::string> unread;
  if (!read) return unread;
  if (!ReadNumberValue(read, "Diameter", s.SimDiameter)) unread.emplace_back("Diameter");
  if (!ReadTextValue(read, "CAM_ToolType", s.SimToolType)) unread.emplace_back("CAM_ToolType");
  if (!ReadTextValue(read, "CAM_ToolSubType", s.SimToolSubType)) unread.emplace_back("CAM_ToolSubType");
  if (!ReadTextValue(read, "Measure", s.SimToolUnit)) unread.emplace_back("Measure");
  if (!ReadNumberValue(read, "Angle", s.SimPointAngle)) unread.emplace_back("Angle");
  if (!ReadNumberValue(read, "CAM_ToolPitch", s.SimPitch)) unread.emplace_back("CAM_ToolPitch");
  if (!ReadNumberValue(read, "CAM_ToolCornerRadius", s.SimCornerRadius)) unread.emplace_back("CAM_ToolCornerRadius");
  if (!ReadNumberValue(read, "CAM_ToolPilotDiameter", s.SimPilotDiameter)) unread.emplace_back("CAM_ToolPilotDiameter");
  if (!ReadNumberValue(read, "CAM_ToolPilotLength", s.SimPilotLength)) unread.emplace_back("CAM_ToolPilotLength");
  if (!ReadNumberValue(read, "CAM_ToolTopDiameter", s.SimTopDiameter)) unread.emplace_back("CAM_ToolTopDiameter");
  if (!ReadNumberValue(read, "CAM_ToolBottomDiameter", s.SimBottomDiameter)) unread.emplace_back("CAM_ToolBottomDiameter");
  if (!ReadNumberValue(read, "Flute_Length", s.SimFluteLength)) unread.emplace_back("Flute_Length");
  return unread;
}

void NormaliseTool(SimulatorState& s, std::string_view drawingUnit) {
  NormaliseAngleAndDiameters(s);
  NormalisePilotAndCorner(s);
  NormaliseLengthAndTaper(s);
  NormalisePitch(s);
  ConvertLengths(s, drawingUnit);
  if (s.SimToolLength < kUnset) s.SimToolLength = std::fabs(s.SimCutDepth) + s.SimToolDiameter;
}

}  // namespace cutsim
