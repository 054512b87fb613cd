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

}  // namespace

std::string RememberedToolSetFile() {
  return common::RestoreSpace(common::LoadIniText(kCommon, kPathKey));
}

bool WriteToolSetFile(const std::string& path, CCAMToolSetInfo& set, std::string& reason) {
  return WriteToolSetFileInUnits(path, set, GetStoreUnitsSystem(), reason);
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
