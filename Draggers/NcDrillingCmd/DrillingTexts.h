#pragma once
// The texts of the drilling command by number, with the English table built in; a
// language file for "NcDrillingCmd" overrides them.
#include <cstdint>
#include <string>

namespace drillingcmd {

inline constexpr const char* kComponent = "NcDrillingCmd";

namespace text {
inline constexpr int32_t kDescription = 102, kMenuPath = 103, kCaption = 104, kGroup = 105, kStartPrompt = 106,
                         kDefineCentre = 108, kSetup = 109, kOneStepBack = 110, kFinish = 111, kCancel = 112,
                         kToolPrefix = 115, kToolSuffix = 116, kCannotPerform = 117, kSpeedZero = 118,
                         kCheckFooter = 119, kCheckTitle = 120, kFeedZero = 121, kRapidBelowTop = 123,
                         kClearBelowTop = 124, kTopBelowDepth = 125, kConnectFailure = 126, kTitle = 127;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace drillingcmd
