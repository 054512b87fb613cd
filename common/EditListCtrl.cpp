/*
 * Lets list cells be edited in place by laying a text box or a drop-down over the clicked cell.
 * The owner answers each cell's type and, for most list types, its entries. An editor signals its
 * end once, and OnEditListEndEdit takes over from there: it stores the text, marks the cell red,
 * queues the change and tells the owner. The red list and the change queue name cells by a DWORD
 * key made from row and column. The mini bar hands the queue to the owner or puts the old texts
 * back.
 */
#include "EditListCtrl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

#include "CommonStrings.h"
#include "Numbers.h"
#include "QtText.h"

namespace common {

namespace {

constexpr int kEditorId = 100;
constexpr int kMiniBarId = 1036;
constexpr int kReset = 32881, kApply = 32882, kSetup = 32883;
constexpr int kReadOnly = 999;
constexpr int kButton = 15;
const QColor kChanged(255, 0, 0);

using ui::Q;

// The pieces of a text between separators, empty ones dropped.
std::vector<std::string> Tokens(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  FillTokenArray(text, &out, separators);
  return out;
}

// Entries as the drop-down takes them: the text up to each '|'.
std::vector<std::string> Entries(const std::string& line) {
  // Empty entries are kept so that positions still serve as indexes, and text after the last bar
  // is not an entry: "a||b|" gives a, an empty entry and b.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start)) {
    out.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}


// Draws every cell in the list's colours: grey for read-only cells, red for changed ones.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(CEditListCtrl* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int row = index.row(), column = index.column();
    if (list_->m_pOwner) {
      bool ok = false;
      const DWORD key = MakeCellKey(row, column, &ok);
      if (ok &&
          list_->m_pOwner->DrawSubItem(EditListRecord{GetControlId(list_), key}, painter, option))
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text = list_->DisplayText(row, column);
    // Later tests override earlier ones, so a changed cell is red even when selected or read-only.
    // Both palette roles get the colour below because the style uses HighlightedText for a
    // selected cell.
    QColor text = opt.palette.color(QPalette::WindowText);
    if (list_->GetSubItemType(row, column) == kReadOnly)
      text = opt.palette.color(QPalette::Disabled, QPalette::Text);
    if (opt.state & QStyle::State_Selected) text = opt.palette.color(QPalette::HighlightedText);
    if (list_->IsRedItem(row, column)) text = kChanged;
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::HighlightedText, text);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  }

 private:
  CEditListCtrl* list_;
};

}  // namespace

// ---- CInPlaceEdit -------------------------------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(int item, int subItem, const QString& initText, QWidget* parent)
    : QLineEdit(initText, parent), m_iItem(item), m_iSubItem(subItem), m_sInitText(initText) {
  SetControlId(this, kEditorId);
}

// Enter, Escape, loss of focus and DeleteItemControl can all lead here for one edit. The flag is
// set before the signal because handling it hides the editor, which can bring another focus-out
// event. The text pointer refers to a local and holds during the signal alone.
void CInPlaceEdit::Report() {
  if (reported_) return;
  reported_ = true;
  const std::string text = this->text().toStdString();
  emit EndEdit(m_bESC ? nullptr : &text);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || ui::IsEnterKey(event->key())) {
    m_bESC = event->key() == Qt::Key_Escape;
    event->accept();
    Report();
    return;
  }
  QLineEdit::keyPressEvent(event);
  // Grows with its text up to the list's right edge, never narrower.
  if (QWidget* list = parentWidget()) {
    const int wanted = fontMetrics().horizontalAdvance(text()) + 5;
    if (wanted > width()) setFixedWidth(std::min(wanted, list->width() - x()));
  }
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  Report();
}

// ---- CInPlaceListBox ----------------------------------------------------------------------------

CInPlaceListBox::CInPlaceListBox(int item, int subItem, const QString& initText,
                                 const QString& values, QWidget* parent)
    : QComboBox(parent),
      m_iItem(item),
      m_iSubItem(subItem),
      m_sInitText(initText),
      m_sValues(values) {
  SetControlId(this, kEditorId);
  if (m_sValues.isEmpty()) {
    m_sValues = "False|True|";
    m_bBoolean = true;
  }
}

// An entry may carry a number behind a caret: "Mill^12" shows Mill and keeps 12 as item data. The
// initial text is compared with what follows the caret, or with the whole entry when there is
// none; the first match wins.
void CInPlaceListBox::Fill() {
  clear();
  m_bItemData = false;
  int selected = -1;
  for (const std::string& entry : Entries(m_sValues.toStdString())) {
    const size_t caret = entry.find('^');
    long number = 0;
    if (caret != std::string::npos) {
      addItem(Q(entry.substr(0, caret)));
      if (StringToLong(entry.substr(caret + 1), number)) {
        setItemData(count() - 1, static_cast<int>(number));
        m_bItemData = true;
      }
      if (selected < 0 && Q(entry.substr(caret + 1)) == m_sInitText) selected = count() - 1;
    } else {
      addItem(Q(entry));
      if (selected < 0 && Q(entry) == m_sInitText) selected = count() - 1;
    }
  }
  // No entry matched, so the text is read as an index, and index mode makes the report an index
  // too. With base 1 the text 3 selects entry 2, the third. In a list that is not boolean, an
  // index out of range selects the first entry.
  if (selected < 0 && !m_sInitText.isEmpty()) {
    long n = 0;
    if (!StringToLong(m_sInitText.toStdString(), n)) n = 0;
    m_bIndexMode = true;
    if (!m_bBoolean) {
      n -= m_nIndexBase;
      if (n < 0 || n >= count()) n = 0;
    } else {
      n = n != 0 ? 1 : 0;
    }
    selected = static_cast<int>(n);
  }
  setCurrentIndex(selected);
}

// The forms are tried in a fixed order: the number behind the caret, the boolean position, the
// index plus its base, then the label. In index mode with base 1 the third entry is reported as 3,
// which Fill reads back to the same entry.
std::string CInPlaceListBox::ReportedText() const {
  const int sel = currentIndex();
  if (m_bItemData && sel >= 0) return std::to_string(itemData(sel).toInt());
  if (m_bBoolean) return std::to_string(findText(currentText(), Qt::MatchExactly));
  if (m_bIndexMode) return std::to_string(sel + m_nIndexBase);
  return currentText().toStdString();
}

void CInPlaceListBox::Report() {
  if (reported_) return;
  reported_ = true;
  const std::string text = ReportedText();
  emit EndEdit(m_bESC ? nullptr : &text);
}

void CInPlaceListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || ui::IsEnterKey(event->key())) {
    m_bESC = event->key() == Qt::Key_Escape;
    event->accept();
    hidePopup();
    Report();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void CInPlaceListBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;  // its own list opened
  Report();
}

// ---- CEditListCtrl ------------------------------------------------------------------------------

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new CellDelegate(this));
  // An editor is placed at the rectangle its cell has at that moment. Scrolling or resizing a
  // column moves the cells, so it ends the edit rather than leave the box over another cell.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { DeleteItemControl(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { DeleteItemControl(); });
  connect(header(), &QHeaderView::sectionResized, this, [this] { DeleteItemControl(); });
}

CEditListCtrl::~CEditListCtrl() {
  // Nothing reaches the owner from a list that is going.
  m_pOwner = nullptr;
  // Disconnecting first keeps EndEdit from calling into a half-destroyed list while the editor is
  // deleted.
  if (m_pItemControl) {
    m_pItemControl->disconnect(this);
    delete m_pItemControl.data();
  }
}

EditListRecord CEditListCtrl::Record(int item, int subItem) const {
  return EditListRecord{GetControlId(this), MakeCellKey(item, subItem)};
}

QString CEditListCtrl::GetItemText(int item, int subItem) const {
  const QTreeWidgetItem* row = topLevelItem(item);
  return row ? row->text(subItem) : QString();
}

void CEditListCtrl::SetItemText(int item, int subItem, const QString& text) {
  if (QTreeWidgetItem* row = topLevelItem(item)) row->setText(subItem, text);
}

// The owner's answer holds the type in the low 16 bits and the flags in the high ones: 0x00010005
// is type 5 with flag 1. Without an owner, or when no key can be made, the type is 0, which edits
// as plain text.
int CEditListCtrl::GetSubItemType(int item, int subItem, int* flags) const {
  if (flags) *flags = 0;
  bool ok = false;
  const DWORD key = MakeCellKey(item, subItem, &ok);
  if (!m_pOwner || !ok) return 0;
  const DWORD answer = m_pOwner->GetSubItemType(EditListRecord{GetControlId(this), key});
  if (flags) *flags = static_cast<int>(answer >> 16);
  return static_cast<int>(answer & 0xFFFF);
}

int CEditListCtrl::GetSubValuesArray(int item, int subItem,
                                     std::vector<std::string>* values) const {
  if (values) values->clear();
  const int type = GetSubItemType(item, subItem);
  if (type < 5 || type > 8 || !m_pOwner || !values) return 0;
  const auto lines = Tokens(m_pOwner->GetSubItemList(Record(item, subItem)), "\n");
  if (lines.empty()) return 0;
  *values = Entries(lines.size() >= 2 ? lines[1] : lines[0]);
  return static_cast<int>(values->size());
}

QString CEditListCtrl::DisplayText(int item, int subItem) const {
  const QString text = GetItemText(item, subItem);
  const int type = GetSubItemType(item, subItem);
  if (type < 4 || type > 8) return text;
  std::vector<std::string> entries;
  GetSubValuesArray(item, subItem, &entries);
  // Types 7 and 8 store what follows the caret: the text 12 with the entry "Mill^12" shows Mill.
  if (type >= 7) {
    for (const std::string& e : entries)
      if (const size_t caret = e.find('^');
          caret != std::string::npos && Q(e.substr(caret + 1)) == text)
        return Q(e.substr(0, caret));
    return text;
  }
  for (const std::string& e : entries)
    if (Q(e) == text) return text;
  long n = 0;
  if (!StringToLong(text.toStdString(), n)) return {};
  // A type 5 list with two entries reads the number as zero or non-zero, so 7 shows the second
  // one. Type 6 counts from 1, so 3 becomes entry 2. An index outside the list shows the text
  // unchanged.
  if ((type == 5 && entries.size() == 2) || type == 4) n = n != 0 ? 1 : 0;
  if (type == 6) --n;
  return n >= 0 && n < static_cast<long>(entries.size()) ? Q(entries[n]) : text;
}

QRect CEditListCtrl::CellRect(int item, int subItem) const {
  // visualRect counts from the viewport, but the editor is a child of the list, hence the shift.
  // An 80 by 18 cell at 50, 20 with the viewport at 1, 25 gives an 81 by 20 box at 51, 44.
  const QModelIndex index = model()->index(item, subItem);
  QRect r = visualRect(index);
  r.translate(viewport()->pos());
  return r.adjusted(0, -1, 1, 1);
}

// The open edit ends first, and its report runs owner code that may change the rows, so the range
// is tested afterwards. The 0 means that the cell is in range, not that an editor opened: type 999
// answers 0 as well.
BOOL CEditListCtrl::EditSubItem(int item, int subItem, QPoint) {
  DeleteItemControl();
  if (item >= 0 && item < GetItemCount() && subItem >= 1 && subItem < columnCount()) {
    CreateItemControl(item, subItem);
    return 0;
  }
  return 1;
}

// Types 0 to 3 get a text box, 4 to 8 a drop-down and others nothing. An open edit has to be ended
// beforehand, as EditSubItem does, because m_pItemControl is simply replaced here.
BOOL CEditListCtrl::CreateItemControl(int item, int subItem) {
  bool ok = false;
  MakeCellKey(item, subItem, &ok);
  if (!ok) return 0;
  const QRect rect = CellRect(item, subItem);
  const QString init = GetItemText(item, subItem);
  int flags = 0;
  const int type = GetSubItemType(item, subItem, &flags);
  QWidget* editor = nullptr;
  if (type >= 0 && type <= 3) {
    auto* edit = new CInPlaceEdit(item, subItem, init, this);
    if (type == 2)
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    edit->setGeometry(rect);
    edit->selectAll();
    connect(edit, &CInPlaceEdit::EndEdit, this, &CEditListCtrl::OnEditListEndEdit);
    editor = edit;
  } else if (type >= 4 && type <= 8) {
    const std::string list =
        type == 4 ? "False|True|\nuiFalse|uiTrue|"
                  : (m_pOwner ? m_pOwner->GetSubItemList(Record(item, subItem)) : "");
    const auto lines = Tokens(list, "\n");
    if (lines.empty()) return 0;
    const auto values = Tokens(lines[0], "|");
    const auto shown = lines.size() == 2 ? Tokens(lines[1], "|") : values;
    m_mapDisplayToValue.clear();
    for (size_t i = 0; i < std::min(values.size(), shown.size()); ++i)
      m_mapDisplayToValue[shown[i]] = values[i];
    auto* box =
        new CInPlaceListBox(item, subItem, init, Q(lines.size() == 2 ? lines[1] : lines[0]), this);
    // Fill needs the base to work out the selection. The flags also come before it: flag 2 is
    // tested last and beats flag 1, yet Fill can still turn index mode on when the cell's text
    // matches no entry.
    if (type == 6) box->m_nIndexBase = 1;
    if (flags & 1) box->m_bIndexMode = true;
    if (flags & 2) box->m_bIndexMode = false;
    box->Fill();
    box->setGeometry(rect);
    connect(box, &CInPlaceListBox::EndEdit, this, &CEditListCtrl::OnEditListEndEdit);
    editor = box;
  } else {
    return 0;
  }
  // Recorded before the editor is shown and focused, because an end report looks up its cell here.
  m_pItemControl = editor;
  m_iItem = item;
  m_iSubItem = subItem;
  editor->show();
  editor->setFocus();
  return 1;
}

// Both kinds of editor end here. A null text becomes the old text, so a cancelled edit counts as
// unchanged, and an unchanged or rejected text reaches neither the item nor the owner.
long CEditListCtrl::OnEditListEndEdit(const std::string* text) {
  QWidget* editor = m_pItemControl;
  if (!editor || ending_) return 0;
  ending_ = true;
  const int item = m_iItem, subItem = m_iSubItem;
  const std::string oldText = GetItemText(item, subItem).toStdString();
  std::string newText = text ? *text : oldText;
  // Cleared before hiding, so that a DeleteItemControl set off meanwhile finds no editor.
  // deleteLater is needed because this call can come from inside the editor's own key or focus
  // handler.
  m_pItemControl = nullptr;
  editor->hide();
  editor->deleteLater();
  long result = 0;
  const bool blank = newText.find_first_not_of(" \t") == std::string::npos;
  // Text of nothing but spaces and tabs is accepted for type 1; in other cells the old text stays.
  const bool rejected = GetSubItemType(item, subItem) != 1 && blank;
  if (!rejected && newText != oldText) {
    SetItemText(item, subItem, Q(newText));
    const DWORD key = MakeCellKey(item, subItem);
    if (std::find(m_adwRedItems.begin(), m_adwRedItems.end(), key) == m_adwRedItems.end())
      m_adwRedItems.push_back(key);
    viewport()->update();
    if (m_bTrackChanges) {
      // A cell edited again while its change waits holds one change: the latest text,
      // over the value it had before the first edit.
      const auto pending = std::find(m_adwChangeKeys.begin(), m_adwChangeKeys.end(), key);
      if (pending != m_adwChangeKeys.end()) {
        // Key, old text and new text share one index across the three vectors. A cell edited from
        // 5 to 7 and then to 9 has a single place with old text 5 and new text 9.
        m_astrChangeNew[static_cast<size_t>(pending - m_adwChangeKeys.begin())] = newText;
      } else {
        m_adwChangeKeys.push_back(key);
        m_astrChangeOld.push_back(oldText);
        m_astrChangeNew.push_back(newText);
      }
      UpdateMiniBarState();
    }
    if (m_pOwner) result = m_pOwner->EndEditItem(Record(item, subItem), &newText);
  }
  m_iItem = m_iSubItem = -1;
  m_mapDisplayToValue.clear();
  ending_ = false;
  if (editor->hasFocus() || !QApplication::focusWidget()) setFocus();
  return result;
}

// Report normally leads to OnEditListEndEdit, which clears m_pItemControl. If the pointer is still
// set afterwards, the editor had reported before or another report is running, and the editor goes
// without its text being taken.
BOOL CEditListCtrl::DeleteItemControl() {
  if (!m_pItemControl) return 1;
  if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pItemControl.data()))
    edit->Report();
  else if (auto* box = qobject_cast<CInPlaceListBox*>(m_pItemControl.data()))
    box->Report();
  if (m_pItemControl) {  // an editor that reported nothing
    m_pItemControl->deleteLater();
    m_pItemControl = nullptr;
  }
  m_iItem = m_iSubItem = -1;
  return 1;
}

BOOL CEditListCtrl::UpdateItemControl() {
  if (m_pItemControl && m_iItem >= 0) {
    m_pItemControl->setGeometry(CellRect(m_iItem, m_iSubItem));
    m_pItemControl->show();
  }
  return 1;
}

bool CEditListCtrl::IsRedItem(int item, int subItem) const {
  bool ok = false;
  const DWORD key = MakeCellKey(item, subItem, &ok);
  return ok && std::find(m_adwRedItems.begin(), m_adwRedItems.end(), key) != m_adwRedItems.end();
}

void CEditListCtrl::ClearRedItems() {
  m_adwRedItems.clear();
  viewport()->repaint();
}

// The base class handles the click first, so the selection is up to date. A press of any button
// ends the open edit, but the left one alone starts another; a click beside the cells passes -1,
// which EditSubItem turns down.
void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  DeleteItemControl();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  EditSubItem(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1,
              event->position().toPoint());
}

void CEditListCtrl::resizeEvent(QResizeEvent* event) {
  DeleteItemControl();
  QTreeWidget::resizeEvent(event);
  UpdateMiniBarPos();
}

void CEditListCtrl::paintEvent(QPaintEvent* event) {
  if (m_bUseMiniBar && !m_wndMiniBar) CreateMiniBar();
  QTreeWidget::paintEvent(event);
}

void CEditListCtrl::CreateMiniBar() {
  auto* bar = new QWidget(this);
  SetControlId(bar, kMiniBarId);
  // The buttons' pictures come from the style, so they follow the palette.
  auto make = [&](int id, QStyle::StandardPixmap picture) {
    auto* b = new QToolButton(bar);
    SetControlId(b, id);
    b->setIcon(style()->standardIcon(picture, nullptr, b));
    b->setIconSize(QSize(kButton - 3, kButton - 3));
    std::string tip;
    LoadCommonString(tip, id);
    b->setToolTip(Q(tip));
    b->setAutoRaise(true);
    b->setFixedSize(kButton, kButton);
    return b;
  };
  reset_ = make(kReset, QStyle::SP_DialogResetButton);
  apply_ = make(kApply, QStyle::SP_DialogApplyButton);
  setup_ = make(kSetup, QStyle::SP_FileDialogDetailedView);
  connect(reset_, &QToolButton::clicked, this, &CEditListCtrl::OnMbCancel);
  connect(apply_, &QToolButton::clicked, this, &CEditListCtrl::OnMbOk);
  m_wndMiniBar = bar;
  bar->show();
  UpdateMiniBarState();
}

void CEditListCtrl::UpdateMiniBarState() {
  if (!m_wndMiniBar) return;
  const bool pending = !m_adwChangeKeys.empty();
  // Visibility is settled before the bar is placed, since UpdateMiniBarPos leaves hidden buttons
  // out.
  reset_->setVisible(pending);
  apply_->setVisible(pending);
  reset_->setEnabled(pending);
  apply_->setEnabled(pending);
  UpdateMiniBarPos();
}

void CEditListCtrl::UpdateMiniBarPos() {
  if (!m_wndMiniBar) return;
  // With the inner area ending at 300 and 200, three buttons put the bar at x 254 and y 185, 46
  // wide; a single one puts it at x 284, 16 wide.
  const int n = m_adwChangeKeys.empty() ? 1 : 3;
  const QRect client = contentsRect();
  const int right = client.right() + 1, bottom = client.bottom() + 1;
  m_wndMiniBar->setGeometry(right - kButton * n - 1, bottom - kButton, kButton * n + 1, kButton);
  int x = 0;
  for (QToolButton* b : {reset_, apply_, setup_})
    if (!b->isHidden()) {
      b->move(x, 0);
      x += kButton;
    }
  m_wndMiniBar->raise();
  viewport()->update();
}

void CEditListCtrl::OnMbOk() {
  // The control's id leads the keys, so they are one longer than the texts: keys[1] belongs to the
  // first new text. The owner gets the set before the queue is emptied.
  std::vector<DWORD> keys{static_cast<DWORD>(GetControlId(this))};
  keys.insert(keys.end(), m_adwChangeKeys.begin(), m_adwChangeKeys.end());
  if (m_pOwner) m_pOwner->EndEditItemSet(keys, m_astrChangeNew);
  m_adwChangeKeys.clear();
  m_astrChangeOld.clear();
  m_astrChangeNew.clear();
  ClearRedItems();
  UpdateMiniBarState();
}

void CEditListCtrl::OnMbCancel() {
  // The test comes before the decrement, so the unsigned index still reaches 0 and stops there.
  // Each cell gets back the text it had before its first queued edit.
  for (size_t i = m_adwChangeKeys.size(); i-- > 0;)
    SetItemText(CellKeyRow(m_adwChangeKeys[i]), CellKeyColumn(m_adwChangeKeys[i]),
                Q(m_astrChangeOld[i]));
  m_adwChangeKeys.clear();
  m_astrChangeOld.clear();
  m_astrChangeNew.clear();
  ClearRedItems();
  UpdateMiniBarState();
}

void CEditListCtrl::SaveCtrlState() {
  if (GetItemCount() == 0) return;
  const int selected = ListCtrl_GetFirstSelectedItem(this);
  // The selected row is remembered by its first column, so it can be found again after the rows
  // have moved. The top row is kept relative to it: row 7 selected with row 5 on top saves -2.
  m_strSavedSel = selected >= 0 ? GetItemText(selected, 0) : QString();
  const QModelIndex top = indexAt(QPoint(1, 1));
  m_nSavedTopOffset = selected >= 0 && top.isValid() ? top.row() - selected : 0;
}

void CEditListCtrl::RestoreCtrlState() {
  // The first row with the saved text wins. Found at row 9 with an offset of -2, it brings row 7
  // to the top; that scroll comes last because selecting a row scrolls too.
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemText(i, 0) == m_strSavedSel) {
      ListCtrl_SetSelectedItem(this, i);
      if (i + m_nSavedTopOffset >= 0 && i + m_nSavedTopOffset < GetItemCount())
        scrollToItem(topLevelItem(i + m_nSavedTopOffset), QAbstractItemView::PositionAtTop);
      return;
    }
}

int ListCtrl_GetFirstSelectedItem(const QTreeWidget* list) {
  if (!list) return -1;
  int first = -1;
  // selectedItems promises no row order, so the smallest row is sought; a child item gives -1 and
  // is passed over.
  for (QTreeWidgetItem* item : list->selectedItems()) {
    const int row = list->indexOfTopLevelItem(item);
    if (row >= 0 && (first < 0 || row < first)) first = row;
  }
  return first;
}

void ListCtrl_SetSelectedItem(QTreeWidget* list, int row) {
  if (!list) return;
  QTreeWidgetItem* item = list->topLevelItem(row);
  list->clearSelection();
  if (!item) return;
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

}  // namespace common
