// The dialog profile (see ProfileInfo.h).
#include "ProfileInfo.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "ToolDbBridge.h"
#include "ComError.h"
#include "Numbers.h"
#include "Settings.h"
#include "TryConvert.h"

namespace nctooldbui {

namespace {

using com::Variant;

constexpr const char* kMapName = "m_TabInfoMap";
constexpr const char* kUnitsName = "arrSarchParamUnits";
constexpr const char* kUseName = "arrUseInQuery";
constexpr const char* kWidthsName = "arrColWidth";
constexpr const char* kParamsName = "arrSarchParam";
// Counts read back are bounded, so a damaged profile cannot ask for a huge array.
constexpr long kMaxStoredCount = 100000;

std::string Index(long n) {
  return common::GetIndexString(n, 3);
}

std::string Join(std::string_view a, std::string_view b) {
  return std::string(a) + "\\" + std::string(b);
}

std::string Element(std::string_view name, long i) {
  return std::string(name) + "[" + Index(i) + "]";
}

std::string CountKey(std::string_view name) {
  return std::string(name) + "-Count";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%XX" for '^', '%' and control characters; blanks as "^" when asked (else as they are).
std::string Encode(std::string_view text, bool blanksAsCarets) {
  std::string r;
  r.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ' && blanksAsCarets) {
      r += '^';
    } else if (c == '^' || c == '%' || u < 0x20 || u == 0x7F) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", u);
      r += buf;
    } else {
      r += c;
    }
  }
  return r;
}

std::string Decode(std::string_view text, bool caretsAsBlanks) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int hi = 0, lo = 0;
    if (text[i] == '^' && caretsAsBlanks) {
      r += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && (hi = HexDigit(text[i + 1])) >= 0 &&
               (lo = HexDigit(text[i + 2])) >= 0) {
      r += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      r += text[i];
    }
  }
  return r;
}

// Reads and writes of one profile; a settings file that cannot be read counts as empty.
class Store {
 public:
  explicit Store(const std::string& name) : profile_(name) {}

  void Write(const std::string& section, const std::string& key, const Variant& value) {
    try {
      profile_.WriteString(section, key, EncodeProfileValue(value.ToString()));
    } catch (const com::ComError& e) {
      // Only the dialogs' remembered layout and choices: a profile that cannot be written is
      // answered as not saved and told, and the dialogs open as they were last time it was.
      Tell("saved", e);
    }
  }
  // The stored text, or nothing when the key is missing or empty.
  std::optional<std::string> Read(const std::string& section, const std::string& key) const {
    try {
      std::string v = profile_.GetString(section, key);
      if (v.empty()) return std::nullopt;
      return DecodeProfileValue(v);
    } catch (const com::ComError& e) {
      // Only the dialogs' remembered layout and choices: a profile that cannot be read is
      // told and counts as empty, and the dialogs open with their defaults.
      Tell("read", e);
      return std::nullopt;
    }
  }
  template <class T>
  bool ReadAs(const std::string& section, const std::string& key, com::VarType type,
              T& member) const {
    auto text = Read(section, key);
    if (!text) return false;
    // A stored text that is no value of the type is none: the member keeps its own.
    const auto v = com::TryChangeType(Variant(*text), type);
    if (!v) return false;
    const auto number = com::TryChangeType(*v, std::is_same_v<T, double> ? com::VarType::R8 : com::VarType::I4);
    if (!number) return false;
    if constexpr (std::is_same_v<T, double>)
      member = number->ToDouble();
    else
      member = static_cast<T>(number->ToI4());
    return true;
  }
  // An array of numbers: nothing when its count is missing.
  std::optional<std::vector<uint32_t>> ReadNumbers(const std::string& section,
                                                   const std::string& name) const {
    long count = 0;
    if (!ReadAs(section, CountKey(name), com::VarType::I4, count)) return std::nullopt;
    std::vector<uint32_t> values(static_cast<size_t>(std::clamp(count, 0L, kMaxStoredCount)), 0);
    for (size_t i = 0; i < values.size(); ++i) {
      double v = 0;
      if (ReadAs(section, Element(name, static_cast<long>(i)), com::VarType::R8, v) && v >= 0 &&
          v <= 4294967295.0)
        values[i] = static_cast<uint32_t>(v);
    }
    return values;
  }
  void WriteNumbers(const std::string& section, const std::string& name,
                    const std::vector<uint32_t>& values) {
    Write(section, CountKey(name), Variant(static_cast<int32_t>(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
      Write(section, Element(name, static_cast<long>(i)), Variant(values[i]));
  }
  bool Ok() const { return ok_; }

 private:
  // The first failure of this profile's reads and writes, on the status line.
  void Tell(const char* verb, const com::ComError& e) const {
    if (!ok_) return;
    ok_ = false;
    TellNotShown(std::string("The tool dialogs' remembered layout cannot be ") + verb +
                     " (the dialogs open with the layout before)",
                 e);
  }

  settings::Profile profile_;
  mutable bool ok_ = true;
};

std::unique_ptr<common::CCommonProperty> Copy(const common::CCommonProperty& p) {
  return std::make_unique<common::CCommonProperty>(p);
}

// The stored form of a search value: the property's own text form with "^" and "%" of a
// text value escaped first, so they come back as typed.
std::string StoredForm(const common::CCommonProperty& p) {
  common::CCommonProperty copy(p);
  if (copy.m_varValue.IsString())
    copy.m_varValue = Variant(Encode(copy.m_varValue.StringRef(), false));
  return copy.GetFormat(1);
}

std::unique_ptr<common::CCommonProperty> FromStoredForm(const std::string& text) {
  auto p = std::make_unique<common::CCommonProperty>();
  if (!p->SetFormat(text)) return nullptr;
  if (p->m_varValue.IsString()) p->m_varValue = Variant(Decode(p->m_varValue.StringRef(), false));
  return p;
}

}  // namespace

std::string EncodeProfileValue(std::string_view text) {
  return Encode(text, true);
}

std::string DecodeProfileValue(std::string_view text) {
  return Decode(text, true);
}

CNcToolDbUiProfileInfo::CNcToolDbUiProfileInfo(std::string profileName)
    : profileName_(std::move(profileName)) {}

bool CNcToolDbUiProfileInfo::AddToolTables(nctooldb::INcToolDbObj* db) {
  if (!db) return false;
  Variant types;
  try {
    db->GetToolTypes(types);
  } catch (const com::ComError& e) {
    // Only the remembered settings of each table: a database that cannot list its tables
    // adds none, and says why.
    TellNotShown("The tool tables cannot be listed for their remembered settings", e);
    return false;
  }
  if (!types.IsArray()) return false;
  bool added = false;
  const auto& t = types.ArrayRef();
  for (size_t i = 2; i < t.size(); i += 3) {
    if (!t[i].IsString() || t[i].StringRef().empty()) continue;
    const std::string& table = t[i].StringRef();
    if (m_TabInfoMap.count(table)) continue;
    m_TabInfoMap.emplace(table, std::make_unique<ToolTableSettings>(table));
    added = true;
  }
  return added;
}

bool CNcToolDbUiProfileInfo::SaveProfile() const {
  Store s(profileName_);
  const std::string top = kProfileSection;
  s.Write(top, "m_fSelToolDlgSplitFactor", Variant(m_fSelToolDlgSplitFactor));
  if (!m_strLastToolTable.empty()) s.Write(top, "m_strLastToolTable", Variant(m_strLastToolTable));
  if (m_LastSelTool >= 0) s.Write(top, "m_LastSelTool", Variant(m_LastSelTool));
  s.Write(top, "m_bShowConfMsg", Variant(m_bShowConfMsg));
  const std::string map = Join(top, kMapName);
  s.Write(map, CountKey(kMapName), Variant(static_cast<int32_t>(m_TabInfoMap.size())));
  long k = 0;
  for (const auto& [name, record] : m_TabInfoMap) {
    const std::string section = Join(map, Element(kMapName, ++k));
    s.Write(section, "Table", Variant(name));
    std::vector<std::string> units;
    for (const auto& p : record->searchParams) units.push_back(p ? p->m_strUnits : std::string());
    const std::string unitSection = Join(section, kUnitsName);
    s.Write(unitSection, CountKey(kUnitsName), Variant(static_cast<int32_t>(units.size())));
    for (size_t i = 0; i < units.size(); ++i)
      s.Write(unitSection, Element(kUnitsName, static_cast<long>(i)), Variant(units[i]));
    s.WriteNumbers(Join(section, kUseName), kUseName, record->arrUseInQuery);
    s.WriteNumbers(Join(section, kWidthsName), kWidthsName, record->arrColWidth);
    const std::string params = Join(section, kParamsName);
    s.Write(params, "PropsCount", Variant(static_cast<int32_t>(record->searchParams.size())));
    int32_t n = 0;
    for (const auto& p : record->searchParams) {
      ++n;
      if (p) s.Write(params, "P" + std::to_string(n), Variant(StoredForm(*p)));
    }
  }
  return s.Ok();
}

bool CNcToolDbUiProfileInfo::LoadTooltipOption(int32_t& value) const {
  return Store(profileName_).ReadAs(kProfileSection, "m_bTooltip", com::VarType::I4, value);
}

bool CNcToolDbUiProfileInfo::SaveTooltipOption(int32_t value) const {
  Store s(profileName_);
  s.Write(kProfileSection, "m_bTooltip", Variant(value));
  return s.Ok();
}

bool CNcToolDbUiProfileInfo::LoadProfile() {
  Store s(profileName_);
  const std::string top = kProfileSection;
  s.ReadAs(top, "m_fSelToolDlgSplitFactor", com::VarType::R8, m_fSelToolDlgSplitFactor);
  if (!(m_fSelToolDlgSplitFactor > 0.01 && m_fSelToolDlgSplitFactor < 0.99))
    m_fSelToolDlgSplitFactor = 0.3;
  if (auto t = s.Read(top, "m_strLastToolTable")) m_strLastToolTable = *t;
  s.ReadAs(top, "m_LastSelTool", com::VarType::I4, m_LastSelTool);
  s.ReadAs(top, "m_bShowConfMsg", com::VarType::I4, m_bShowConfMsg);

  const std::string map = Join(top, kMapName);
  long count = 0;
  s.ReadAs(map, CountKey(kMapName), com::VarType::I4, count);
  count = std::clamp(count, 0L, kMaxStoredCount);
  for (long k = 1; k <= count; ++k) {
    const std::string section = Join(map, Element(kMapName, k));
    const std::string table = s.Read(section, "Table").value_or(std::string());
    auto it = m_TabInfoMap.find(table);
    if (table.empty() || it == m_TabInfoMap.end()) continue;
    ToolTableSettings& record = *it->second;
    if (auto use = s.ReadNumbers(Join(section, kUseName), kUseName)) record.arrUseInQuery = *use;
    if (auto w = s.ReadNumbers(Join(section, kWidthsName), kWidthsName)) record.arrColWidth = *w;

    std::vector<std::string> units;
    const std::string unitSection = Join(section, kUnitsName);
    long unitCount = 0;
    if (s.ReadAs(unitSection, CountKey(kUnitsName), com::VarType::I4, unitCount)) {
      units.resize(static_cast<size_t>(std::clamp(unitCount, 0L, kMaxStoredCount)));
      for (size_t i = 0; i < units.size(); ++i)
        units[i] = s.Read(unitSection, Element(kUnitsName, static_cast<long>(i))).value_or("");
    }
    const std::string params = Join(section, kParamsName);
    long propsCount = 0;
    if (!s.ReadAs(params, "PropsCount", com::VarType::I4, propsCount)) continue;
    common::CPropertyArray loaded;
    for (long n = 1; n <= std::clamp(propsCount, 0L, kMaxStoredCount); ++n) {
      auto text = s.Read(params, "P" + std::to_string(n));
      if (!text) continue;
      if (auto p = FromStoredForm(*text)) loaded.push_back(std::move(p));
    }
    if (units.size() == loaded.size())
      for (size_t i = 0; i < loaded.size(); ++i) loaded[i]->m_strUnits = units[i];
    record.searchParams = std::move(loaded);
  }
  return true;
}

common::CBitmapEx* CNcToolDbUiProfileInfo::GetToolTablePreview(nctooldb::INcToolDbObj* db,
                                                               const std::string& table) {
  if (!db || table.empty()) return nullptr;
  auto it = m_TabInfoMap.find(table);
  if (it == m_TabInfoMap.end()) return nullptr;
  ToolTableSettings& record = *it->second;
  if (!record.preview) {
    Variant bytes;
    try {
      db->GetToolSubtypePreview(table, bytes);
    } catch (const com::ComError& e) {
      // Only the table's preview picture: none is shown, and the status line says why.
      TellNotShown("The preview of the tool table " + table + " cannot be read", e);
      return nullptr;
    }
    if (!bytes.IsArray() || bytes.ArrayRef().empty()) return nullptr;
    std::string data;
    data.reserve(bytes.ArrayRef().size());
    try {
      for (const Variant& b : bytes.ArrayRef()) data += static_cast<char>(b.ToI4() & 0xFF);
    } catch (const com::ComError& e) {
      // Only the table's preview picture: a damaged one is not shown, and the status line
      // says why.
      TellNotShown("The preview of the tool table " + table + " is damaged", e);
      return nullptr;
    }
    // The picture is decoded from memory: no file passes through a shared folder.
    common::BmpHeader header;
    if (!common::ReadBmpHeader(data, header)) return nullptr;
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(data.data()),
                                    static_cast<int>(data.size()), "BMP");
    if (image.isNull()) return nullptr;
    auto bitmap = std::make_unique<common::CBitmapEx>();
    bitmap->Image() = image.convertToFormat(QImage::Format_RGB888);
    record.preview = std::move(bitmap);
  }
  return record.preview.get();
}

bool CNcToolDbUiProfileInfo::ApplyColumnWidths(std::vector<int>& columnWidths,
                                               const std::string& table) const {
  auto it = m_TabInfoMap.find(table);
  if (it == m_TabInfoMap.end()) return false;
  const auto& stored = it->second->arrColWidth;
  for (size_t i = 0; i < std::min(columnWidths.size(), stored.size()); ++i)
    columnWidths[i] = static_cast<int>(stored[i]);
  return true;
}

bool CNcToolDbUiProfileInfo::StoreColumnWidths(const std::vector<int>& columnWidths,
                                               const std::string& table) {
  auto it = m_TabInfoMap.find(table);
  if (it == m_TabInfoMap.end()) return false;
  auto& stored = it->second->arrColWidth;
  stored.clear();
  for (int w : columnWidths) stored.push_back(static_cast<uint32_t>(std::max(w, 0)));
  return true;
}

bool CNcToolDbUiProfileInfo::ApplySearchParams(common::CPropertyArray& params,
                                               std::vector<uint32_t>& useFlags,
                                               const std::string& table) const {
  auto it = m_TabInfoMap.find(table);
  if (it == m_TabInfoMap.end()) return false;
  const ToolTableSettings& record = *it->second;
  for (size_t i = 0; i < std::min(params.size(), record.searchParams.size()); ++i) {
    const auto& stored = record.searchParams[i];
    if (!stored || !stored->IsTyped() || stored->m_varValue.IsEmpty() ||
        stored->m_varValue.IsNull() ||
        (stored->m_varValue.IsString() && stored->m_varValue.StringRef().empty()))
      continue;
    if (params[i])
      *params[i] = *stored;
    else
      params[i] = Copy(*stored);
  }
  for (size_t i = 0; i < std::min(useFlags.size(), record.arrUseInQuery.size()); ++i)
    useFlags[i] = record.arrUseInQuery[i];
  return true;
}

bool CNcToolDbUiProfileInfo::StoreSearchParams(const common::CPropertyArray& params,
                                               const std::vector<uint32_t>& useFlags,
                                               const std::string& table) {
  auto it = m_TabInfoMap.find(table);
  if (it == m_TabInfoMap.end()) return false;
  ToolTableSettings& record = *it->second;
  common::CPropertyArray copy;
  for (const auto& p : params)
    if (p) copy.push_back(Copy(*p));
  record.searchParams = std::move(copy);
  record.arrUseInQuery = useFlags;
  return true;
}

}  // namespace nctooldbui
