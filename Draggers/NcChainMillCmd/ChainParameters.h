#pragma once
// The chain-offset milling operation's parameters as the command keeps them in its host
// tool's properties while it runs (the rows, in the order the host shows them), and the
// engine parameters Finish hands over, each with the property it is read from.
#include <string>
#include <vector>

#include "ToolProperties.h"

namespace chainmillcmd {

// The 22 rows: 18 engine parameters, "CAM_UnitsSystem", the operation's name, its work
// offset and the tool number.
const cmdkit::ToolProperties& ChainParameterRows();

// One engine parameter and the tool property Finish reads it from ("" for "Diameter",
// which comes from the tool of the "ToolNumber", and for the offset side, which comes from
// the directional point).
struct EngineParameter {
  std::string engineKey;
  std::string propertyKey;
};
// The 21 engine parameters in the order Finish writes them.
std::vector<EngineParameter> EngineParameters();

}  // namespace chainmillcmd
