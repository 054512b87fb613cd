#pragma once
// A tool record's unit: which columns are lengths in the tool's own unit ("ToolUnit"), the
// switch of a whole record between inches and millimetres, and a tap's metric diameter.
#include <string>
#include <string_view>
#include <unordered_map>

#include "ToolInfo.h"

namespace nctooldbui {

class CColsToUnitsMap {
 public:
  CColsToUnitsMap();
  virtual ~CColsToUnitsMap() = default;
  // The column that gives the unit of a length column (exact name), or null.
  const std::string* UnitColumnOf(std::string_view column) const;
  bool IsUnitColumn(std::string_view column) const { return column == "ToolUnit"; }

 private:
  std::unordered_map<std::string, std::string> columnUnits_;
};

// The process's one map.
const CColsToUnitsMap& ColsToUnitsMap();

// Switches the record to "in" or "mm": every length column that holds a double is scaled
// by 25.4 and "Pitch" goes from threads per inch to a millimetre pitch and back; the entry
// named `untouched` (the one the user is editing) keeps its value. `changed` tells whether
// the unit changed. 1, or 0 when the record has no text "ToolUnit".
int ConvertToolRecordUnits(CCAMToolInfo* record, const char* newUnit, const char* untouched,
                           bool& changed);
// The diameter in millimetres of a "TAP" or "PIPE_TAP" record; 0.0 for anything else.
double GetMetricTapDiameter(const CCAMToolInfo* record);
// The display name of a column (the name unchanged when the common map does not know it).
std::string ConvertToolPropName(const char* column);

}  // namespace nctooldbui
