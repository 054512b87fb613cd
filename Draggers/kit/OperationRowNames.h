#pragma once
// What the rows every operation command's properties end with hold while the job has no
// selected operation to take them from, and the rows Finish hands to the new block set.
#include <array>

#include "CAMProps.h"

namespace cmdkit {

inline constexpr const char* kDefaultGroupName = "Operation-1";
inline constexpr const char* kDefaultWorkOffset = "#CoordinateOffset1";

// The rows Finish writes on the new block set before it is computed, in this order.
inline constexpr std::array<const char*, 3> kBlockSetRows = {
    camprops::key::ToolNumber, camprops::key::OperationGroupName, camprops::key::CAM_OperationWorkCoordOffset};

}  // namespace cmdkit
