#pragma once
// The tool of an operation as the removed-material code needs it. Each engine object
// fills its own copy from the operation's tool; lengths are in drawing units.
#include <string>

namespace geometry {

struct ToolData {
  std::string SubType;  // the tool's sub-type text ("Flat End Mill", "Ball End Mill" ...)
  double Diameter = 0;
  double Angle = 0;  // radians
  double CornerRadius = 0;
  double TopDiameter = 0;
  double BottomDiameter = 0;
  double FluteLength = 0;
  std::string ToolType;  // the tool's kind ("Mill", "Drill", "Tap" ...)
  std::string Measure;   // the tool's own unit ("mm" or "in")
  double Pitch = 0;      // thread pitch of taps and thread mills
  double PitchMax = 0;   // the pitch range a thread mill can cut
  double PitchMin = 0;
};

}  // namespace geometry
