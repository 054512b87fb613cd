#pragma once
// The operation parameters a command keeps in its host tool's properties while it runs:
// a table of rows (the property's key, its tag and variant type, the engine parameter it
// comes from, its value without an engine, and whether a change of units refreshes it),
// written into the tool's properties with the row's own variant type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ComError.h"
#include "TryConvert.h"
#include "OperationEngine.h"
#include "Tools.h"
#include "Variant.h"

namespace cmdkit {

// The property of the tool that says in which units the rows' values are.
inline constexpr const char* kUnitsSystemProperty = "CAM_UnitsSystem";

struct ParameterRow {
  // The key: the display-name getter's text when one is given (the key then follows the
  // language), else `name`.
  const char* name = "";
  std::string (*displayName)() = nullptr;
  int32_t tag = 0;
  // The variant type the value is kept in, whatever the engine answers.
  com::VarType type = com::VarType::R8;
  // The engine parameter the value comes from; "" for a row the engine does not give.
  const char* engineKey = "";
  // The value when there is no engine (or it has no value for the key).
  com::Variant fallback;
  // Rows whose value depends on the units (lengths, feeds) are read from the engine again
  // when the units of the tool's properties are no longer those of the job.
  bool unitRefresh = false;

  std::string Key() const;
};

class ToolProperties {
 public:
  explicit ToolProperties(std::vector<ParameterRow> rows) : rows_(std::move(rows)) {}
  const std::vector<ParameterRow>& Rows() const { return rows_; }

  // The row's value in the row's type: the engine's GetParameter of its engine key, else
  // its fallback. A value that cannot take the row's type raises ComError naming the key.
  static com::Variant ValueOf(const ParameterRow& row, engines::OperationEngine* engine);
  // Adds an entry through the host's Add(name, value, missing, tag), the value converted
  // to `type` first. An existing name raises ComError (the host's) and changes nothing.
  static void Add(host::ToolProperties& props, std::string_view name, const com::Variant& value,
                  com::VarType type, int32_t tag);

  // Adds every row, in table order, to properties that hold none of them yet. A row that
  // is there already, or whose value is refused, raises ComError and adds nothing.
  void Fill(host::ToolProperties& props, engines::OperationEngine* engine) const;
  // Reads the unit rows' values from the engine again (rows missing from the properties
  // are added).
  void RefreshUnitRows(host::ToolProperties& props, engines::OperationEngine& engine) const;
  // What a command does when it attaches its properties: empty properties are filled;
  // otherwise, when their "CAM_UnitsSystem" differs from `jobUnits` and there is an
  // engine, the unit rows are refreshed. "CAM_UnitsSystem" then holds `jobUnits` (when it
  // is not empty).
  void Attach(host::ToolProperties& props, engines::OperationEngine* engine,
              const com::Variant& jobUnits) const;

 private:
  std::vector<ParameterRow> rows_;
};

// Whether an entry or a tool's value holds no such value: com::IsConversionFailure, the
// one failure a reader answers; any other failure is the caller's to raise.

}  // namespace cmdkit
