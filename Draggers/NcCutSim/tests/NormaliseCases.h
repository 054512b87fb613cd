/*
 * Supplies inputs and expected results for table-driven tests of how tool properties become
 * simulator values. A row pairs a property map and a drawing unit with a pointer to one state
 * field and the number expected there, so a single test body can check different fields. Since a
 * row checks one field, a tool with several derived values appears in several rows with the same
 * inputs. The table is built anew on each call and shares no state, and a second function turns a
 * row's label into a usable test name.
 */
#pragma once
// Tool values and what the simulated tool makes of them: one row per derived value, read
// from a tool's properties in a drawing of the row's unit. The normalisation's own tests and
// the command's (on a real store, after a run) share them.
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "MathConstants.h"
#include "SimulatorState.h"
#include "Variant.h"

namespace cutsim::testing {

using ToolValues = std::map<std::string, com::Variant, std::less<>>;

struct NormaliseCase {
  const char* name;
  // A property left out is different input from one set to 0, and both occur in the table.
  ToolValues values;
  const char* unit;
  // Read as state.*field, which limits the rows to fields of type double.
  double SimulatorState::*field;
  double expected;
};

inline std::vector<NormaliseCase> NormaliseCases() {
  using V = com::Variant;
  // The tapered mill with angle 0 is expected to taper by 15 degrees a side: over the flute of 2.5
  // its top is 2 * 2.5 * 0.268 + 0.5 = 1.84.
  const double kTan15 = std::tan(15 / 180.0 * kcam::kPi);
  // Values out of range are replaced from the diameter: a bull nose of 10 with corner radius 0 or
  // 6 gets 2.5, while 2 is kept. For an inch tap, the pitch property counts threads, so 20 becomes
  // 1 / 20 = 0.05 in, or 25.4 / 20 = 1.27 in a mm drawing; with no pitch, a tenth of the diameter
  // is used. Lengths follow the drawing's unit, 3 mm being 0.3 in cm, but an unknown measure
  // leaves them unconverted. Without a diameter, the mean of top and bottom serves: (6 + 2) / 2 =
  // 4.
  return {
        NormaliseCase{"ball", {{"CAM_ToolSubType", V("Ball End Mill")}, {"Diameter", V(10.0)}, {"CAM_ToolCornerRadius", V(1.0)}}, "mm", &SimulatorState::SimCornerRadius, 5},
        NormaliseCase{"bull r0", {{"CAM_ToolSubType", V("Bull Nose End Mill")}, {"Diameter", V(10.0)}, {"CAM_ToolCornerRadius", V(0.0)}}, "mm", &SimulatorState::SimCornerRadius, 2.5},
        NormaliseCase{"bull r6", {{"CAM_ToolSubType", V("Bull Nose End Mill")}, {"Diameter", V(10.0)}, {"CAM_ToolCornerRadius", V(6.0)}}, "mm", &SimulatorState::SimCornerRadius, 2.5},
        NormaliseCase{"bull r2", {{"CAM_ToolSubType", V("Bull Nose End Mill")}, {"Diameter", V(10.0)}, {"CAM_ToolCornerRadius", V(2.0)}}, "mm", &SimulatorState::SimCornerRadius, 2},
        NormaliseCase{"pilot", {{"CAM_ToolSubType", V("Counterbore/Spotface")}, {"Diameter", V(10.0)}, {"CAM_ToolPilotDiameter", V(12.0)}}, "mm", &SimulatorState::SimPilotDiameter, 5},
        NormaliseCase{"pilot length 0", {{"CAM_ToolSubType", V("Counterbore/Spotface")}, {"Diameter", V(10.0)}, {"CAM_ToolPilotDiameter", V(12.0)}, {"CAM_ToolPilotLength", V(0.0)}}, "mm", &SimulatorState::SimPilotLength, 5},
        NormaliseCase{"pilot length 11", {{"CAM_ToolSubType", V("Counterbore/Spotface")}, {"Diameter", V(10.0)}, {"CAM_ToolPilotDiameter", V(12.0)}, {"CAM_ToolPilotLength", V(11.0)}}, "mm", &SimulatorState::SimPilotLength, 5},
        NormaliseCase{"taper bottom", {{"CAM_ToolSubType", V("Tapered End Mill")}, {"Diameter", V(4.0)}, {"Angle", V(0.0)}}, "", &SimulatorState::SimBottomDiameter, 0.5},
        NormaliseCase{"taper flute", {{"CAM_ToolSubType", V("Tapered End Mill")}, {"Diameter", V(4.0)}, {"Angle", V(0.0)}}, "", &SimulatorState::SimFluteLength, 2.5},
        NormaliseCase{"taper top", {{"CAM_ToolSubType", V("Tapered End Mill")}, {"Diameter", V(4.0)}, {"Angle", V(0.0)}}, "", &SimulatorState::SimTopDiameter, 2 * 2.5 * kTan15 + 0.5},
        NormaliseCase{"taper length", {{"CAM_ToolSubType", V("Tapered End Mill")}, {"Diameter", V(4.0)}, {"Angle", V(0.0)}}, "", &SimulatorState::SimToolLength, 2.5},
        NormaliseCase{"angle 0", {{"Diameter", V(4.0)}, {"Angle", V(0.0)}}, "mm", &SimulatorState::SimPointAngle, kcam::kPi},
        NormaliseCase{"angle 90", {{"Diameter", V(4.0)}, {"Angle", V(90.0)}}, "mm", &SimulatorState::SimPointAngle, kcam::kPi / 2},
        NormaliseCase{"tpi", {{"CAM_ToolType", V("Tapping")}, {"Measure", V("in")}, {"Diameter", V(0.25)}, {"CAM_ToolPitch", V(20.0)}}, "in", &SimulatorState::SimPitch, 0.05},
        NormaliseCase{"tpi in mm", {{"CAM_ToolType", V("Tapping")}, {"Measure", V("in")}, {"Diameter", V(0.25)}, {"CAM_ToolPitch", V(20.0)}}, "mm", &SimulatorState::SimPitch, 1.27},
        NormaliseCase{"no pitch", {{"CAM_ToolType", V("Tapping Head")}, {"Measure", V("mm")}, {"Diameter", V(8.0)}}, "mm", &SimulatorState::SimPitch, 0.8},
        NormaliseCase{"mm tool in inch sign", {{"Measure", V("mm")}, {"Diameter", V(25.4)}}, "\"", &SimulatorState::SimToolDiameter, 1},
        NormaliseCase{"diameter never converted", {{"Measure", V("mm")}, {"Diameter", V(25.4)}}, "\"", &SimulatorState::SimDiameter, 25.4},
        NormaliseCase{"flute in cm", {{"Measure", V("mm")}, {"Diameter", V(6.0)}, {"Flute_Length", V(3.0)}}, "cm", &SimulatorState::SimFluteLength, 0.3},
        NormaliseCase{"unknown unit", {{"Measure", V("furlong")}, {"Diameter", V(6.0)}, {"Flute_Length", V(3.0)}}, "mm", &SimulatorState::SimFluteLength, 3},
        NormaliseCase{"diameter from top and bottom", {{"CAM_ToolTopDiameter", V(6.0)}, {"CAM_ToolBottomDiameter", V(2.0)}}, "mm", &SimulatorState::SimToolDiameter, 4}};
}

// A row's name as a test name.
inline std::string NormaliseCaseName(const NormaliseCase& c) {
  // Works on a copy, so the row's label is untouched. Labels must still differ once spaces have
  // become underscores.
  std::string n = c.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

}  // namespace cutsim::testing
