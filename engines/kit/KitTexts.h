#pragma once
// The kit's own texts: refusals of values and of work no machine can do.
#include <cstdint>
#include <string>

namespace enginekit {

inline constexpr const char* kKitComponent = "NcEngineKit";

namespace text {
inline constexpr int32_t kNotPositive = 1, kOutOfRange = 2, kUnreadableValue = 3, kTooMuchWork = 4,
                         kDrawingUnitUnknown = 5, kHoleWithoutVertex = 6, kToolNumberBelowOne = 7,
                         kValueDoesNotFit = 8, kNoSuchPart = 9, kMissingValue = 10,
                         kDepthBeyondFlutes = 11, kBeyondMachine = 12;
}  // namespace text

// The kit's text of a number (registered on first use).
std::string KitText(int32_t id);

}  // namespace enginekit
