#pragma once
// The planes, speed and feed a hole command reads from its tool's properties at Finish,
// and the checks the drilling and tapping commands make of them. The values are those the
// user typed, before the speed and feed factors apply.
#include <optional>
#include <string>

#include "Drawing.h"

#include "Tools.h"

namespace cmdkit {

// The drawing's linear unit: "LinearUnitName", with a double quote read as "in" and no
// name as "mm".
std::string LinearUnit(const host::Drawing& d);

// A speed or feed below this is taken for zero.
inline constexpr double kHoleValueTolerance = 0.000001;

struct HoleLevels {
  double rapid = 0, clear = 0, top = 0, depth = 0, speed = 0, feed = 0;
};

// A property's value as a finite number; a property that is missing, not a number or not
// finite raises ComError naming it.
double ReadNumber(const host::ToolProperties& props, const std::string& name);

// Reads the levels under the display names of camprops, the clear plane under
// `clearName` (a tapping head's approach plane); a property that is missing or not a
// finite number raises ComError naming it.
HoleLevels ReadHoleLevels(const host::ToolProperties& props, const std::string& clearName);
HoleLevels ReadHoleLevels(const host::ToolProperties& props);

enum class LevelFault {
  SpeedZero,         // speed below the tolerance
  FeedZero,          // feed below the tolerance
  RapidNotAboveTop,  // an equal rapid plane fails
  ClearBelowTop,     // an equal clear plane passes
  DepthNotBelowTop,  // an equal depth fails
};

// The first fault of the speed, then the feed.
std::optional<LevelFault> FirstRateFault(const HoleLevels& v);
// The first fault of the rapid plane, the clear plane, then the depth.
std::optional<LevelFault> FirstPlaneFault(const HoleLevels& v);

}  // namespace cmdkit
