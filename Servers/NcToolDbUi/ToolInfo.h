#pragma once
// One tool as the dialogs and the tool-set files see it: the database record it comes from
// (table, kind and id), its properties, its place in the tool set and the cutting values
// computed for it; and what it asks of the tool database.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CommonProperty.h"
#include "NcToolDb.h"

namespace nctooldbui {

class CCAMToolInfo {
 public:
  CCAMToolInfo() = default;
  CCAMToolInfo(const CCAMToolInfo& other) { CopyFrom(other); }
  CCAMToolInfo& operator=(const CCAMToolInfo& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  virtual ~CCAMToolInfo() = default;

  // Empties the names and sets the ids, the place, the cutting values and the blank size to
  // -1 and the edit state to 0; the properties and the length unit stay.
  void Clear();
  // Every field, the properties as copies of the other's.
  void CopyFrom(const CCAMToolInfo& other);
  // Same record, kind, unit and properties (names and values, in order); the name, the place
  // and the cutting values do not count.
  bool IsSameTool(const CCAMToolInfo& other) const;
  // Whether a database column is no tool property: its name contains "ID", "AUX_",
  // "Overall_Len", "Exposed_Len", "IsFavorite", "Fit", "Feed" or "Speed" (case counts).
  static bool IsAuxiliaryName(std::string_view name);

  // A new tool of the table with the database's default values ("Name" stays without a
  // value). False for an empty table name (nothing changes); without a database the
  // properties are only emptied.
  bool InitFromDefaults(nctooldb::INcToolDbObj* db, const char* table, const char* type,
                        const char* subType);
  // Appends the properties of the stored record that DBTableName and DBToolID name, and
  // takes its name and id. True but where the database fails: the entry is then left as
  // it was and the user is told why.
  bool FillFromRecord(nctooldb::INcToolDbObj* db);
  common::CCommonProperty* FindProp(std::string_view name) const {
    return common::FindPropByName(&m_Props, name);
  }
  // The lower-cased text of the last "ToolUnit" property ("" without one).
  std::string GetToolUnit() const;
  // Brings the three heights of a tapping head ("Approach_Height", "Retraction_Height",
  // "Extra_Depth") from LengthUnit (which the caller set to `unit`) into the tool's unit.
  // False for an empty unit, or when a height is missing or not a number.
  bool ConvertTapHeadHeights(const char* unit);
  // The property names and copies of their values, as two zero-based arrays.
  void GetPropArrays(com::Variant* names, com::Variant* values) const;
  void SetProps(const common::CPropertyArray& props);

  common::CPropertyArray m_Props;
  std::string Name;
  std::string DBTableName;
  std::string DBToolType;
  std::string DBToolSubType;
  int32_t DBToolID = -1;
  int32_t ToolPlace = -1;
  // Cutting values; -1 = not computed (offsets of -1 do not apply to the tool).
  double Speed = -1, Feed = -1;
  double RoughOffset = -1, FinishOffset = -1, StepoverOffset = -1;
  double SecondFeed = -1, CuttingSpeed = -1, IPR_CLPT = -1;
  std::string LengthUnit;
  int32_t EditState = 0;
  double BlankSize = -1;
  // The job tool this entry stands for (-1 none) and the code-system sequences run when it
  // is loaded and unloaded (empty: none); the setup sheet's tool-set files keep both
  // sequences.
  int32_t ToolID = -1;
  std::string SeqToolLoad;
  std::string SeqToolUnload;
};

// Whether a value is empty or null.
bool IsBlankValue(const com::Variant& v);
// The elements of a one-dimensional array; null for anything else.
const std::vector<com::Variant>* ArrayElements(const com::Variant& v);

// Whether the database takes the name as new in the table.
bool IsToolNameUniqueInDb(nctooldb::INcToolDbObj* db, const std::string& table,
                          const std::string& name);
// The proposal when free, else the proposal (or "Tool_" when empty) followed by 1, 2 ...
std::string MakeUniqueToolName(nctooldb::INcToolDbObj* db, const std::string& table,
                               const std::string& proposal);

}  // namespace nctooldbui
