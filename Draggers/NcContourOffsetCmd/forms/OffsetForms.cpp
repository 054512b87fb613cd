#include "OffsetForms.h"

#include "Forms.h"

namespace offsetcmd {

namespace {

// The frame round the corner options, open at the top where their label stands, and beside
// each option a contour corner with its offset in red: sharp, then rounded by three lines.
std::vector<hostwin::TwipsLine> CornerSketch() {
  constexpr uint32_t kRed = 0xFF0000;
  return {
      {120, 720, 440, 720},    {3240, 720, 3600, 720},  {3600, 720, 3600, 2160},
      {3600, 2160, 120, 2160}, {120, 2160, 120, 720},
      {360, 960, 360, 1200},   {360, 1200, 600, 1200},
      {240, 960, 240, 1320, kRed}, {240, 1320, 600, 1320, kRed},
      {360, 1560, 360, 1800},  {360, 1800, 600, 1800},
      {240, 1560, 240, 1800, kRed}, {240, 1800, 256, 1860, kRed}, {256, 1860, 300, 1902, kRed},
      {300, 1902, 360, 1915, kRed}, {360, 1915, 600, 1915, kRed},
  };
}

}  // namespace

void RegisterNcContourOffsetForms() {
  hostwin::RegisterForm("NcContourOffsetCmd", "Form1", [](QWidget* parent) {
    using C = hostwin::TwipsControl;
    // Listed in tab order: the value, OK, Cancel, the unit, the two corner options and the
    // corner label after the value's label. The texts are those of the first showing; every
    // request puts the component's texts in.
    return hostwin::BuildTwipsForm(
        parent, "Offset Parameters", 3765, 2925,
        {{C::Label, "Label0", 120, 120, 1935, 315, "&Offset Value"},
         {C::Edit, "ToolRadius", 2160, 120, 972, 288, "0.25", false, false, "", false, "Offset Value"},
         {C::Button, "CmdOk", 960, 2400, 972, 372, "Ok", true},
         {C::Button, "CmdCancel", 2160, 2400, 972, 372, "Cancel", false, true},
         {C::Label, "Unit0", 3240, 120, 120, 195, "in"},
         {C::Option, "Rounded", 720, 1680, 2775, 252, "&Rounded", false, false, "Corner", true},
         {C::Option, "Staright", 720, 1080, 2775, 252, "&Straight", false, false, "Corner"},
         {C::Label, "Label1", 600, 600, 2610, 195, "Corner Offset"},
         {C::Sketch, "Sketch", 0, 0, 3765, 2925, "", false, false, "", false, "", CornerSketch()}});
  });
}

}  // namespace offsetcmd
