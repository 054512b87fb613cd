#pragma once
// The side-milling operation's parameters as the command keeps them in its host tool's
// properties while it runs (the rows, in the order the host shows them), and the engine
// parameters Finish hands over, each with the property it is read from.
#include <string>
#include <vector>

#include "ToolProperties.h"

namespace sidemillcmd {

// The 26 rows: the 22 engine parameters, "CAM_UnitsSystem", the operation's name, its work
// offset and the tool number.
const cmdkit::ToolProperties& SideParameterRows();

// One engine parameter and the tool property Finish reads it from ("" for "Diameter",
// which comes from the current tool).
struct EngineParameter {
  std::string engineKey;
  std::string propertyKey;
};

// The 24 engine parameters in the order Finish writes them; the first two before the checks.
std::vector<EngineParameter> EngineParameters();

}  // namespace sidemillcmd
