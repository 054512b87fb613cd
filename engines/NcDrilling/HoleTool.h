#pragma once
// The tool of a hole operation (drill, reamer, counterbore, tap, boring bar), read from the
// tool set in drawing units with the rules of the hole engines.
#include <optional>
#include <string>

#include "Failure.h"

#include "NcJobStore.h"
#include "ToolReading.h"

namespace drilling {

struct HoleTool {
  std::string ToolType;
  std::string SubType;
  std::string Measure;
  double Diameter = 0;
  // The included tip angle in radians: pi for a flat tip; a taper reamer's taper.
  double Angle = 0;
  double TopDiameter = 0, BottomDiameter = 0, FluteLength = 0;
  // The working pilot of a counterbore.
  double PilotDiameter = 0, PilotLength = 0;
  // A length per revolution (an inch tool's threads per inch inverted).
  double Pitch = 0;
  double CornerRadius = 0;
};

// Reads the operation's tool. Missing: no tool set or no tool at the block set's position.
// Unreadable: a value that does not convert or is not finite, a drawing unit outside the
// unit table, or a tip angle outside (0, 180] degrees after the flat rule (a taper reamer:
// a taper below 0). `out` changes only on Ok; `why`, when given, gets the cause of a value
// that cannot be read.
enginekit::ToolRead ReadHoleToolData(jobstore::CAMBlockSet& blockSet, HoleTool& out,
                                     std::optional<com::Failure>* why = nullptr);

}  // namespace drilling
