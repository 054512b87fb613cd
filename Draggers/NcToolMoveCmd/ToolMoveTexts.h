#pragma once
// The texts of the tool-move command by number, with the English table built in; a
// language file for "NcToolMoveCmd" overrides them.
#include <cstdint>
#include <string>

#include "HoleTextIds.h"

namespace toolmovecmd {

inline constexpr const char* kComponent = "NcToolMoveCmd";

namespace text {
inline constexpr int32_t kDescription = 102, kClearPlane = 110, kClearPlanePrompt = 111, kRapidPlane = 112,
                         kRapidPlanePrompt = 113, kSpeedZero = 121, kFeedZero = 124, kZFeedZero = 125,
                         kRapidBelowTop = 126, kClearBelowTop = 127;
}  // namespace text

// The texts the hole-family skeleton shows; a new position is picked where the others pick a
// centre.
inline constexpr cmdkit::HoleTextIds kHoleTexts{
    .description = text::kDescription, .path = 103, .caption = 104, .group = 105, .prompt = 106,
    .connectFailure = 101, .undoName = 119, .setup = 109, .stepBack = 114, .finish = 115, .cancel = 116,
    .pickPrompt = 108, .footer = 122, .checkTitle = 123, .toolPrefix = 117, .toolSuffix = 118,
    .toolTitle = text::kDescription, .failure = 120};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace toolmovecmd
