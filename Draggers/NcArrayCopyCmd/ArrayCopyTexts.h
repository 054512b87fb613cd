#pragma once
// The texts of the offset-copy command by number, with the English table built in; a
// language file for "NcArrayCopyCmd" overrides them.
#include <cstdint>
#include <string>

namespace arraycopycmd {

inline constexpr const char* kComponent = "NcArrayCopyCmd";

namespace text {
inline constexpr int32_t kOutlineMismatch = 101, kMoveUndoName = 102, kCopyUndoName = 103, kConnectFailure = 104,
                         kDescription = 105, kMenuPath = 106, kCaption = 107, kGroup = 108, kStartPrompt = 109,
                         kSelectPrompt = 111, kCountMessage = 112, kCountTitle = 113, kOneStepBack = 114,
                         kMakeCopy = 115, kMakeCopyPrompt = 116, kClearPlane = 117, kClearPlanePrompt = 118,
                         kRapidPlane = 119, kRapidPlanePrompt = 120, kFinish = 121, kCancel = 122, kOffsetX = 123,
                         kOffsetY = 124, kRows = 125, kColumns = 126;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace arraycopycmd
