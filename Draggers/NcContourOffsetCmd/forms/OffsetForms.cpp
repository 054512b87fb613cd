#include "OffsetForms.h"

#include "Forms.h"

namespace offsetcmd {

void RegisterNcContourOffsetForms() {
  hostwin::RegisterForm("NcContourOffsetCmd", "Form1", [](QWidget* parent) {
    using C = hostwin::TwipsControl;
    // Listed in tab order: the value, OK, Cancel, the unit, the two corner options and the
    // corner label after the value's label. The texts are those of the first showing; every
    // request puts the component's texts in.
    return hostwin::BuildTwipsForm(
        parent, "Offset Parameters", 3765, 2925,
        {{C::Label, "Label0", 120, 120, 1935, 315, "&Offset Value"},
         {C::Edit, "ToolRadius", 2160, 120, 972, 288, "0.25"},
         {C::Button, "CmdOk", 960, 2400, 972, 372, "Ok", true},
         {C::Button, "CmdCancel", 2160, 2400, 972, 372, "Cancel", false, true},
         {C::Label, "Unit0", 3240, 120, 120, 195, "in"},
         {C::Option, "Rounded", 720, 1680, 2775, 252, "&Rounded", false, false, "Corner", true},
         {C::Option, "Staright", 720, 1080, 2775, 252, "&Straight", false, false, "Corner"},
         {C::Label, "Label1", 600, 600, 2610, 195, "Corner Offset"}});
  });
}

}  // namespace offsetcmd
