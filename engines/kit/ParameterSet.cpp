#include "ParameterSet.h"

#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "KitTexts.h"
#include "Lingo.h"
#include "ObjectFactory.h"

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
  } catch (...) {
  }
  return std::nullopt;
}

ParameterSet::ParameterSet(std::span<const ParamSpec> table) : table_(table) {
  // Without the store there is no job: ComError.
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  try {
    inch_ = store->GetPropertyByName(camprops::key::CAM_UnitsSystem).ToI4() == 1;
  } catch (...) {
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

double ParameterSet::Number(std::string_view name) const {
  const int i = IndexOf(name);
  if (i < 0) return 0.0;
  if (const auto* b = BindingOf(i)) return b->get().ToDouble();
  return values_[i].ToDouble();
}

const std::string& ParameterSet::Text(std::string_view name) const {
  static const std::string kNone;
  const int i = IndexOf(name);
  return (i < 0 || !values_[i].IsString()) ? kNone : values_[i].StringRef();
}

bool ParameterSet::LoadFrom(jobstore::CAMBlockSet& blockSet, size_t first) {
  unreadable_.clear();
  for (size_t i = first; i < table_.size(); ++i) {
    Variant v;
    try {
      v = blockSet.GetPropertyByName(table_[i].name);
    } catch (...) {
      continue;
    }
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
  for (const auto& w : writes) {
    try {
      blockSet.SetPropertyByName(w.name, w.fixed ? *w.fixed : Get(w.name));
    } catch (...) {
    }
  }
}

std::optional<std::string> ParameterSet::RuleRefusal(std::string_view operation) const {
  for (size_t i = 0; i < table_.size(); ++i) {
    const auto rule = table_[i].rule;
    if (rule == ParamRule::None) continue;
    const double v = Number(table_[i].name);
    if (rule == ParamRule::Positive && !(std::isfinite(v) && v > 0))
      return lingo::FormatArgs(KitText(text::kNotPositive), {operation, table_[i].name, v});
    if (rule == ParamRule::Bounded && !(std::fabs(v) <= kMaxMagnitude))
      return lingo::FormatArgs(KitText(text::kOutOfRange), {operation, table_[i].name, v});
  }
  return std::nullopt;
}

std::string ParameterSet::UnreadableText(std::string_view operation, std::string_view key) {
  return lingo::FormatArgs(KitText(text::kUnreadableValue), {operation, key});
}

void SetUseUndoFlag(bool& flag, const Variant& value) {
  flag = value.ToBool();
}

}  // namespace enginekit
