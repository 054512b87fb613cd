// The region commands' entries: first filling, unit conversion, the selected operation and
// tool, and the number check before Finish.
#include "RegionEntries.h"

#include <cmath>
#include <exception>

#include "ComError.h"

namespace lathecmd {

namespace {

constexpr const char* kGroupName = "OperationGroupName";
constexpr const char* kWorkOffset = "CAM_OperationWorkCoordOffset";
constexpr const char* kToolNumber = "ToolNumber";
constexpr const char* kDefaultGroupName = "Operation-1";
constexpr const char* kDefaultWorkOffset = "#CoordinateOffset1";

// Writes an entry that exists; a missing one is skipped, as every start step does.
void Write(host::ToolProperties& props, const std::string& key, const com::Variant& value) {
  if (auto entry = props.Find(key)) entry->SetValue(value);
}

cmdkit::ToolProperties RowsOf(const RegionDescription& description) {
  std::vector<cmdkit::ParameterRow> rows;
  for (const auto& e : description.entries) rows.push_back(e.row);
  return cmdkit::ToolProperties(std::move(rows));
}

void FirstFilling(host::ToolProperties& props, const RegionDescription& description,
                  engines::OperationEngine* engine, const com::Variant& jobUnits) {
  if (props.Count() != 0) return;
  RowsOf(description).Fill(props, engine);
  if (!jobUnits.IsEmpty()) Write(props, cmdkit::kUnitsSystemProperty, jobUnits);
}

// Lengths entered in inches become millimetres and the other way round.
void ConvertUnits(host::ToolProperties& props, const RegionDescription& description,
                  const com::Variant& jobUnits) {
  auto units = props.Find(cmdkit::kUnitsSystemProperty);
  if (!units || jobUnits.IsEmpty()) return;
  try {
    if (units->Value().ToI4() == jobUnits.ToI4()) return;
    const double factor = units->Value().ToI4() == kInchUnits ? kMillimetresPerInch : 1.0 / kMillimetresPerInch;
    for (int32_t index : description.unitEntries) {
      auto entry = props.Find(description.entries[index].row.Key());
      if (!entry) continue;
      const com::Variant& v = entry->Value();
      if (v.IsEmpty()) continue;
      entry->SetValue(com::Variant(v.ToDouble() * factor).ChangeType(v.Type()));
    }
    units->SetValue(jobUnits.ChangeType(units->Value().Type()));
  } catch (const com::ComError&) {
    // An entry that holds no number keeps it; the user sees it in the properties and
    // Finish refuses it by name.
  }
}

void TakeOperationContext(host::ToolProperties& props, jobstore::CAMBlockSet* selected) {
  Write(props, kGroupName, selected ? selected->GetPropertyByName(kGroupName) : com::Variant(kDefaultGroupName));
  Write(props, kWorkOffset, selected ? selected->GetPropertyByName(kWorkOffset) : com::Variant(kDefaultWorkOffset));
}

void TakeToolValues(host::ToolProperties& props, const RegionDescription& description, jobstore::CAMTool& tool) {
  for (const auto& e : description.entries)
    if (e.toolKey) Write(props, e.row.Key(), tool.GetPropByName(e.toolKey));
}

bool IsNumberRow(const cmdkit::ParameterRow& row) {
  return row.type != com::VarType::String;
}

bool UsableNumber(const com::Variant& v) {
  if (v.IsEmpty()) return true;
  try {
    return std::isfinite(v.ChangeType(com::VarType::R8).ToDouble());
  } catch (const com::ComError&) {
    return false;
  }
}

}  // namespace

std::optional<com::Variant> EntryValue(const host::ToolProperties& props, const std::string& key) {
  auto entry = props.Find(key);
  if (!entry) return std::nullopt;
  return entry->Value();
}

int32_t AttachEntries(host::ToolProperties& props, const RegionDescription& description,
                      engines::OperationEngine* engine, jobstore::NcJobStore& store) {
  const com::Variant jobUnits = store.GetPropertyByName(cmdkit::kUnitsSystemProperty);
  FirstFilling(props, description, engine, jobUnits);
  ConvertUnits(props, description, jobUnits);
  auto selected = store.GetSelectedBlockSet();
  TakeOperationContext(props, selected.get());
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  int32_t number = 1;
  if (tool) number = tool->GetPropByName(kToolNumber).ToI4();
  Write(props, kToolNumber, com::Variant(number));
  if (!tool) return number;
  const com::Variant used = selected ? selected->GetPropertyByName(kToolNumber) : com::Variant();
  if (!used.IsEmpty() && used.IsNumeric() && used.ToI4() == number) return number;
  TakeToolValues(props, description, *tool);
  return number;
}

std::optional<std::string> FirstUnusableNumber(const host::ToolProperties& props,
                                               const RegionDescription& description) {
  for (const auto& h : description.handOver) {
    if (h.entry == kCurrentToolNumber) continue;
    const auto& row = description.entries[h.entry].row;
    if (!IsNumberRow(row)) continue;
    auto value = EntryValue(props, row.Key());
    if (value && !UsableNumber(*value)) return row.Key();
  }
  return std::nullopt;
}

}  // namespace lathecmd
