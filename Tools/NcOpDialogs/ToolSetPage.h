#pragma once
// The "- Tools Setup -" page of the CAM setup sheet and the single-page Tool Set Setup: the
// job's tools in an editable list, their load and unload sequences, the feed and speed
// calculator, a window with every property of the selected tool, tools added from the tool
// database, tool-set files and printing. The page edits its own record; the job's tool set
// changes only when the sheet is finished.
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "FocusRedirector.h"
#include "Glossary.h"
#include "SetupPage.h"
#include "ToolSetRecords.h"

class QComboBox;
class QPrinter;
class QTreeWidget;

namespace common {
class CEditListCtrl;
}

namespace opdialogs {

class CMachinePage;
class CToolSetPage;

// Control ids of the page and its windows.
namespace toolset {
inline constexpr int kList = 1007, kAdd = 32789, kDelete = 32790, kClear = 1152, kCalculator = 331,
                     kProperties = 335, kToolLoad = 391, kToolUnload = 392, kLoadFile = 208,
                     kSaveFile = 209, kPrintSummary = 210, kPrintDetails = 211, kDescription = 232,
                     kPropertiesList = 1080, kRedirector = 352;
inline constexpr int kHelpId = 1054;
// The pictures of the four file and print buttons (208 to 211).
inline constexpr int kIconLoad = 202, kIconSave = 203, kIconPrintSummary = 207,
                     kIconPrintDetails = 206;
}  // namespace toolset

// The sort state shared by the page and the tools-set list window: column + 1 ascending,
// its negative descending, 0 unsorted.
int& ToolSortState();

// The window beside the sheet that lists every property of the selected tool.
class CToolPropertiesWnd : public QDialog {
  Q_OBJECT
 public:
  explicit CToolPropertiesWnd(QWidget* parent);
  // Shows a tool's properties (null: none).
  void ShowTool(const CCAMToolInfo* tool);
  QTreeWidget* List() const { return list_; }
  // Out of sight after the list: Tab from the list goes on to the window it names.
  common::CFocusRedirector* Redirector() const { return redirector_; }

 protected:
  void reject() override {}
  void accept() override {}

 private:
  QTreeWidget* list_;
  common::CFocusRedirector* redirector_;
  common::CGlossary glossary_;
};

// The small window beside the page's list that collects the tools picked in the tool
// database while its selection runs. The selection talks to it by commands:
//   1111 with a store tool: the tool is appended (numbered after the largest when it has
//        no number); 1
//   2222 with the address of an integer: the integer becomes the largest tool number; 1
//   3333 with a tool number: 1 when no tool has it, else 0
//   4444 with any non-zero value: 1
// Any of them without its argument (0), and every other code, gets the default handling
// (no answer).
class CToolsSetListDlg : public QDialog, public common::IEditListOwner {
  Q_OBJECT
 public:
  struct Argument {
    std::shared_ptr<jobstore::CAMTool> tool;
    int32_t* number = nullptr;
    int64_t value = 0;
  };
  explicit CToolsSetListDlg(QWidget* parent);
  ~CToolsSetListDlg() override;
  std::optional<long> OnCommand(int32_t code, const Argument& argument);
  // The handle the selection is given (0 when the window could not be registered).
  int64_t Handle() const { return handle_; }
  common::CEditListCtrl* List() const { return list_; }
  void Fill();
  void DeleteSelected();
  void ClearTools();

  CCAMToolSetInfo m_ToolSet = NewToolSetRecord();

  common::DWORD GetSubItemType(const common::EditListRecord& record) override;
  long EndEditItem(const common::EditListRecord& record, const std::string* text) override;
  // Enter: the number of the selected tool is edited.
  void OnOK();

 protected:
  void reject() override {}
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EnableButtons();
  common::CEditListCtrl* list_;
  int64_t handle_ = 0;
};

class CToolSetPage : public CSetupPage, public common::IEditListOwner {
  Q_OBJECT
 public:
  explicit CToolSetPage(QWidget* parent = nullptr);
  ~CToolSetPage() override;
  std::string Caption() const override;
  int HelpId() const override { return toolset::kHelpId; }
  void OnInitDialog() override;
  bool OnSetActive() override;

  CCAMToolSetInfo m_ToolSet = NewToolSetRecord();
  std::string m_strCNCControl;
  int32_t m_nLatheMode = 0;
  CMachinePage* m_pMachinePage = nullptr;
  // The Part page's material key, hardness and blank width (all three or none).
  const std::string* m_pMaterial = nullptr;
  const double* m_pHardness = nullptr;
  const double* m_pBlankWidth = nullptr;
  std::vector<std::string> m_ColumnProps;
  std::vector<std::string> m_ReadOnlyProps;
  std::vector<std::string> m_SequenceNames;
  bool m_bProperties = false;

  common::CEditListCtrl* List() const { return list_; }
  CToolPropertiesWnd* PropertiesWindow() const { return properties_; }
  // Out of sight, last in the page's tab order: passes the focus on to the properties window.
  common::CFocusRedirector* Redirector() const { return redirector_; }
  // The tool of the selected row, or null.
  CCAMToolInfo* SelectedTool() const;
  void BuildColumns();
  void FillList();
  // Rewrites a row's property cells from its tool.
  void FillRowValues(int row);
  void SelectRow(int row);
  void SelectionChanged();
  void DeleteSelected();
  void ClearTools();
  void RefreshSequences(bool forced);
  void SequenceChosen(bool load);
  void SortByColumn(int column);
  void RunCalculator();
  void ShowProperties(bool show);
  void PlaceProperties();
  // Saves the column widths under "ToolsSetup", as closing the page does.
  void SaveColumnWidths();
  // The tool-set file buttons: the file dialog, then the read or the write. A file that
  // cannot be read or written gives one message and changes nothing.
  void LoadFromFile();
  void SaveToFile();
  // The print buttons: a summary, or every tool with its properties.
  void Print(bool details);
  // "&Add...": the tool database's selection with the job's part and machine values; the
  // tools picked there join the list.
  void AddTools();
  // The tools-set list window while the selection runs (null otherwise).
  CToolsSetListDlg* ToolsSetList() const { return toolsSetList_; }

  // The cell editors and their ends.
  common::DWORD GetSubItemType(const common::EditListRecord& record) override;
  long EndEditItem(const common::EditListRecord& record, const std::string* text) override;

 protected:
  void hideEvent(QHideEvent*) override;
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupLayout();
  void EnableButtons();
  void UpdateSequenceLists(CCAMToolInfo* tool);
  common::CEditListCtrl* list_ = nullptr;
  common::CFocusRedirector* redirector_ = nullptr;
  QComboBox* load_ = nullptr;
  QComboBox* unload_ = nullptr;
  QPointer<CToolPropertiesWnd> properties_;
  QPointer<CToolsSetListDlg> toolsSetList_;
  common::CGlossary glossary_;
  bool initialised_ = false;
};

// Loads the page from a tool set: its tools, the Machine page, the machine and its kind.
bool LoadToolSetPage(const ToolSetPtr& toolSet, CToolSetPage* page, CMachinePage* machine);
// Writes the page's tools into the tool set; false when a tool could not be made (the set
// is then unchanged).
bool SaveToolSetPage(const ToolSetPtr& toolSet, CToolSetPage* page);

// A typed tool number: a free one becomes the tool's (and its "ToolNumber" property's), a
// taken one is refused with a message; the cell shows the tool's number again.
void RenumberTool(common::CEditListCtrl* list, int row, CCAMToolSetInfo& set, CCAMToolInfo& tool,
                  const std::string& text);

// Texts of the page.
void RegisterToolSetTexts();
// The picture of a file or print button (toolset::kIconLoad ...); null for another id.
QIcon ToolSetButtonIcon(int id);

// The last tool-set file the page loaded or saved (blanks restored), or "" when none.
std::string RememberedToolSetFile();
// Writes the set as the file in the job's units, in one step; false with the reason (the file stays as it was).
bool WriteToolSetFile(const std::string& path, CCAMToolSetInfo& set, std::string& reason);

// How the page asks for a printer: the dialog fills the printer (its page range too) and
// answers false when cancelled. Tests install one that chooses a PDF file; the previous
// seam is answered.
using PrintDialogSeam = std::function<bool(QPrinter& printer, QWidget* parent)>;
PrintDialogSeam SetPrintDialogSeam(PrintDialogSeam seam);

}  // namespace opdialogs
