// The parameter rows of a command's host tool properties.
#include "ToolProperties.h"
#include "TryConvert.h"

#include "ComError.h"

namespace cmdkit {

namespace {

// Values of the units compared as the texts they read as, so that an integer 1 and a
// double 1 are the same units.
bool SameUnits(const com::Variant& a, const com::Variant& b) {
  try {
    return a.ToString() == b.ToString();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // units that cannot be read are not known to be the same
  }
}

}  // namespace

std::string ParameterRow::Key() const {
  return displayName ? displayName() : std::string(name);
}

com::Variant ToolProperties::ValueOf(const ParameterRow& row, engines::OperationEngine* engine) {
  com::Variant value = row.fallback;
  if (engine && *row.engineKey) {
    com::Variant fromEngine = engine->GetParameter(row.engineKey);
    if (!fromEngine.IsEmpty()) value = std::move(fromEngine);
  }
  try {
    return value.ChangeType(row.type);
  } catch (const com::ComError& e) {
    throw com::ComError(e.Hr(),
                        "the value of \"" + row.Key() + "\" is no " +
                            (row.type == com::VarType::String ? "text" : "number"),
                        "cmdkit.ToolProperties");
  }
}

void ToolProperties::Add(host::ToolProperties& props, std::string_view name,
                         const com::Variant& value, com::VarType type, int32_t tag) {
  props.Add(name, value.ChangeType(type), com::Variant::Missing(), tag);
}

void ToolProperties::Fill(host::ToolProperties& props, engines::OperationEngine* engine) const {
  // Every key and value first, so that a refused row adds nothing at all.
  std::vector<com::Variant> values;
  values.reserve(rows_.size());
  for (const auto& row : rows_) {
    if (props.Find(row.Key()))
      throw com::ComError(com::E_INVALIDARG,
                          "the tool property \"" + row.Key() + "\" exists already",
                          "cmdkit.ToolProperties");
    values.push_back(ValueOf(row, engine));
  }
  for (size_t i = 0; i < rows_.size(); ++i)
    props.Add(rows_[i].Key(), values[i], com::Variant::Missing(), rows_[i].tag);
}

void ToolProperties::RefreshUnitRows(host::ToolProperties& props,
                                     engines::OperationEngine& engine) const {
  for (const auto& row : rows_) {
    if (!row.unitRefresh) continue;
    com::Variant value = ValueOf(row, &engine);
    if (auto entry = props.Find(row.Key()))
      entry->SetValue(std::move(value));
    else
      props.Add(row.Key(), value, com::Variant::Missing(), row.tag);
  }
}

void ToolProperties::Attach(host::ToolProperties& props, engines::OperationEngine* engine,
                            const com::Variant& jobUnits) const {
  if (props.Count() == 0) {
    Fill(props, engine);
  } else if (engine) {
    auto units = props.Find(kUnitsSystemProperty);
    if (!units || !SameUnits(units->Value(), jobUnits)) RefreshUnitRows(props, *engine);
  }
  if (jobUnits.IsEmpty()) return;
  if (auto units = props.Find(kUnitsSystemProperty))
    units->SetValue(jobUnits.ChangeType(units->Value().Type()));
  else
    props.Add(kUnitsSystemProperty, jobUnits, com::Variant::Missing(), 0);
}

}  // namespace cmdkit
