// The Tools Setup page (see ToolSetPage.h).
#include "ToolSetPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "Application.h"
#include "AsciiText.h"
#include "ControlsSettings.h"
#include "EditListCtrl.h"
#include "NcPostApi.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "SetupPages.h"
#include "SetupSheet.h"

namespace opdialogs {

namespace {

// BuildColumns loads the saved column widths under this name and SaveColumnWidths stores them
// under it, so both must keep using the same one.
constexpr const char* kSettingsSection = "ToolsSetup";

// clang-format off
const lingo::Entry kToolSetTexts[] = {
    {57406, "Please enter correct value."},
    {57466, "Load From File..."}, {57467, "Save To File..."},
    {57468, "Print Summary..."}, {57469, "Print Details..."},
    {57470, "WFC ToolSet (*.cts)|*.cts|Text File (*.txt)|*.txt||"},
    {57510, "Property"}, {57511, "Value"}, {57512, "Description"}, {57513, "T#"},
    {57517, "Diameter"}, {57518, "Top Dia."}, {57519, "Btm. Dia."}, {57520, "Material"},
    {57521, "Speed"}, {57522, "XYFeed"}, {57523, "ZFeed"}, {57524, "Stepover"},
    {57525, "Rough"}, {57526, "Finish"}, {57527, "Feed"}, {57528, "Details:"},
    {57529, "Current Tools Magazine"},
    {58400, "- Tools Setup -"},
    {58401, "The tools of this set were chosen for another kind of machine. Remove them?"},
    {58402, "The tool set file \"%s\" could not be read: %s"},
    {58403, "The tool set file \"%s\" could not be written: %s"},
    {58404, "The tool database \"%s\" could not be opened: %s"},
    {58405, "Tool Properties"},
    {58406, "The printer could not be started."},
};
// clang-format on

struct Column {
  // The ID of the column's heading, resolved through Text() when the columns are built.
  int title;
  // The name handed to FindProp to get the cell's value from a tool.
  const char* property;
};
// The order here is the order on screen. Entry k stands in list column k + 2, because the
// description and T# come first: "Speed" is entry 4 and so column 6.
const Column kMillColumns[] = {{57517, "Diameter"},
                               {57518, "CAM_ToolTopDiameter"},
                               {57519, "CAM_ToolBottomDiameter"},
                               {57520, "CAM_Material"},
                               {57521, "Speed"},
                               {57522, "Feed"},
                               {57523, "CAM_ToolSecondFeed"},
                               {57524, "CAM_ToolStepoverOffset"},
                               {57525, "CAM_ToolRoughOffset"},
                               {57526, "CAM_ToolFinishOffset"}};
// A lathe set shows no diameters and no second feed. Its "Feed" property is the same one as in the
// mill table, only under the heading 57527 instead of 57522.
const Column kLatheColumns[] = {{57520, "CAM_Material"},
                                {57521, "Speed"},
                                {57527, "Feed"},
                                {57524, "CAM_ToolStepoverOffset"},
                                {57525, "CAM_ToolRoughOffset"},
                                {57526, "CAM_ToolFinishOffset"}};
// These are property names, not headings. GetSubItemType compares them with the property of the
// clicked column and refuses the edit on a match.
const char* const kReadOnly[] = {"Material",
                                 "Diameter",
                                 "Large_Diameter",
                                 "CAM_ToolTopDiameter",
                                 "CAM_ToolBottomDiameter",
                                 "Cut_Diameter",
                                 "Cutter_Diameter",
                                 "Flutes_#",
                                 "Teeth_#",
                                 "CAM_Material"};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Brings the result of compare, of which only the sign is defined, to exactly -1, 0 or 1.
int CompareNoCase(std::string_view a, std::string_view b) {
  const int c = com::LowerAscii(a).compare(com::LowerAscii(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Strips blanks and tabs only. A text of nothing else has no first character to keep, and substr
// would throw on npos, so that case returns early with an empty string.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The plain text of a value. Cells, the material sort and the check for a changed entry in
// EndEditItem all start from this form, so they agree on what a value looks like.
std::string ValueText(const common::CCommonProperty& p) {
  std::string text;
  common::VariantToString(p.m_varValue, text, -1);
  return text;
}

// A value printed with a fixed number of decimals and read back, in no locale.
double Rounded(double value, int decimals) {
  // Fixed notation of a huge number does not fit: 1e80 needs 81 digits. to_chars then reports an
  // error and the value is returned unrounded.
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return value;
  double back = value;
  // to_chars writes no terminating zero, so the read must stop at r.ptr. With 2 decimals 1234.567
  // becomes "1234.57" and comes back as 1234.57.
  std::from_chars(buffer, r.ptr, back);
  return back;
}

}  // namespace

// Both constructors call this before their first Text() call; call_once lets the second and later
// calls pass without registering again.
void RegisterToolSetTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterTexts();
    lingo::RegisterStrings(kComponent, kToolSetTexts, std::size(kToolSetTexts));
  });
}

// One state for the whole process, so the direction of the last sort outlives a page. 0 means not
// sorted yet, n means ascending by column n - 1 and -n descending; the offset of one is there
// because column 0 could carry no sign.
int& ToolSortState() {
  static int state = 0;
  return state;
}

// ---------------------------------------------------------------- properties window

CToolPropertiesWnd::CToolPropertiesWnd(QWidget* parent) : QDialog(parent, Qt::Tool) {
  // The title and the headings below are looked up by ID, so the texts have to be registered
  // first.
  RegisterToolSetTexts();
  setObjectName("3032");
  setWindowTitle(Q(Text(58405)));
  list_ = new QTreeWidget(this);
  common::SetControlId(list_, toolset::kPropertiesList);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({Q(Text(57510)), Q(Text(57511))});
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->addWidget(list_, 0, 0);
  redirector_ = new common::CFocusRedirector(this);
  common::SetControlId(redirector_, toolset::kRedirector);
  // The redirector sits outside the visible area but still exists as a widget, so Tab can reach it
  // after the list.
  redirector_->setGeometry(-2, -2, 1, 1);
  QWidget::setTabOrder(list_, redirector_);
  common::FitColumnsToContents(list_);
  resize(260, 300);
}

// Rebuilds the rows from scratch on each call; a null tool just leaves the window empty.
void CToolPropertiesWnd::ShowTool(const CCAMToolInfo* tool) {
  list_->clear();
  if (!tool) return;
  for (const auto& p : tool->m_Props) {
    if (!p) continue;
    std::string name = p->strUIName();
    // Removes the mark wherever it occurs, not only at the front, so "CAM_Material" becomes
    // "Material". The glossary is asked with the shortened name.
    for (size_t at; (at = name.find("CAM_")) != std::string::npos;) name.erase(at, 4);
    name = Trimmed(name);
    name = glossary_.GetPropertyName(name);
    std::string value;
    const auto type = p->m_varValue.Type();
    // Doubles are formatted as numbers and skip the glossary. Other values are translated by it
    // under the property's own m_strName, not under the shortened name shown in the first column.
    if (type == com::VarType::R8) {
      common::DoubleToString(p->m_varValue.ToDouble(), value, 4);
    } else {
      common::VariantToString(p->m_varValue, value, -1);
      value = glossary_.GetUIPropertyValue(p->m_strName, value);
    }
    list_->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(name), Q(value)}));
  }
  common::FitColumnsToContents(list_);
  if (list_->topLevelItemCount() > 0) common::ListCtrl_SetSelectedItem(list_, 0);
}

// ---------------------------------------------------------------- the page

CToolSetPage::CToolSetPage(QWidget* parent) : CSetupPage(parent) {
  RegisterToolSetTexts();
  SetupLayout();
}

CToolSetPage::~CToolSetPage() {
  // The window goes while the page is still whole, rather than later with the page's other
  // children. Without an open window the pointer is null and delete does nothing.
  delete properties_.data();
}

// Creates the controls first and connects them last, because the connections find the buttons and
// the check box by their IDs.
void CToolSetPage::SetupLayout() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(MakeLabel(this, toolset::kDescription, "Tools Setup"), 0, 0, 1, 6);
  list_ = new common::CEditListCtrl(this);
  common::SetControlId(list_, toolset::kList);
  list_->SetOwner(this);
  list_->setRootIsDecorated(false);
  // Qt's own sorting would only move the rows. SortByColumn sorts the tools themselves and refills
  // the list from them.
  list_->setSortingEnabled(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The header emits sectionClicked only for clickable sections, and SortByColumn hangs on that
  // signal.
  list_->header()->setSectionsClickable(true);
  list_->header()->setStretchLastSection(false);
  // BuildColumns starts unsaved columns at a width of 1, which the style's larger minimum would
  // not allow.
  list_->header()->setMinimumSectionSize(1);
  grid->addWidget(list_, 1, 0, 1, 6);
  int column = 0;
  for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{
           {toolset::kAdd, "&Add..."},
           {toolset::kDelete, "&Delete"},
           {toolset::kClear, "&Clear"},
           {toolset::kCalculator, "F&eed / Speed Calculator ..."}})
    grid->addWidget(MakeButton(this, id, text), 2, column++);
  // The sequences share their row, the file buttons keep to their sizes on theirs.
  auto* sequences = new QHBoxLayout;
  sequences->addWidget(MakeLabel(this, 390, "Tool Load :"));
  load_ = MakeCombo(this, toolset::kToolLoad);
  sequences->addWidget(load_, 1);
  sequences->addWidget(MakeLabel(this, 393, "Tool Unload :"));
  unload_ = MakeCombo(this, toolset::kToolUnload);
  sequences->addWidget(unload_, 1);
  grid->addLayout(sequences, 3, 0, 1, 6);
  auto* fileButtons = new QHBoxLayout;
  const std::pair<int, const char*> files[] = {{toolset::kLoadFile, "&L"},
                                               {toolset::kSaveFile, "&S"},
                                               {toolset::kPrintSummary, "&P"},
                                               {toolset::kPrintDetails, "&P2"}};
  // The tips and the icons run parallel to the buttons in files: entry i of each belongs to the
  // same button, so a new button needs an entry in all three.
  const int tips[] = {57466, 57467, 57468, 57469};
  const int icons[] = {toolset::kIconLoad, toolset::kIconSave, toolset::kIconPrintSummary,
                       toolset::kIconPrintDetails};
  column = 0;
  for (const auto& [id, text] : files) {
    auto* b = MakeButton(this, id, text);
    b->setIcon(ToolSetButtonIcon(icons[column]));
    b->setToolTip(Q(Text(tips[column])));
    fileButtons->addWidget(b);
    ++column;
  }
  fileButtons->addStretch(1);
  fileButtons->addWidget(MakeCheck(this, toolset::kProperties, "P&roperties"));
  grid->addLayout(fileButtons, 4, 0, 1, 6);
  // Last in the tab order and out of sight; it leads to the properties window while shown.
  redirector_ = new common::CFocusRedirector(this);
  common::SetControlId(redirector_, toolset::kRedirector);
  redirector_->setGeometry(-2, -2, 1, 1);
  // The page watches the list's focus changes in eventFilter.
  list_->installEventFilter(this);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
  auto button = [this](int id) {
    return qobject_cast<QPushButton*>(common::FindControl(this, id));
  };
  connect(button(toolset::kDelete), &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(button(toolset::kClear), &QPushButton::clicked, this, [this] { ClearTools(); });
  connect(button(toolset::kCalculator), &QPushButton::clicked, this, [this] { RunCalculator(); });
  auto* props = qobject_cast<QCheckBox*>(common::FindControl(this, toolset::kProperties));
  connect(props, &QCheckBox::toggled, this, [this](bool on) {
    // toggled also fires when OnInitDialog sets the box from m_bProperties. The values are equal
    // then, and nothing is opened or closed.
    if (on == m_bProperties) return;
    m_bProperties = on;
    ShowProperties(on);
  });
  connect(button(toolset::kAdd), &QPushButton::clicked, this, [this] { AddTools(); });
  connect(button(toolset::kLoadFile), &QPushButton::clicked, this, [this] { LoadFromFile(); });
  connect(button(toolset::kSaveFile), &QPushButton::clicked, this, [this] { SaveToFile(); });
  connect(button(toolset::kPrintSummary), &QPushButton::clicked, this, [this] { Print(false); });
  connect(button(toolset::kPrintDetails), &QPushButton::clicked, this, [this] { Print(true); });
  // activated comes only from a choice by the user. The index changes made by RefreshSequences and
  // UpdateSequenceLists therefore do not write back into a tool.
  connect(load_, qOverload<int>(&QComboBox::activated), this, [this] { SequenceChosen(true); });
  connect(unload_, qOverload<int>(&QComboBox::activated), this, [this] { SequenceChosen(false); });
}

std::string CToolSetPage::Caption() const {
  return Text(58400);
}

// The order matters. The columns must exist before the rows are filled, and the sequence names
// must be loaded before a row is selected: the selection runs UpdateSequenceLists, which would
// clear a tool's sequence if the names were still missing.
void CToolSetPage::OnInitDialog() {
  SetUnitLabels(this, MetricDrawing());
  BuildColumns();
  FillList();
  RefreshSequences(true);
  auto* props = qobject_cast<QCheckBox*>(common::FindControl(this, toolset::kProperties));
  props->setChecked(m_bProperties);
  // The row of the job's selected tool: by ID, else by name, else the first.
  int row = 0;
  // A current ID of 0 stands for no selected tool, and the first row is taken without asking the
  // job.
  if (m_ToolSet.CurrentToolID != 0) {
    int byName = -1;
    auto selected = [&]() -> ToolPtr {
      auto store = CreateJobStore();
      auto set = store ? JobStoreGetToolSet(store) : nullptr;
      try {
        return set ? set->GetSelectedTool() : nullptr;
      } catch (const std::exception& e) {
        // The list selects the tool of the page's own ID, as without a selected tool.
        ReportFailure("The job's selected tool could not be read", e);
        return nullptr;
      }
    }();
    std::string name;
    // The page's own ID is the fallback; it is replaced only when the job's selected tool can be
    // read.
    int32_t id = m_ToolSet.CurrentToolID;
    if (selected) {
      try {
        // The name is read before the ID. If the ID then fails, the name still helps to find the
        // row.
        name = selected->Name();
        id = selected->ID();
      } catch (const std::exception& e) {
        // The list keeps the current tool selected.
        ReportFailure("The job's selected tool could not be read", e);
      }
    }
    int byId = -1;
    // The first row that matches wins for each of the two searches, so duplicate IDs or names
    // resolve to the topmost row.
    for (int r = 0; r < list_->GetItemCount(); ++r) {
      const CCAMToolInfo* t = m_ToolSet.tools[RowData(list_, r)].get();
      if (byId < 0 && t->ToolID == id) byId = r;
      if (byName < 0 && !name.empty() && t->Name == name) byName = r;
    }
    // With the ID found in row 4 and the name already in row 1, row 4 is chosen; the name counts
    // only when no row has the ID.
    row = byId >= 0 ? byId : byName >= 0 ? byName : 0;
  }
  if (list_->GetItemCount() > 0) SelectRow(row);
  EnableButtons();
  // From here on the columns are built and hideEvent may save their widths.
  initialised_ = true;
}

// Compares the machine page's kind of control with the one this page was built for, and rebuilds
// columns and rows when they differ.
bool CToolSetPage::OnSetActive() {
  if (m_pMachinePage && m_pMachinePage->m_nControlKind != m_nLatheMode) {
    const int32_t kind = m_pMachinePage->m_nControlKind;
    bool remove = true;
    if (!m_ToolSet.tools.empty())
      remove = ShowMessage(Text(58401), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    // The new kind is taken over even when the user keeps the tools, so the question comes once
    // for each change and not on every visit to the page.
    m_nLatheMode = kind;
    if (remove) ClearTools();
    BuildColumns();
    FillList();
    if (list_->GetItemCount() > 0) SelectRow(0);
  }
  // Without force this does work only if the machine itself has changed since the last call.
  RefreshSequences(false);
  return true;
}

// Leaves the list without rows, so the caller has to run FillList afterwards. The properties in
// m_ColumnProps and the headings are filled side by side and must stay in step.
void CToolSetPage::BuildColumns() {
  m_ColumnProps.clear();
  m_ReadOnlyProps.assign(std::begin(kReadOnly), std::end(kReadOnly));
  // These two columns belong to no entry of m_ColumnProps, which is why the code elsewhere adds or
  // subtracts 2.
  QStringList titles{Q(Text(57512)), Q(Text(57513))};
  if (m_nLatheMode != 0) {
    for (const auto& c : kLatheColumns) {
      titles << Q(Text(c.title));
      m_ColumnProps.emplace_back(c.property);
    }
  } else {
    for (const auto& c : kMillColumns) {
      titles << Q(Text(c.title));
      m_ColumnProps.emplace_back(c.property);
    }
  }
  list_->clear();
  list_->setColumnCount(titles.size());
  list_->setHeaderLabels(titles);
  // A saved width stands where it is wide enough; every column shows its title and cells.
  common::CControlsSettings settings;
  settings.Load(kSettingsSection, nullptr);
  for (int c = 0; c < titles.size(); ++c) {
    // Widths are stored by heading, not by position, so a heading shared by the mill and lathe
    // tables shares its width too. Without a saved entry the column starts at 1 and
    // FitColumnsToContents widens it.
    const int at = settings.Find(titles[c].toStdString(), -1);
    const auto* entry = settings.GetAt(at);
    list_->setColumnWidth(c, entry ? std::max(entry->size.cx, 1) : 1);
  }
  common::FitColumnsToContents(list_);
}

// Loads the stored entries first and changes only those of the present columns. The widths of the
// other kind of machine, such as "Diameter" while a lathe is shown, are thereby kept.
void CToolSetPage::SaveColumnWidths() {
  if (!list_ || list_->columnCount() == 0) return;
  common::CControlsSettings settings;
  settings.Load(kSettingsSection, nullptr);
  for (int c = 0; c < list_->columnCount(); ++c) {
    const int width = std::max(list_->columnWidth(c), 1);
    const std::string title = list_->headerItem()->text(c).left(255).toStdString();
    const int at = settings.Find(title, -1);
    if (auto* entry = settings.GetAt(at)) {
      // An entry holds a size, of which BuildColumns reads only cx; the width is put in both
      // parts.
      entry->size.cx = entry->size.cy = width;
      entry->nState = 0;
    } else {
      settings.Add(title, -1, width, width, 0);
    }
  }
  settings.Save(kSettingsSection, nullptr);
}

// The row's data is the tool's index in m_ToolSet.tools. A row whose index is outside that range
// is left alone.
void CToolSetPage::FillRowValues(int row) {
  const int index = RowData(list_, row);
  if (index < 0 || index >= static_cast<int>(m_ToolSet.tools.size())) return;
  const CCAMToolInfo* tool = m_ToolSet.tools[index].get();
  for (size_t c = 0; c < m_ColumnProps.size(); ++c) {
    const auto* p = tool->FindProp(m_ColumnProps[c]);
    // A tool without the property gets an empty cell, and GetSubItemType takes an empty cell as
    // not editable.
    const std::string text = p ? glossary_.GetUIPropertyValue(p->m_strName, ValueText(*p)) : "";
    list_->SetItemText(row, static_cast<int>(c) + 2, Q(text));
  }
}

// FillToolsList has to come first, since FillRowValues needs each row's index into the tools. The
// widths are fitted last, when the cells have their texts.
void CToolSetPage::FillList() {
  FillToolsList(list_, &m_ToolSet);
  for (int r = 0; r < list_->GetItemCount(); ++r) FillRowValues(r);
  common::FitColumnsToContents(list_);
  EnableButtons();
}

// Judges by the list and not by m_ToolSet, so it has to run after the rows or the selection have
// changed.
void CToolSetPage::EnableButtons() {
  const bool rows = list_->GetItemCount() > 0;
  const bool selected = common::ListCtrl_GetFirstSelectedItem(list_) >= 0;
  common::FindControl(this, toolset::kClear)->setEnabled(rows);
  common::FindControl(this, toolset::kDelete)->setEnabled(selected);
  common::FindControl(this, toolset::kCalculator)->setEnabled(selected);
}

// The pointer belongs to m_ToolSet and holds until that tool is removed. Sorting keeps it valid,
// because the vector's elements are pointers to the tools.
CCAMToolInfo* CToolSetPage::SelectedTool() const {
  const int index = RowData(list_, common::ListCtrl_GetFirstSelectedItem(list_));
  if (index < 0 || index >= static_cast<int>(m_ToolSet.tools.size())) return nullptr;
  return m_ToolSet.tools[index].get();
}

void CToolSetPage::SelectRow(int row) {
  common::ListCtrl_SetSelectedItem(list_, row);
}

void CToolSetPage::UpdateSequenceLists(CCAMToolInfo* tool) {
  for (bool isLoad : {true, false}) {
    std::string& sequence = isLoad ? tool->SeqToolLoad : tool->SeqToolUnload;
    if (sequence.empty()) continue;
    QComboBox* combo = isLoad ? load_ : unload_;
    // A combo box position is not an index into m_SequenceNames, as load and unload sequences
    // share that vector. With the names {load A, unload B, load C}, "load C" has index 2 but is
    // the second entry of the load list; findData makes the step between them.
    int entry = -1;
    for (size_t i = 0; i < m_SequenceNames.size() && entry < 0; ++i)
      if (com::EqualsNoCase(m_SequenceNames[i], sequence))
        entry = combo->findData(static_cast<int>(i));
    combo->setCurrentIndex(entry);
    // A sequence the machine does not have cannot run: the tool loses it.
    if (entry < 0) sequence.clear();
  }
}

// Runs on each change of selection that is not blocked, and brings the buttons, the properties
// window and the sequence lists in line with the selected tool.
void CToolSetPage::SelectionChanged() {
  EnableButtons();
  common::FindControl(this, toolset::kProperties)->setEnabled(true);
  CCAMToolInfo* tool = SelectedTool();
  if (m_bProperties && properties_) properties_->ShowTool(tool);
  if (!tool) return;
  // Reached only with a tool selected, so the last ID stays when the selection is cleared.
  m_ToolSet.CurrentToolID = tool->ToolID;
  UpdateSequenceLists(tool);
}

void CToolSetPage::DeleteSelected() {
  const int r = common::ListCtrl_GetFirstSelectedItem(list_);
  if (r < 0) return;
  const int d = RowData(list_, r);
  {
    // Until the tool is erased as well, the row indexes and m_ToolSet.tools disagree. A
    // SelectionChanged in between would work on the wrong tool.
    const QSignalBlocker block(list_);
    delete list_->takeTopLevelItem(r);
    // Closes the gap in the indexes: after removing index 1 from 0, 1, 2, 3 the rows with 2 and 3
    // become 1 and 2. The rows are compared by index and not by position.
    for (int i = 0; i < list_->GetItemCount(); ++i)
      if (RowData(list_, i) > d) SetRowData(list_, i, RowData(list_, i) - 1);
  }
  if (d >= 0 && d < static_cast<int>(m_ToolSet.tools.size()))
    m_ToolSet.tools.erase(m_ToolSet.tools.begin() + d);
  const int count = list_->GetItemCount();
  // The signals were blocked while the row went, so any selection Qt made by itself was not
  // reported. Clearing it first makes SelectRow a real change that SelectionChanged hears of.
  list_->clearSelection();
  // The row that moved up is selected, or the new last one: deleting row 3 of four rows selects
  // row 2.
  if (count > 0) SelectRow(std::min(r, count - 1));
  EnableButtons();
  load_->setEnabled(count > 0);
  unload_->setEnabled(count > 0);
}

void CToolSetPage::ClearTools() {
  {
    // Holds SelectionChanged back while the rows are already gone and the tools are still there.
    const QSignalBlocker block(list_);
    list_->clear();
    list_->ClearRedItems();
  }
  m_ToolSet.tools.clear();
  EnableButtons();
  // SelectionChanged did not run, so the properties window has to be emptied here.
  if (m_bProperties && properties_) properties_->ShowTool(nullptr);
}

// Refills both sequence lists when the machine has changed, or in any case when forced. Only a
// change of machine takes the chosen sequences away from the tools.
void CToolSetPage::RefreshSequences(bool forced) {
  if (m_pMachinePage && m_pMachinePage->m_strMachine != m_strCNCControl) {
    // The sequences belong to the machine they were chosen for.
    m_strCNCControl = m_pMachinePage->m_strMachine;
    for (auto& t : m_ToolSet.tools) {
      t->SeqToolLoad.clear();
      t->SeqToolUnload.clear();
    }
  } else if (!forced) {
    return;
  }
  load_->clear();
  unload_->clear();
  m_SequenceNames.clear();
  const bool tools = !m_ToolSet.tools.empty();
  load_->setEnabled(tools);
  unload_->setEnabled(tools);
  // The name becomes part of a file path below, so a name that fails the check leaves the lists
  // empty.
  if (!IsSafeCodeSystemName(m_strCNCControl)) return;
  CGCodeSystem* system = nullptr;
  try {
    system = gcGCodeSystemCreate(gcCodeSystemPath(m_strCNCControl).string());
  } catch (const std::exception& e) {
    system = nullptr;  // the lists stay empty, as for a code system without sequences
    ReportFailure("The code system \"" + m_strCNCControl + "\" could not be opened", e);
  }
  if (!system) return;
  try {
    gcGetSequencesOfType(system, 1, m_SequenceNames);
    // Both lists are filled from the one vector. Each entry carries its index there as item data,
    // which SequenceChosen uses to get from the shown description back to the name.
    for (size_t i = 0; i < m_SequenceNames.size(); ++i) {
      const std::string type = gcGetSequenceType(system, m_SequenceNames[i]);
      const QString description = Q(gcGetSequenceDescription(system, m_SequenceNames[i]));
      if (com::EqualsNoCase(type, "Tool Load"))
        load_->addItem(description, static_cast<int>(i));
      else if (com::EqualsNoCase(type, "Tool Unload"))
        unload_->addItem(description, static_cast<int>(i));
    }
  } catch (const std::exception& e) {
    // The lists hold what the code system could give; none is chosen.
    ReportFailure("The sequences of the code system \"" + m_strCNCControl + "\" could not be read", e);
  }
  // Qt makes the first item added to an empty combo box the current one. Resetting it avoids
  // showing a sequence the tool does not have.
  load_->setCurrentIndex(-1);
  unload_->setCurrentIndex(-1);
  // Failures while reading are caught above, so the code system is released after them too.
  gcGCodeSystemRelease(system);
}

void CToolSetPage::SequenceChosen(bool isLoad) {
  QComboBox* combo = isLoad ? load_ : unload_;
  CCAMToolInfo* tool = SelectedTool();
  // Needs both a selected tool and a chosen entry; otherwise there is nothing to store or nowhere
  // to store it.
  if (!tool || combo->currentIndex() < 0) return;
  const int i = combo->currentData().toInt();
  if (i < 0 || i >= static_cast<int>(m_SequenceNames.size())) return;
  (isLoad ? tool->SeqToolLoad : tool->SeqToolUnload) = m_SequenceNames[i];
}

void CToolSetPage::SortByColumn(int column) {
  int& state = ToolSortState();
  // The first click on column 3 gives 4, the second -4, the third 4 again. A click on another
  // column starts ascending.
  state = std::abs(state) == column + 1 ? -state : column + 1;
  const bool descending = state < 0;
  const std::string property = column >= 2 && column - 2 < static_cast<int>(m_ColumnProps.size())
                                   ? m_ColumnProps[column - 2]
                                   : "";
  // Materials are names; every other value column holds numbers.
  const bool asText = property == "CAM_Material";
  // Compares in ascending sense only; the direction is applied by the sort below. Columns 0 and 1
  // are answered from the tool's own fields and do not use property, which is empty for them.
  auto compare = [&](const CCAMToolInfo& a, const CCAMToolInfo& b) -> int {
    if (column == 0) {
      return CompareNoCase(a.Name, b.Name);
    }
    if (column == 1) return a.ToolPlace < b.ToolPlace ? -1 : a.ToolPlace > b.ToolPlace ? 1 : 0;
    const auto* pa = a.FindProp(property);
    const auto* pb = b.FindProp(property);
    // A tool without the property counts as smaller than one with it, and two such tools as equal.
    // Ascending order thus puts the empty cells on top.
    if (!pa || !pb) return pa ? 1 : pb ? -1 : 0;
    if (asText) {
      return CompareNoCase(ValueText(*pa), ValueText(*pb));
    }
    if (*pa == *pb) return 0;
    const double x = static_cast<double>(*pa), y = static_cast<double>(*pb);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  // Remembered as a pointer, because the selected tool's row and index change in the sort.
  const CCAMToolInfo* selected = SelectedTool();
  // The stable sort lets earlier orders survive: sorted by diameter and then by material, the
  // tools of one material remain in order of diameter.
  std::stable_sort(m_ToolSet.tools.begin(), m_ToolSet.tools.end(),
                   [&](const auto& a, const auto& b) {
                     const int c = compare(*a, *b);
                     // Turning the test round, instead of reversing the result, keeps equal tools
                     // in their order when descending as well.
                     return descending ? c > 0 : c < 0;
                   });
  {
    // The refill would otherwise report selection changes for rows that are only being replaced.
    const QSignalBlocker block(list_);
    FillList();
  }
  // Relies on row i holding tool i after the refill. Without an earlier selection the pointer is
  // null and no row is selected.
  for (size_t i = 0; i < m_ToolSet.tools.size(); ++i)
    if (m_ToolSet.tools[i].get() == selected) SelectRow(static_cast<int>(i));
  EnableButtons();
}

void CToolSetPage::RunCalculator() {
  CCAMToolInfo* info = SelectedTool();
  if (!info) return;
  // The calculator's probe is deleted again and leaves the drawing's mark as it was.
  const host::KeepModifiedMark probing(host::Application::Instance()->ActiveDrawing());
  // The calculation works on a temporary tool object filled from the page's record, so edits not
  // yet saved to the job count.
  ToolPtr tool = CreateToolObject();
  if (!tool) return;
  ToolInfoToStoreTool(tool, info);
  auto store = CreateJobStore();
  PartPtr part = store ? JobStoreGetSelectedPart(store) : nullptr;
  double feed = 0, speed = 0, power = 0;
  bool ok = false;
  // Without a selected part the values handed to the page stand in for it, but only if all three
  // are there. In every other case the calculation goes by the part, which may be null.
  if (!part && m_pMaterial && m_pHardness && m_pBlankWidth)
    ok = CalcToolFeedSpeed(tool, *m_pMaterial, *m_pHardness, true, feed, speed, power,
                           *m_pBlankWidth);
  else
    ok = CalcFeedSpeedForPart(tool, part, true, feed, speed, power);
  // The probe was only the calculator's view of the tool.
  DropScratchGraphic(tool->GetGraphic());
  // Tested only after the temporary graphic is dropped, so that a failed calculation leaves none
  // behind either. The tool then keeps its old values.
  if (!ok) return;
  // Speed is rounded to whole numbers and feed to two decimals: 1234.567 would be stored as 1235
  // or 1234.57. A tool without the property is not given one.
  if (auto* p = info->FindProp("Speed")) {
    p->m_varValue = com::Variant(Rounded(speed, 0));
    p->m_vtType = common::VT_R8;
  }
  if (auto* p = info->FindProp("Feed")) {
    p->m_varValue = com::Variant(Rounded(feed, 2));
    p->m_vtType = common::VT_R8;
  }
  FillRowValues(common::ListCtrl_GetFirstSelectedItem(list_));
  if (m_bProperties && properties_) properties_->ShowTool(info);
}

common::DWORD CToolSetPage::GetSubItemType(const common::EditListRecord& record) {
  const int row = common::CellKeyRow(record.cellKey);
  const int column = common::CellKeyColumn(record.cellKey);
  if (column == 0) return 0;
  if (column == 1) return 2;
  // Columns 0 and 1 are already answered, so the subtraction gives a valid index for any value
  // column.
  const size_t c = static_cast<size_t>(column - 2);
  if (c >= m_ColumnProps.size()) return 999;
  if (std::find(m_ReadOnlyProps.begin(), m_ReadOnlyProps.end(), m_ColumnProps[c]) !=
      m_ReadOnlyProps.end())
    return 999;
  // An empty cell gets the same answer as a read-only one; the tool may not have the property at
  // all.
  if (list_->GetItemText(row, column).isEmpty()) return 999;
  return 3;
}

// Takes the finished edit into the tool. A null text or a row without a tool changes nothing.
long CToolSetPage::EndEditItem(const common::EditListRecord& record, const std::string* text) {
  const int row = common::CellKeyRow(record.cellKey);
  const int column = common::CellKeyColumn(record.cellKey);
  const int index = RowData(list_, row);
  if (!text || index < 0 || index >= static_cast<int>(m_ToolSet.tools.size())) return 0;
  CCAMToolInfo* tool = m_ToolSet.tools[index].get();
  if (column == 1) {
    RenumberTool(list_, row, m_ToolSet, *tool, *text);
  } else if (column >= 2 && column - 2 < static_cast<int>(m_ColumnProps.size())) {
    if (auto* p = tool->FindProp(m_ColumnProps[column - 2])) {
      if (*text != ValueText(*p)) {
        // The entry is tried on a copy, so a text that does not fit the property's type cannot
        // damage the tool's own value.
        common::CCommonProperty edited(*p);
        edited = std::string_view(*text);
        if (edited.m_bValid && !text->empty())
          p->m_varValue = edited.m_varValue;
        else
          ShowMessage(Text(57406), ui::MB_OK | ui::MB_ICONWARNING);
      }
      // Writes the cell from the tool again, which also puts the old value back after a refused
      // entry.
      FillRowValues(row);
    }
    list_->ClearRedItems();
  }
  if (m_bProperties && properties_) properties_->ShowTool(tool);
  return 0;
}

void RenumberTool(common::CEditListCtrl* list, int row, CCAMToolSetInfo& set, CCAMToolInfo& tool,
                  const std::string& text) {
  // Digits only: empty, 0 and numbers beyond 32 bits put the old number back.
  long long number = 0;
  // The whole text has to be used up: "12a" stops at the letter and is refused, as is " 5" with
  // its leading blank. 3000000000 can be read into the wider type, but fails the 32-bit limit.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
  const bool valid = r.ec == std::errc() && r.ptr == text.data() + text.size() && number > 0 &&
                     number <= 2147483647LL;
  // Must come before the test for a free number, as the tool itself already occupies its number in
  // the set.
  if (valid && number == tool.ToolPlace) {
    // Its own number: kept.
  } else if (valid && IsToolNumberFree(static_cast<int>(number), &set)) {
    tool.ToolPlace = static_cast<int32_t>(number);
    // The number is held twice, in ToolPlace and in the property, and both have to change
    // together.
    if (auto* p = tool.FindProp("ToolNumber")) *p = static_cast<int>(number);
  } else if (valid) {
    list->ClearRedItems();
    ShowMessage(FormatResString(str::kToolNumberExists, static_cast<int>(number)),
                ui::MB_OK | ui::MB_ICONWARNING);
  }
  list->ClearRedItems();
  // Runs in every case, so a refused entry shows the old number again and "007" is shown as 7.
  list->SetItemText(row, 1, QString::number(tool.ToolPlace));
}

// ---------------------------------------------------------------- properties window

void CToolSetPage::ShowProperties(bool show) {
  // Switching off deletes the window instead of hiding it. The redirector must then let go of it,
  // or Tab would lead to a list that no longer exists.
  if (!show) {
    delete properties_.data();
    redirector_->SetWindowToFocusRedirection(nullptr);
    return;
  }
  // An open window is used again. The connection has the window as its context and therefore ends
  // with it, so a new window does not leave a second connection behind.
  if (!properties_) {
    properties_ = new CToolPropertiesWnd(this);
    if (Sheet()) connect(Sheet(), &CSetupSheet::Placed, properties_, [this] { PlaceProperties(); });
  }
  properties_->ShowTool(SelectedTool());
  PlaceProperties();
  // Tab passes from the page into the window and from the window back to the page.
  redirector_->SetWindowToFocusRedirection(properties_->List());
  properties_->Redirector()->SetWindowToFocusRedirection(
      common::FindControl(this, toolset::kDescription));
}

void CToolSetPage::PlaceProperties() {
  if (!properties_ || !m_bProperties) return;
  if (QWidget* sheet = Sheet()) {
    // right() is the frame's last pixel, hence the + 1: a frame at 100 with a width of 400 ends at
    // 499 and the window starts at 500.
    const QRect frame = sheet->frameGeometry();
    properties_->move(frame.right() + 1, frame.top());
    properties_->resize(properties_->width(), sheet->height());
  }
  properties_->setAttribute(Qt::WA_ShowWithoutActivating);
  // While the page is hidden the window stays hidden as well; showEvent comes back here through
  // ShowProperties.
  if (!properties_->isVisible() && isVisible()) properties_->show();
}

// hideEvent only hides the window and leaves m_bProperties set, so that a return to the page
// brings it back with the tool selected now.
void CToolSetPage::showEvent(QShowEvent* e) {
  CSetupPage::showEvent(e);
  if (m_bProperties) ShowProperties(true);
}

bool CToolSetPage::eventFilter(QObject* watched, QEvent* event) {
  // Both branches only react to the focus change; the event itself goes on to the base class.
  if (watched == list_ && event->type() == QEvent::FocusIn &&
      common::ListCtrl_GetFirstSelectedItem(list_) < 0 && list_->GetItemCount() > 0) {
    // A list entered by the keyboard shows where it stands: the top visible row.
    const QModelIndex top = list_->indexAt(QPoint(1, 1));
    // The point can lie below the last row or beside the items, and then the first row is taken.
    SelectRow(top.isValid() ? top.row() : 0);
  } else if (watched == list_ && event->type() == QEvent::FocusOut &&
             common::ListCtrl_GetFirstSelectedItem(list_) >= 0) {
    // The selected row is drawn without the focus now.
    list_->viewport()->update();
  }
  return CSetupPage::eventFilter(watched, event);
}

void CToolSetPage::hideEvent(QHideEvent* e) {
  CSetupPage::hideEvent(e);
  if (properties_) properties_->hide();
  // Saves at each hiding, such as a change to another page, but not before OnInitDialog has built
  // the columns.
  if (initialised_) SaveColumnWidths();
}

// ---------------------------------------------------------------- the sheet's load and save

bool LoadToolSetPage(const ToolSetPtr& toolSet, CToolSetPage* page, CMachinePage* machine) {
  if (!page) return false;
  // The old tools and file name go first, so nothing of an earlier set is mixed with what the
  // store delivers.
  page->m_ToolSet.tools.clear();
  page->m_ToolSet.file.clear();
  ToolSetInfoFromStore(&page->m_ToolSet, toolSet);
  // The page keeps only the pointer and reads the machine's name and kind through it on each
  // activation, so the machine page has to live as long as this page is in use.
  page->m_pMachinePage = machine;
  com::Variant v;
  GetToolSetProperty(toolSet, "CAM_CNCControl", v);
  // RefreshSequences compares this stored name with the machine page's. If they differ, the tools
  // lose their sequences.
  page->m_strCNCControl = ValueAsText(v);
  // A job without a tool set yet gets the controller a new set starts with.
  if (page->m_strCNCControl.empty()) page->m_strCNCControl = GetCNCControlName();
  GetToolSetProperty(toolSet, "CAM_CNCControlKind", v);
  try {
    // A missing value counts as 0, which is milling; a value of another type is converted first,
    // and BuildColumns takes any number but 0 as a lathe.
    page->m_nLatheMode = v.IsEmpty() ? 0 : v.ChangeType(com::VarType::I4).ToI4();
  } catch (const com::ComError& e) {
    // Only a value that cannot be converted is replaced by 0. Other errors pass on to the caller,
    // so that a failing store is not mistaken for a milling set.
    if (!com::IsConversionFailure(e)) throw;
    page->m_nLatheMode = 0;  // shown as milling, for the user to check
    ReportFailure("The tool set's \"CAM_CNCControlKind\" could not be read", e);
  }
  return true;
}

bool SaveToolSetPage(const ToolSetPtr& toolSet, CToolSetPage* page) {
  // Without a page nothing is written and the result is false. Otherwise only m_ToolSet is handed
  // on; the page's controller name and kind are not part of this call.
  if (!page) return false;
  return ToolSetInfoToStore(toolSet, &page->m_ToolSet);
}

}  // namespace opdialogs
