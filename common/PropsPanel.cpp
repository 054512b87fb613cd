/*
 * Builds two columns of labels and editors from a property array and moves values between the two.
 * SetPropertyArray replaces the earlier controls and gives the editor of row i the id m_nFirstID +
 * i, by which the other methods find it again. The owner tells each row's type and the entries of
 * its list, and the glossary translates between stored and shown texts. UpdateProps then loads the
 * editors or, when saving, stores them through SaveRow, while edits by the user are reported to
 * the owner at once. The panel keeps the array's pointer and not a copy, so the array must stay
 * alive while its rows are in use.
 */
#include "PropsPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "ComError.h"
#include "CommonStrings.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "QtText.h"
#include "TryConvert.h"

namespace common {

// ---- CDlgPanel --------------------------------------------------------------------------------

CDlgPanel::CDlgPanel(QWidget* parent) : QWidget(parent) {
  // The signal covers the whole application, so OnFocusChanged has to pick out the changes that
  // concern this panel.
  connect(qApp, &QApplication::focusChanged, this, &CDlgPanel::OnFocusChanged);
}

void CDlgPanel::OnFocusChanged(QWidget* old, QWidget* now) {
  // Leaving is reported before entering. When the focus moves to or from a control outside the
  // panel, just one of the two signals is sent.
  if (QWidget* control = ControlOf(old, this); control && isAncestorOf(control))
    emit ItemFocusOut(GetControlId(control));
  if (QWidget* control = ControlOf(now, this); control && isAncestorOf(control))
    emit ItemFocusIn(GetControlId(control));
}

// ---- CPropsPanel ------------------------------------------------------------------------------

namespace {

// The types as this code treats them: 2 takes digits only, 4 is a fixed False/True list, 5 and 6
// are lists from the owner. When a number stands for the choice, 5 counts entries from 0 and 6
// from 1.
constexpr int kTypeNumeric = 2;
constexpr int kTypeBool = 4;
constexpr int kTypeList = 5;
constexpr int kTypeList1 = 6;

bool IsListType(int type) {
  return type == kTypeBool || type == kTypeList || type == kTypeList1;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The types whose limits the panel checks before storing.
bool IsRangeChecked(VARTYPE vt) {
  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI4:
    case VT_INT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
}

bool IsSet(const com::Variant& v) {
  return !v.IsEmpty() && !v.IsNull();
}

// Returns false for a limit that cannot be read as a number, and SaveRow then skips the range
// check. Any other error is passed on.
bool LimitOf(const com::Variant& v, double& out) {
  try {
    out = v.ToDouble();
    return true;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

// Left, top, right, bottom as the layout rules give them.
QRect Rect(int left, int top, int right, int bottom) {
  // QRect wants a width and a height, so right and bottom are the edges just past the rectangle:
  // Rect(5, 5, 145, 25) is 140 wide and 20 high.
  return QRect(left, top, right - left, bottom - top);
}

using ui::Q;

}  // namespace

CPropsPanel::CPropsPanel(QWidget* parent) : CDlgPanel(parent) {}

CPropsPanel::~CPropsPanel() {
  // The owner may already be gone; nothing may reach it from here on.
  m_hItemsOwner = nullptr;
  // Deleting an editor that has the focus raises focusChanged, which must not reach a panel that
  // is being destroyed.
  disconnect(qApp, nullptr, this, nullptr);
  DestroyControls();
}

// Null stands for no array, a row out of range or an empty slot in the array; callers treat all
// three alike.
CCommonProperty* CPropsPanel::Prop(int row) const {
  if (!m_pProps || row < 0 || row >= static_cast<int>(m_pProps->size())) return nullptr;
  return (*m_pProps)[row].get();
}

EditListRecord CPropsPanel::Record(int row, int subItem) const {
  return EditListRecord{PanelId(), MakeCellKey(row, subItem)};
}

QWidget* CPropsPanel::GetItemCtrl(int row) const {
  return FindControl(this, m_nFirstID + row);
}

int CPropsPanel::GetItemType(int row, int* flags) const {
  if (flags) *flags = 0;
  if (!m_hItemsOwner) return 0;
  // The low word is the type and the high word the flags: 0x00030005 is type 5 with flags 3.
  // Without an owner the type is 0, which gives a plain line edit.
  const DWORD answer = m_hItemsOwner->GetSubItemType(Record(row, 0));
  if (flags) *flags = static_cast<int>(answer >> 16);
  return static_cast<int>(answer & 0xFFFF);
}

int CPropsPanel::GetItemValuesArray(int row, std::vector<std::string>& values, int subItem) const {
  values.clear();
  const int type = GetItemType(row);
  if (!m_hItemsOwner || (type != kTypeList && type != kTypeList1)) return 0;
  const std::string list = m_hItemsOwner->GetSubItemList(Record(row, subItem));
  // Every value is followed by '|'; what follows the last one is not a value.
  size_t start = 0;
  // "A|B|" gives A and B, and so does "A|B|C", as C has no bar after it. "A||" gives A and an
  // empty value, and a text without a bar gives none.
  for (size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
    values.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return static_cast<int>(values.size());
}

BOOL CPropsPanel::GetItemValue(int row, std::string& text) const {
  // Sub-item 1 asks the owner for the row's value, while SetPropertyArray asks for the list of
  // entries with sub-item 0.
  text = m_hItemsOwner ? m_hItemsOwner->GetSubItemList(Record(row, 1)) : std::string();
  return 1;
}

std::string CPropsPanel::RowText(int row, const CCommonProperty& prop) const {
  std::string text;
  if (IsOwnerProcessed(prop.m_strName))
    GetItemValue(row, text);
  else
    text = std::string(prop);
  return text;
}

// Looks for an entry that equals the text, translated or raw, and failing that reads the text as
// the entry's number.
void CPropsPanel::SelectListEntry(int row, int type, const std::string& text) {
  auto* combo = qobject_cast<QComboBox*>(GetItemCtrl(row));
  const CCommonProperty* prop = Prop(row);
  if (!combo || !prop) return;
  const QString shown = Q(m_Glossary.GetUIPropertyValue(prop->m_strName, text));
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == shown || combo->itemText(i) == Q(text)) {
      combo->setCurrentIndex(i);
      return;
    }
  long n = 0;
  // Text that is no number counts as 0, which picks the first entry, or leaves the selection alone
  // for kTypeList1.
  if (!StringToLong(text, n)) n = 0;
  // A boolean reads as -1 for true; its list is "False", "True".
  if (type == kTypeBool || (type == kTypeList && combo->count() == 2)) n = n != 0 ? 1 : 0;
  // Entries count from 1 here, so "3" selects index 2, and 0 becomes -1 and changes nothing.
  if (type == kTypeList1) --n;
  if (n >= 0 && n < combo->count()) combo->setCurrentIndex(static_cast<int>(n));
}

void CPropsPanel::ConnectEditor(QWidget* editor, int row) {
  // Only the user's own changes are reported; the panel's loads are not echoed back.
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    connect(edit, &QLineEdit::textEdited, this, [this, row] { OnItemChanged(row, 0); });
  else if (auto* combo = qobject_cast<QComboBox*>(editor))
    connect(combo, &QComboBox::activated, this, [this, row] { OnItemChanged(row, 0); });
}

int CPropsPanel::SetPropertyArray(CPropertyArray* props, const std::vector<DWORD>* headings,
                                  const std::vector<std::string>* titles, IEditListOwner* owner) {
  setUpdatesEnabled(false);
  DestroyControls();
  m_hItemsOwner = owner;
  m_pProps = nullptr;
  if (!props || props->empty()) {
    setUpdatesEnabled(true);
    update();
    return 0;
  }
  m_pProps = props;
  // One slot per row, left null for an empty property, so that a row number can index it directly.
  m_rowLabels.assign(props->size(), nullptr);
  const int W = width(), m = m_nMargin, h = m_nRowHeight;
  // With W 300, m 5 and h 20 the labels run from 5 to 145 and the editors from 155 to 290.
  // WidenColumns counts on these same margins.
  QRect label = Rect(m, m, W / 2 - m, m + h);
  QRect editor = Rect(W / 2 + m, m, W - 2 * m, m + h);
  // Label ids start after the last possible editor id, so looking up a row never finds a label.
  int nextLabelId = m_nFirstID + static_cast<int>(props->size());
  size_t nextHeading = 0;
  const QFontMetrics metrics(font());

  auto addLabel = [&](QWidget* w) {
    SetControlId(w, nextLabelId++);
    m_arrLabels.emplace_back(w);
    // Qt does not show a child added to a parent that is already visible, so each one is shown
    // here.
    w->show();
  };

  for (int i = 0; i < static_cast<int>(props->size()); ++i) {
    CCommonProperty* prop = (*props)[i].get();
    if (!prop) continue;
    // Only the next heading is compared, so headings must be in ascending order and name rows that
    // hold a property; one that never matches holds back all those after it.
    if (headings && nextHeading < headings->size() &&
        static_cast<int>((*headings)[nextHeading]) == i) {
      int lineLeft = label.left();
      if (titles && nextHeading < titles->size()) {
        auto* title = new QLabel(Q((*titles)[nextHeading]), this);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int width = metrics.horizontalAdvance(title->text()) + 2 * m;
        title->setGeometry(label.left(), label.top(), width, label.height() - m);
        lineLeft = label.left() + width;
        addLabel(title);
      }
      auto* line = new QFrame(this);
      line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      // Places the line near the middle of the heading row: top 30, height 20 and margin 5 give
      // (30 + 30 + 20 - 5) / 2 + 1 = 38.
      const int top = (label.top() + label.top() + label.height() - m) / 2 + 1;
      line->setGeometry(Rect(lineLeft, top, editor.left() + editor.width() + h - m, top + 4));
      addLabel(line);
      ++nextHeading;
      label.translate(0, h);
      editor.translate(0, h);
    }
    // A hidden row still gets its label and editor, so loading and saving include it, but it takes
    // up no height.
    const bool hidden = IsHiddenProp(prop->m_strName);
    const bool disabled = IsDisabledProp(prop->m_strName);

    auto* name = new QLabel(Q(prop->strUIName()), this);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setGeometry(label);
    addLabel(name);
    m_rowLabels[i] = name;
    name->setVisible(!hidden);
    name->setEnabled(!disabled);

    const int type = GetItemType(i);
    const std::string text = RowText(i, *prop);
    QWidget* control = nullptr;
    if (!IsListType(type)) {
      auto* edit = new QLineEdit(Q(text), this);
      // No sign and no decimal separator can be typed; an empty text is allowed.
      if (type == kTypeNumeric)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      edit->setCursorPosition(0);
      control = edit;
    } else {
      auto* combo = new QComboBox(this);
      std::vector<std::string> values;
      if (type == kTypeBool)
        values = {"False", "True"};
      else
        GetItemValuesArray(i, values, 0);
      for (const std::string& value : values)
        combo->addItem(Q(m_Glossary.GetUIPropertyValue(prop->m_strName, value)));
      // Adding the first entry makes Qt select it. Clearing that leaves the box blank when the
      // value matches no entry, instead of showing a wrong one.
      combo->setCurrentIndex(-1);
      control = combo;
    }
    // Must come before SelectListEntry, which finds the box by this id.
    SetControlId(control, m_nFirstID + i);
    control->setGeometry(editor);
    control->setFocusPolicy(Qt::StrongFocus);
    m_arrEditors.emplace_back(control);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      combo->view()->setMinimumWidth(ComboCalcDroppedWidth(combo, font()));
      SelectListEntry(i, type, text);
    }
    ConnectEditor(control, i);
    control->setVisible(!hidden);
    control->setEnabled(!disabled);
    if (!hidden) {
      label.translate(0, h + m);
      editor.translate(0, h + m);
    }
  }
  // The label rectangle already stands one margin below the last visible row: with m 5 and h 20, a
  // single row gives 30.
  const int height = label.top();
  resize(std::max(W, WidenColumns(W)), height);
  setUpdatesEnabled(true);
  update();
  return height;
}

int CPropsPanel::WidenColumns(int width) {
  // Each half of the panel as wide as its widest label or list of values. A label spans
  // from the margin to a margin short of the middle, a value from a margin past the middle
  // to two margins short of the edge.
  const int m = m_nMargin;
  int labels = 0, values = 0;
  for (const auto& w : m_rowLabels)
    if (w) labels = std::max(labels, w->sizeHint().width());
  for (const auto& w : m_arrEditors)
    if (auto* combo = qobject_cast<QComboBox*>(w.data()))
      values = std::max({values, combo->sizeHint().width(), ComboWidthOfWidest(combo)});
  // At width 300 and margin 5 a label has 150 - 10 = 140 and a value 300 - 150 - 15 = 135. A label
  // of 160 and a list of 140 lack 20 and 5, so each half grows by 20 and the panel becomes 340
  // wide.
  const int grow = std::max({0, labels - (width / 2 - 2 * m), values - (width - width / 2 - 3 * m)});
  if (grow == 0) return width;
  // The rows keep their places down the panel; across, both halves take the same growth.
  for (const auto& w : m_rowLabels)
    if (w) w->setGeometry(w->x(), w->y(), w->width() + grow, w->height());
  // Editors move by the growth of the label half and also widen by their own.
  for (const auto& w : m_arrEditors)
    if (w) w->setGeometry(w->x() + grow, w->y(), w->width() + grow, w->height());
  // A QLabel is a QFrame too, hence the second test: only the heading lines are stretched, across
  // both halves.
  for (const auto& w : m_arrLabels)
    if (auto* line = qobject_cast<QFrame*>(w.data()); line && !qobject_cast<QLabel*>(line))
      line->setGeometry(line->x(), line->y(), line->width() + 2 * grow, line->height());
  return width + 2 * grow;
}

BOOL CPropsPanel::OnItemChanged(int row, int subItem) {
  if (!m_hItemsOwner) return 1;
  QWidget* editor = GetItemCtrl(row);
  const CCommonProperty* prop = Prop(row);
  if (!editor) return 1;
  const std::string text = m_Glossary.GetPropertyValue(prop ? prop->m_strName : std::string(),
                                                       ControlText(editor).toStdString());
  // Only the owner is told; the property itself is not changed here. The text is a local, so the
  // pointer is valid just for the length of this call.
  m_hItemsOwner->EndEditItem(Record(row, subItem), &text);
  return 1;
}

// Stores one row, or shows a message and returns 0. The editor must exist, which UpdatePropery
// checks before calling.
BOOL CPropsPanel::SaveRow(int row, CCommonProperty& prop) {
  QWidget* editor = GetItemCtrl(row);
  const std::string text =
      m_Glossary.GetPropertyValue(prop.m_strName, ControlText(editor).toStdString());
  // The owner stores such a row itself, so neither the limits nor the property are touched.
  if (IsOwnerProcessed(prop.m_strName)) return OnItemChanged(row, 1);
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) {
    double low = 0, high = 0;
    // Both limits must be set and readable as numbers; with just one of them no range is checked.
    if (IsRangeChecked(prop.m_vtType) && IsSet(prop.m_varMin) && IsSet(prop.m_varMax) &&
        LimitOf(prop.m_varMin, low) && LimitOf(prop.m_varMax, high)) {
      // Read as the store reads it, so "150,5" is 150.5 under a ',' locale.
      double number = 0;
      // An empty text is not parsed and number stays 0, so the range test below sees 0: limits of
      // 1 to 10 refuse it, limits of 0 to 10 let it through to the assignment.
      if (!text.empty() && !ParseLocaleNumber(text, number)) {
        std::string message;
        LoadCommonString(message, IDS_ENTER_CORRECT_VALUE);
        ui::MessageBox(message, {}, ui::Buttons::OK, ui::Icon::Error);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
        editor->setFocus();
        return 0;
      }
      // The limits themselves are accepted.
      if (number < low || number > high) {
        std::string message;
        FormatCommonString(message, IDS_VALUE_BETWEEN, FormatLocaleNumber(low),
                           FormatLocaleNumber(high));
        ui::MessageBox(message);
        editor->setFocus();
        return 0;
      }
    }
    // The assignment reports a refusal through m_bValid only after it has run, so a copy is needed
    // to go back to.
    const CCommonProperty before = prop;
    prop = text;
    if (!prop.m_bValid) {
      // A refused text leaves the property as it was.
      prop = before;
      // Restoring the copy also brought back its old flag, so the refusal is marked again.
      prop.m_bValid = 0;
      std::string message;
      LoadCommonString(message, IDS_ENTER_CORRECT_VALUE);
      ui::MessageBox(message, {}, ui::Buttons::OK, ui::Icon::Error);
      if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
      return 0;
    }
    return 1;
  }
  const int type = GetItemType(row);
  const QString current = Q(m_Glossary.GetUIPropertyValue(prop.m_strName, std::string(prop)));
  // The present value shows what the property holds. If it is one of the entries, the chosen text
  // is stored, otherwise the entry's number: in a list of Red and Green, "Green" is replaced by
  // "Red", but "1" by 0, or by 1 for kTypeList1.
  if (combo->findText(current, Qt::MatchExactly) >= 0)
    prop = m_Glossary.GetPropertyValue(prop.m_strName, combo->currentText().toStdString());
  else
    prop = combo->currentIndex() + (type == kTypeList1 ? 1 : 0);
  return 1;
}

BOOL CPropsPanel::UpdatePropery(int row, BOOL save) {
  if (!m_pProps || row < 0 || row >= static_cast<int>(m_pProps->size())) return 0;
  CCommonProperty* prop = Prop(row);
  QWidget* editor = GetItemCtrl(row);
  // A row without a property or editor counts as done, so that UpdateProps goes on past it.
  if (!prop || !editor) return 1;
  if (save) return SaveRow(row, *prop);
  const std::string text = RowText(row, *prop);
  if (qobject_cast<QComboBox*>(editor))
    SelectListEntry(row, GetItemType(row), text);
  else
    SetControlText(editor, Q(text));
  return 1;
}

BOOL CPropsPanel::UpdateProps(BOOL save) {
  if (!m_pProps) return 0;
  for (int i = 0; i < static_cast<int>(m_pProps->size()); ++i)
    if (!UpdatePropery(i, save)) return 0;
  return 1;
}

int CPropsPanel::SetDisabledPropsNames(const std::vector<std::string>* names, BOOL apply) {
  m_arrDisabled = names ? *names : std::vector<std::string>();
  // Without apply the names count from the next SetPropertyArray on; with it the present controls
  // change at once.
  if (apply && m_pProps) {
    for (int i = 0; i < static_cast<int>(m_pProps->size()); ++i) {
      const CCommonProperty* prop = Prop(i);
      if (!prop || IsHiddenProp(prop->m_strName)) continue;
      const bool enable = !IsDisabledProp(prop->m_strName);
      if (QWidget* editor = GetItemCtrl(i)) editor->setEnabled(enable);
      if (i < static_cast<int>(m_rowLabels.size()) && m_rowLabels[i])
        m_rowLabels[i]->setEnabled(enable);
    }
  }
  return static_cast<int>(m_arrDisabled.size());
}

// Only keeps the names. Rows are hidden while SetPropertyArray lays them out, so the list has to
// be set before that call.
int CPropsPanel::SetHiddenPropsNames(const std::vector<std::string>* names) {
  m_arrHidden = names ? *names : std::vector<std::string>();
  return static_cast<int>(m_arrHidden.size());
}

// These names are looked up at each load and save, so a new list counts from the next one without
// rebuilding the panel.
int CPropsPanel::SetOwnerProcessedPropsNames(const std::vector<std::string>* names) {
  m_arrOwnerProcessed = names ? *names : std::vector<std::string>();
  return static_cast<int>(m_arrOwnerProcessed.size());
}

bool CPropsPanel::IsHiddenProp(const std::string& name) const {
  return Contains(m_arrHidden, name);
}
bool CPropsPanel::IsDisabledProp(const std::string& name) const {
  return Contains(m_arrDisabled, name);
}
bool CPropsPanel::IsOwnerProcessed(const std::string& name) const {
  return Contains(m_arrOwnerProcessed, name);
}

void CPropsPanel::DestroyControls() {
  // The controls are deleted at once and not later, because SetPropertyArray gives the same ids to
  // the new ones.
  for (auto& w : m_arrEditors) delete w.data();
  for (auto& w : m_arrLabels) delete w.data();
  m_arrEditors.clear();
  m_arrLabels.clear();
  // Cleared without deleting: its labels are in m_arrLabels as well and went with them.
  m_rowLabels.clear();
}

}  // namespace common
