// The tool-set files of the Tools Setup page: the remembered file, the checked read and the
// one-step write.
#include <QPushButton>
#include <QTreeWidget>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "CamFolders.h"
#include "EditListCtrl.h"
#include "FileDialogs.h"
#include "IniStrings.h"
#include "IniText.h"
#include "OpDialogsTexts.h"
#include "Paths.h"
#include "ToolSetPage.h"

namespace opdialogs {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommon = ".\\Common";
constexpr const char* kPathKey = "strToolSetFilePath";
// Files beyond these sizes are no tool sets of this program.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;
constexpr size_t kMaxLine = 65536;
constexpr long long kMaxTools = 100000;

std::optional<long long> Number(const std::string& text) {
  long long n = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, n);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return n;
}

void Remember(const std::string& path) {
  common::SaveIniString(kCommon, kPathKey, common::ReplaceSpace(path).c_str());
}

// The folder and the proposed name of the file dialogs.
void StartPlaces(ui::FileDialogRequest& request) {
  std::string path = RememberedToolSetFile();
  if (path.empty()) path = common::GetUserCAMFolder("TOOLSETS");
  request.folder = common::GetPath(path);
  if (path != request.folder) request.initialName = path;
  // "WFC ToolSet (*.cts)|*.cts|Text File (*.txt)|*.txt||" as label and pattern pairs.
  std::vector<std::string> parts;
  std::stringstream filter(Text(57470));
  for (std::string part; std::getline(filter, part, '|');)
    if (!part.empty()) parts.push_back(part);
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    request.filters.emplace_back(parts[i], parts[i + 1]);
  request.defaultExtension = "cts";
}

// Whether nobody may write the file or folder (its permission bits, which hold for every
// user alike).
bool ReadOnly(const fs::path& p) {
  std::error_code ec;
  const auto perms = fs::status(p, ec).permissions();
  if (ec) return false;
  return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
         fs::perms::none;
}

}  // namespace

std::string RememberedToolSetFile() {
  return common::RestoreSpace(common::LoadIniText(kCommon, kPathKey));
}

bool ReadToolSetFile(const std::string& path, CCAMToolSetInfo& set, std::string& reason) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  if (size > kMaxFileSize) {
    reason = "the file is too large for a tool set";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    reason = "the file cannot be read";
    return false;
  }
  const std::string text = buffer.str();
  if (text.find('\0') != std::string::npos) {
    reason = "the file is no text file";
    return false;
  }
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start > kMaxLine) {
      reason = "a line of the file is longer than " + std::to_string(kMaxLine) + " characters";
      return false;
    }
    // A carriage return ends a line only just before its line feed; one inside a line could
    // not be written back.
    const size_t cr = std::string_view(text).substr(start, end - start).find('\r');
    if (cr != std::string_view::npos && start + cr + 1 < end) {
      reason = "a line of the file holds a carriage return inside it";
      return false;
    }
    start = end + 1;
  }
  // One parse of the text for every check (a lookup per key in the file would read it again
  // for each).
  const settings::IniText ini(text);
  const auto count = Number(ini.GetString("ToolSet", "ToolsCount"));
  if (!count) {
    reason = "the file holds no tool count";
    return false;
  }
  if (*count < 0 || *count > kMaxTools) {
    reason = "the tool count " + std::to_string(*count) + " is out of range";
    return false;
  }
  // Every tool section must be whole: its keys and each of its properties.
  for (long long i = 1; i <= *count; ++i) {
    const std::string section = "ToolSet_Tool_" + std::to_string(i);
    const auto props = Number(ini.GetString(section, "PropsCount"));
    const bool whole = !ini.GetString(section, "DBToolID").empty() && props && *props >= 0 &&
                       (*props == 0 || !ini.GetString(section, "P" + std::to_string(*props)).empty());
    if (!whole) {
      reason = "tool " + std::to_string(i) + " of " + std::to_string(*count) +
               " is missing or cut short";
      return false;
    }
  }
  auto read = NewToolSetRecord();
  if (!read.ReadToolSet(path, nullptr) || static_cast<long long>(read.tools.size()) != *count) {
    reason = "the file is damaged";
    return false;
  }
  // Only a whole set replaces the tools.
  set.tools = std::move(read.tools);
  set.PartName = read.PartName;
  set.file = path;
  set.drawingUnits = read.drawingUnits;
  return true;
}

bool WriteToolSetFile(const std::string& path, CCAMToolSetInfo& set, std::string& reason) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    reason = "the folder does not exist";
    return false;
  }
  if (ReadOnly(folder)) {
    reason = "the folder is read-only";
    return false;
  }
  if (fs::exists(target, ec) && ReadOnly(target)) {
    reason = "the file is read-only";
    return false;
  }
  set.drawingUnits = GetStoreUnitsSystem();
  const std::string before = set.file;
  if (!set.WriteToolSet(path, nullptr, 1, 1)) {
    set.file = before;
    reason = "the file could not be written";
    return false;
  }
  return true;
}

namespace {

// Reads a chosen tool set. A damaged tool set of the user's falls back to the shipped one
// of the same name; `message` then names both files (it is empty after a clean read).
bool ReadWithFallback(const std::string& chosen, CCAMToolSetInfo& set, std::string& message) {
  std::string reason;
  if (ReadToolSetFile(chosen, set, reason)) return true;
  message = FormatResString(58402, chosen.c_str(), reason.c_str());
  const auto shipped = files::ShippedCounterpart(chosen);
  if (!shipped) return false;
  if (!ReadToolSetFile(shipped->string(), set, reason)) {
    message += "\n" + FormatResString(58402, shipped->c_str(), reason.c_str());
    return false;
  }
  message += "\nThe shipped tool set \"" + shipped->string() + "\" is used instead.";
  return true;
}

}  // namespace

void CToolSetPage::LoadFromFile() {
  ui::FileDialogRequest request;
  StartPlaces(request);
  if (auto chosen = ui::AskOpenFile(request)) {
    std::string message;
    const bool read = ReadWithFallback(*chosen, m_ToolSet, message);
    if (!message.empty()) ShowMessage(message);
    if (read) {
      FillList();
      if (List()->GetItemCount() > 0) SelectRow(0);
      Remember(*chosen);
    }
  }
  common::FindControl(this, toolset::kClear)->setEnabled(List()->GetItemCount() > 0);
}

void CToolSetPage::SaveToFile() {
  ui::FileDialogRequest request;
  request.save = true;
  request.confirmOverwrite = true;
  StartPlaces(request);
  auto chosen = ui::AskSaveFile(request);
  if (!chosen) return;
  std::string reason;
  if (WriteToolSetFile(*chosen, m_ToolSet, reason))
    Remember(*chosen);
  else
    ShowMessage(FormatResString(58403, chosen->c_str(), reason.c_str()));
}

}  // namespace opdialogs
