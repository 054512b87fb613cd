#pragma once
// The texts of the lathe drilling command by number, with the English table built in; a
// language file for "NcLatheDrillCmd" overrides them.
#include <cstdint>
#include <string>

namespace lathedrillcmd {

inline constexpr const char* kComponent = "NcLatheDrillCmd";

// The numbers of the command's texts.
struct text {
  static constexpr int32_t kTitle = 102, kDescription = 103, kMenuPath = 104, kCaption = 105, kGroup = 106,
                           kTip = 107, kDefineParameters = 108, kSetup = 109, kFinish = 110, kCancel = 111,
                           kToolPrefix = 114, kToolSuffix = 115, kCannotPerform = 117, kSpeedZero = 118,
                           kCheckTitle = 119, kFeedZero = 120, kCheckFooter = 121, kConnectFailure = 124,
                           kNoTool = 125;
};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace lathedrillcmd
