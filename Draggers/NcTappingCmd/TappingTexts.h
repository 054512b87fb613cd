#pragma once
// The texts of the tapping command: those read by number, with the English table built in
// (a language file for "NcTappingCmd" overrides them), and the fixed ones.
#include <cstdint>
#include <string>

#include "HoleTextIds.h"

namespace tappingcmd {

inline constexpr const char* kComponent = "NcTappingCmd";

namespace text {
inline constexpr int32_t kTitle = 103;
}  // namespace text

// The texts the hole-family skeleton shows by number; the fixed ones below give the rest.
inline constexpr cmdkit::HoleTextIds kHoleTexts{.path = 105, .caption = 106, .group = 107, .prompt = 108,
                                                .setup = 111, .stepBack = 112, .finish = 113, .cancel = 114,
                                                .pickPrompt = 132, .toolPrefix = 117, .toolSuffix = 118,
                                                .toolTitle = text::kTitle, .failure = 119};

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
