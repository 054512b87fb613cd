#pragma once
// The relation a tap holds its feed to: each turn of the spindle advances the tap by its
// lead, so the feed must be lead × speed, within the 5 % the hole engines allow. The lead
// is the tool's pitch ("CAM_ToolPitch": threads per inch for a tool measured in "in",
// length per turn otherwise) in the drawing's unit.
#include <optional>
#include <string>

#include "HoleLevels.h"

namespace cmdkit {

enum class TapRelation {
  Matches,
  Differs,
  UnknownUnit,  // the unit table knows the tool's measure or the drawing's unit not
};

// `speed` and `feed` as the user typed them (before the factors); `drawingUnit` as
// LinearUnit answers.
TapRelation CheckTapRelation(double toolPitch, const std::string& toolMeasure, const std::string& drawingUnit,
                             double speed, double feed);

// What the tapping commands check at Finish, in their order.
enum class TapFault {
  ToolDiameterZero,
  SpeedZero,
  FeedZero,
  PitchZero,
  RapidNotAboveTop,
  ClearBelowTop,  // the approach plane of a tapping head
  DepthNotBelowTop,
  FeedOffPitch,
  UnknownUnit,
};

struct TapInput {
  HoleLevels levels;
  double toolDiameter = 0, toolPitch = 0;
  std::string toolMeasure, drawingUnit;
};

// The first fault of the tool's diameter, the speed, the feed, the tool's pitch, the
// planes and then the tap relation; none when all pass.
std::optional<TapFault> FirstTapFault(const TapInput& in);

}  // namespace cmdkit
