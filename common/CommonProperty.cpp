// Property records and property arrays.
#include "CommonProperty.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "AsciiText.h"
#include "ComError.h"
#include "IniStrings.h"
#include "IniText.h"
#include "Numbers.h"
#include "TryConvert.h"

namespace common {

namespace {

struct Keyword {
  const char* word;
  VARTYPE vt;
};
// The types the stored form knows; every other type is written as "VT_BSTR". 16-bit
// integers (the database's short fields) keep their type through a file: a reader that does
// not know "VT_I2" takes the value as text, as it did before.
constexpr Keyword kKeywords[] = {{"VT_R8", VT_R8}, {"VT_I4", VT_I4},     {"VT_INT", VT_INT},
                                 {"VT_R4", VT_R4}, {"VT_BOOL", VT_BOOL}, {"VT_BSTR", VT_BSTR},
                                 {"VT_I2", VT_I2}};

VARTYPE TypeOfKeyword(std::string_view word) {
  for (const Keyword& k : kKeywords)
    if (word == k.word) return k.vt;
  return VT_BSTR;
}

const char* KeywordOfType(VARTYPE vt) {
  for (const Keyword& k : kKeywords)
    if (vt == k.vt) return k.word;
  return "VT_BSTR";
}

VARTYPE TypeOf(const com::Variant& v) {
  return static_cast<VARTYPE>(v.Type());
}

// The value converted, or nothing when it does not convert. An empty limit stays empty:
// it bounds nothing.
std::optional<com::Variant> Converted(const com::Variant& v, VARTYPE vt) {
  if (v.IsEmpty()) return v;
  try {
    return ChangeVariantType(v, vt);
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;
  }
}

// Text of a value in the stored form: numbers with a decimal point whatever the user's
// locale (a file is read in other locales too), booleans as -1 or 0, everything else as
// displayed.
std::string StoredText(const com::Variant& v) {
  if (v.IsEmpty()) return {};
  if (v.Type() == com::VarType::R8) return FormatStoredNumber(v.ToDouble());
  if (v.IsNumeric()) {
    try {
      return VariantText(v);
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      return {};
    }
  }
  return VarToString(v);
}

bool IsNumericType(VARTYPE vt) {
  return vt == VT_R8 || vt == VT_R4 || vt == VT_I4 || vt == VT_INT || vt == VT_I2 || vt == VT_BOOL;
}

// A stored word as a value of the type, its number read with a decimal point (or the
// decimal comma of a file written in a comma locale); nothing when it is no such value.
std::optional<com::Variant> StoredValue(const std::string& word, VARTYPE vt) {
  double number = 0;
  if (IsNumericType(vt) && ParseStoredNumber(word, number))
    return Converted(com::Variant(number), vt);
  return Converted(com::Variant(word), vt);
}

std::vector<std::string> SplitWords(std::string_view text, size_t most) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (words.size() < most) {
    pos = text.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::string Trimmed(std::string_view t) {
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
}

}  // namespace

CCommonProperty::CCommonProperty(std::string_view name, const com::Variant* value,
                                 const com::Variant* minimum, const com::Variant* maximum)
    : m_strName(name) {
  if (value) {
    m_varValue = *value;
    m_vtType = TypeOf(*value);
  }
  if (minimum) m_varMin = *minimum;
  if (maximum) m_varMax = *maximum;
}

CCommonProperty& CCommonProperty::operator=(const CCommonProperty& other) {
  m_strName = other.m_strName;
  m_strUIName = other.m_strUIName;
  m_vtType = other.m_vtType;
  m_strUnits = other.m_strUnits;
  m_varValue = other.m_varValue.IsNull() ? com::Variant() : other.m_varValue;
  m_varMin = other.m_varMin.IsNull() ? com::Variant() : other.m_varMin;
  m_varMax = other.m_varMax.IsNull() ? com::Variant() : other.m_varMax;
  return *this;
}

bool CCommonProperty::operator==(const CCommonProperty& other) const {
  return m_varValue == other.m_varValue && m_varMin == other.m_varMin &&
         m_varMax == other.m_varMax && m_strUnits == other.m_strUnits;
}

BOOL CCommonProperty::SetType(VARTYPE vt) {
  if (IsTyped()) {
    auto value = Converted(m_varValue, vt);
    auto maximum = Converted(m_varMax, vt);
    auto minimum = Converted(m_varMin, vt);
    if (!value || !maximum || !minimum) return 0;
    m_varValue = std::move(*value);
    m_varMax = std::move(*maximum);
    m_varMin = std::move(*minimum);
  }
  m_vtType = vt;
  return 1;
}

CCommonProperty::operator int() const {
  if (m_varValue.Type() == com::VarType::I4) return static_cast<int>(m_varValue.Integer());
  if (!IsTyped()) return 0;
  const auto v = Converted(m_varValue, VT_INT);
  return v && !v->IsEmpty() ? static_cast<int>(v->Integer()) : 0;
}

CCommonProperty::operator double() const {
  if (m_varValue.Type() == com::VarType::R8) return m_varValue.ToDouble();
  if (!IsTyped()) return 0.0;
  const auto v = Converted(m_varValue, VT_R8);
  return v && !v->IsEmpty() ? v->ToDouble() : 0.0;
}

CCommonProperty::operator std::string() const {
  if (!IsTyped()) return "Absent";
  try {
    return VariantText(m_varValue);
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return {};  // objects and arrays have no text
  }
}

CCommonProperty& CCommonProperty::operator=(int value) {
  const com::Variant v(static_cast<int32_t>(value));
  const auto converted = IsTyped() ? Converted(v, m_vtType) : std::nullopt;
  m_varValue = converted ? *converted : v;
  return *this;
}

CCommonProperty& CCommonProperty::operator=(double value) {
  const com::Variant v(value);
  const auto converted = IsTyped() ? Converted(v, m_vtType) : std::nullopt;
  m_varValue = converted ? *converted : v;
  return *this;
}

CCommonProperty& CCommonProperty::operator=(std::string_view text) {
  m_bValid = 1;
  m_varValue = com::Variant(std::string(text));
  if (IsTyped() && !text.empty()) {
    if (auto converted = Converted(m_varValue, m_vtType))
      m_varValue = std::move(*converted);
    else
      m_bValid = 0;
  }
  return *this;
}

BOOL CCommonProperty::SetFormat(std::string_view text) {
  // Words 6 to 8 of a longer line are read and ignored, as they always were.
  std::vector<std::string> words = SplitWords(text, 8);
  m_strUIName.clear();
  m_varMin = com::Variant();
  m_varMax = com::Variant();
  if (words.size() < 3) {
    m_strName = words.empty() ? std::string() : words[0];
    m_varValue = com::Variant();
    m_vtType = VT_EMPTY;
    return 1;
  }
  for (size_t i : {0u, 2u, 3u, 4u})
    if (i < words.size()) RestoreSpace(words[i]);
  m_strName = words[0];
  const VARTYPE vt = TypeOfKeyword(words[1]);
  // Each word in turn; the first that is no value of the type stays text and ends the line.
  BOOL ok = 1;
  auto take = [&](com::Variant& slot, const std::string& word) {
    slot = com::Variant(word);
    const std::optional<com::Variant> value = StoredValue(word, vt);
    if (value)
      slot = *value;
    else
      ok = 0;
  };
  take(m_varValue, words[2]);
  if (ok && vt != VT_BOOL) {
    if (words.size() >= 4) take(m_varMin, words[3]);
    if (ok && words.size() >= 5) take(m_varMax, words[4]);
  }
  // A stored value that is no value of its type: reported, never half-typed.
  m_vtType = ok ? vt : VT_BSTR;
  m_bValid = ok;
  return ok;
}

std::string CCommonProperty::GetFormat(BOOL withType, int) const {
  const std::string words[5] = {
      ReplaceSpace(std::string_view(m_strName)),
      withType ? KeywordOfType(m_vtType) : "",
      ReplaceSpace(std::string_view(StoredText(m_varValue))),
      ReplaceSpace(std::string_view(StoredText(m_varMin))),
      ReplaceSpace(std::string_view(StoredText(m_varMax))),
  };
  return words[0] + ' ' + words[1] + ' ' + words[2] + ' ' + words[3] + ' ' + words[4];
}

BOOL CCommonProperty::Load(const char* section, const char* key, const char* iniFile) {
  const std::string text = LoadIniText(section, key, iniFile);
  return text.empty() ? 0 : SetFormat(text);
}

namespace {

// The key and value a property is stored under: the given key, or with no index key the
// property's own name, which is then no longer part of the value.
std::pair<std::string, std::string> StoredEntry(const CCommonProperty& p, const char* key,
                                                BOOL withType, BOOL indexKey) {
  std::string value = p.GetFormat(withType);
  std::string ownKey = key ? key : "";
  if (!indexKey) {
    const size_t blank = value.find(' ');
    ownKey = value.substr(0, blank);
    value = blank == std::string::npos ? std::string() : value.substr(blank + 1);
  }
  return {ownKey, Trimmed(value)};
}

}  // namespace

BOOL CCommonProperty::Save(const char* section, const char* key, const char* iniFile, BOOL withType,
                           BOOL indexKey, int) const {
  const auto [ownKey, value] = StoredEntry(*this, key, withType, indexKey);
  return SaveIniString(section, ownKey.c_str(), value.c_str(), iniFile);
}

com::Variant CCommonProperty::GetMetricVal() const {
  if (m_strUnits == "in" && m_varValue.Type() == com::VarType::R8)
    return com::Variant(m_varValue.ToDouble() * kMmPerInch);
  return m_varValue;
}

com::Variant CCommonProperty::GetEnglishVal() const {
  if (m_strUnits == "mm" && m_varValue.Type() == com::VarType::R8)
    return com::Variant(m_varValue.ToDouble() / kMmPerInch);
  return m_varValue;
}

// ---- property arrays ------------------------------------------------------------------------

BOOL DeleteAllProps(CPropertyArray* array) {
  if (!array) return 0;
  array->clear();
  return 1;
}

namespace {

// n of a key "P<n>" (any case of 'P', n written without leading zeros), else 0.
long NumberedKey(std::string_view key) {
  if (key.size() < 2 || (key[0] != 'P' && key[0] != 'p')) return 0;
  long n = 0;
  if (!StringToLong(key.substr(1), n) || n < 1) return 0;
  return std::to_string(n) == key.substr(1) ? n : 0;
}

}  // namespace

namespace {

// The array rebuilt from a section's count text and entries (see LoadProps).
BOOL LoadNumbered(CPropertyArray& array, const std::string& countText,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
  if (countText.empty()) return 0;
  int count = 0;
  if (std::sscanf(countText.c_str(), "%d", &count) != 1) count = 0;
  array.clear();
  // Walk the entries that are there rather than every number up to a count that may be
  // huge; the first of repeated keys wins, as a lookup by key would find it.
  std::map<long, std::string> numbered;
  for (const auto& [key, value] : entries) {
    const long n = NumberedKey(key);
    if (n >= 1 && n <= count) numbered.emplace(n, value);
  }
  for (const auto& [n, text] : numbered) {
    auto property = std::make_unique<CCommonProperty>();
    if (!text.empty() && property->SetFormat(text)) array.push_back(std::move(property));
  }
  return 1;
}

}  // namespace

BOOL LoadProps(CPropertyArray* array, const char* section, const char* iniFile) {
  if (!array) return 0;
  const std::string countText = LoadIniText(section, "PropsCount", iniFile);
  if (countText.empty()) return 0;
  return LoadNumbered(*array, countText, LoadIniSection(section, iniFile));
}

BOOL LoadProps(CPropertyArray* array,
               const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!array) return 0;
  const auto count = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return com::EqualsNoCase(e.first, "PropsCount");
  });
  return count == entries.end() ? 0 : LoadNumbered(*array, count->second, entries);
}

BOOL SaveProps(const CPropertyArray* array, const char* section, const char* iniFile, BOOL withType,
               BOOL indexKey, int) {
  if (!array) return 0;
  if (!SaveIniString(section, "PropsCount", std::to_string(array->size()).c_str(), iniFile))
    return 0;
  BOOL ok = 1;
  for (size_t i = 0; i < array->size(); ++i) {
    const CCommonProperty* p = (*array)[i].get();
    if (!p) continue;
    const std::string key = "P" + std::to_string(i + 1);
    if (!p->Save(section, key.c_str(), iniFile, withType, indexKey)) ok = 0;
  }
  return ok;
}

BOOL SaveProps(const CPropertyArray* array, const char* section, settings::IniText& ini,
               BOOL withType, BOOL indexKey) {
  if (!array || !section) return 0;
  auto write = [&](const std::string& key, const std::string& value) -> BOOL {
    try {
      ini.WriteString(section, key, value);
      return 1;
    } catch (const com::ComError& e) {
      if (e.Hr() != com::E_INVALIDARG) throw;
      return 0;  // a name or value no settings line can hold
    }
  };
  if (!write("PropsCount", std::to_string(array->size()))) return 0;
  BOOL ok = 1;
  for (size_t i = 0; i < array->size(); ++i) {
    const CCommonProperty* p = (*array)[i].get();
    if (!p) continue;
    const auto [key, value] = StoredEntry(*p, ("P" + std::to_string(i + 1)).c_str(), withType,
                                          indexKey);
    if (!write(key, value)) ok = 0;
  }
  return ok;
}

BOOL AddProperty(CPropertyArray* array, std::string_view text) {
  if (!array) return 0;
  auto property = std::make_unique<CCommonProperty>();
  const BOOL ok = property->SetFormat(text);
  array->push_back(std::move(property));
  return ok;
}

CCommonProperty* FindPropByName(const CPropertyArray* array, std::string_view name) {
  if (!array) return nullptr;
  for (const auto& p : *array)
    if (p && p->m_strName == name) return p.get();
  return nullptr;
}

std::string BoolVarToString(const com::Variant& var) {
  if (var.Type() != com::VarType::Bool) return {};
  return var.ToBool() ? "Yes" : "No";
}

std::string VarToString(const com::Variant& var, int* intOut, double* doubleOut) {
  if (intOut) *intOut = 0;
  if (doubleOut) *doubleOut = 0;
  if (var.IsInteger()) {
    if (intOut) *intOut = static_cast<int>(var.Integer());
    return std::to_string(var.Integer());
  }
  switch (var.Type()) {
    case com::VarType::R8: {
      const double d = var.ToDouble();
      if (doubleOut) *doubleOut = d;
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.4f", d);
      return buf;
    }
    case com::VarType::String:
      return var.StringRef();
    case com::VarType::Bool:
      return BoolVarToString(var);
    default:
      return {};
  }
}

// ---- the range rule ----------------------------------------------------------------------------

BOOL DDV_MinMaxProperty(const CCommonProperty& property) {
  switch (property.m_vtType) {
    case VT_I2:
    case VT_I4:
    case VT_ERROR:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_UI1:
    case VT_UI4:
    case VT_INT:
      break;
    default:
      return 1;  // text, booleans and the rest are not checked
  }
  const auto value = Converted(property.m_varValue, VT_R8);
  if (!value || value->IsEmpty()) return 0;  // a numeric field that holds no number
  const double v = value->ToDouble();
  const auto minimum = Converted(property.m_varMin, VT_R8);
  const auto maximum = Converted(property.m_varMax, VT_R8);
  if (minimum && !minimum->IsEmpty() && v < minimum->ToDouble()) return 0;
  if (maximum && !maximum->IsEmpty() && v > maximum->ToDouble()) return 0;
  return 1;
}

int FindFirstOutOfRange(const CPropertyArray* array) {
  if (!array) return -1;
  for (size_t i = 0; i < array->size(); ++i)
    if ((*array)[i] && !DDV_MinMaxProperty(*(*array)[i])) return static_cast<int>(i);
  return -1;
}

BOOL DDV_MinMaxPropertyArray(const CPropertyArray* array) {
  return array && FindFirstOutOfRange(array) < 0 ? 1 : 0;
}

}  // namespace common
