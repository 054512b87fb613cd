#pragma once
// The texts of the tool-move command by number, with the English table built in; a
// language file for "NcToolMoveCmd" overrides them.
#include <cstdint>
#include <string>

namespace toolmovecmd {

inline constexpr const char* kComponent = "NcToolMoveCmd";

namespace text {
inline constexpr int32_t kConnectFailure = 101, kDescription = 102, kMenuPath = 103, kCaption = 104, kGroup = 105,
                         kStartPrompt = 106, kNextPosition = 108, kSetup = 109, kClearPlane = 110,
                         kClearPlanePrompt = 111, kRapidPlane = 112, kRapidPlanePrompt = 113,
                         kOneStepBack = 114, kFinish = 115, kCancel = 116, kToolPrefix = 117,
                         kToolSuffix = 118, kUndoName = 119, kCannotPerform = 120, kSpeedZero = 121,
                         kCheckFooter = 122, kCheckTitle = 123, kFeedZero = 124, kZFeedZero = 125,
                         kRapidBelowTop = 126, kClearBelowTop = 127;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace toolmovecmd
