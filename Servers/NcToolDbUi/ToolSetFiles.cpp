// Tool-set files (see ToolSetFiles.h).
#include "ToolSetFiles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "AsciiText.h"
#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "HostHelpers.h"
#include "IniStrings.h"
#include "IniText.h"

namespace nctooldbui {

namespace fs = std::filesystem;

namespace {

std::string Carets(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '^';
  return text;
}

std::string Blanks(std::string text) {
  for (char& c : text)
    if (c == '^') c = ' ';
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The most tools a tool set is read with.
constexpr long kMaxTools = 100000;

using Entries = std::vector<std::pair<std::string, std::string>>;

// False, with why in `why`, for a value no line of the file can hold (a line break or a NUL).
bool Save(settings::IniText& ini, const std::string& section, const char* key,
          const std::string& value, std::string& why) {
  try {
    ini.WriteString(section, key, value);
    return true;
  } catch (const com::ComError& e) {
    if (why.empty()) why = e.what();
    return false;
  }
}

// The first value of the key in a section already read, "" when missing (the lookup rules
// of a settings file).
std::string Load(const Entries& entries, std::string_view key) {
  for (const auto& [k, v] : entries)
    if (com::EqualsNoCase(k, key)) return v;
  return {};
}

// Whether a section holds a NUL or a carriage return inside a line: such a value cannot be
// written back whole, so the set is refused rather than read with a value that a save would
// cut short or refuse.
bool HoldsUnwritable(const Entries& entries) {
  constexpr std::string_view breaks("\0\r", 2);
  for (const auto& [k, v] : entries)
    if (k.find_first_of(breaks) != std::string::npos || v.find_first_of(breaks) != std::string::npos)
      return true;
  return false;
}

bool WriteEntry(const CCAMToolInfo& tool, settings::IniText& ini, const std::string& s,
                bool withType, bool indexKey, ToolSetVariant variant, std::string& why) {
  ini.DeleteSection(s);
  const bool full = variant != ToolSetVariant::ToolDb;
  bool ok = true;
  if (full) ok = Save(ini, s, "Name", Carets(tool.Name), why) && ok;
  ok = Save(ini, s, "DBTableName", Carets(tool.DBTableName), why) && ok;
  ok = Save(ini, s, "DBToolID", std::to_string(tool.DBToolID), why) && ok;
  ok = Save(ini, s, "DBToolType", full ? Carets(tool.DBToolType) : tool.DBToolType, why) && ok;
  ok = Save(ini, s, "DBToolSubType", full ? Carets(tool.DBToolSubType) : tool.DBToolSubType,
            why) &&
       ok;
  if (full) ok = Save(ini, s, "ToolPlace", std::to_string(tool.ToolPlace), why) && ok;
  if (!common::SaveProps(&tool.m_Props, s.c_str(), ini, withType, indexKey)) {
    ok = false;
    if (why.empty()) why = "a value of tool \"" + tool.Name + "\" cannot be written in a line";
  }
  // The load and unload sequences, only where they are set: readers that do not know the
  // keys skip them.
  if (variant == ToolSetVariant::SetupSheet) {
    if (!tool.SeqToolLoad.empty())
      ok = Save(ini, s, "SeqToolLoad", Carets(tool.SeqToolLoad), why) && ok;
    if (!tool.SeqToolUnload.empty())
      ok = Save(ini, s, "SeqToolUnload", Carets(tool.SeqToolUnload), why) && ok;
  }
  return ok;
}

bool ReadEntry(CCAMToolInfo& tool, const Entries& entries, ToolSetVariant variant) {
  std::string table = Load(entries, "DBTableName"), id = Load(entries, "DBToolID");
  if (!table.empty()) tool.DBTableName = Blanks(table);
  if (!id.empty()) tool.DBToolID = static_cast<int32_t>(std::strtol(id.c_str(), nullptr, 10));
  if (variant != ToolSetVariant::ToolDb) {
    const std::string place = Load(entries, "ToolPlace");
    tool.Name = Blanks(Load(entries, "Name"));
    tool.DBToolType = Blanks(Load(entries, "DBToolType"));
    tool.DBToolSubType = Blanks(Load(entries, "DBToolSubType"));
    tool.ToolPlace =
        place.empty() ? -1 : static_cast<int32_t>(std::strtol(place.c_str(), nullptr, 10));
    common::LoadProps(&tool.m_Props, entries);
    if (variant == ToolSetVariant::SetupSheet) {
      tool.SeqToolLoad = Blanks(Load(entries, "SeqToolLoad"));
      tool.SeqToolUnload = Blanks(Load(entries, "SeqToolUnload"));
    }
  }
  return !table.empty() && !id.empty();
}

// The file's text, or nothing, with why in `why`, when it exists and cannot be read.
std::optional<settings::IniText> ReadText(const std::string& file, std::string& why) {
  try {
    return settings::IniText::FromFile(file);
  } catch (const com::ComError& e) {
    why = e.what();
    return std::nullopt;
  }
}

}  // namespace

bool WriteEntry(const CCAMToolInfo& tool, const std::string& file, const char* section,
                bool withType, bool indexKey, ToolSetVariant variant, std::string* why) {
  std::string cause;
  auto ini = ReadText(file, cause);
  bool ok = ini && WriteEntry(tool, *ini, section ? section : "Tool", withType, indexKey, variant,
                              cause);
  if (ok) {
    try {
      files::WriteFileAtomic(file, ini->Text());
    } catch (const com::ComError& e) {
      cause = e.what();
      ok = false;
    }
  }
  if (!ok && why) *why = cause;
  return ok;
}

bool ReadEntry(CCAMToolInfo& tool, const std::string& file, const char* section,
               ToolSetVariant variant) {
  std::string why;
  const auto ini = ReadText(file, why);
  if (!ini) return false;
  const Entries entries = ini->ReadSection(section ? section : "Tool");
  return !HoldsUnwritable(entries) && ReadEntry(tool, entries, variant);
}

bool CCAMToolSetInfo::WriteToolSet(const std::string& path, const char* section, bool withType,
                                   bool indexKey) {
  file = path;
  failure.clear();
  const std::string s = section ? section : "ToolSet";
  const fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The whole set is built in memory on the text of the file as it is (its other sections
  // stay) and then replaces the file in one atomic step, so a failure on the way leaves the
  // earlier set whole.
  auto ini = ReadText(path, failure);
  if (!ini) return false;
  ini->DeleteSection(s);
  const bool named = variant_ != ToolSetVariant::ToolDb;
  bool ok = Save(*ini, s, named ? "Name" : "PartName", Carets(PartName), failure);
  if (variant_ == ToolSetVariant::SetupSheet)
    ok = Save(*ini, s, "DrawingUnits", std::to_string(drawingUnits), failure) && ok;
  ok = Save(*ini, s, "ToolsCount", std::to_string(tools.size()), failure) && ok;
  for (size_t i = 0; i < tools.size(); ++i) {
    const std::string toolSection = s + "_Tool_" + std::to_string(i + 1);
    if (tools[i])
      ok = WriteEntry(*tools[i], *ini, toolSection, withType, indexKey, variant_, failure) && ok;
  }
  if (!ok) return false;
  try {
    (commit ? commit : files::WriteFileAtomic)(target, ini->Text());
    return true;
  } catch (const com::ComError& e) {
    failure = e.what();
    return false;
  }
}

bool CCAMToolSetInfo::ReadToolSet(const std::string& path, const char* section) {
  const std::string s = section ? section : "ToolSet";
  failure.clear();
  const auto ini = ReadText(path, failure);
  if (!ini) return false;
  const Entries head = ini->ReadSection(s);
  const std::string count = Load(head, "ToolsCount");
  if (count.empty()) {
    failure = "it has no ToolsCount in [" + s + "]";
    return false;
  }
  if (HoldsUnwritable(head)) {
    failure = "a value of [" + s + "] holds a line break or a NUL";
    return false;
  }
  // A set holds no more tools than the file has sections, whatever its count says.
  const long n = std::min({std::strtol(count.c_str(), nullptr, 10), kMaxTools,
                           static_cast<long>(ini->SectionCount())});
  std::vector<std::unique_ptr<CCAMToolInfo>> read;
  for (long i = 1; i <= n; ++i) {
    const Entries entries = ini->ReadSection(s + "_Tool_" + std::to_string(i));
    if (HoldsUnwritable(entries)) {
      failure = "a value of [" + s + "_Tool_" + std::to_string(i) + "] holds a line break or a NUL";
      return false;
    }
    auto tool = std::make_unique<CCAMToolInfo>();
    if (ReadEntry(*tool, entries, variant_)) read.push_back(std::move(tool));
  }
  file = path;
  // Files of all three programs are read: "Name" where "PartName" is missing.
  std::string name = Load(head, "PartName");
  if (name.empty()) name = Load(head, "Name");
  if (!name.empty()) PartName = Blanks(name);
  if (variant_ == ToolSetVariant::SetupSheet) {
    const std::string units = Load(head, "DrawingUnits");
    drawingUnits =
        units.empty() ? 1 : static_cast<int32_t>(std::strtol(units.c_str(), nullptr, 10));
  }
  tools = std::move(read);
  if (variant_ == ToolSetVariant::SetupSheet) ToCurrentDrawingUnits();
  return true;
}

void CCAMToolSetInfo::ToCurrentDrawingUnits() {
  unsigned short current = 1;
  common::GetCurrentDrawingUnits(&current);
  const bool known = (drawingUnits == 1 || drawingUnits == 2) && (current == 1 || current == 2);
  if (!known || drawingUnits == current) return;
  const double factor = current == 2 ? common::kMmPerInch : 1 / common::kMmPerInch;
  for (auto& tool : tools) {
    if (!tool) continue;
    for (const char* name : {"Feed", "CAM_ToolSecondFeed", "CAM_ToolRoughOffset",
                             "CAM_ToolFinishOffset", "CAM_ToolStepoverOffset"}) {
      common::CCommonProperty* p = tool->FindProp(name);
      if (p && p->m_varValue.IsNumeric() && p->m_varValue.Type() != com::VarType::Bool) {
        p->m_varValue = com::Variant(p->m_varValue.ToDouble() * factor);
        // A whole number of one unit is a fraction of the other: a property declared as
        // an integer would write the converted value rounded, so it becomes a double.
        if (p->IsTyped() && p->m_vtType != common::VT_R4) p->m_vtType = common::VT_R8;
      }
    }
  }
  drawingUnits = current;
}

fs::path GetToolSetsFolder() {
  return files::UserCamFolder(kToolSetsFolder);
}

fs::path ToolSetFilePath(std::string_view name) {
  return files::CamRead(files::ResolveInside(kToolSetsFolder, name).string());
}

namespace {

void Collect(std::vector<ToolSetFileEntry>& list, const fs::path& folder, bool includeCurrent) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (it->is_directory(ec)) {
      list.push_back({p, true});
      Collect(list, p, false);
    } else if (Lower(p.extension().string()) == ".cts") {
      if (!includeCurrent && Lower(p.stem().string()) == "current") continue;
      list.push_back({p, false});
    }
  }
}

}  // namespace

bool CollectToolSetFiles(std::vector<ToolSetFileEntry>& list, const fs::path& folder,
                         bool includeCurrent) {
  Collect(list, folder, includeCurrent);
  return true;
}

std::string NewCategoryName() {
  static std::atomic<int> counter{1};
  return "NewCategory" + std::to_string(++counter);
}

std::string NewToolsetName(const char* proposal) {
  static std::atomic<int> counter{0};
  const int n = ++counter;
  if (proposal) {
    std::string upper = proposal;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "CURRENT") return proposal;
  }
  return "NewToolset" + std::to_string(n);
}

}  // namespace nctooldbui
