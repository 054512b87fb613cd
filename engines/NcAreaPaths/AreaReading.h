#pragma once
// The area values of an area-milling operation read from its parameters and checked, and
// the failures of its plan shown, alike for side and pocket milling; where the two engines
// differ, the difference is an option.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "AreaJob.h"
#include "Failure.h"
#include "Messages.h"
#include "ParameterSet.h"

namespace areamill {

// How an engine reads its area values: the texts its checks show and where it differs.
struct AreaReading {
  const char* operationType = "";  // names the operation in a refusal's text
  const char* progId = "";         // the source of the failures
  // The texts of the checks, in the order they run, as the area engines' tables number them.
  int32_t rapidAboveTop = 104, clearAboveTop = 108, topAboveDepth = 109,
          stepoverAboveDiameter = 110, stepoverAboveZero = 111, finishAboveDiameter = 112,
          checkParameters = 105;
  // "CAM_MillFinishFinishPassCut" read as a whole number (pocket) rather than compared as
  // a number (side) with 1.
  bool finishFlagWhole = false;
  // A depth per pass that is no number: the whole depth in one pass (pocket), or kept, so
  // that the depth-level limit refuses it (side).
  bool noNumberDepthIsWhole = false;
  // More depth levels than kMaxDepthLevels are refused, naming the depth per pass (or the
  // final depth when the depth is no number).
  bool limitDepthLevels = false;
  // A "CAM_MillTrajectoryType" that names no trajectory is refused with checkParameters
  // and no text: a path must not depend on what the object computed before.
  bool refuseNoTrajectory = false;
};

inline constexpr double kMaxDepthLevels = 100000;

// The area values of `params` for a tool of `toolDiameter`, checked in the order the
// checks show them: a failed check answers its text's number (checkParameters with the
// refusal as its text for values no machine can run).
com::Expected<AreaParams> ReadAreaParams(const enginekit::ParameterSet& params, double toolDiameter,
                                         const AreaReading& how);

// How an engine shows the failure of its plan.
struct AreaTelling {
  int32_t title = 103;  // the engine's title for what it cannot do
  int32_t cannotPerform = 106, checkParameters = 105, toolTooLarge = 116;
  // Shown as a failed check (the text, a blank line and 105, titled 106).
  std::vector<int32_t> checks;
  // Shown titled cannotPerform: contours that cross themselves, are open or cross others.
  std::vector<int32_t> contourFaults{113, 114, 115};
  // checkParameters without a refusal text: a box asking for the parameters to be
  // checked, titled cannotPerform (side); else the check text as it is (pocket).
  bool bareCheckAsBox = false;
};

// Shows what `failure` names through `messages` (nothing for messageId 0); answers whether
// its cause is the operation's failure to keep: a failure with a text that was not shown
// as a check.
bool TellAreaFailure(enginekit::Messages& messages, const com::Failure& failure,
                     const AreaTelling& how);

}  // namespace areamill
