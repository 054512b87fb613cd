// Search conditions (see SearchConditions.h).
#include "SearchConditions.h"

#include <cmath>

namespace nctooldbui {

namespace {

using com::Variant;

// The band v ± |v|·f as the query's number texts; a negative value keeps low below high.
std::pair<std::string, std::string> Band(nctooldb::INcToolDbObj& db, double v, double f) {
  const double d = std::fabs(v) * f;
  return {db.VariantToSQLString(Variant(v - d)), db.VariantToSQLString(Variant(v + d))};
}

}  // namespace

bool BuildParamCondition(nctooldb::INcToolDbObj& db, const common::CCommonProperty& param,
                         std::string& condition) {
  condition.clear();
  const std::string& n = param.m_strName;
  const Variant& value = param.m_varValue;
  const auto type = value.Type();
  if (type == com::VarType::R8) {
    if (param.m_strUnits.empty()) {
      const double f = n == "Point" || n == "Angle" ? 0.001 : 0.04;
      auto [lo, hi] = Band(db, value.ToDouble(), f);
      condition = "[" + n + "] >= " + lo + " AND [" + n + "] <= " + hi;
    } else {
      auto [mlo, mhi] = Band(db, param.GetMetricVal().ToDouble(), 0.04);
      auto [elo, ehi] = Band(db, param.GetEnglishVal().ToDouble(), 0.04);
      condition = "([" + n + "] >= " + mlo + " AND [" + n + "] <= " + mhi +
                  " AND ToolUnit='mm') OR ([" + n + "] >= " + elo + " AND [" + n + "] <= " + ehi +
                  " AND ToolUnit='in')";
    }
    return true;
  }
  if (value.IsEmpty() || value.IsNull()) return true;
  const std::string t = db.VariantToSQLString(value);
  if (value.IsString()) {
    const std::string u = db.FilterStrValueForQuery(t);
    condition = u == t ? "[" + n + "] = '" + t + "'" : "[" + n + "] LIKE '" + u + "*'";
  } else {
    condition = "[" + n + "] = " + t;
  }
  return true;
}

bool BuildSearchCondition(nctooldb::INcToolDbObj& db, const common::CPropertyArray* params,
                          const std::vector<int>& useFlags, std::string& condition) {
  if (!params) return false;
  condition.clear();
  std::vector<std::string> parts;
  for (size_t i = 0; i < params->size(); ++i) {
    if (i >= useFlags.size() || useFlags[i] == 0 || !(*params)[i]) continue;
    std::string c;
    BuildParamCondition(db, *(*params)[i], c);
    if (!c.empty()) parts.push_back(std::move(c));
  }
  // A condition holding OR must not bind across the AND that joins it to the next one.
  for (const auto& c : parts) {
    if (!condition.empty()) condition += " AND ";
    condition += parts.size() > 1 ? "(" + c + ")" : c;
  }
  return true;
}

bool GetPropValueText(nctooldb::INcToolDbObj& db, const common::CCommonProperty& prop,
                      std::string& text) {
  text = db.VariantToUIString(prop.m_varValue);
  return true;
}

}  // namespace nctooldbui
