#pragma once
// The texts of the lathe threading command by number, with the English table built in; a
// language file for "NcLatheThreadCmd" overrides them.
#include <cstdint>
#include <string>

namespace lathethreadcmd {

inline constexpr const char* kComponent = "NcLatheThreadCmd";

// The numbers of the command's texts.
struct text {
  static constexpr int32_t kConnectFailure = 102, kTitle = 103, kDefineLine = 104, kMenuPath = 106, kCaption = 107,
                           kGroup = 108, kTip = 109, kDefineEnd = 111, kFinishOrCancel = 112, kDefineStart = 113,
                           kCheckTitle = 115, kToolPrefix = 116, kToolSuffix = 117, kCannotPerform = 119,
                           kSetup = 120, kOneStepBack = 121, kFinish = 122, kCancel = 123, kStartOnStock = 128,
                           kTooShort = 129, kTooSteep = 130, kNoTool = 131;
};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace lathethreadcmd
