#pragma once
// The form a tapping engine shows when its feed does not match the speed times the tap's
// pitch: the recommended values in a text box under two labels, and OK. The engines differ
// only in caption and size.
#include "Forms.h"

namespace drilling {

struct PitchFormSize {
  int width, height;  // the form, in twips
  int textWidth;      // the text box of the recommended values
  int okLeft;         // where the OK button starts
};

inline void RegisterPitchForm(const char* component, const char* caption,
                              const PitchFormSize& size) {
  hostwin::RegisterForm(component, "Form1", [caption, size](QWidget* parent) {
    using C = hostwin::TwipsControl;
    // Drawn in tab order: the text box first, then the two labels, then OK.
    return hostwin::BuildTwipsForm(
        parent, caption, size.width, size.height,
        {{C::TextBox, "Feed_SpeedText", 240, 840, size.textWidth, 732, "Text1"},
         {C::Label, "Label1", 240, 120, 3696, 192,
          "Please, correct Feed or Speed for current Tap Pitch."},
         {C::Label, "Label2", 240, 480, 1956, 192, "Recommended values are:"},
         {C::Button, "CmdOk", size.okLeft, 1680, 1092, 372, "OK", true}});
  });
}

}  // namespace drilling
