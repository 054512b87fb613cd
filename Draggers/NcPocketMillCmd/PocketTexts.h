#pragma once
// The texts of the pocket milling command by number, with the English table built in; a
// language file for "NcPocketMillCmd" overrides them.
#include <cstdint>
#include <string>

namespace pocketmillcmd {

inline constexpr const char* kComponent = "NcPocketMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kClickExternal = 103, kDescription = 104, kMenuPath = 105,
                         kCaption = 106, kGroup = 107, kTip = 108, kOtherPlane = 111,
                         kCheckTitle = 112, kClickInternal = 115, kSelectFinish = 116,
                         kToolPrefix = 117, kToolSuffix = 118, kCannotPerform = 119,
                         kSetup = 120, kOneStepBack = 121, kFinish = 122, kCancel = 123,
                         kStepoverOverDiameter = 128, kCheckFooter = 129,
                         kFailedCheckTitle = 130, kStepoverZero = 131,
                         kFinishOverDiameter = 132, kSpeedZero = 133, kFeedZero = 134,
                         kRapidBelowTop = 135, kClearBelowTop = 136, kTopBelowDepth = 137,
                         kConnectFailure = 138, kNotClosed = 139;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace pocketmillcmd
