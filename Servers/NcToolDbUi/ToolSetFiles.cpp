// Tool-set files (see ToolSetFiles.h).
#include "ToolSetFiles.h"

#include <atomic>
#include <cctype>
#include <filesystem>

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "HostHelpers.h"
#include "IniStrings.h"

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

bool Save(const std::string& section, const char* key, const std::string& value,
          const std::string& file) {
  return common::SaveIniString(section.c_str(), key, value.c_str(), file.c_str()) != 0;
}

std::string Load(const std::string& section, const char* key, const std::string& file) {
  return common::LoadIniText(section.c_str(), key, file.c_str());
}

}  // namespace

bool WriteEntry(const CCAMToolInfo& tool, const std::string& file, const char* section,
                bool withType, bool indexKey, ToolSetVariant variant) {
  const std::string s = section ? section : "Tool";
  common::SaveIniString(s.c_str(), nullptr, nullptr, file.c_str());
  const bool full = variant != ToolSetVariant::ToolDb;
  bool ok = true;
  if (full) ok = Save(s, "Name", Carets(tool.Name), file) && ok;
  ok = Save(s, "DBTableName", Carets(tool.DBTableName), file) && ok;
  ok = Save(s, "DBToolID", std::to_string(tool.DBToolID), file) && ok;
  ok = Save(s, "DBToolType", full ? Carets(tool.DBToolType) : tool.DBToolType, file) && ok;
  ok = Save(s, "DBToolSubType", full ? Carets(tool.DBToolSubType) : tool.DBToolSubType, file) && ok;
  if (full) ok = Save(s, "ToolPlace", std::to_string(tool.ToolPlace), file) && ok;
  ok = common::SaveProps(&tool.m_Props, s.c_str(), file.c_str(), withType, indexKey) && ok;
  // The load and unload sequences, only where they are set: readers that do not know the
  // keys skip them.
  if (variant == ToolSetVariant::SetupSheet) {
    if (!tool.SeqToolLoad.empty()) ok = Save(s, "SeqToolLoad", Carets(tool.SeqToolLoad), file) && ok;
    if (!tool.SeqToolUnload.empty())
      ok = Save(s, "SeqToolUnload", Carets(tool.SeqToolUnload), file) && ok;
  }
  return ok;
}

bool ReadEntry(CCAMToolInfo& tool, const std::string& file, const char* section,
               ToolSetVariant variant) {
  const std::string s = section ? section : "Tool";
  std::string table = Load(s, "DBTableName", file), id = Load(s, "DBToolID", file);
  if (!table.empty()) tool.DBTableName = Blanks(table);
  if (!id.empty()) tool.DBToolID = static_cast<int32_t>(std::strtol(id.c_str(), nullptr, 10));
  if (variant != ToolSetVariant::ToolDb) {
    std::string name = Load(s, "Name", file), type = Load(s, "DBToolType", file),
                sub = Load(s, "DBToolSubType", file), place = Load(s, "ToolPlace", file);
    tool.Name = Blanks(name);
    tool.DBToolType = Blanks(type);
    tool.DBToolSubType = Blanks(sub);
    tool.ToolPlace =
        place.empty() ? -1 : static_cast<int32_t>(std::strtol(place.c_str(), nullptr, 10));
    common::LoadProps(&tool.m_Props, s.c_str(), file.c_str());
    if (variant == ToolSetVariant::SetupSheet) {
      tool.SeqToolLoad = Blanks(Load(s, "SeqToolLoad", file));
      tool.SeqToolUnload = Blanks(Load(s, "SeqToolUnload", file));
    }
  }
  return !table.empty() && !id.empty();
}

bool CCAMToolSetInfo::WriteToolSet(const std::string& path, const char* section, bool withType,
                                   bool indexKey) {
  file = path;
  const std::string s = section ? section : "ToolSet";
  const fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Every key goes into a scratch copy of the file; the finished text then replaces the file
  // in one atomic step, so a failure on the way leaves the earlier set whole.
  const fs::path scratch = target.parent_path() / ("." + target.filename().string() + ".edit");
  fs::remove(scratch, ec);
  if (fs::exists(target, ec)) fs::copy_file(target, scratch, ec);
  const std::string work = scratch.string();
  bool ok = !ec;
  common::SaveIniString(s.c_str(), nullptr, nullptr, work.c_str());
  const bool named = variant_ != ToolSetVariant::ToolDb;
  ok = Save(s, named ? "Name" : "PartName", Carets(PartName), work) && ok;
  if (variant_ == ToolSetVariant::SetupSheet)
    ok = Save(s, "DrawingUnits", std::to_string(drawingUnits), work) && ok;
  ok = Save(s, "ToolsCount", std::to_string(tools.size()), work) && ok;
  for (size_t i = 0; i < tools.size(); ++i) {
    const std::string toolSection = s + "_Tool_" + std::to_string(i + 1);
    if (tools[i])
      ok = WriteEntry(*tools[i], work, toolSection.c_str(), withType, indexKey, variant_) && ok;
  }
  if (ok) {
    try {
      std::string text = files::ReadFile(scratch);
      (commit ? commit : files::WriteFileAtomic)(target, text);
    } catch (const com::ComError&) {
      ok = false;
    }
  }
  fs::remove(scratch, ec);
  return ok;
}

bool CCAMToolSetInfo::ReadToolSet(const std::string& path, const char* section) {
  file = path;
  const std::string s = section ? section : "ToolSet";
  // Files of all three programs are read: "Name" where "PartName" is missing.
  std::string name = Load(s, "PartName", path);
  if (name.empty()) name = Load(s, "Name", path);
  if (!name.empty()) PartName = Blanks(name);
  if (variant_ == ToolSetVariant::SetupSheet) {
    std::string units = Load(s, "DrawingUnits", path);
    drawingUnits =
        units.empty() ? 1 : static_cast<int32_t>(std::strtol(units.c_str(), nullptr, 10));
  }
  const std::string count = Load(s, "ToolsCount", path);
  if (count.empty()) return false;
  const long n = std::strtol(count.c_str(), nullptr, 10);
  tools.clear();
  for (long i = 1; i <= n && i <= 100000; ++i) {
    auto tool = std::make_unique<CCAMToolInfo>();
    const std::string toolSection = s + "_Tool_" + std::to_string(i);
    if (ReadEntry(*tool, path, toolSection.c_str(), variant_)) tools.push_back(std::move(tool));
  }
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
      if (p && p->m_varValue.IsNumeric() && p->m_varValue.Type() != com::VarType::Bool)
        p->m_varValue = com::Variant(p->m_varValue.ToDouble() * factor);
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
