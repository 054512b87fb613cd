#pragma once
// The texts of the tapping-head command by number, with the English table built in; a
// language file for "NcTapHeadCmd" overrides them.
#include <cstdint>
#include <string>

namespace tapheadcmd {

inline constexpr const char* kComponent = "NcTapHeadCmd";

namespace text {
inline constexpr int32_t kConnectFailure = 102, kTitle = 103, kMenuPath = 105, kCaption = 106, kGroup = 107,
                         kStartPrompt = 108, kDefineCentre = 110, kSetup = 111, kOneStepBack = 112,
                         kFinish = 113, kCancel = 114, kToolPrefix = 117, kToolSuffix = 118,
                         kCannotPerform = 119, kToolDiameter = 120, kMustBeMoreThan = 121,
                         kCheckFooter = 122, kCheckTitle = 123, kSpeedZero = 124, kFeedZero = 125,
                         kPitchZero = 126, kRapidBelowTop = 127, kClearBelowTop = 128, kTopBelowDepth = 129,
                         kCorrectFeed = 132, kDescription = 133;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace tapheadcmd
