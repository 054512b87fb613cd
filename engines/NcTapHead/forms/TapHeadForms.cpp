#include "TapHeadForms.h"

#include "Forms.h"

namespace taphead {

void RegisterNcTapHeadForms() {
  hostwin::RegisterForm("NcTapHead", "Form1", [](QWidget* parent) {
    using C = hostwin::TwipsControl;
    return hostwin::BuildTwipsForm(
        parent, "NcTapHead function cannot be performed", 4752, 2076,
        {{C::TextBox, "Feed_SpeedText", 240, 840, 4332, 732, "Text1"},
         {C::Label, "Label1", 240, 120, 3696, 192,
          "Please, correct Feed or Speed for current Tap Pitch."},
         {C::Label, "Label2", 240, 480, 1956, 192, "Recommended values are:"},
         {C::Button, "CmdOk", 1800, 1680, 1092, 372, "OK", true}});
  });
}

}  // namespace taphead
