#pragma once
// The texts of the tapping command: those read by number, with the English table built in
// (a language file for "NcTappingCmd" overrides them), and the fixed ones.
#include <cstdint>
#include <string>

namespace tappingcmd {

inline constexpr const char* kComponent = "NcTappingCmd";

namespace text {
inline constexpr int32_t kTitle = 103, kMenuPath = 105, kCaption = 106, kGroup = 107, kStartPrompt = 108,
                         kSetup = 111, kOneStepBack = 112, kFinish = 113, kCancel = 114, kToolPrefix = 117,
                         kToolSuffix = 118, kCannotPerform = 119, kDefineCentre = 132;
}  // namespace text

namespace fixed {
inline constexpr const char* kDescription = "CAM Tapping Tool";
inline constexpr const char* kTitle = "CAM Tapping";
inline constexpr const char* kCheckTitle = "NcTapping function cannot be performed.";
inline constexpr const char* kCheckFooter = "Please, check parameters.";
inline constexpr const char* kToolDiameterZero = "Tool Diameter value must be more than Zero.";
inline constexpr const char* kSpeedZero = "Speed value must be more than Zero.";
inline constexpr const char* kFeedZero = "Feed value must be more than Zero.";
inline constexpr const char* kPitchZero = "Pitch value must be more than Zero.";
inline constexpr const char* kRapidBelowTop = "Rapid Z Plane must be more than Material Z Top.";
inline constexpr const char* kClearBelowTop = "Clear Z Plane must be more than Material Z Top.";
inline constexpr const char* kTopBelowDepth = "Material Z Top must be more than Depth.";
inline constexpr const char* kCorrectFeed = "Please, correct Feed or Speed for current Tap Pitch";
}  // namespace fixed

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace tappingcmd
