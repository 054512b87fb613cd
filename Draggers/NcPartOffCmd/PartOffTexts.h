#pragma once
// The texts of the part-off command by number, with the English table built in; a language
// file for "NcPartOffCmd" overrides them.
#include <cstdint>
#include <string>

namespace partoffcmd {

inline constexpr const char* kComponent = "NcPartOffCmd";

// The numbers of the command's texts.
struct text {
  static constexpr int32_t kTitle = 102, kDefineCutLine = 103, kToolPrefix = 104, kToolSuffix = 105,
                           kDescription = 106, kMenuPath = 107, kCaption = 108, kTip = 109, kDefineSide = 111,
                           kDefineParameters = 112, kCannotPerform = 114, kSetup = 115, kFinish = 116,
                           kCancel = 117, kConnectFailure = 122, kNoTool = 123;
};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// Registers the English table under the component, so lingo answers it too.
void RegisterTexts();

}  // namespace partoffcmd
