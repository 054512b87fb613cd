#pragma once
// The texts of the setup dialogs by number, and the message helpers that show them.
#include <cstdint>
#include <string>

#include "Lingo.h"
#include "MessageSink.h"

namespace opdialogs {

inline constexpr const char* kComponent = "NcOpDialogs";

namespace str {
inline constexpr int32_t kDescription = 101;
inline constexpr int32_t kSetupCaption = 227;
inline constexpr int32_t kFeedSpeedUnavailable = 306;
inline constexpr int32_t kFeedSpeedOverMachine = 57346;
inline constexpr int32_t kToolNumberExists = 57404;
inline constexpr int32_t kUndo3DModel = 57452;
inline constexpr int32_t kUndoGCode = 57453;
inline constexpr int32_t kUndoMachining = 57456;
inline constexpr int32_t kUndoPart = 57457;
inline constexpr int32_t kUndoTool = 57458;
inline constexpr int32_t kUndoWizard = 57459;
// Texts of our own.
inline constexpr int32_t kNoActiveDrawing = 58000;
inline constexpr int32_t kCncSetupNotStarted = 58001;
inline constexpr int32_t kNoMachineYet = 58002;
inline constexpr int32_t kWritesFailed = 58003;
inline constexpr int32_t kAboutCaption = 58004;
inline constexpr int32_t kAboutVersion = 58005;
inline constexpr int32_t kEnterCorrectValue = 58006;
inline constexpr int32_t kRegistersCaption = 58007;
inline constexpr int32_t kHardnessRange = 58008;
inline constexpr int32_t kCaptionGeneral = 58010;
inline constexpr int32_t kCaptionMachine = 58011;
inline constexpr int32_t kCaptionPart = 58012;
inline constexpr int32_t kCaptionGCode = 58013;
inline constexpr int32_t kCaption3DModel = 58014;
inline constexpr int32_t kWizardCaption = 226;
inline constexpr int32_t kTitleGeneral = 57496;
inline constexpr int32_t kEnglish = 57473;
inline constexpr int32_t kMetric = 57462;
inline constexpr int32_t kUnitsLine = 57471;
inline constexpr int32_t kUnitsText = 57472;
inline constexpr int32_t kHiddenLine = 57534;
inline constexpr int32_t kBrinell = 57535;
inline constexpr int32_t kRockwell = 57536;
inline constexpr int32_t kCncSetupPath = 57440;
inline constexpr int32_t kRegister = 57504;
}  // namespace str

// Adds the component's table to the text registry (once per process).
void RegisterTexts();

// The text of a number of this component.
std::string Text(int32_t id);

// The text of a number, formatted printf-style with the arguments.
template <class... Args>
std::string FormatResString(int32_t id, const Args&... args) {
  return lingo::FormatLangString(kComponent, id, args...);
}

// A message box with the text of a number (style: buttons | icon flags); the button pressed.
int ResMessageBox(int32_t id, uint32_t style = ui::MB_OK);
// A message box with a text of our own, titled with the setup caption.
int ShowMessage(const std::string& text, uint32_t style = ui::MB_OK | ui::MB_ICONEXCLAMATION);

}  // namespace opdialogs
