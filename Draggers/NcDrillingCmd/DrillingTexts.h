#pragma once
// The texts of the drilling command by number, with the English table built in; a
// language file for "NcDrillingCmd" overrides them.
#include <cstdint>
#include <string>

#include "HoleTextIds.h"

namespace drillingcmd {

inline constexpr const char* kComponent = "NcDrillingCmd";

namespace text {
inline constexpr int32_t kCannotPerform = 117, kSpeedZero = 118, kFeedZero = 121, kRapidBelowTop = 123,
                         kClearBelowTop = 124, kTopBelowDepth = 125;
}  // namespace text

// The texts the hole-family skeleton shows.
inline constexpr cmdkit::HoleTextIds kHoleTexts{
    .description = 102, .path = 103, .caption = 104, .group = 105, .prompt = 106, .connectFailure = 126,
    .setup = 109, .stepBack = 110, .finish = 111, .cancel = 112, .pickPrompt = 108, .footer = 119,
    .checkTitle = 120, .toolPrefix = 115, .toolSuffix = 116, .toolTitle = 127, .failure = text::kCannotPerform};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace drillingcmd
