#pragma once
// The parameters of the area-milling engines (side and pocket milling): ToolNumber and
// Diameter, then the 22 that a block set stores, with their inch and metric defaults and
// the rules their values must meet before anything is computed.
#include <array>

#include "ParameterSet.h"

namespace enginekit {

// The index of the first of the 22 block-set parameters.
inline constexpr size_t kFirstMillBlockSetParameter = 2;

const std::array<ParamSpec, 24>& MillingParameterTable();

}  // namespace enginekit
