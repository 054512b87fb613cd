// The tool field-title map.
#include "NameMap.h"

#include <cctype>
#include <string_view>

#include "CommonStrings.h"

namespace common {

const tagNameMapItem g_NameMapData[] = {
    {"Name", 57361},
    {"Rotation", 57362},
    {"Diameter", 57363},
    {"BodyDiameter", 57364},
    {"Center_Cutting", 57365},
    {"Teeth_#", 57366},
    {"Flutes_#", 57367},
    {"Angle", 57368},
    {"Cutter_Width", 57369},
    {"Is_Double_Angle", 57370},
    {"Pilot_Diameter", 57371},
    {"Pilot_Length", 57372},
    {"Point", 57373},
    {"Point_Type", 57374},
    {"Flute_Type", 57375},
    {"Small_Diameter", 57376},
    {"Large_Diameter", 57377},
    {"Mill_Type", 57378},
    {"Flute_Length", 57379},
    {"Flute_Type", 57375},
    {"Tool_Type", 57378},
    {"Corner_Radius", 57380},
    {"Degree_Of_Taper", 57381},
    {"Cutter_Diameter", 57382},
    {"Max_Pitch", 57383},
    {"Min_Pitch", 57384},
    {"IsInternal", 57385},
    {"Approach_Height", 57386},
    {"Retraction_Height", 57387},
    {"Extra_Depth", 57388},
    {"TappingHead", 57389},
    {"Retraction_Ratio", 57390},
    {"Touch_X_Offset", 57391},
    {"Touch_Z_Offset", 57392},
    {"TurrentPlacement", 57393},
    {"BottomClearance", 57394},
    // Fields whose title is their own name.
    {"Material", 57408},
    {"Length", 57409},
    {"Type", 57410},
    {"Coating", 57411},
    {"TipRadius", 57412},
    {"HeadLength", 57413},
    {"Height", 57414},
    {"Width", 57415},
    {"Hand", 57416},
    {"IsSide", 57417},
    {"TipAngle", 57418},
    {"InscribedCircle", 57419},
    {"FrontAngle", 57420},
    {"TipToBack", 57421},
    {"Radius", 57422},
    {"Size", 57423},
    {"Min_Diameter", 57424},
    {"Max_Diameter", 57425},
    {"Pitch", 57426},
    {"Comment", 57427},
    {nullptr, 0},
};

CToolPropsMap g_NameMap;

void CToolPropsMap::Init() {
  std::call_once(filled_, [this] {
    for (const tagNameMapItem* row = g_NameMapData; row->pszName; ++row) {
      std::string title;
      if (!LoadCommonString(title, static_cast<int>(row->nTitleID))) break;
      nameToTitle_[row->pszName] = title;
      titleToName_[title] = row->pszName;
    }
  });
}

std::string CToolPropsMap::ConvertName(const char* name) {
  if (!name) return {};
  Init();
  if (auto it = nameToTitle_.find(name); it != nameToTitle_.end()) return it->second;
  if (auto it = titleToName_.find(name); it != titleToName_.end()) return it->second;
  return name;
}

std::string GetFirstOpTypeFromString(const char* text, char separator) {
  if (!text) return {};
  const std::string_view t = text;
  const size_t at = t.find(separator);
  if (at == std::string_view::npos) return std::string(t);
  std::string_view first = t.substr(0, at);
  while (!first.empty() && std::isspace(static_cast<unsigned char>(first.front())))
    first.remove_prefix(1);
  while (!first.empty() && std::isspace(static_cast<unsigned char>(first.back())))
    first.remove_suffix(1);
  return std::string(first);
}

}  // namespace common
