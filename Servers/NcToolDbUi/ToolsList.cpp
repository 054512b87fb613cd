// The tool list of the tool store (see ToolsList.h).
#include "ToolsList.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "CellEditors.h"
#include "ComError.h"
#include "Controls.h"
#include "PropEditors.h"
#include "SearchConditions.h"
#include "ToolDbBridge.h"
#include "ToolRecordUnits.h"
#include "TryConvert.h"

namespace nctooldbui {

namespace {

using com::Variant;

constexpr int kColumnWidth = 75;
// Pixels between the header's titles and the search fields under them.
constexpr int kHeaderFieldGap = 4;
// A search field narrower than this belongs to a collapsed column and is passed over.
constexpr int kCollapsedWidth = 5;

// An element that is no string becomes an empty one, so positions match the source array; a
// variant that holds no array gives an empty list.
std::vector<std::string> Strings(const Variant& v) {
  std::vector<std::string> out;
  if (const auto* e = ArrayElements(v))
    for (const Variant& x : *e) out.push_back(x.IsString() ? x.StringRef() : std::string());
  return out;
}

}  // namespace

CWfcToolsList::CWfcToolsList(QWidget* parent) : CListCtrlWithCustomDraw(parent) {
  header_ = new common::CHeaderCtrlEx(this);
  // A QHeaderView made by hand is not clickable by default, and without this sectionClicked would
  // not arrive and no title would sort.
  header_->setSectionsClickable(true);
  setHeader(header_);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setUniformRowHeights(true);
  connect(header_, &QHeaderView::sectionClicked, this, &CWfcToolsList::OnColumnClick);
  connect(this, &QTreeWidget::currentItemChanged, this, &CWfcToolsList::OnCurrentChanged);
  // A scroll that ends at the bottom asks for the rows a limited filling left out.
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &CWfcToolsList::LoadMoreRows);
  // Dragging the slider reports SliderMove again and again; those steps are left to
  // sliderReleased, so that rows are not loaded in the middle of a drag.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove) LoadMoreRows();
  });
}

CWfcToolsList::~CWfcToolsList() {
  // Destroying the window: the rows go as ClearList takes them, the copies with the object.
  ClearList();
  // Comes after ClearList, which still hands the search parameters and their flags to the profile.
  DestroySearchFields();
}

// Both pointers are borrowed. The profile has to outlive the list or be set to null first, because
// the destructor stores widths and search values through it.
void CWfcToolsList::SetServices(nctooldb::INcToolDbObj* db, CNcToolDbUiProfileInfo* profile) {
  db_ = db;
  profile_ = profile;
}

QWidget* CWfcToolsList::SearchFieldOf(const std::string& field) const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (columnFields_[c] == field) return header_->GetCustomCtrl(c);
  return nullptr;
}

std::string CWfcToolsList::ColumnField(int column) const {
  return column >= 0 && column < ColumnCount() ? columnFields_[column] : std::string();
}

// A focused widget can be a child inside the field, such as the line edit of a combo box, so
// descendants count as the field itself. A null widget, or a field already destroyed, matches
// nothing.
int CWfcToolsList::SearchFieldIndex(const QWidget* w) const {
  for (size_t i = 0; i < m_arrSearchCtrls.size(); ++i)
    if (w && m_arrSearchCtrls[i] &&
        (m_arrSearchCtrls[i] == w || m_arrSearchCtrls[i]->isAncestorOf(w)))
      return static_cast<int>(i);
  return -1;
}

// The editors were created with pointers to the search parameters, so they are deleted before
// them. The fields are held by QPointer: one that was already destroyed reads as null, and
// deleting null does nothing.
void CWfcToolsList::DestroySearchFields() {
  for (auto& f : m_arrSearchCtrls) delete f.data();
  m_arrSearchCtrls.clear();
  common::DeleteAllProps(&m_arrSearchParams);
  m_arrUseInQuery.clear();
}

// The order for changing tables is ClearList, LoadTable, LoadTools. ClearList stores the old
// columns under m_strCurTable, which changes only in LoadTools, so it must run while columns and
// table name still belong together. The clear() below removes just the items; the records they
// point to are deleted by ClearList alone.
int CWfcToolsList::LoadTable(const std::string& table) {
  setUpdatesEnabled(false);
  DestroySearchFields();
  clear();
  columnFields_.clear();
  const auto& units = ColsToUnitsMap();
  Variant names, types;
  try {
    if (db_) db_->GetPropsTypes(table, names, types);
  } catch (const com::ComError& e) {
    // Only the list's columns, made again at the next load: a table whose fields cannot be
    // listed shows none, and the status line says why.
    TellNotShown("The fields of the tool table " + table + " cannot be listed", e);
    names = Variant();
  }
  QStringList titles;
  for (const std::string& n : Strings(names)) {
    // The fields passed over here must be the same ones that the rows pass over: RecordFromRow
    // drops the auxiliary names and FillRow skips the unit columns. If the rules differ, the cells
    // land under the wrong titles.
    if (CCAMToolInfo::IsAuxiliaryName(n) || units.IsUnitColumn(n)) continue;
    columnFields_.push_back(n);
    titles << Q(ConvertToolPropName(n.c_str()));
  }
  setColumnCount(static_cast<int>(titles.size()));
  setHeaderLabels(titles);
  for (int c = 0; c < ColumnCount(); ++c) setColumnWidth(c, kColumnWidth);
  common::FitColumnsToContents(this);

  Variant searchNames;
  try {
    if (db_) db_->GetSearchParamNames(table, searchNames);
  } catch (const com::ComError& e) {
    // Only the search fields above the list: none are offered, the list stays whole, and
    // the status line says why.
    TellNotShown("The search fields of the tool table " + table + " cannot be listed", e);
    searchNames = Variant();
  }
  for (const std::string& n : Strings(searchNames)) {
    if (units.IsUnitColumn(n)) continue;
    uint16_t vt = common::VT_EMPTY;
    try {
      if (db_) db_->GetFieldType(table, n, vt);
    } catch (const com::ComError& e) {
      // Only how a search field is edited: as typed text, and the status line says why.
      TellNotShown("The type of the search field " + n + " cannot be read", e);
      vt = common::VT_EMPTY;
    }
    common::CCommonProperty* param = common::FindPropByName(&m_arrSearchParams, n);
    if (!param) {
      m_arrSearchParams.push_back(std::make_unique<common::CCommonProperty>());
      param = m_arrSearchParams.back().get();
      param->m_strName = n;
    }
    param->m_vtType = vt;
    m_arrUseInQuery.push_back(0);
  }
  if (profile_) profile_->ApplySearchParams(m_arrSearchParams, m_arrUseInQuery, table);

  // A field is made only where a column and a search parameter share a name. m_arrSearchCtrls thus
  // follows the column order, but its index is not a column number: with fields under columns 0
  // and 3, column 3 has index 1.
  for (int c = 0; c < ColumnCount(); ++c) {
    common::CCommonProperty* param = common::FindPropByName(&m_arrSearchParams, columnFields_[c]);
    if (!param) continue;
    Variant values;
    try {
      if (db_) db_->GetPermissibleValues(table, param->m_strName, 0.0, values);
    } catch (const com::ComError& e) {
      // Only the choices a search field offers: it is then typed, and the status line says why.
      TellNotShown("The choices of the search field " + param->m_strName + " cannot be listed", e);
      values = Variant();
    }
    QWidget* field = CreatePropCellEditor(db_, header_, QRect(0, 0, 5, 5), param, values);
    if (!field) continue;
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
      // The empty entry at the end stands for no value. With the choices A and B it is index 2,
      // and it is picked when the parameter has no value or the combo box has no current entry.
      combo->addItem(QString());
      if (combo->currentIndex() < 0 || param->m_varValue.IsEmpty() || param->m_varValue.IsNull())
        combo->setCurrentIndex(combo->count() - 1);
    }
    field->setFont(font());
    field->installEventFilter(this);
    m_arrSearchCtrls.emplace_back(field);
    header_->SetCustomCtrl(c, field);
  }
  // The header holds its titles over the search fields, both whole.
  if (header_->m_nCtrlHeight > 0) {
    // The qualified call asks QHeaderView itself for the height of the titles alone. ChangeHeight
    // takes a factor, not pixels: titles of 20 and fields of 22 give (20 + 22 + 4) / 20 = 2.3.
    const int titles = header_->QHeaderView::sizeHint().height();
    header_->ChangeHeight(static_cast<float>(titles + header_->m_nCtrlHeight + kHeaderFieldGap) / titles);
  }
  updateGeometry();  // the header's height changes the room the rows need
  setUpdatesEnabled(true);
  header_->update();
  return 0;
}

QSize CWfcToolsList::minimumSizeHint() const {
  const QSize base = CListCtrlWithCustomDraw::minimumSizeHint();
  // Until rows are filled a row is as tall as a line of text with the view's margins.
  constexpr int kRowMargins = 4;
  const int row = topLevelItemCount() > 0 ? sizeHintForRow(0) : fontMetrics().height() + kRowMargins;
  const int header = header_ && !header_->isHidden() ? std::max(header_->height(), header_->sizeHint().height()) : 0;
  // The columns are wider than the list as a rule: room for the scroll bar under the rows.
  const int scrollBar = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : horizontalScrollBar()->sizeHint().height();
  // For example, a header of 46, rows of 17, a scroll bar of 14 and a frame of 1 need 46 + 6 * 17
  // + 14 + 2 = 164 pixels.
  const int needed = header + kShownRows * row + scrollBar + 2 * frameWidth();
  return {base.width(), std::max(base.height(), needed)};
}

// Names and values are paired by position up to the shorter array. If either is no array, the
// record carries only its table name. The ID is looked for under the qualified name, for example
// "Mills.ID" for a table "Mills".
std::unique_ptr<CCAMToolInfo> CWfcToolsList::RecordFromRow(const std::string& table,
                                                           const Variant& names,
                                                           const Variant& values) const {
  auto record = std::make_unique<CCAMToolInfo>();
  record->DBTableName = table;
  const auto* n = ArrayElements(names);
  const auto* v = ArrayElements(values);
  if (!n || !v) return record;
  const std::string idField = table + ".ID";
  for (size_t i = 0; i < n->size() && i < v->size(); ++i) {
    const std::string name = (*n)[i].IsString() ? (*n)[i].StringRef() : std::string();
    const Variant& value = (*v)[i];
    if (name == idField) {
      // An ID that is no number leaves the record's ID as it was.
      if (auto id = com::TryChangeType(value, com::VarType::I4)) record->DBToolID = id->ToI4();
    }
    if (name == "Name") record->Name = IsBlankValue(value) ? std::string() : value.ToString();
    if (name == "AUX_THToolUnit" && value.Type() == com::VarType::UI1)
      record->LengthUnit = value.ToI4() != 0 ? "mm" : "in";
    // Comes after the ID, name and unit tests, so that a field with an auxiliary name can still
    // set those members although it gets no property and no cell.
    if (CCAMToolInfo::IsAuxiliaryName(name)) continue;
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = name;
    p->m_varValue = value;
    p->m_vtType = static_cast<common::VARTYPE>(value.Type());
    p->m_strUIName = ConvertToolPropName(name.c_str());
    record->m_Props.push_back(std::move(p));
  }
  // Waits until the loop is done, because the field that sets LengthUnit may come after the
  // lengths in the record.
  record->ConvertTapHeadHeights(record->LengthUnit.c_str());
  return record;
}

// Rows are only appended here, so the caller empties the list with ClearList first, as
// OnColumnClick does. While filling_ is set, OnCurrentChanged ignores changes of the current row;
// the selection at the end then builds the two copies and sends RowSelected once.
void CWfcToolsList::LoadTools(const std::string& table, bool favoritesOnly) {
  m_bFavoritesOnly = favoritesOnly;
  filling_ = true;
  setUpdatesEnabled(false);
  m_varFieldNames = Variant();
  m_strCurTable = table;
  if (profile_) profile_->m_strLastToolTable = table;
  // The copies belong to the former selection. If no record matches they stay null, and
  // SaveWorkingTool then does nothing.
  m_pDbTool.reset();
  m_pCurTool.reset();
  if (db_) {
    std::string where;
    std::vector<int> flags(m_arrUseInQuery.begin(), m_arrUseInQuery.end());
    BuildSearchCondition(*db_, &m_arrSearchParams, flags, where);
    std::string filter = favoritesOnly ? "IsFavorite = TRUE" : "";
    // With favourites only and a search condition X the filter reads "IsFavorite = TRUE AND X";
    // with neither it is empty.
    if (!where.empty()) filter += (filter.empty() ? "" : " AND ") + where;
    m_strLastFilter = filter;
    try {
      db_->SetTabFilter(table, filter, m_strSortOrder);
      Variant names, values;
      db_->GetFirstTool(table, names, values);
      // GetNextTool returns values without names, so the names of the first record are kept for
      // LoadMoreRows too.
      m_varFieldNames = names;
      int32_t read = 0;
      while (ArrayElements(values)) {
        AppendRow(RecordFromRow(table, names, values));
        // The limit is tested before the next record is fetched. With a limit of 100, record 101
        // is not read here, and the first GetNextTool of LoadMoreRows can deliver it instead of
        // skipping it.
        if (++read >= m_nRowLimit) break;
        values = Variant();
        db_->GetNextTool(table, values);
      }
    } catch (const com::ComError& e) {
      // The rows read so far stay, and the status line tells that the list is not whole.
      TellNotShown("The tool table " + table + " is listed only in part", e);
    }
    if (profile_) {
      std::vector<int> widths(ColumnCount());
      for (int c = 0; c < ColumnCount(); ++c) widths[c] = columnWidth(c);
      if (profile_->ApplyColumnWidths(widths, table))
        for (int c = 0; c < ColumnCount(); ++c) setColumnWidth(c, widths[c]);
    }
    common::FitColumnsToContents(this);
  }
  int32_t row = profile_ ? profile_->m_LastSelTool : 0;
  // A requested ID goes before the remembered row and is used once. If it is not found the row is
  // -1, which, like a row past the end, becomes the last row; in an empty list it stays -1 and
  // nothing is selected.
  if (m_nIdToSelect != -1) {
    row = FindItemById(m_nIdToSelect);
    m_nIdToSelect = -1;
  }
  const int count = topLevelItemCount();
  if (row < 0 || row >= count) row = count - 1;
  if (profile_) profile_->m_LastSelTool = row;
  setUpdatesEnabled(true);
  // Must be reset before SelectRow, or OnCurrentChanged would return at once and the selected tool
  // would have no copies. With lastNotified_ at -1, even the same row number as before counts as a
  // change.
  filling_ = false;
  lastNotified_ = -1;
  m_bSelChanged = true;
  if (row >= 0) SelectRow(row);
  header_->update();
}

// The item keeps the record as a plain pointer, so release() passes the ownership to the row, and
// ClearList deletes it. The item is added before FillRow, which finds it by its row number.
void CWfcToolsList::AppendRow(std::unique_ptr<CCAMToolInfo> record) {
  auto* item = new QTreeWidgetItem();
  addTopLevelItem(item);
  SetItemData(item, reinterpret_cast<qintptr>(record.get()));
  FillRow(topLevelItemCount() - 1, record.release());
}

int CWfcToolsList::LoadMoreRows() {
  if (!db_ || m_strCurTable.empty() || !ArrayElements(m_varFieldNames)) return 0;
  const QScrollBar* bar = verticalScrollBar();
  const double total = bar->maximum() - bar->minimum() + bar->pageStep();
  // The view counts as at the bottom when its lower edge reaches 99.9 % of the range. With a range
  // of 0 to 80 and a page of 20 the total is 100: value 80 passes with 100, value 79 gives 99 and
  // loads nothing.
  if (total * 0.999 > bar->value() - bar->minimum() + bar->pageStep()) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setUpdatesEnabled(false);
  int32_t read = 0;
  try {
    while (read < m_nRowLimit) {
      Variant values;
      db_->GetNextTool(m_strCurTable, values);
      if (!ArrayElements(values)) break;
      AppendRow(RecordFromRow(m_strCurTable, m_varFieldNames, values));
      ++read;
    }
  } catch (const com::ComError& e) {
    // The rows read so far stay, and the status line tells that the list is not whole.
    TellNotShown("The tool table " + m_strCurTable + " is listed only in part", e);
  }
  setUpdatesEnabled(true);
  viewport()->update();
  QApplication::restoreOverrideCursor();
  return read;
}

void CWfcToolsList::ClearList() {
  // The items still hold pointers to the deleted records until clear() is done, so
  // OnCurrentChanged must not react to the changes that clear() causes.
  filling_ = true;
  for (int r = 0; r < topLevelItemCount(); ++r) delete RecordOf(r);
  clear();
  filling_ = false;
  lastNotified_ = -1;
  if (ColumnCount() > 0 && !m_strCurTable.empty() && profile_) {
    profile_->StoreSearchParams(m_arrSearchParams, m_arrUseInQuery, m_strCurTable);
    std::vector<int> widths(ColumnCount());
    for (int c = 0; c < ColumnCount(); ++c) widths[c] = columnWidth(c);
    profile_->StoreColumnWidths(widths, m_strCurTable);
  }
  header_->m_bHeightChanged = 0;
}

int CWfcToolsList::FillRow(int row, CCAMToolInfo* record) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item || !record) return 1;
  const auto& units = ColsToUnitsMap();
  int k = 0;
  for (size_t i = 0; i < record->m_Props.size(); ++i) {
    common::CCommonProperty* p = record->m_Props[i].get();
    if (!p) continue;
    // A blank name is replaced by one the database generates, and the record's property keeps it.
    // If generating fails, the cell just stays empty.
    if (p->m_strName == "Name" && UiText(db_, p->m_varValue).empty() && db_) {
      std::string name;
      try {
        db_->GenerateDefToolName(record->DBTableName, record->DBToolID, name);
      } catch (const com::ComError&) {
        name.clear();
      }
      if (!name.empty()) {
        p->m_varValue = Variant(name);
        p->m_vtType = common::VT_BSTR;
      }
    }
    const bool unitColumn = units.IsUnitColumn(p->m_strName);
    // k counts the unit columns met so far, which have no column of their own. For Name, Diameter,
    // a unit column and Length, Length has i = 3 and k = 1 and so goes to column 2. Blank values
    // are skipped only after this, so they shift nothing.
    const int column = static_cast<int>(i) - k;
    if (unitColumn) {
      ++k;
      continue;
    }
    if (IsBlankValue(p->m_varValue)) continue;
    std::string text = UiText(db_, p->m_varValue, 4);
    // Keeps a value on one line: a carriage return is dropped and a line feed becomes a space, so
    // "a\r\nb" shows as "a b".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (const std::string* unitName = units.UnitColumnOf(p->m_strName)) {
      const common::CCommonProperty* unit = record->FindProp(*unitName);
      // The unit follows the value, as in "10 mm". A Length stored as text is shown without a
      // unit. The glossary below receives the text with the unit already in it.
      if (unit && (p->m_strName != "Length" || !p->m_varValue.IsString()))
        text += " " + UiText(db_, unit->m_varValue);
    }
    text = m_Glossary.GetUIPropertyValue(p->m_strName, text);
    if (column < columnCount()) item->setText(column, Q(text));
  }
  return 1;
}

int CWfcToolsList::GetSelectedIndex() const {
  const auto selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

int CWfcToolsList::FindItemById(int32_t id) const {
  for (int r = 0; r < topLevelItemCount(); ++r)
    if (const CCAMToolInfo* rec = RecordOf(r); rec && rec->DBToolID == id) return r;
  return -1;
}

CCAMToolInfo* CWfcToolsList::RecordOf(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? reinterpret_cast<CCAMToolInfo*>(ItemData(item)) : nullptr;
}

void CWfcToolsList::SelectRow(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  setCurrentItem(item);
  item->setSelected(true);
  scrollToItem(item);
}

// RowLeaving goes out first, while the copies and the red mark still belong to the row being left,
// so its receiver can still reach the edits. Only then is the mark cleared and are the copies
// rebuilt for the new row.
void CWfcToolsList::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (filling_) return;
  if (previous && previous != current) emit RowLeaving(indexOfTopLevelItem(previous));
  ClearModified(false);
  const int s = current ? indexOfTopLevelItem(current) : -1;
  if (s < 0) return;
  m_bSelChanged = s != lastNotified_;
  if (profile_) profile_->m_LastSelTool = s;
  lastNotified_ = s;
  PrepareSelectedTool(true);
  if (RecordOf(s)) emit RowSelected(s);
}

void CWfcToolsList::PrepareSelectedTool(bool force) {
  if (!(m_bSelChanged || force)) return;
  // Without a selected row the current item is used. With neither, the index is -1, RecordOf gives
  // null and the copies stay as they are.
  const int s = GetSelectedIndex() >= 0 ? GetSelectedIndex() : indexOfTopLevelItem(currentItem());
  const CCAMToolInfo* rec = RecordOf(s);
  if (!rec) return;
  // Two separate objects are filled from the database, so edits to m_pCurTool leave m_pDbTool at
  // the stored values. The row's record supplies only table, ID and name.
  for (auto* copy : {&m_pDbTool, &m_pCurTool}) {
    *copy = std::make_unique<CCAMToolInfo>();
    (*copy)->DBTableName = rec->DBTableName;
    (*copy)->DBToolID = rec->DBToolID;
    (*copy)->Name = rec->Name;
  }
  m_strCurTable = m_pDbTool->DBTableName;
  m_pDbTool->FillFromRecord(db_);
  m_pCurTool->FillFromRecord(db_);
  m_bSelChanged = false;
}

int CWfcToolsList::SaveWorkingTool() {
  if (!m_pCurTool || !db_) return 0;
  Variant names, values;
  m_pCurTool->GetPropArrays(&names, &values);
  db_->SetToolProps(m_strCurTable, m_pCurTool->DBToolID, names, values);
  PrepareSelectedTool(false);
  // Remembered for the next LoadTools, which finds the tool by its ID even if the saved values
  // move it to another row.
  m_nIdToSelect = m_pCurTool->DBToolID;
  const int r = FindItemById(m_nIdToSelect);
  setFocus();
  // Selecting the row again must not count as a change of tool: without the flag, OnCurrentChanged
  // could send RowLeaving and RowSelected and rebuild the copies.
  filling_ = true;
  SelectRow(r);
  filling_ = false;
  if (profile_) profile_->m_LastSelTool = r;
  return 0;
}

void CWfcToolsList::MarkSelectedModified() {
  if (CCAMToolInfo* rec = RecordOf(GetSelectedIndex())) {
    rec->EditState = 1;
    viewport()->update();
  }
}

// Stops at the first marked row. This relies on one marked row at a time: only the selected row is
// marked, and OnCurrentChanged clears the mark when the current row changes.
void CWfcToolsList::ClearModified(bool redraw) {
  for (int r = 0; r < topLevelItemCount(); ++r)
    if (CCAMToolInfo* rec = RecordOf(r); rec && rec->EditState) {
      rec->EditState = 0;
      if (redraw) viewport()->update();
      return;
    }
}

QColor CWfcToolsList::TextColorForSubItem(int, int, unsigned, qintptr data) {
  const auto* rec = reinterpret_cast<const CCAMToolInfo*>(data);
  return rec && rec->EditState ? QColor(255, 0, 0) : palette().color(QPalette::Text);
}

QColor CWfcToolsList::BkColorForSubItem(int row, int column, unsigned, qintptr data) {
  QColor base = palette().color(QPalette::Base);
  if (!data || row != GetSelectedIndex()) return base;
  // Only the current cell shows the selection; the rest of the row is a shade darker.
  if (column == m_nCurColumn) return palette().color(QPalette::Highlight);
  // Each colour part drops by 20 unless that would take it below 1: 255 becomes 235 and 21 becomes
  // 1, but 20 stays 20, so a dark base colour never goes negative.
  auto lower = [](int c) { return c - 20 < 1 ? c : c - 20; };
  return QColor(lower(base.red()), lower(base.green()), lower(base.blue()));
}

// A click on "Comment" does not sort. The other columns set the order and read the table again;
// ClearList goes first, since LoadTools would append to the old rows.
void CWfcToolsList::OnColumnClick(int column) {
  const std::string field = ColumnField(column);
  if (field.empty() || field == "Comment") return;
  m_strSortOrder = "[" + field + "]";
  ClearList();
  LoadTools(m_strCurTable, m_bFavoritesOnly);
}

void CWfcToolsList::BringColumnIntoView(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  QScrollBar* bar = horizontalScrollBar();
  const int left = header_->sectionPosition(column);
  const int right = left + header_->sectionSize(column);
  const int p = bar->value();
  const int width = header_->viewport()->width();
  // With a column from 300 to 375, a view 320 wide and no scroll, the bar moves to 55, which puts
  // the right edge at the view's edge. A column left of the view is scrolled to one pixel before
  // its start, but not below 0.
  if (right - p >= width)
    bar->setValue(p + (right - p - width));
  else if (left - p <= 0)
    bar->setValue(left - 1 < 0 ? 0 : left - 1);
}

bool CWfcToolsList::FocusField(int index, bool forward) {
  const int n = static_cast<int>(m_arrSearchCtrls.size());
  // An index of -1 or n is allowed and gives false at once. RouteKey relies on this to leave the
  // fields at either end.
  while (index >= 0 && index < n) {
    QWidget* f = m_arrSearchCtrls[index];
    if (f && f->width() >= kCollapsedWidth) {
      f->setFocus(Qt::TabFocusReason);
      for (int c = 0; c < ColumnCount(); ++c)
        if (header_->GetCustomCtrl(c) == f) BringColumnIntoView(c);
      return true;
    }
    index += forward ? 1 : -1;
  }
  return false;
}

// Tab goes from the tree through the search fields to the list, and Shift+Tab goes back the same
// way. Without search fields the tab keys are not taken and false is returned.
bool CWfcToolsList::RouteKey(QKeyEvent* key, QWidget* focus, QWidget* tree) {
  if (!key || key->type() != QEvent::KeyPress || !focus) return false;
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  const int k = key->key();
  const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
  const bool back = k == Qt::Key_Backtab || (tab && shift);
  const int n = static_cast<int>(m_arrSearchCtrls.size());
  // The search fields sit in the header and so are descendants of the list too; they are excluded
  // here, or Left and Right in a field would move the cell cursor.
  const bool inList = focus == this || (isAncestorOf(focus) && SearchFieldIndex(focus) < 0);
  if (tab && !back && focus == tree && n > 0) {
    if (!FocusField(0, true)) setFocus(Qt::TabFocusReason);
    return true;
  }
  if (back && inList && n > 0) {
    if (!FocusField(n - 1, false)) tree->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  const int i = SearchFieldIndex(focus);
  if (i >= 0) {
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      emit FindRequested();
      return true;
    }
    if (tab && !back) {
      if (!FocusField(i + 1, true)) {
        setFocus(Qt::TabFocusReason);
        BringColumnIntoView(m_nCurColumn);
      }
      return true;
    }
    if (back) {
      if (!FocusField(i - 1, false) && tree) tree->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  if (inList && (k == Qt::Key_Left || k == Qt::Key_Right)) {
    const int next = m_nCurColumn + (k == Qt::Key_Left ? -1 : 1);
    if (next < 0 || next >= ColumnCount()) return false;
    m_nCurColumn = next;
    viewport()->update();
    BringColumnIntoView(m_nCurColumn);
    return true;
  }
  // These keys are reported as taken although nothing is done with them: Space only in the list,
  // F2 wherever the focus is.
  if ((inList && k == Qt::Key_Space) || k == Qt::Key_F2) return true;
  return false;
}

bool CWfcToolsList::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (SearchFieldIndex(w) >= 0) {
    if (event->type() == QEvent::FocusIn) emit SearchFocus(w, true);
    if (event->type() == QEvent::FocusOut) emit SearchFocus(w, false);
  }
  return CListCtrlWithCustomDraw::eventFilter(watched, event);
}

void CWfcToolsList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    emit DeletePressed();
    return;
  }
  // The base class moves the current row and scrolls first, because LoadMoreRows judges by the
  // scroll position whether the bottom is reached.
  CListCtrlWithCustomDraw::keyPressEvent(event);
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown) LoadMoreRows();
}

void CWfcToolsList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) {
    m_nCurColumn = index.column();
    viewport()->update();
  }
  // The clicked column is set before the base class changes the selection, and the menu is
  // requested after it, so its receiver finds the clicked row and cell already current.
  CListCtrlWithCustomDraw::mousePressEvent(event);
  if (event->button() == Qt::RightButton)
    emit ContextMenuRequested(event->globalPosition().toPoint());
}

void CWfcToolsList::focusInEvent(QFocusEvent* event) {
  CListCtrlWithCustomDraw::focusInEvent(event);
  emit ListFocused();
}

}  // namespace nctooldbui
