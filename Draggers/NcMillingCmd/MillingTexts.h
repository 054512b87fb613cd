#pragma once
// The texts of the path milling command by number, with the English table built in; a
// language file for "NcMillingCmd" overrides them.
#include <cstdint>
#include <string>

namespace millingcmd {

inline constexpr const char* kComponent = "NcMillingCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kAddLeadIn = 103, kAddLeadOut = 104, kClickContour = 105,
                         kDescription = 106, kMenuPath = 107, kCaption = 108, kGroup = 109, kTip = 110,
                         kCheckTitle = 113, kClickFinish = 114, kDeleteLeadIn = 115,
                         kDeleteLeadOut = 116, kToolPrefix = 117, kToolSuffix = 118,
                         kCannotPerform = 119, kSetup = 120, kOneStepBack = 121, kRedirect = 122,
                         kMirrorLeadIn = 123, kMirrorLeadOut = 124, kFinish = 125, kCancel = 126,
                         kSpeedZero = 131, kCheckFooter = 132, kFeedZero = 133, kZFeedZero = 134,
                         kRapidBelowTop = 135, kClearBelowTop = 136, kTopBelowDepth = 137,
                         kConnectFailure = 138, kConstraintsActive = 140;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace millingcmd
