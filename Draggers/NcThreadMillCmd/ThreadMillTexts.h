#pragma once
// The texts of the thread-milling command by number, with the English table built in; a
// language file for "NcThreadMillCmd" overrides them.
#include <cstdint>
#include <string>

#include "HoleTextIds.h"

namespace threadmillcmd {

inline constexpr const char* kComponent = "NcThreadMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kPitchZero = 119, kCheckParameters = 120, kCheckTitle = 121, kDiameterZero = 122,
                         kToolDiameterZero = 123, kPitchMaxZero = 124, kPitchMinZero = 125,
                         kPitchNotOfTool = 126, kChangeTool = 127, kCheckToolData = 128,
                         kPitchTooLarge = 131, kToolTooLarge = 132, kDepthBelowPitch = 133;
}  // namespace text

// The texts the hole-family skeleton shows.
inline constexpr cmdkit::HoleTextIds kHoleTexts{
    .description = 103, .path = 104, .caption = 105, .group = 106, .prompt = 107, .connectFailure = 134,
    .undoName = text::kTitle, .setup = 113, .stepBack = 114, .finish = 115, .cancel = 116, .pickPrompt = 112,
    .footer = text::kCheckParameters, .checkTitle = text::kCheckTitle, .toolPrefix = 109, .toolSuffix = 110,
    .toolTitle = text::kTitle, .failure = 111};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace threadmillcmd
