// The common library's string table.
#include "CommonStrings.h"

#include <mutex>

namespace common {

void RegisterCommonStrings() {
  static std::once_flag once;
  std::call_once(once, [] {
    lingo::RegisterStrings(
        kStringComponent,
        {
            {57346, "Feed/Speed values should not exceed max values from machine setup."},
            {57347,
             "Feed/Speed values will be decreased in accordance with values from machine setup."},
            {57352, "The folder\n%s\ndoes not exist.\nDo you want the folder to be created?"},
            {57353, "Warning"},
            {57354, "The folder\n%s\ndoes not exist."},
            {57355, "Folder %s cannot be created."},
            {57357, "%s is not a valid pathname."},
            {57359, "Help"},
            {57360, "&Help"},
            // Column titles of the tool lists (the tool property name map).
            {57361, "Description"},
            {57362, "Rot."},
            {57363, "Dia"},
            {57364, "Body Dia"},
            {57365, "CC"},
            {57366, "# Teeth"},
            {57367, "# Fl."},
            {57368, "Incl. Angle"},
            {57369, "Face Width"},
            {57370, "Dbl. Angle"},
            {57371, "Pilot Dia"},
            {57372, "Pilot L."},
            {57373, "Tip. Angl."},
            {57374, "Pt. Type"},
            {57375, "Flute Type"},
            {57376, "Sm. Dia."},
            {57377, "Lg. Dia."},
            {57378, "Cutter Type"},
            {57379, "LOC"},
            {57380, "Tip. Rad."},
            {57381, "Tap. Angle"},
            {57382, "Face Dia."},
            {57383, "Max. Pitch"},
            {57384, "Min. Pitch"},
            {57385, "Internal"},
            {57386, "Approach H."},
            {57387, "Retraction H."},
            {57388, "Extra Depth"},
            {57389, "Tapping Head"},
            {57390, "Retract. Ratio"},
            {57391, "Touch X Off."},
            {57392, "Touch Z Off."},
            {57393, "Turrent Place"},
            {57394, "Bt. Clearance"},
            {57408, "Material"},
            {57409, "Length"},
            {57410, "Type"},
            {57411, "Coating"},
            {57412, "TipRadius"},
            {57413, "HeadLength"},
            {57414, "Height"},
            {57415, "Width"},
            {57416, "Hand"},
            {57417, "IsSide"},
            {57418, "TipAngle"},
            {57419, "InscribedCircle"},
            {57420, "FrontAngle"},
            {57421, "TipToBack"},
            {57422, "Radius"},
            {57423, "Size"},
            {57424, "Min_Diameter"},
            {57425, "Max_Diameter"},
            {57426, "Pitch"},
            {57427, "Comment"},
            // Messages of the property panel and the in-place editors.
            {57428, "Please enter a value between %s and %s"},
            {57429, "Please enter correct value."},
            {57430, "Please input correct value"},
            // Tool tips of the editable list's mini tool bar.
            {32881, "Reset Changes"},
            {32882, "Apply Changes"},
            {32883, "Setup"},
        });
  });
}

BOOL LoadCommonString(std::string& out, int id) {
  RegisterCommonStrings();
  auto text = lingo::TryLoadLangString(kStringComponent, id);
  out = text ? std::move(*text) : std::string();
  return text ? 1 : 0;
}

}  // namespace common
