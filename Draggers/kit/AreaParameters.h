#pragma once
// The parameters of an area operation (side or pocket milling) as the command keeps them in
// its host tool's properties while it runs (the rows, in the order the host shows them),
// the engine parameters Finish hands over with the property each is read from, and the
// values every start takes over from the selected operation and tool.
#include <cstdint>
#include <string>
#include <vector>

#include "EngineParameter.h"
#include "NcJobStore.h"
#include "ToolProperties.h"

namespace cmdkit {

// Where the depth-per-pass row stands: right after the speed (side milling), or after the
// speed and feed factors (pocket milling).
enum class DepthPassRow { AfterSpeed, AfterFactors };

// What differs between the area commands' rows: their order and the values used when
// there is no engine.
struct AreaRowDefaults {
  int16_t zFeedFactor = 1;
  const char* boundaryType = "Pocket";
  DepthPassRow depthPass = DepthPassRow::AfterFactors;
  // "Feed" and "CAM_MillOffsetAmount" are read from the engine again when the units change.
  bool feedFollowsUnits = false;
  bool stepoverFollowsUnits = false;
  // "CAM_MillFinishThickness" is read from the engine again when the units change.
  bool finishThicknessFollowsUnits = true;
  // The feed and the speed stand before the rapid plane (text milling).
  bool feedBeforeRapid = false;
};

// The rows every milling operation's rows begin with: the clear plane, the top of the
// material, the depth, the rapid plane, the feed (following the units when asked) and the
// speed.
std::vector<ParameterRow> MillingPlaneRows(bool feedFollowsUnits);
// The rows every operation's rows end with: "CAM_UnitsSystem", the operation's name, its
// work offset and the tool number.
std::vector<ParameterRow> OperationIdentityRows();
// The three rows every operation command's properties end with: the group name, the work
// offset and the tool number.
void AppendOperationRows(std::vector<ParameterRow>& rows);

// The 26 rows: the 22 engine parameters, "CAM_UnitsSystem", the operation's name, its work
// offset and the tool number.
ToolProperties AreaParameterRows(const AreaRowDefaults& defaults);

// The top of material and the final depth, the speed and the feed and their two factors:
// the six engine parameters every milling and hole command hands over after its planes,
// in this order.
void AppendDepthSpeedFeed(std::vector<EngineParameter>& order);

// The 16 engine parameters every milling operation begins with, in the order Finish writes
// them: "ToolNumber", the cutting tool's "Diameter", the planes, speed and feed with their
// factors, the depth per pass, the finish thickness and pass, the stepover, the second feed
// and the Z feed factor.
std::vector<EngineParameter> MillingEngineParameters();

// The 24 engine parameters in the order Finish writes them; the first two before the checks.
std::vector<EngineParameter> AreaEngineParameters();


}  // namespace cmdkit
