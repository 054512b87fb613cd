#pragma once
// The texts of the thread-milling command by number, with the English table built in; a
// language file for "NcThreadMillCmd" overrides them.
#include <cstdint>
#include <string>

namespace threadmillcmd {

inline constexpr const char* kComponent = "NcThreadMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kDescription = 103, kMenuPath = 104, kCaption = 105, kGroup = 106,
                         kStartPrompt = 107, kToolPrefix = 109, kToolSuffix = 110, kCannotPerform = 111,
                         kDefineCentre = 112, kSetup = 113, kOneStepBack = 114, kFinish = 115, kCancel = 116,
                         kPitchZero = 119, kCheckParameters = 120, kCheckTitle = 121, kDiameterZero = 122,
                         kToolDiameterZero = 123, kPitchMaxZero = 124, kPitchMinZero = 125,
                         kPitchNotOfTool = 126, kChangeTool = 127, kCheckToolData = 128,
                         kPitchTooLarge = 131, kToolTooLarge = 132, kDepthBelowPitch = 133,
                         kConnectFailure = 134;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace threadmillcmd
