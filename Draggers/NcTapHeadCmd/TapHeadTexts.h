#pragma once
// The texts of the tapping-head command by number, with the English table built in; a
// language file for "NcTapHeadCmd" overrides them.
#include <cstdint>
#include <string>

#include "HoleTextIds.h"

namespace tapheadcmd {

inline constexpr const char* kComponent = "NcTapHeadCmd";

namespace text {
inline constexpr int32_t kTitle = 103, kToolDiameter = 120, kMustBeMoreThan = 121, kCheckFooter = 122,
                         kCheckTitle = 123, kSpeedZero = 124, kFeedZero = 125, kPitchZero = 126,
                         kRapidBelowTop = 127, kClearBelowTop = 128, kTopBelowDepth = 129, kCorrectFeed = 132;
}  // namespace text

// The texts the hole-family skeleton shows.
inline constexpr cmdkit::HoleTextIds kHoleTexts{
    .description = 133, .path = 105, .caption = 106, .group = 107, .prompt = 108, .connectFailure = 102,
    .undoName = text::kTitle, .setup = 111, .stepBack = 112, .finish = 113, .cancel = 114, .pickPrompt = 110,
    .footer = text::kCheckFooter, .checkTitle = text::kCheckTitle, .toolPrefix = 117, .toolSuffix = 118,
    .toolTitle = text::kTitle, .failure = 119};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace tapheadcmd
