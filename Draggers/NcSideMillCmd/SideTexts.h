#pragma once
// The texts of the side milling command by number, with the English table built in; a
// language file for "NcSideMillCmd" overrides them.
#include <cstdint>
#include <string>

namespace sidemillcmd {

inline constexpr const char* kComponent = "NcSideMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kDefineExternal = 103, kDescription = 104, kMenuPath = 105,
                         kCaption = 106, kTip = 107, kOtherPlane = 109, kCheckTitle = 110,
                         kClickInternalOrOut = 111, kDirectionalPoint = 112, kEndPoint = 113,
                         kClickExternal = 114, kClickInternal = 115, kToolPrefix = 116,
                         kToolSuffix = 117, kCannotPerform = 118, kSetup = 119, kOneStepBack = 120,
                         kFinish = 121, kCancel = 122, kStepoverOverDiameter = 127,
                         kCheckFooter = 128, kStepoverZero = 129, kFinishOverDiameter = 130,
                         kSpeedZero = 131, kFeedZero = 132, kRapidBelowTop = 133,
                         kClearBelowTop = 134, kTopBelowDepth = 135, kConnectFailure = 136,
                         kNotClosed = 137;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace sidemillcmd
