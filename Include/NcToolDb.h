#pragma once
// The tool-database server "NcToolDb.NcToolDbObj.1": the interface INcToolDbObj with its
// 41 methods, the class and interface ids, and the report of a record import.
//
// Conventions of every method:
//  - A failure throws com::ComError(E_FAIL) with the source kToolDbProgId and a
//    description that begins "WFC DB Error" and then names what failed (the file, the
//    table, the field or the criterion). The one exception is a tapping-head name that is
//    taken, which throws kTappingHeadNameTaken with the text "You should use unique
//    'Description' for each Tapping Head".
//  - "Found nothing" is no failure: the method returns and leaves its outputs as they were
//    (callers pass empty Variants and loop until one stays empty).
//  - A record travels as two arrays of equal length: the field names (strings) and the
//    values, in the field order of the table's view. The key comes out as "<TABLE>.ID".
//  - Out arguments that must be empty on entry are checked (E_FAIL otherwise).
// The same methods answer Invoke by name, with the arguments in this order and out
// arguments written back into the argument vector.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Object.h"
#include "Variant.h"

namespace nctooldb {

inline constexpr const char* kToolDbProgId = "NcToolDb.NcToolDbObj.1";
inline constexpr const char* kToolDbVersionIndependentProgId = "NcToolDb.NcToolDbObj";
inline constexpr const char* kToolDbClsid = "{89D39B97-1DE5-4F0A-AD17-F9E937D3E6E1}";
inline constexpr const char* kINcToolDbObjIid = "{F68160F3-1599-41B2-B15A-BC4C684BBA66}";

// A tapping head whose name another head of the table already has (any letter case).
// Interface facility, code 0x201: distinct from E_FAIL so that the dialogs can show the
// description as it is.
inline constexpr com::HRESULT kTappingHeadNameTaken = static_cast<com::HRESULT>(0x80040201);

// What ImportToolRecordsFromFile did with a file.
struct ImportReport {
  std::string table;
  int added = 0;
  int duplicates = 0;
  // Record lines that were not imported: line number (from 1) and the reason.
  std::vector<std::pair<int, std::string>> skipped;
};

class INcToolDbObj : public com::Object {
 public:
  using Variant = com::Variant;
  using Text = const std::string&;

  virtual void SetMdbFile(Text fileName) = 0;                                     // 1
  virtual void GetToolTypes(Variant& types) = 0;                                  // 2
  virtual void GetFirstTool(Text table, Variant& propNames, Variant& props) = 0;  // 3
  virtual void GetNextTool(Text table, Variant& props) = 0;                       // 4
  virtual void SetTabFilter(Text table, Text where, Text order) = 0;              // 5
  virtual void AddNewRecord(Text table, const Variant& propNames, const Variant& props,
                            int32_t& dbId) = 0;  // 6
  virtual void SetToolProps(Text table, int32_t dbId, const Variant& propNames,
                            const Variant& props) = 0;  // 7
  virtual void GetPermissibleValues(Text table, Text param, double metricTapDiameter,
                                    Variant& values) = 0;                                   // 8
  virtual std::string VariantToSQLString(const Variant& value) = 0;                         // 9
  virtual std::string VariantToUIString(const Variant& value, int32_t precision = -1) = 0;  // 10
  virtual void GetSearchParamNames(Text table, Variant& names) = 0;                         // 11
  virtual void GetFieldType(Text table, Text param, uint16_t& vtType) = 0;                  // 12
  virtual void DeleteTool(Text table, int32_t dbId) = 0;                                    // 13
  virtual void GetToolProps(Text table, int32_t dbId, Variant& propNames,
                            Variant& props) = 0;                               // 14
  virtual bool IsToolNameUnique(Text table, Text toolName) = 0;                // 15
  virtual void GetFirstStockMaterial(Variant& propNames, Variant& props) = 0;  // 16
  virtual void GetNextStockMaterial(Variant& props) = 0;                       // 17
  virtual void GetRowByMaterialHardness(Text table, Text material, double hardness,
                                        Variant& propNames, Variant& props) = 0;             // 18
  virtual void GetChosenDrillFeed(double diameter, Variant& propNames, Variant& props) = 0;  // 19
  virtual void GetFactorByTable(Text table, double value, Variant& propNames, Variant& props1,
                                Variant& props2) = 0;                                      // 20
  virtual void OpenDefaultDataBase() = 0;                                                  // 21
  virtual void GetPropsTypes(Text table, Variant& propNames, Variant& types) = 0;          // 22
  virtual std::string FilterStrValueForQuery(Text source) = 0;                             // 23
  virtual void GetStockMaterialByName(Text name, Variant& propNames, Variant& props) = 0;  // 24
  // Leaves primaryOp as it was when the table has no catalogue row.
  virtual void GetPrimaryOpByTable(Text table, std::string& primaryOp) = 0;            // 25
  virtual void GetDefPropsValues(Text table, Variant& propNames, Variant& props) = 0;  // 26
  virtual void ExportToolRecordsToFile(Text table, Text fileName, int32_t flags) = 0;  // 27
  virtual ImportReport ImportToolRecordsFromFile(Text fileName, int32_t flags) = 0;    // 28
  virtual void GenerateDefToolName(Text table, int32_t id, std::string& name) = 0;     // 29
  virtual void FindPropByNameInArray(Text name, const Variant& propNames, const Variant& props,
                                     Variant& prop, int32_t& index) = 0;  // 30
  virtual void GetToolSubtypePreview(Text table, Variant& preview) = 0;   // 31
  virtual void GetTappingHeadsForTap(Text unit, double tapDiameter, Variant& names,
                                     Variant& ids) = 0;                        // 32
  virtual bool IsHiddenProperty(Text name) = 0;                                // 33
  virtual int32_t GetSelectedRecordCount(Text table) = 0;                      // 34
  virtual void SetToolTableBookmark(Text table, const Variant& bookmark) = 0;  // 35
  virtual void GetToolTableBookmark(Text table, Variant& bookmark) = 0;        // 36
  virtual void GetPermissibleValues2(Text table, const Variant& propNames, const Variant& props,
                                     Text param, Variant& values,
                                     Variant& displayValues) = 0;  // 37
  virtual void GenFirstTool(Text table, const Variant& names, const Variant& props,
                            Variant& genNames, Variant& genProps) = 0;  // 38
  virtual void GenNextTool(Text table, Variant& genProps) = 0;          // 39
  virtual void GenerateDefToolName2(Text table, const Variant& propNames, Variant& props,
                                    std::string& name) = 0;                    // 40
  virtual void GetToolTypesByStoredQuery(Text queryName, Variant& types) = 0;  // 41
};

}  // namespace nctooldb
