#pragma once
// The simulated tool: the tool's values read into the simulator's state and brought into
// the shape the tool bodies and the play need (derived diameter and length, the point
// angle in radians, the lengths in the drawing's unit).
#include <string>
#include <string_view>
#include <vector>

#include "SimulatorState.h"
#include "ToolBodies.h"

namespace cutsim {

// A number or a text by key into `field`; one that cannot be read or converted keeps the
// field as it was and answers false (a missing value answers true).
bool ReadNumberValue(const ToolPropertyReader& read, std::string_view key, double& field);
bool ReadTextValue(const ToolPropertyReader& read, std::string_view key, std::string& field);

// Reads the tool's values, each on its own: one that does not convert keeps what the
// state held before (the previous run's value). Answers the keys of those.
std::vector<std::string> ReadToolValues(SimulatorState& state, const ToolPropertyReader& read);

// Derives D and L from what was read and converts the lengths from the tool's unit into
// `drawingUnit` (the drawing's "LinearUnitName"). Names the unit table does not know
// convert nothing; the stored diameter and the angle are never converted.
void NormaliseTool(SimulatorState& state, std::string_view drawingUnit);

}  // namespace cutsim
