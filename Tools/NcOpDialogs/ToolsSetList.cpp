// "&Add..." of the Tools Setup page: the tool database's selection, the machine and part
// values handed to it, and the tools-set list window that collects the picked tools.
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Application.h"
#include "AsciiText.h"
#include "CamFolders.h"
#include "EditListCtrl.h"
#include "NcPostApi.h"
#include "NcToolDbUiObj.h"
#include "ObjectFactory.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "Paths.h"
#include "SetupPages.h"
#include "SetupSheet.h"
#include "ToolSetListWindow.h"
#include "ToolSetPage.h"

namespace opdialogs {

namespace {

// A factor as the Machine page holds it, in whole percent; 1.0 when not above 0.
double Factor(const com::Variant& v) {
  // Text or an empty value falls back to 0 and so ends as 1.0. The 1e-9 offsets binary rounding
  // before the floor: 0.29 * 100 comes out just under 29 and would drop to 0.28 without it, while
  // 0.296 still gives 0.29.
  const double f = ValueAsDouble(v, 0);
  if (f <= 0) return 1.0;
  return std::floor(f * 100 + 1e-9) / 100;
}

void DropGraphic(const host::GraphicPtr& g) {
  DropScratchGraphic(g);
}

}  // namespace

// ---------------------------------------------------------------- the tools-set list window

CToolsSetListDlg::CToolsSetListDlg(QWidget* parent) : QDialog(parent, Qt::Widget) {
  // With the Qt::Widget flag the dialog is a plain child laid inside its parent, not a window of
  // its own, so AddTools positions it in the page's coordinates.
  setObjectName("3017");
  list_ = new common::CEditListCtrl(this);
  common::SetControlId(list_, toolset::kList);
  list_->SetOwner(this);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->header()->setMinimumSectionSize(1);
  // The first column is the tools' description, as on the page.
  list_->setHeaderLabels(
      {QString::fromStdString(Text(57512)), QString::fromStdString(Text(57513))});
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->addWidget(list_, 0, 0, 1, 2);
  auto* clear = MakeButton(this, toolset::kClear, "&Clear");
  auto* del = MakeButton(this, toolset::kDelete, "&Delete");
  grid->addWidget(clear, 1, 0);
  grid->addWidget(del, 1, 1);
  connect(clear, &QPushButton::clicked, this, [this] { ClearTools(); });
  connect(del, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // The state is the column number counted from 1, with the sign as direction; counting from 1
    // lets column 0 carry a sign too. A first click on column 1 stores 2 (ascending), the next -2
    // (descending), and a click on column 0 then stores 1.
    int& state = ToolSortState();
    state = std::abs(state) == column + 1 ? -state : column + 1;
    const bool descending = state < 0;
    // The records are sorted, not the rows, because a row's item data is an index into this
    // vector. Tools that compare equal keep their present order.
    std::stable_sort(m_ToolSet.tools.begin(), m_ToolSet.tools.end(),
                     [&](const auto& a, const auto& b) {
                       int c = 0;
                       if (column == 0) {
                         // Names compare without regard to ASCII case; the result is cut to -1, 0
                         // or 1 so that both columns share the final test.
                         const int x = com::LowerAscii(a->Name).compare(com::LowerAscii(b->Name));
                         c = x < 0 ? -1 : x > 0 ? 1 : 0;
                       } else if (column == 1) {
                         c = a->ToolPlace < b->ToolPlace ? -1 : a->ToolPlace > b->ToolPlace ? 1 : 0;
                       }
                       // Descending swaps the test instead of negating it: equal tools must give
                       // false both ways, since stable_sort needs a strict ordering.
                       return descending ? c > 0 : c < 0;
                     });
    // The rows still hold the indexes from before the sort, so they are rebuilt at once.
    Fill();
  });
  // The callback captures this window, so the registration must not outlive it; the destructor
  // ends it through handle_.
  handle_ = nctooldbui::RegisterToolSetListWindow(
      this, [this](int32_t code, const std::shared_ptr<jobstore::CAMTool>& tool) {
        OnCommand(code, Argument{tool});
      });
}

void CToolsSetListDlg::OnOK() {
  const int row = common::ListCtrl_GetFirstSelectedItem(list_);
  // Opens the tool number cell, the one column whose text EndEditItem accepts. Without a selected
  // row nothing happens.
  if (row >= 0) list_->EditSubItem(row, 1);
}

void CToolsSetListDlg::keyPressEvent(QKeyEvent* event) {
  // Enter edits the selected tool's number rather than closing anything.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // The keypad's Enter carries KeypadModifier, which the test masks out. Enter with Ctrl, Shift
    // or Alt, and other keys such as Escape, go on to QDialog.
    OnOK();
    return;
  }
  QDialog::keyPressEvent(event);
}

CToolsSetListDlg::~CToolsSetListDlg() {
  if (handle_) nctooldbui::UnregisterToolSetListWindow(handle_);
}

// Rebuilds the rows from m_ToolSet. Call it after anything that removes or reorders records, or
// the item data points at the wrong tools.
void CToolsSetListDlg::Fill() {
  FillToolsList(list_, &m_ToolSet);
  common::FitColumnsToContents(list_);
  EnableButtons();
}

void CToolsSetListDlg::EnableButtons() {
  common::FindControl(this, toolset::kClear)->setEnabled(list_->GetItemCount() > 0);
  common::FindControl(this, toolset::kDelete)
      ->setEnabled(common::ListCtrl_GetFirstSelectedItem(list_) >= 0);
}

void CToolsSetListDlg::DeleteSelected() {
  const int r = common::ListCtrl_GetFirstSelectedItem(list_);
  if (r < 0) return;
  // The record is found through the item data, not the row number, and the index is checked before
  // the erase. Erasing shifts the later records down by one, hence the full refill.
  const int d = RowData(list_, r);
  if (d >= 0 && d < static_cast<int>(m_ToolSet.tools.size()))
    m_ToolSet.tools.erase(m_ToolSet.tools.begin() + d);
  Fill();
  // The selection stays at the same position, or moves to the new last row: deleting row 2 of
  // three rows selects row 1, deleting row 0 selects row 0 again.
  if (list_->GetItemCount() > 0)
    common::ListCtrl_SetSelectedItem(list_, std::min(r, list_->GetItemCount() - 1));
  // Fill set the buttons before a row was selected again, so Delete has to be enabled afterwards.
  EnableButtons();
}

void CToolsSetListDlg::ClearTools() {
  m_ToolSet.tools.clear();
  Fill();
}

// Serves the messages sent to the registered window. An empty optional means an unknown code or an
// unusable argument, which differs from 0, the answer of 3333 for a number already taken.
std::optional<long> CToolsSetListDlg::OnCommand(int32_t code, const Argument& argument) {
  switch (code) {
    case 1111: {
      if (!argument.tool) return std::nullopt;
      // The record is filled apart from the set, so a tool that cannot be read leaves both set and
      // list as they were.
      auto record = std::make_unique<CCAMToolInfo>();
      try {
        if (!ToolInfoFromStoreTool(record.get(), argument.tool)) return std::nullopt;
      } catch (const std::exception& e) {
        ReportFailure("The tool chosen in the database could not be read and was not added", e);
        return std::nullopt;
      }
      // A tool fresh from the database has no place yet (-1, or the store's 0).
      if (record->ToolPlace <= 0) record->ToolPlace = GetMaxToolNumber(&m_ToolSet) + 1;
      // The set owns the record from here on and `record` is empty, so the row is made from
      // back(). The place was settled above, for example 8 after tools 1 and 7; passing -1 keeps
      // it.
      m_ToolSet.tools.push_back(std::move(record));
      const int row = AddToolRow(list_, m_ToolSet.tools.back().get(), -1);
      // DeleteSelected and EndEditItem find the record by this index, so it must name the element
      // just appended.
      SetRowData(list_, row, static_cast<int>(m_ToolSet.tools.size()) - 1);
      EnableButtons();
      return 1;
    }
    case 2222:
      if (!argument.number) return std::nullopt;
      *argument.number = GetMaxToolNumber(&m_ToolSet);
      return 1;
    case 3333:
      if (argument.value == 0) return std::nullopt;
      // Checks against the window's own copy of the set, so tools picked earlier in the same
      // selection count as taken.
      return IsToolNumberFree(static_cast<int>(argument.value), &m_ToolSet) ? 1 : 0;
    case 4444:
      if (argument.value == 0) return std::nullopt;
      return 1;
    default:
      return std::nullopt;
  }
}

common::DWORD CToolsSetListDlg::GetSubItemType(const common::EditListRecord& record) {
  return common::CellKeyColumn(record.cellKey) == 1 ? 2 : 0;
}

long CToolsSetListDlg::EndEditItem(const common::EditListRecord& record, const std::string* text) {
  const int row = common::CellKeyRow(record.cellKey);
  const int index = RowData(list_, row);
  // The text pointer and the index are checked before use, since the index goes straight into the
  // vector.
  if (!text || common::CellKeyColumn(record.cellKey) != 1 || index < 0 ||
      index >= static_cast<int>(m_ToolSet.tools.size()))
    return 0;
  RenumberTool(list_, row, m_ToolSet, *m_ToolSet.tools[index], *text);
  return 0;
}

// ---------------------------------------------------------------- "&Add..."

void CToolSetPage::AddTools() {
  // Runs in a fixed order: open the database, show a list window over a copy of the set, gather
  // limits and job values, run the selection, then copy the window's set back and consider the
  // receiving tool. Failures in the database setup return before any tool object or window is
  // made.
  const std::string dbFile = files::ShippedCamFile("TOOLS/tools.db").string();
  std::shared_ptr<nctooldb::INcToolDbObj> database;
  std::shared_ptr<nctooldbui::INcToolDbUiObj> dialogs;
  try {
    database =
        com::ObjectFactory::Instance().CreateAs<nctooldb::INcToolDbObj>(nctooldb::kToolDbProgId);
    dialogs = com::ObjectFactory::Instance().CreateAs<nctooldbui::INcToolDbUiObj>(
        nctooldbui::kToolDbUiProgId);
    if (!database || !dialogs) throw com::ComError(com::E_NOINTERFACE, "not available");
    database->SetMdbFile(dbFile);
  } catch (const std::exception& e) {
    ShowMessage(FormatResString(58404, dbFile.c_str(), e.what()));
    return;
  }
  try {
    dialogs->SetNcToolDb(database);
  } catch (const com::ComError& e) {
    // The dialogs object is the process's one and refuses (E_FAIL) a database after its
    // first: it keeps the shipped database it was given at the first Add. Any other
    // refusal would leave it browsing no database the user named: nothing is added.
    if (e.Hr() != com::E_FAIL) {
      ShowMessage(FormatResString(58404, dbFile.c_str(), com::CauseText(e).c_str()));
      return;
    }
  }
  // The receiving tool, and the part and tool set made only to read their defaults, are
  // deleted again: the drawing keeps its mark, so Cancel of the sheet leaves nothing to save.
  const host::KeepModifiedMark answering(host::Application::Instance()->ActiveDrawing());
  // Made after `answering` and dropped at the end of the function, so both changes to the drawing
  // fall within that object's lifetime.
  ToolPtr receiving = CreateToolObject();

  auto* window = new CToolsSetListDlg(this);
  toolsSetList_ = window;
  // Picks, deletions and renumbering act on this deep copy; the page's own set changes only when
  // the copy is taken back after the selection.
  CopyToolSetInfo(&window->m_ToolSet, &m_ToolSet);
  const QRect list = List()->geometry();
  // Covers the left half of the page's list and overlaps it by 5 pixels: a list at (10, 20) sized
  // 300 x 200 gives a window at (5, 15) sized 150 x 210.
  window->setGeometry(list.left() - 5, list.top() - 5, list.width() / 2, list.height() + 10);
  window->Fill();

  // The machine's limits: the Machine page's machine, else the tool set's, else the default.
  auto store = CreateJobStore();
  ToolSetPtr current = store ? JobStoreGetToolSet(store) : nullptr;
  std::string machine = m_pMachinePage ? m_pMachinePage->m_strMachine : std::string();
  if (machine.empty() && current) {
    com::Variant v;
    GetToolSetProperty(current, "CAM_CNCControl", v);
    machine = ValueAsText(v);
  }
  if (machine.empty()) machine = GetCNCControlName();
  // The largest double stands for no limit. It is also the fallback of the reads below, so a
  // property that is missing or no number restricts nothing.
  double maxFeed = std::numeric_limits<double>::max(), maxZFeed = maxFeed, maxSpeed = maxFeed;
  // The name becomes part of a file path, so it is checked first; a refused name opens nothing and
  // the limits stay unlimited.
  if (IsSafeCodeSystemName(machine)) {
    CGCodeSystem* system = nullptr;
    try {
      system = gcGCodeSystemCreate(gcCodeSystemPath(machine).string());
    } catch (const std::exception& e) {
      // A code system that cannot be read sets no limits: the database offers every tool,
      // and the user reads why.
      system = nullptr;
      ReportFailure("The code system \"" + machine + "\" could not be opened", e);
    }
    if (system) {
      maxFeed = ValueAsDouble(gcGetGCodeSystemProperty(system, "@FeedXYMax"), maxFeed);
      maxZFeed = ValueAsDouble(gcGetGCodeSystemProperty(system, "@FeedZMax"), maxZFeed);
      maxSpeed = ValueAsDouble(gcGetGCodeSystemProperty(system, "@SpeedMax"), maxSpeed);
      gcGCodeSystemRelease(system);
    }
  }

  // The part and machine values.
  std::optional<std::string> material;
  // The -1 values reach the selection unchanged when the sheet has no page that supplies them;
  // likewise `material` stays unset and is passed as null.
  double hardness = -1, speedFactor = -1, feedFactor = -1, zFeedFactor = -1;
  double width = std::numeric_limits<double>::max();
  int32_t jobKind = 0;
  bool kindKnown = false;
  CSetupSheet* sheet = Sheet();
  com::Variant v;
  // Without a sheet of several pages the values come from the job store; otherwise they come from
  // the pages' members, which hold what the sheet currently shows.
  if (!sheet || sheet->PageCount() < 2) {
    GetStoreProperty(store, "CAM_CNCControlKind", v);
    jobKind = static_cast<int32_t>(ValueAsDouble(v, 0));
    kindKnown = true;
    PartPtr part = store ? JobStoreGetSelectedPart(store) : nullptr;
    const bool newPart = !part;
    if (newPart) part = CreatePartObject();
    if (part) {
      GetPartProperty(part, "CAM_Material", v);
      material = ValueAsText(v);
      GetPartProperty(part, "CAM_Hardness", v);
      hardness = ValueAsDouble(v, 0);
      GetPartProperty(part, "CAM_PartBlankBodyWidth", v);
      width = ValueAsDouble(v, width);
      // The part made only to read its defaults leaves nothing behind.
      if (newPart) DropGraphic(part->GetGraphic());
    }
    ToolSetPtr set = current;
    const bool newSet = !set;
    if (newSet) set = CreateToolSetObject();
    GetToolSetProperty(set, "CAM_SpeedFactor", v);
    speedFactor = Factor(v);
    GetToolSetProperty(set, "CAM_FeedFactor", v);
    feedFactor = Factor(v);
    GetToolSetProperty(set, "CAM_ZFeedFactor", v);
    zFeedFactor = Factor(v);
    if (newSet && set) DropGraphic(set->GetGraphic());
  } else {
    CMachinePage* machinePage = nullptr;
    // The loop ends at this page, so only pages placed before it contribute values.
    for (int i = 0; i < sheet->PageCount() && sheet->Page(i) != this; ++i) {
      CSetupPage* page = sheet->Page(i);
      if (auto* part = dynamic_cast<CPartPage*>(page)) {
        material = part->m_strMaterial;
        hardness = part->m_dHardness;
        width = part->m_dBlankWidth;
      } else if (auto* m = dynamic_cast<CMachinePage*>(page)) {
        machinePage = m;
        // The page holds percentages and the selection takes factors: 80 becomes 0.8, the same
        // scale that Factor returns.
        speedFactor = m->m_dSpeedOverride / 100;
        feedFactor = m->m_dXYFeedOverride / 100;
        zFeedFactor = m->m_dZFeedOverride / 100;
      } else if (auto* general = dynamic_cast<CGeneralPage*>(page)) {
        jobKind = general->m_nJobKind;
        kindKnown = true;
      }
    }
    // Without a General page the job kind is the machine's.
    if (!kindKnown && machinePage) {
      jobKind = machinePage->m_nControlKind;
      kindKnown = true;
    }
    // Last resort for the job kind, after the General page and the Machine page.
    if (!kindKnown) {
      GetStoreProperty(store, "CAM_CNCControlKind", v);
      jobKind = static_cast<int32_t>(ValueAsDouble(v, 0));
    }
  }
  // Only kind 1 asks for lathe tools; every other value, including the fallback 0, asks for mill
  // tools.
  const std::string query = jobKind == 1 ? "Q_LATHE_TOOLTYPES" : "Q_MILL_TOOLTYPES";

  if (sheet) sheet->SetLocked(true);
  try {
    // While this call runs, picked tools reach the window through its registered callback and
    // collect in window->m_ToolSet. An exception is reported but does not return, so the sheet is
    // unlocked and tools collected so far are still taken over.
    dialogs->RunToolSelection(current, receiving, window->Handle(), 0,
                              material ? &*material : nullptr, hardness, speedFactor, feedFactor,
                              zFeedFactor, maxFeed, maxZFeed, maxSpeed, &query, width);
  } catch (const std::exception& e) {
    ShowMessage(FormatResString(58404, dbFile.c_str(), e.what()));
  }
  if (sheet) sheet->SetLocked(false);
  current.reset();
  window->hide();

  // The window's set is read only while toolsSetList_ still holds the window.
  if (receiving && toolsSetList_) {
    m_ToolSet.tools.clear();
    // This deep copy must come before the window is deleted, because the window's set owns its
    // records.
    CopyToolSetInfo(&m_ToolSet, &window->m_ToolSet);
    FillList();
    if (List()->GetItemCount() > 0) SelectRow(List()->GetItemCount() - 1);
    load_->setEnabled(List()->GetItemCount() > 0);
    unload_->setEnabled(List()->GetItemCount() > 0);
  }
  // As a child of the page the window would otherwise live as long as the page does; deleting it
  // also ends its registration.
  delete toolsSetList_.data();

  // Compared with the receiving tool's ID so that a tool already collected last is not added
  // twice: with 12 last, an answer of 12 is skipped and 15 is appended. For an empty set the 0
  // also rules out a receiving tool without a database ID.
  const int32_t last = m_ToolSet.tools.empty() ? 0 : m_ToolSet.tools.back()->DBToolID;
  if (receiving) {
    com::Variant id = receiving->GetPropByName("CAM_ToolDBID");
    std::string name;
    try {
      name = receiving->Name();
    } catch (const std::exception& e) {
      // A tool whose name cannot be read is not taken over, as one with no database ID.
      ReportFailure("The tool chosen in the database could not be read and was not added", e);
    }
    if (static_cast<int32_t>(ValueAsDouble(id, 0)) != last && !name.empty()) {
      auto record = std::make_unique<CCAMToolInfo>();
      try {
        ToolInfoFromStoreTool(record.get(), receiving);
        // -1 marks a tool without a number, so the receiving tool's own number is not carried into
        // the set.
        record->ToolPlace = -1;
        m_ToolSet.tools.push_back(std::move(record));
        FillList();
        SelectRow(List()->GetItemCount() - 1);
      } catch (const std::exception& e) {
        ReportFailure("The tool chosen in the database could not be read and was not added", e);
      }
    }
    // The receiving tool was only the selection's answer.
    DropGraphic(receiving->GetGraphic());
  }
}

}  // namespace opdialogs
