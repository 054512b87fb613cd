#pragma once
// The texts of the lead command by number, with the English table built in; a language
// file for "NcLeadPathCmd" overrides them.
#include <cstdint>
#include <string>

namespace leadcmd {

inline constexpr const char* kComponent = "NcLeadPathCmd";

namespace text {
inline constexpr int32_t kClickSide = 103, kSelectNext = 104, kOneStepBack = 105, kShowStyle = 106,
                         kFinish = 107, kCancel = 108, kSelectContour = 109, kUndoName = 112,
                         kDescription = 114, kModelSpace = 115, kModelSpaceTitle = 116, kMenuPath = 117,
                         kCaption = 118, kTip = 119, kDistanceBelowRadius = 120, kFormCaption = 121,
                         kToolDiameter = 122, kLineLength = 123, kAngle = 124, kDistance = 125,
                         kRadius = 126, kLineInOut = 127, kArcInOut = 128, kAddLeadIn = 129,
                         kAddLeadOut = 130, kMirror = 131, kOk = 132, kDegrees = 135,
                         kNotPositive = 140, kAngleRange = 141, kUndoStopped = 142;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

}  // namespace leadcmd
