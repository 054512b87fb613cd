#pragma once
// The texts of the lathe polyline command by number, with the English table built in; a
// language file for "NcLatheProfileCmd" overrides them.
#include <cstdint>
#include <string>

namespace lathepoly {

inline constexpr const char* kComponent = "NcLatheProfileCmd";

namespace text {
// The segment entry panel.
inline constexpr int32_t kPanelCaption = 101, kSegmentType = 102, kLine = 103, kArcCW = 104, kArcCCW = 105,
                         kRadiusLabel = 106, kSharpArc = 107, kBack = 108, kAdd = 109, kFinish = 110,
                         kHide = 111, kAddTip = 131, kBackTip = 132, kHideTip = 133;
inline constexpr int32_t kFirstLine = 117, kNextLine = 118, kFirstCW = 119, kNextCW = 120, kFirstCCW = 121,
                         kNextCCW = 122, kUnknownState = 123, kMenuPath = 125, kCaption = 126, kPrompt = 127,
                         kTip = 128, kOneStepBack = 132, kPolylineSetup = 134, kLineSegment = 136,
                         kAddLine = 137, kCWSegment = 138, kAddCW = 139, kCCWSegment = 140, kAddCCW = 141,
                         kSharpObtuse = 142, kAddSharpObtuse = 143, kCreateContour = 144, kCancel = 145,
                         kRadiusName = 146;
}  // namespace text

std::string Text(int32_t id);

}  // namespace lathepoly
