#pragma once
// What the tool selection dialog remembers between runs: its splitter, the last table and
// tool, whether edits are confirmed, and per tool table the list's column widths and the last
// search values with their units and use flags; plus a per-table preview picture, made on
// first request and never stored.
//
// Stored under "Software\Kelvor\CAM\WrenCAM" in the sections "DbDlgsProfileInfo",
// "DbDlgsProfileInfo\m_TabInfoMap" (count "m_TabInfoMap-Count"), one section per table
// record "...\m_TabInfoMap[001]" ("Table") with the sub-sections "arrSarchParamUnits",
// "arrUseInQuery" and "arrColWidth" (count "<name>-Count", elements "<name>[000]") and
// "arrSarchParam" ("PropsCount", "P1" ...). Blanks are stored as "^"; a real "^" (and "%",
// and control characters) as "%XX", so every value reads back exactly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BitmapEx.h"
#include "CommonProperty.h"
#include "NcToolDb.h"

namespace nctooldbui {

inline constexpr const char* kProfileSection = "DbDlgsProfileInfo";
// The application profile of the dialogs: "Software\Kelvor\CAM\WrenCAM".
inline constexpr const char* kApplicationTitle = "WrenCAM";

struct ToolTableSettings {
  ToolTableSettings() = default;
  explicit ToolTableSettings(std::string tableName) : name(std::move(tableName)) {}
  std::string name;
  std::vector<uint32_t> arrColWidth;
  common::CPropertyArray searchParams;
  std::vector<uint32_t> arrUseInQuery;
  std::unique_ptr<common::CBitmapEx> preview;
};

class CNcToolDbUiProfileInfo {
 public:
  explicit CNcToolDbUiProfileInfo(std::string profileName = kApplicationTitle);
  virtual ~CNcToolDbUiProfileInfo() = default;
  CNcToolDbUiProfileInfo(CNcToolDbUiProfileInfo&&) = default;
  CNcToolDbUiProfileInfo& operator=(CNcToolDbUiProfileInfo&&) = default;

  // Adds a record for every table of the database that has none; true when one was added.
  bool AddToolTables(nctooldb::INcToolDbObj* db);
  // Reads every field that is stored; records of tables that have no record are skipped.
  bool LoadProfile();
  // Writes every field and the records in name order, numbered from 1. False when the
  // settings could not be written.
  bool SaveProfile() const;

  // The tree tool tip option of the dialog ("m_bTooltip"): read (false when not stored) and
  // written on its own, when the dialog starts and when the user changes it.
  bool LoadTooltipOption(int32_t& value) const;
  bool SaveTooltipOption(int32_t value) const;

  double GetSelToolDlgSplitFactor() const { return m_fSelToolDlgSplitFactor; }
  double SetSelToolDlgSplitFactor(double factor) { return m_fSelToolDlgSplitFactor = factor; }

  // The table's preview, decoded from the bytes the database holds; null without a
  // database, record or readable picture (a later call tries again).
  common::CBitmapEx* GetToolTablePreview(nctooldb::INcToolDbObj* db, const std::string& table);
  // The list's column widths from the record (as many as both have); false without a record.
  bool ApplyColumnWidths(std::vector<int>& columnWidths, const std::string& table) const;
  bool StoreColumnWidths(const std::vector<int>& columnWidths, const std::string& table);
  // The stored search values (those with a type and a value) and use flags into the
  // caller's arrays, index by index; false without a record.
  bool ApplySearchParams(common::CPropertyArray& params, std::vector<uint32_t>& useFlags,
                         const std::string& table) const;
  bool StoreSearchParams(const common::CPropertyArray& params,
                         const std::vector<uint32_t>& useFlags, const std::string& table);

  std::map<std::string, std::unique_ptr<ToolTableSettings>> m_TabInfoMap;
  double m_fSelToolDlgSplitFactor = 0.3;
  std::string m_strLastToolTable = "FLAT_END_MILL";
  int32_t m_LastSelTool = 0;
  int32_t m_bShowConfMsg = 1;

 private:
  std::string profileName_;
};

// The stored form of a profile value and back (blanks as "^", "^", "%" and control
// characters as "%XX").
std::string EncodeProfileValue(std::string_view text);
std::string DecodeProfileValue(std::string_view text);

}  // namespace nctooldbui
