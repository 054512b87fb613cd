#pragma once
// The parameters of an area operation (side or pocket milling) as the command keeps them in
// its host tool's properties while it runs (the rows, in the order the host shows them),
// the engine parameters Finish hands over with the property each is read from, and the
// values every start takes over from the selected operation and tool.
#include <cstdint>
#include <string>
#include <vector>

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
  // The feed and the speed stand before the rapid plane (text milling).
  bool feedBeforeRapid = false;
};

// The 26 rows: the 22 engine parameters, "CAM_UnitsSystem", the operation's name, its work
// offset and the tool number.
ToolProperties AreaParameterRows(const AreaRowDefaults& defaults);

// One engine parameter and the tool property Finish reads it from ("" for "Diameter",
// which comes from the current tool).
struct EngineParameter {
  std::string engineKey;
  std::string propertyKey;
};

// The 24 engine parameters in the order Finish writes them; the first two before the checks.
std::vector<EngineParameter> AreaEngineParameters();

// What a start copies from the selected tool beside its speed, feed and the two factors.
struct SelectionCopy {
  bool secondFeed = false;       // "CAM_ToolSecondFeed"
  bool stepover = false;         // "CAM_MillOffsetAmount" from "CAM_ToolStepoverOffset"
  bool finishThickness = true;   // from the finish or the rough offset, by the finish pass
};

// What every start renews: the operation's name and work offset from the selected
// operation (defaults without one), the tool number from the selected tool, and that tool's
// cutting data (`copy`) unless the selected operation uses it.
void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store, const SelectionCopy& copy);

// Writes `value` into the property, in the property's type; an empty value writes nothing.
void SetPropertyValue(host::ToolProperties& props, const std::string& name, const com::Variant& value);
double ReadDouble(const host::ToolProperties& props, const std::string& name);

// The drawing's linear unit as the unit table names it: the inch mark reads "in", a drawing
// without one "mm".
std::string DrawingUnit(const host::Drawing& d);

}  // namespace cmdkit
