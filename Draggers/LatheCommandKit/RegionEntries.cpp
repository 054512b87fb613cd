// The region commands' entries: first filling, unit conversion, the selected operation and
// tool, and the number check before Finish.
#include "RegionEntries.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "CAMProps.h"
#include "ComError.h"
#include "OperationRowNames.h"
#include "OperationSelection.h"
#include "TryConvert.h"

namespace lathecmd {

namespace {

// Writes an entry that exists; a missing one is skipped, as every start step does.
void Write(host::ToolProperties& props, const std::string& key, const com::Variant& value) {
  if (auto entry = props.Find(key)) entry->SetValue(value);
}

// A value of the tool's cutting data: one the tool does not hold leaves the entry as it is.
// Finish hands the entry to the engine, which keeps its own value for an empty one, so a
// blank entry would hide the feed or speed the operation is written with.
void WriteToolValue(host::ToolProperties& props, const std::string& key, const com::Variant& value) {
  if (!value.IsEmpty() && !value.IsNull()) Write(props, key, value);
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
  double factor = 1.0;
  try {
    if (units->Value().ToI4() == jobUnits.ToI4()) return;
    factor = units->Value().ToI4() == kInchUnits ? kMillimetresPerInch : 1.0 / kMillimetresPerInch;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // Units that are no number say nothing to convert from: the entries stay as they are.
    return;
  }
  for (int32_t index : description.unitEntries) {
    auto entry = props.Find(description.entries[index].row.Key());
    if (!entry) continue;
    const com::Variant& v = entry->Value();
    if (v.IsEmpty()) continue;
    try {
      entry->SetValue(com::Variant(v.ToDouble() * factor).ChangeType(v.Type()));
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      // An entry that holds no number keeps it, and the others are still converted, so
      // the units set below are theirs; the user sees it in the properties and Finish
      // refuses it by name.
    }
  }
  units->SetValue(jobUnits.ChangeType(units->Value().Type()));
}

void TakeToolValues(host::ToolProperties& props, const RegionDescription& description, jobstore::CAMTool& tool) {
  for (const auto& e : description.entries) {
    if (e.toolKey) WriteToolValue(props, e.row.Key(), tool.GetPropByName(e.toolKey));
    if (!e.toolLengthKey) continue;
    const com::Variant length = tool.GetPropByName(e.toolLengthKey);
    try {
      if (length.IsNumeric() && length.ToDouble() > 0 && std::isfinite(length.ToDouble()))
        Write(props, e.row.Key(), com::Variant(length.ToDouble()));
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      // A length that is no number leaves the entry's own value.
    }
  }
}

// A length of the tool that its entry takes in place of its own value.
bool ToolGivesLength(jobstore::CAMTool& tool, const char* key) {
  const com::Variant length = tool.GetPropByName(key);
  return length.IsNumeric() && length.ToDouble() > 0 && std::isfinite(length.ToDouble());
}

// The semi-finish and finish allowances the tool has just proposed, held within what the
// proposed bar leaves on the largest diameter; values the user or an operation gave stay.
void CapAllowances(host::ToolProperties& props, jobstore::CAMTool& tool,
                   const com::Variant& jobUnits) {
  auto semi = props.Find(LatheEntry(LatheEntryKey::SemiFinishThickness).row.Key());
  auto finish = props.Find(LatheEntry(LatheEntryKey::FinishThickness).row.Key());
  if (!semi || !finish) return;
  try {
    const bool metric = jobUnits.IsEmpty() || jobUnits.ToI4() != kInchUnits;
    const com::Variant s = semi->Value(), f = finish->Value();
    if (!s.IsNumeric() || !f.IsNumeric()) return;
    double semiFinish = s.ToDouble(), finishing = f.ToDouble();
    camprops::CapTurningAllowances(camprops::ProposedBarAllowance(metric),
                                   camprops::ProposedLatheStep(metric), semiFinish, finishing);
    if (semiFinish != s.ToDouble() &&
        ToolGivesLength(tool, LatheEntry(LatheEntryKey::SemiFinishThickness).toolLengthKey))
      semi->SetValue(com::Variant(semiFinish).ChangeType(s.Type()));
    if (finishing != f.ToDouble() &&
        ToolGivesLength(tool, LatheEntry(LatheEntryKey::FinishThickness).toolLengthKey))
      finish->SetValue(com::Variant(finishing).ChangeType(f.Type()));
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // An entry that holds no number keeps it; Finish refuses it by name.
  }
}

bool IsNumberRow(const cmdkit::ParameterRow& row) {
  return row.type != com::VarType::String;
}

bool UsableNumber(const com::Variant& v) {
  if (v.IsEmpty()) return true;
  try {
    return std::isfinite(v.ChangeType(com::VarType::R8).ToDouble());
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

}  // namespace

RegionEntry LatheEntry(LatheEntryKey key) {
  using com::Variant;
  using com::VarType;
  using K = LatheEntryKey;
  switch (key) {
    case K::StartPointX:
      return {{.displayName = camprops::StartPointXName, .tag = 280, .engineKey = "CAM_TurningStartPointX",
               .fallback = Variant(1.0)}};
    case K::StartPointZ:
      return {{.displayName = camprops::StartPointZName, .tag = 281, .engineKey = "CAM_TurningStartPointZ",
               .fallback = Variant(1.0)}};
    case K::DepthPerPass:
      return {{.displayName = camprops::DepthPassName, .tag = 288, .engineKey = "CAM_TurningDepthOnPass",
               .fallback = Variant(1.0)},
              nullptr,
              "CAM_ToolRoughOffset"};
    case K::TrajectoryType:
      return {{.name = "CAM_TurningTrajectoryType", .tag = -287, .type = VarType::String,
               .engineKey = "CAM_TurningTrajectoryType", .fallback = Variant("Turn")}};
    case K::SemiFinishThickness:
      return {{.name = "CAM_TurningSemiFinishThickness", .tag = -285, .engineKey = "CAM_TurningSemiFinishThickness",
               .fallback = Variant(0.0)},
              nullptr,
              "CAM_ToolStepoverOffset"};
    case K::FinishThickness:
      return {{.name = "CAM_TurningFinishThickness", .tag = -286, .engineKey = "CAM_TurningFinishThickness",
               .fallback = Variant(0.0)},
              nullptr,
              "CAM_ToolFinishOffset"};
    case K::SemiFinishFeed:
      return {{.name = "CAM_TurningSemiFinishFeed", .tag = -281, .engineKey = "CAM_TurningSemiFinishFeed",
               .fallback = Variant(4.5)},
              "Feed"};
    case K::SemiFinishSpeed:
      return {{.name = "CAM_TurningSemiFinishSpeed", .tag = -282, .type = VarType::I2,
               .engineKey = "CAM_TurningSemiFinishSpeed", .fallback = Variant(int16_t{1300})},
              "Speed"};
    case K::FinishFeed:
      return {{.name = "CAM_TurningFinishFeed", .tag = -283, .engineKey = "CAM_TurningFinishFeed",
               .fallback = Variant(4.5)},
              "Feed"};
    case K::FinishSpeed:
      return {{.name = "CAM_TurningFinishSpeed", .tag = -284, .type = VarType::I2,
               .engineKey = "CAM_TurningFinishSpeed", .fallback = Variant(int16_t{1300})},
              "Speed"};
    case K::Feed:
      return {{.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5)}, "Feed"};
    case K::Speed:
      return {{.displayName = camprops::SpeedName, .tag = -9, .type = VarType::I2, .engineKey = "Speed",
               .fallback = Variant(int16_t{1300})},
              "Speed"};
    case K::FeedFactor:
      return {{.name = "CAM_FeedFactor", .tag = -15, .type = VarType::I2, .engineKey = "CAM_FeedFactor",
               .fallback = Variant(int16_t{1})},
              "CAM_FeedFactor"};
    case K::SpeedFactor:
      return {{.name = "CAM_SpeedFactor", .tag = -14, .type = VarType::I2, .engineKey = "CAM_SpeedFactor",
               .fallback = Variant(int16_t{1})},
              "CAM_SpeedFactor"};
    case K::Direction:
      return {{.name = "CAM_TurningDirection", .tag = -289, .type = VarType::String,
               .engineKey = "CAM_TurningDirection", .fallback = Variant("External")}};
    case K::UnitsSystem:  // the same tag as the direction's, as the commands have it
      return {{.name = cmdkit::kUnitsSystemProperty, .tag = -289, .type = VarType::I4,
               .fallback = Variant(int32_t{0})}};
    case K::GroupName:
      return {{.name = "OperationGroupName", .tag = -3, .type = VarType::String,
               .fallback = Variant(cmdkit::kDefaultGroupName)}};
    case K::ToolNumber:
      return {{.name = "ToolNumber", .tag = -100, .type = VarType::I4, .fallback = Variant(int32_t{1})}};
    case K::WorkOffset:
      return {{.name = "CAM_OperationWorkCoordOffset", .tag = -4, .type = VarType::String,
               .fallback = Variant(cmdkit::kDefaultWorkOffset)}};
  }
  throw com::ComError(com::E_INVALIDARG, "no lathe entry of that key", "lathecmd.LatheEntry");
}

namespace {

int32_t PositionOf(const std::vector<LatheEntryKey>& keys, LatheEntryKey key) {
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) throw com::ComError(com::E_INVALIDARG, "a key outside the entries", "lathecmd.SetLatheEntries");
  return static_cast<int32_t>(it - keys.begin());
}

}  // namespace

void SetLatheEntries(RegionDescription& d, const std::vector<LatheEntryKey>& keys,
                     const std::vector<LatheEntryKey>& unitKeys, const std::vector<LatheEntryKey>& order) {
  d.entries.clear();
  for (LatheEntryKey k : keys) d.entries.push_back(LatheEntry(k));
  d.unitEntries.clear();
  for (LatheEntryKey k : unitKeys) d.unitEntries.push_back(PositionOf(keys, k));
  d.handOver.clear();
  for (LatheEntryKey k : order) {
    if (k == LatheEntryKey::ToolNumber)
      d.handOver.push_back({"ToolNumber", kCurrentToolNumber});
    else
      d.handOver.push_back({LatheEntry(k).row.engineKey, PositionOf(keys, k)});
  }
}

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
  cmdkit::TakeSelectedOperationContext(props, selected.get(), Write);
  // Not the kit's tool step: a lathe start writes tool 1 without a selected tool, and takes
  // the tool's values unless the selected operation holds that very number as a number.
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  int32_t number = 1;
  if (tool) number = tool->GetPropByName(camprops::key::ToolNumber).ToI4();
  Write(props, camprops::key::ToolNumber, com::Variant(number));
  if (!tool) return number;
  const com::Variant used = selected ? selected->GetPropertyByName(camprops::key::ToolNumber) : com::Variant();
  if (!used.IsEmpty() && used.IsNumeric() && used.ToI4() == number) return number;
  TakeToolValues(props, description, *tool);
  if (description.capAllowancesByBar) CapAllowances(props, *tool, jobUnits);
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
