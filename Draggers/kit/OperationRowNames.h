#pragma once
// The rows every operation command's properties end with, as the job store names them, and
// what they hold while the job has no selected operation to take them from.
#include <array>

namespace cmdkit {

inline constexpr const char* kToolNumberRow = "ToolNumber";
inline constexpr const char* kGroupNameRow = "OperationGroupName";
inline constexpr const char* kWorkOffsetRow = "CAM_OperationWorkCoordOffset";
inline constexpr const char* kDefaultGroupName = "Operation-1";
inline constexpr const char* kDefaultWorkOffset = "#CoordinateOffset1";

// The rows Finish writes on the new block set before it is computed, in this order.
inline constexpr std::array<const char*, 3> kBlockSetRows = {kToolNumberRow, kGroupNameRow, kWorkOffsetRow};

}  // namespace cmdkit
