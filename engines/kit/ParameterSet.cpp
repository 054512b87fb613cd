#include "ParameterSet.h"

#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "KitTexts.h"
#include "Lingo.h"
#include "Messages.h"
#include "ObjectFactory.h"
#include "TryConvert.h"
#include "ToolReading.h"

namespace enginekit {

using com::Variant;

std::optional<Variant> ConvertParameter(ParamKind kind, const Variant& val) {
  try {
    // A non-finite number is no value of any parameter.
    if (val.IsNumeric() && !std::isfinite(val.ToDouble())) return std::nullopt;
    switch (kind) {
      case ParamKind::Long:
        return Variant(val.ToI4());
      case ParamKind::Short:
        return Variant(val.ToI2());
      case ParamKind::Double: {
        const double d = val.ToDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return Variant(d);
      }
      case ParamKind::Text:
        return Variant(val.ToString());
    }
  } catch (const com::ComError& e) {
    // A value that does not convert is answered as none, and the caller names it as
    // unreadable; any other failure is the caller's.
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;
  }
  return std::nullopt;
}

ParameterSet::ParameterSet(std::span<const ParamSpec> table, size_t firstStored)
    : table_(table), firstStored_(firstStored) {
  // Without the store there is no job: ComError.
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  // Only exactly 1 is inch. A unit word that is no number names no system: computing in
  // either would scale every default by a guess.
  const Variant units = store->GetPropertyByName(camprops::key::CAM_UnitsSystem);
  try {
    inch_ = units.ToI4() == 1;
  } catch (const com::ComError& e) {
    throw com::ComError(
        e.Hr(), std::string("the job's ") + camprops::key::CAM_UnitsSystem + " is no number",
        "ParameterSet");
  }
  values_.reserve(table.size());
  for (const auto& p : table) {
    const double n = inch_ ? p.inchNumber : p.metricNumber;
    switch (p.kind) {
      case ParamKind::Long:
        values_.emplace_back(static_cast<int32_t>(n));
        break;
      case ParamKind::Short:
        values_.emplace_back(static_cast<int16_t>(n));
        break;
      case ParamKind::Double:
        values_.emplace_back(n);
        break;
      case ParamKind::Text:
        values_.emplace_back(p.text ? p.text : "");
        break;
    }
  }
}

int ParameterSet::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < table_.size(); ++i)
    if (name == table_[i].name) return static_cast<int>(i);
  return -1;
}

void ParameterSet::Bind(std::string_view name, std::function<Variant()> get,
                        std::function<void(const Variant&)> set) {
  const int i = IndexOf(name);
  if (i >= 0) bindings_.push_back({i, std::move(get), std::move(set)});
}

const ParameterSet::Binding* ParameterSet::BindingOf(int index) const {
  for (const auto& b : bindings_)
    if (b.index == index) return &b;
  return nullptr;
}

bool ParameterSet::Set(std::string_view name, const Variant& value) {
  const int i = IndexOf(name);
  if (i < 0) return false;
  auto v = ConvertParameter(table_[i].kind, value);
  if (!v) return false;
  if (const auto* b = BindingOf(i))
    b->set(*v);
  else
    values_[i] = std::move(*v);
  return true;
}

Variant ParameterSet::Get(std::string_view name) const {
  const int i = IndexOf(name);
  if (i < 0) return {};
  if (const auto* b = BindingOf(i)) return b->get();
  return values_[i];
}

namespace {

// A name the table does not hold is a fault of the caller, never a value of 0.
[[noreturn]] void RaiseUnknownName(std::string_view name) {
  throw com::ComError(com::DISP_E_UNKNOWNNAME,
                      "the parameter \"" + std::string(name) + "\" is none of the operation's parameters",
                      "ParameterSet");
}

}  // namespace

double ParameterSet::Number(std::string_view name) const {
  const int i = IndexOf(name);
  if (i < 0) RaiseUnknownName(name);
  if (const auto* b = BindingOf(i)) return b->get().ToDouble();
  return values_[i].ToDouble();
}

const std::string& ParameterSet::Text(std::string_view name) const {
  static const std::string kNone;
  const int i = IndexOf(name);
  if (i < 0) RaiseUnknownName(name);
  return !values_[i].IsString() ? kNone : values_[i].StringRef();
}

bool ParameterSet::LoadFrom(jobstore::CAMBlockSet& blockSet, size_t first) {
  unreadable_.clear();
  for (size_t i = first; i < table_.size(); ++i) {
    // A key the operation was saved without reads as empty and keeps the engine's value.
    const Variant v = blockSet.GetPropertyByName(table_[i].name);
    if (v.IsEmpty()) continue;
    if (auto c = ConvertParameter(table_[i].kind, v))
      values_[i] = std::move(*c);
    else
      unreadable_.emplace_back(table_[i].name);
  }
  return true;
}

std::vector<ParamWrite> ParameterSet::Writes(size_t first) const {
  std::vector<ParamWrite> out;
  for (size_t i = first; i < table_.size(); ++i) out.push_back({table_[i].name});
  return out;
}

void ParameterSet::SaveTo(jobstore::CAMBlockSet& blockSet,
                          std::span<const ParamWrite> writes) const {
  // A value the block set refuses fails the step: the operation would otherwise keep a
  // stored value other than the one its toolpath was computed from.
  for (const auto& w : writes) blockSet.SetPropertyByName(w.name, w.fixed ? *w.fixed : Get(w.name));
}

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The refusal of `v` as a value of `key` under `rule`, or nothing.
std::optional<std::string> RefusalOf(ParamRule rule, std::string_view operation,
                                     std::string_view key, double v) {
  switch (rule) {
    case ParamRule::None:
      return std::nullopt;
    case ParamRule::Positive:
      if (!(std::isfinite(v) && v > 0))
        return lingo::FormatArgs(KitText(text::kNotPositive), {operation, key, v});
      return RefusalOf(ParamRule::Bounded, operation, key, v);
    case ParamRule::Bounded:
      if (std::fabs(v) <= kMaxMagnitude) return std::nullopt;
      return lingo::FormatArgs(KitText(text::kOutOfRange), {operation, key, v});
    case ParamRule::Tool:
      if (v >= 1 && v == std::floor(v)) return std::nullopt;
      return lingo::FormatArgs(KitText(text::kToolNumberBelowOne), {operation, key, v});
  }
  return std::nullopt;
}

}  // namespace

ParamRule RuleOf(const ParamSpec& param) {
  if (param.rule != ParamRule::None || param.kind == ParamKind::Text) return param.rule;
  const std::string_view name = param.name;
  if (name == "ToolNumber") return ParamRule::Tool;
  for (std::string_view end : {"Speed", "Feed"})
    if (EndsWith(name, end)) return ParamRule::Positive;
  return param.kind == ParamKind::Double ? ParamRule::Bounded : ParamRule::None;
}

std::optional<std::string> ParameterSet::RuleRefusal(std::string_view operation) const {
  for (const auto& param : table_) {
    const auto rule = RuleOf(param);
    // The set's tool number is the engine's own until a tool is read: only the stored one
    // is held to its rule (StoredValueRefusal).
    if (rule == ParamRule::None || rule == ParamRule::Tool) continue;
    if (auto refusal = RefusalOf(rule, operation, param.name, Number(param.name))) return refusal;
    if (auto refusal = BeyondMachineRefusal(param, operation, Number(param.name))) return refusal;
  }
  return std::nullopt;
}

std::optional<std::string> ParameterSet::StoredValueRefusal(jobstore::CAMBlockSet& blockSet,
                                                            std::string_view operation) const {
  for (size_t i = 0; i < table_.size(); ++i) {
    const auto& param = table_[i];
    // A failed store read is the store's failure, raised as it is.
    const Variant stored = blockSet.GetPropertyByName(param.name);
    // A value the drawing lacks (written by an older version, a script or a hand edit) is
    // never made up: the table's default is no value of this job, and the one the engine
    // kept from the operation before it is another operation's.
    if (stored.IsEmpty()) {
      if (i >= firstStored_) return MissingText(operation, param.name);
      continue;
    }
    if (param.kind == ParamKind::Text) continue;
    // A tool number is held to its rule as stored: 1.5 would convert to the whole number 2
    // and name a tool the operation never named.
    if (RuleOf(param) == ParamRule::Tool && stored.IsNumeric())
      if (auto refusal = RefusalOf(ParamRule::Tool, operation, param.name, stored.ToDouble()))
        return refusal;
    const auto value = ConvertParameter(param.kind, stored);
    if (!value) return UnreadableText(operation, param.name);
    if (auto refusal = RefusalOf(RuleOf(param), operation, param.name, value->ToDouble()))
      return refusal;
    if (auto refusal = BeyondMachineRefusal(param, operation, value->ToDouble())) return refusal;
  }
  return DepthBeyondFluteRefusal(blockSet, operation);
}

namespace {

// The feeds that move the tool along its axis, held to the machine's Z feed.
constexpr std::string_view kAxialFeeds[] = {"CAM_ToolSecondFeed", "CAM_TapHeadInsertionFeed",
                                            "CAM_TapHeadRetractionFeed"};

// The job's machine limit of that name: a number greater than 0, else nothing (not set).
std::optional<double> MachineLimit(const char* name) {
  // Without the store there is no job: ComError, as for the parameter set itself.
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto toolSet = store->GetToolSet();
  if (!toolSet) return std::nullopt;  // no machine, no limit, as the operation dialogs read it
  const Variant v = toolSet->GetPropertyByName(name);
  if (!v.IsNumeric()) return std::nullopt;
  const double limit = v.ToDouble();
  if (std::isfinite(limit) && limit > 0) return limit;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParameterSet::BeyondMachineRefusal(const ParamSpec& param,
                                                              std::string_view operation,
                                                              double value) {
  if (RuleOf(param) != ParamRule::Positive) return std::nullopt;
  const std::string_view name = param.name;
  const char* limitName = nullptr;
  if (EndsWith(name, "Speed")) {
    limitName = "CAM_MaxSpeed";
  } else if (EndsWith(name, "Feed")) {
    limitName = "CAM_MaxFeed_XY";
    for (std::string_view axial : kAxialFeeds)
      if (name == axial) limitName = "CAM_MaxFeed_Z";
  }
  if (!limitName) return std::nullopt;
  const auto limit = MachineLimit(limitName);
  // Within the machine's limit as the dialogs round it, to 4 decimals.
  if (!limit || value <= *limit + 5e-5) return std::nullopt;
  return lingo::FormatArgs(KitText(text::kBeyondMachine),
                           {operation, name, value, limitName, *limit});
}

std::optional<std::string> ParameterSet::DepthBeyondFluteRefusal(jobstore::CAMBlockSet& blockSet,
                                                                 std::string_view operation) const {
  constexpr const char* kDepth = "CAM_MillDepthOnPass";
  if (IndexOf(kDepth) < 0) return std::nullopt;
  const auto depth = ConvertParameter(ParamKind::Double, blockSet.GetPropertyByName(kDepth));
  if (!depth) return std::nullopt;
  // A tool or a store that cannot be read fails the check with its cause.
  const auto tool = OperationTool(blockSet);
  if (!tool) return std::nullopt;  // the engine names the missing tool
  const double flutes = ToolNumber(*tool, "Flute_Length");
  const auto scale = ToolUnitScale(ToolText(*tool, "Measure"), DrawingUnitName(blockSet));
  // A tool that gives no cutting length is not held to one.
  if (!scale || !(flutes > 0)) return std::nullopt;
  const double limit = flutes * *scale;
  if (depth->ToDouble() <= limit + 1e-9) return std::nullopt;
  return lingo::FormatArgs(KitText(text::kDepthBeyondFlutes),
                           {operation, kDepth, depth->ToDouble(), limit});
}

bool ParameterSet::StoredValuesPass(jobstore::CAMBlockSet& blockSet, std::string_view operation,
                                    Messages& messages) const {
  auto refusal = StoredValueRefusal(blockSet, operation);
  if (refusal) messages.ShowCheckText(*refusal);
  return !refusal;
}

std::string ParameterSet::UnreadableText(std::string_view operation, std::string_view key) {
  return lingo::FormatArgs(KitText(text::kUnreadableValue), {operation, key});
}

std::string ParameterSet::MissingText(std::string_view operation, std::string_view key) {
  return lingo::FormatArgs(KitText(text::kMissingValue), {operation, key});
}

bool ParameterSet::LoadedValuesReadable(std::string_view operation, Messages& messages) const {
  if (unreadable_.empty()) return true;
  messages.ShowCheckText(UnreadableText(operation, unreadable_.front()));
  return false;
}

void SetUseUndoFlag(bool& flag, const Variant& value) {
  flag = value.ToBool();
}

}  // namespace enginekit
