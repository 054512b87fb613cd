// Export and import of tool tables in the tool store (see SelToolDlg.h).
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "ComError.h"
#include "FileDialogs.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "SelToolDlg.h"

namespace nctooldbui {

namespace fs = std::filesystem;
using com::Variant;
using namespace selid;

namespace {

// Builds the request that the export and import dialogs share. The filter text is cut at each bar,
// and the pieces are taken in pairs: "A|*.tdb|B|*.*||" gives A, *.tdb, B, *.* and one empty piece,
// so two filters result and the odd last piece is left over.
ui::FileDialogRequest TdbRequest(bool save, int32_t title) {
  ui::FileDialogRequest r;
  r.save = save;
  r.title = ToolDbUiString(title);
  r.defaultExtension = "tdb";
  // "label|pattern|label|pattern||"
  const std::string filter = ToolDbUiString(kStrTdbFilter);
  std::vector<std::string> parts;
  size_t start = 0;
  // Only text that ends in a bar becomes a piece, so the filter string has to close with one or
  // its last pattern is lost.
  for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].empty()) r.filters.emplace_back(parts[i], parts[i + 1]);
  // Only saving can replace a file, so only then does the dialog ask before overwriting.
  r.confirmOverwrite = save;
  return r;
}

void Show(const std::string& text, uint32_t icon) {
  ui::MessageBox(ui::MessageBoxRequest::FromStyle(text, ToolDbUiString(kStrApplicationTitle),
                                                  ui::MB_OK | icon));
}

}  // namespace

// An id of 0 marks a separator, so no command may use that id. ShowExportImportMenu passes the
// other ids unchanged to RunCommand.
std::vector<std::pair<int, std::string>> CSelToolDlg::ExportImportMenuItems() const {
  return {{kCmdExportTable, "Export selected table..."},
          {kCmdExportAll, "Export all tools..."},
          {0, ""},
          {kCmdImportTable, "Import exported tool's table into Tool Store..."},
          {kCmdImportFolder, "Import exported tool's data base into Tool Store..."}};
}

void CSelToolDlg::ShowExportImportMenu(const QPoint& global) {
  QMenu menu(this);
  for (const auto& [id, text] : ExportImportMenuItems()) {
    if (!id) {
      menu.addSeparator();
      continue;
    }
    // The id is copied into the handler because the action fires inside menu.exec, when the loop
    // variable no longer exists.
    connect(menu.addAction(QString::fromStdString(text)), &QAction::triggered, this,
            [this, id = id] { RunCommand(id); });
  }
  // Blocks until the menu closes, which is why the menu and its actions can live on the stack.
  menu.exec(global);
}

void CSelToolDlg::OnExportTable() {
  const ToolTreeNode* node = SelectedNode();
  if (!node) return;
  ui::FileDialogRequest request = TdbRequest(true, kStrExportTitle);
  // Only the proposed file name is cut to 259 characters; the export below still uses the full
  // table name.
  request.initialName = node->table.substr(0, 259);
  auto file = ui::AskSaveFile(request);
  if (!file || !m_pDb) return;
  // The full path: the dialog does not change the current folder.
  try {
    m_pDb->ExportToolRecordsToFile(node->table, *file, 0);
  } catch (const com::ComError& e) {
    Show(lingo::FormatLangString(kComponent, kStrExportFailed, node->table, *file, e.Description()),
         ui::MB_ICONSTOP);
  }
}

// Writes one .tdb file per table into a new, time-stamped folder under the chosen one. A table
// that fails does not stop the others: its cause is collected, and one message at the end shows
// them all. A run without failures ends silently.
void CSelToolDlg::OnExportAllTables() {
  if (!m_pDb || !m_askFolder) return;
  const std::string chosen = m_askFolder(ToolDbUiString(kStrExportFolderTitle));
  if (chosen.empty()) return;
  Variant types;
  try {
    m_pDb->GetToolTypes(types);
  } catch (const com::ComError& e) {
    // Nothing is exported, and no empty folder is left to look like an export.
    Show("The tool tables cannot be listed: " + e.Description(), ui::MB_ICONSTOP);
    return;
  }
  // The clock is a member function object, so the folder name depends on whatever time source the
  // dialog was given.
  const std::tm now = m_localTime();
  char stamp[32];
  // The stamp always has fixed-width fields, 19 characters for a four-digit year, so it fits the
  // buffer with its terminator and folders sort by time.
  std::strftime(stamp, sizeof stamp, "%Y_%m_%d_%H_%M_%S", &now);
  // Two runs within one second get folders of their own.
  const fs::path base = fs::path(chosen) / (std::string("WFCTools_") + stamp);
  fs::path folder = base;
  std::error_code ec;
  // A taken name gets a number starting at 2: base, then base_2, then base_3. An error while
  // checking counts as "does not exist" and ends the loop, leaving create_directories to report
  // the problem.
  for (int n = 2; fs::exists(folder, ec); ++n) folder = base.string() + "_" + std::to_string(n);
  // create_directories also returns false, without an error, when the folder already exists, so
  // both results are tested: the export goes only into a folder made by this run.
  if (!fs::create_directories(folder, ec) || ec) {
    Show(lingo::FormatLangString(kComponent, kStrFolderNotMade, folder.string()), ui::MB_ICONSTOP);
    return;
  }
  std::vector<std::string> failures;
  if (const auto* e = ArrayElements(types))
    for (size_t i = 0; i + 2 < e->size(); i += 3) {
      // The type list is flat, three entries to a tool type, with the table name third. Seven
      // entries would give the tables at indexes 2 and 5, and the incomplete last group is
      // ignored.
      const std::string table = (*e)[i + 2].ToString();
      const std::string file = (folder / (table + ".tdb")).string();
      try {
        m_pDb->ExportToolRecordsToFile(table, file, 0);
      } catch (const com::ComError& err) {
        failures.push_back(
            lingo::FormatLangString(kComponent, kStrExportFailed, table, file, err.Description()));
      }
    }
  if (!failures.empty()) {
    std::string text;
    for (const auto& f : failures) text += (text.empty() ? "" : "\n") + f;
    Show(text, ui::MB_ICONSTOP);
  }
}

// Imports one file and appends its outcome to the report, so that a folder import can gather many
// files in one text. The callers check m_pDb first, as it is used here unchecked. Rows the
// database skipped are listed but still count as success; false means that the call itself threw.
bool CSelToolDlg::ImportFile(const std::string& file, std::string& report) {
  try {
    const nctooldb::ImportReport r = m_pDb->ImportToolRecordsFromFile(file, 0);
    if (!report.empty()) report += "\n";
    report += lingo::FormatLangString(kComponent, kStrImportReport, r.table, r.added, r.duplicates,
                                      static_cast<int>(r.skipped.size()));
    for (const auto& [line, reason] : r.skipped)
      report += "\n" + lingo::FormatLangString(kComponent, kStrImportSkipped, line, reason);
    return true;
  } catch (const com::ComError& e) {
    if (!report.empty()) report += "\n";
    report += lingo::FormatLangString(kComponent, kStrImportFailed, file, e.Description());
    return false;
  }
}

void CSelToolDlg::OnImportTable() {
  auto file = ui::AskOpenFile(TdbRequest(false, kStrImportTitle));
  // Some node must be selected, but the selection does not choose the target: the database gets
  // only the file, and the report names the table it returns.
  if (!file || !m_pDb || !SelectedNode()) return;
  std::string report;
  const bool ok = ImportFile(*file, report);
  OnToolTableChanged(false);
  Show(report, ok ? ui::MB_ICONINFORMATION : ui::MB_ICONSTOP);
}

void CSelToolDlg::OnImportFolder() {
  if (!m_pDb || !m_askFolder) return;
  const std::string chosen = m_askFolder(ToolDbUiString(kStrImportFolderTitle));
  if (chosen.empty()) return;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(chosen, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".tdb") files.push_back(it->path());
  // Directory iteration has no specified order; sorting makes the import order, and with it the
  // report, repeatable.
  std::sort(files.begin(), files.end());
  std::string report;
  bool ok = true;
  // ImportFile stands left of && on purpose: with the operands swapped, the first failure would
  // short-circuit and leave the remaining files unimported.
  for (const auto& f : files) ok = ImportFile(f.string(), report) && ok;
  // Runs even when a file failed, because the files before or after it may have added tools.
  OnToolTableChanged(false);
  // A folder without .tdb files leaves the report empty, and then no message appears.
  if (!report.empty()) Show(report, ok ? ui::MB_ICONINFORMATION : ui::MB_ICONSTOP);
}

}  // namespace nctooldbui
