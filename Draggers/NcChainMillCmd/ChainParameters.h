#pragma once
// The chain-offset milling operation's parameters as the command keeps them in its host
// tool's properties while it runs (the rows, in the order the host shows them), and the
// engine parameters Finish hands over, each with the property it is read from.
#include <string>
#include <vector>

#include "EngineParameter.h"
#include "ToolProperties.h"

namespace chainmillcmd {

// The 22 rows: 18 engine parameters, "CAM_UnitsSystem", the operation's name, its work
// offset and the tool number.
const cmdkit::ToolProperties& ChainParameterRows();

// The 21 engine parameters in the order Finish writes them: the milling operations' 16 and
// the chain's own; the offset side ("" key) comes from the directional point.
std::vector<cmdkit::EngineParameter> EngineParameters();

}  // namespace chainmillcmd
