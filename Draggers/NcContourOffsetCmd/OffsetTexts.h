#pragma once
// The texts of the offset command by number, with the English table built in; a language
// file for "NcContourOffsetCmd" overrides them.
#include <cstdint>
#include <string>

namespace offsetcmd {

inline constexpr const char* kComponent = "NcContourOffsetCmd";

namespace text {
inline constexpr int32_t kDescription = 101, kModelSpace = 102, kModelSpaceTitle = 103,
                         kSelectContour = 108, kMenuPath = 109, kCaption = 110, kTip = 111,
                         kCannotOffset = 112, kOffsetTitle = 113, kSelectNext = 114,
                         kDirectionalPoint = 116, kOneStepBack = 117, kShowParameters = 118,
                         kFinish = 119, kCancel = 120, kUndoName = 122, kFormCaption = 123,
                         kOffsetLabel = 124, kCornerLabel = 125, kStraight = 126, kRounded = 127,
                         kOk = 128, kFontName = 129, kValueTooSmall = 130, kFontSize = 131,
                         kOffsetTip = 132, kOffsetShown = 133, kNotANumber = 134, kOutOfRange = 135;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

}  // namespace offsetcmd
