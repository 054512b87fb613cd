#pragma once
// The texts of the chain-offset milling command by number, with the English table built
// in; a language file for "NcChainMillCmd" overrides them.
#include <cstdint>
#include <string>

namespace chainmillcmd {

inline constexpr const char* kComponent = "NcChainMillCmd";

namespace text {
inline constexpr int32_t kTitle = 102, kToolPrefix = 103, kToolSuffix = 104, kByChain = 105,
                         kAddLeadIn = 106, kAddLeadOut = 107, kClickPoint = 108, kDescription = 109,
                         kMenuPath = 110, kCaption = 111, kGroup = 112, kTip = 113,
                         kFinishOrCancel = 115, kNewDirection = 116, kByGraphic = 118,
                         kDeleteLeadIn = 119, kDeleteLeadOut = 120, kCannotPerform = 121,
                         kSetup = 122, kOneStepBack = 123, kFinish = 124, kCancel = 125,
                         kMirrorLeadIn = 126, kMirrorLeadOut = 127, kCheckTool = 130,
                         kCheckTitle = 131, kSpeedZero = 134, kCheckFooter = 135, kFeedZero = 136,
                         kRapidBelowTop = 137, kClearBelowTop = 138, kTopBelowDepth = 139,
                         kConnectFailure = 140, kDirectionalPoint = 141;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace chainmillcmd
