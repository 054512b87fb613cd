#include "TapForms.h"

#include "Forms.h"

namespace tapping {

void RegisterNcTappingForms() {
  hostwin::RegisterForm("NcTapping", "Form1", [](QWidget* parent) {
    using C = hostwin::TwipsControl;
    // Drawn in tab order: the text box first, then the two labels, then OK.
    return hostwin::BuildTwipsForm(
        parent, "NcTapping function cannot be performed", 4356, 2136,
        {{C::TextBox, "Feed_SpeedText", 240, 840, 3732, 732, "Text1"},
         {C::Label, "Label1", 240, 120, 3696, 192,
          "Please, correct Feed or Speed for current Tap Pitch."},
         {C::Label, "Label2", 240, 480, 1956, 192, "Recommended values are:"},
         {C::Button, "CmdOk", 1560, 1680, 1092, 372, "OK", true}});
  });
}

}  // namespace tapping
