// Tool record units (see ToolRecordUnits.h).
#include "ToolRecordUnits.h"

#include "CommonTypes.h"
#include "NameMap.h"
// The common library's tool helpers (Include/ has a ToolData.h of its own).
#include "../../common/ToolData.h"

namespace nctooldbui {

// Converts a tool record between inches and millimetres, using a fixed table of length columns to
// decide which properties to scale. Lookups go through one shared map, built on first use and
// constant afterwards. The record switch rewrites properties in place, while the tap diameter is
// computed without changing the record. A length column absent from this list keeps its number
// when the unit switches.
CColsToUnitsMap::CColsToUnitsMap() {
  for (const char* column :
       {"Diameter",      "BodyDiameter",    "Cut_Diameter",    "Cutter_Diameter",
        "Cutter_Len",    "Cut_Width",       "Cutter_Width",    "Pilot_Diameter",
        "Corner_Radius", "Large_Diameter",  "Small_Diameter",  "Pilot_Length",
        "Min_Diameter",  "Max_Diameter",    "Approach_Height", "Retraction_Height",
        "Extra_Depth",   "Flute_Length",    "Length",          "Radius",
        "TipRadius",     "InscribedCircle", "HeadLength",      "Height",
        "Width",         "Touch_X_Offset",  "Touch_Z_Offset",  "TipToBack"})
    columnUnits_[column] = "ToolUnit";
}

const std::string* CColsToUnitsMap::UnitColumnOf(std::string_view column) const {
  auto it = columnUnits_.find(std::string(column));
  return it == columnUnits_.end() ? nullptr : &it->second;
}

const CColsToUnitsMap& ColsToUnitsMap() {
  static const CColsToUnitsMap map;
  return map;
}

// A null argument answers 1 and a missing or non-text unit answers 0; both leave `changed` as the
// caller set it.
int ConvertToolRecordUnits(CCAMToolInfo* record, const char* newUnit, const char* untouched,
                           bool& changed) {
  if (!record || !newUnit || !untouched) return 1;
  common::CCommonProperty* unit = record->FindProp("ToolUnit");
  if (!unit || !unit->m_varValue.IsString()) return 0;
  const std::string target = newUnit;
  if (unit->m_varValue.StringRef() == target) {
    changed = false;
    return 1;
  }
  changed = true;
  // The unit text is replaced even when the target is neither "in" nor "mm"; the numbers then stay
  // as they are.
  unit->m_varValue = com::Variant(target);
  const bool toMm = target == "mm", toIn = target == "in";
  for (auto& p : record->m_Props) {
    if (!p || p->m_strName == untouched) continue;
    // Integers and texts are skipped, among them the "ToolUnit" entry just rewritten.
    if (p->m_varValue.Type() != com::VarType::R8) continue;
    const double v = p->m_varValue.ToDouble();
    // To "mm", a Diameter of 0.5 becomes 12.7; a Pitch of 20 becomes 1.27, and 25.4 / 1.27 gives
    // 20 again on the way back.
    if (ColsToUnitsMap().UnitColumnOf(p->m_strName)) {
      if (toMm) p->m_varValue = com::Variant(v * common::kMmPerInch);
      if (toIn) p->m_varValue = com::Variant(v / common::kMmPerInch);
    } else if (p->m_strName == "Pitch" && (toMm || toIn) && v != 0) {
      // Threads per inch and a millimetre pitch are each other's 25.4 / value; a pitch of 0
      // has no reciprocal and stays.
      p->m_varValue = com::Variant(common::kMmPerInch / v);
    }
  }
  return 1;
}

double GetMetricTapDiameter(const CCAMToolInfo* record) {
  if (!record || (record->DBTableName != "TAP" && record->DBTableName != "PIPE_TAP")) return 0.0;
  double d = common::calcGetToolDiameter(record->DBTableName, &record->m_Props);
  const common::CCommonProperty* unit = record->FindProp("ToolUnit");
  // Only the exact text "in" scales, so 0.25 gives 6.35; with another unit or none the value is
  // returned as stored.
  if (unit && unit->m_varValue.IsString() && unit->m_varValue.StringRef() == "in")
    d *= common::kMmPerInch;
  return d;
}

std::string ConvertToolPropName(const char* column) {
  return common::g_NameMap.ConvertName(column);
}

}  // namespace nctooldbui
