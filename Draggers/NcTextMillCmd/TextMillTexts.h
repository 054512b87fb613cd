#pragma once
// The texts of the text milling command by number, with the English table built in; a
// language file for "NcTextMillCmd" overrides them.
#include <cstdint>
#include <string>

namespace textmillcmd {

inline constexpr const char* kComponent = "NcTextMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kClickText = 103, kDescription = 104, kMenuPath = 105, kCaption = 106,
                         kGroup = 107, kTip = 108, kCheckTitle = 111, kSelectFinish = 112, kToolPrefix = 113,
                         kToolSuffix = 114, kCannotPerform = 115, kSetup = 116, kOneStepBack = 117,
                         kFinish = 118, kCancel = 119, kSpeedZero = 122, kCheckFooter = 123, kFeedZero = 124,
                         kRapidBelowTop = 125, kClearBelowTop = 126, kTopBelowDepth = 127,
                         kConnectFailure = 128;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace textmillcmd
