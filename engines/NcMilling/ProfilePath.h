#pragma once
// The profile toolpath: each contour itself, in the order given, cut at every depth level
// before the next contour is reached, entered by a plunge or a 3-degree zig-zag ramp.
#include <string>
#include <vector>

#include "ContourRecords.h"

namespace profilemill {

// The working values of one computation.
struct MillState {
  double ToolDiameter = 0;
  double RapidZPlane = 0, ClearPlaneHeight = 0;
  std::string EntryKind = "Plunge";  // "Plunge" or "ZigZag"
};

enum class ProfileResult { Made, RampRefused, Empty };

// Appends nothing and answers Empty without contours or levels; RampRefused (with `traj`
// left empty) when a ramp would need too many legs.
ProfileResult MakeProfilePath(const std::vector<geometry::Contour>& contours,
                              const MillState& state, const std::vector<double>& levels,
                              geometry::Contour& traj);

}  // namespace profilemill
