#include "Controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include "Numbers.h"

namespace common {

void SetControlId(QWidget* control, int id) {
  if (!control) return;
  control->setObjectName(QString::number(id));
  control->setProperty("controlId", id);
}

int GetControlId(const QWidget* control) {
  if (!control) return 0;
  const QVariant id = control->property("controlId");
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* parent, int id) {
  if (!parent) return nullptr;
  for (QWidget* w : parent->findChildren<QWidget*>(QString::number(id)))
    if (GetControlId(w) == id) return w;
  return nullptr;
}

QWidget* ControlOf(QWidget* widget, const QWidget* top) {
  for (QWidget* w = widget; w && w != top; w = w->parentWidget())
    if (GetControlId(w) != 0) return w;
  return nullptr;
}

DWORD MakeCellKey(int row, int column, bool* ok) {
  const bool good = row >= -1 && row < kMaxCellPart && column >= 0 && column < kMaxCellPart;
  if (ok) *ok = good;
  if (!good) return 0;
  return (static_cast<DWORD>(column) << 16) | (row < 0 ? 0xFFFFu : static_cast<DWORD>(row));
}

QString ControlText(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
  return control ? control->windowTitle() : QString();
}

bool SetControlText(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (combo->isEditable())
      combo->setEditText(text);
    else
      return false;
  } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
    box->setTitle(text);
  } else {
    return false;
  }
  return true;
}

void ReplaceChildsText(QWidget* window, const QString& a, const QString& b, BOOL substring,
                       BOOL bothWays) {
  if (!window || a.isEmpty()) return;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QString text = ControlText(child);
    const QString before = text;
    if (substring) {
      if (text.contains(a))
        text.replace(a, b);
      else if (bothWays && !b.isEmpty() && text.contains(b))
        text.replace(b, a);
    } else {
      if (text == a)
        text = b;
      else if (bothWays && text == b)
        text = a;
    }
    if (text != before) SetControlText(child, text);
  }
}

namespace {
// The first 255 characters of the control's text.
std::string BufferText(const QWidget* control) {
  return ControlText(control).left(255).toStdString();
}
}  // namespace

BOOL GetDoubleFromCtl(const QWidget* dialog, int id, QWidget** control, double* value) {
  QWidget* c = FindControl(dialog, id);
  if (control) *control = c;
  if (!c || !value) return 0;
  *value = 0;
  return AfxSimpleFloatParse(BufferText(c), *value, 1);
}

BOOL GetLongFromCtl(const QWidget* dialog, int id, QWidget** control, long* value) {
  QWidget* c = FindControl(dialog, id);
  if (control) *control = c;
  if (!c || !value) return 0;
  *value = 0;
  return AfxSimpleLongParse(BufferText(c), *value, 1);
}

int ComboCalcDroppedWidth(QComboBox* combo, const QFont& font) {
  if (!combo) return 0;
  const QFontMetrics metrics(font);
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  const int scrollBar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int width = std::max(combo->width(), widest + scrollBar + 2 * 4);
  if (QScreen* screen = combo->screen()) {
    const int left = combo->mapToGlobal(QPoint(0, 0)).x();
    const int room = screen->availableGeometry().right() + 1 - left;
    if (room > 0) width = std::min(width, std::max(room, combo->width()));
  }
  return width;
}

void FitColumnsToContents(QTreeView* list) {
  if (!list || !list->model()) return;
  QHeaderView* header = list->header();
  // The view's own column measure is public through its base class only.
  const QAbstractItemView* view = list;
  for (int c = 0; c < list->model()->columnCount(); ++c) {
    if (list->isColumnHidden(c)) continue;
    const int needed = std::max(header->sectionSizeHint(c), view->sizeHintForColumn(c));
    if (list->columnWidth(c) < needed) list->setColumnWidth(c, needed);
  }
}

void TakePlaceOf(QWidget* control, QWidget* replacement) {
  if (!control || !replacement) return;
  QWidget* parent = control->parentWidget();
  replacement->setParent(parent);
  QLayout* layout = parent ? parent->layout() : nullptr;
  if (QLayoutItem* old = layout ? layout->replaceWidget(control, replacement) : nullptr) {
    delete old;
    return;
  }
  replacement->setGeometry(control->geometry());
}

namespace {

// The width the combo box needs to show `text` with `icon` as its chosen entry.
int ComboWidthShowing(const QComboBox* combo, const QString& text, const QIcon& icon) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.currentText = text;
  option.currentIcon = icon;
  option.iconSize = combo->iconSize();
  QSize contents(combo->fontMetrics().horizontalAdvance(option.currentText), combo->fontMetrics().height());
  // The gap Qt's own combo boxes leave after a picture.
  constexpr int kIconGap = 4;
  if (!option.currentIcon.isNull()) contents.rwidth() += option.iconSize.width() + kIconGap;
  return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

}  // namespace

int ComboWidthOfCurrent(const QComboBox* combo) {
  return combo ? ComboWidthShowing(combo, combo->currentText(), combo->itemIcon(combo->currentIndex())) : 0;
}

int ComboWidthOfWidest(const QComboBox* combo) {
  int widest = 0;
  for (int i = 0; combo && i < combo->count(); ++i)
    widest = std::max(widest, ComboWidthShowing(combo, combo->itemText(i), combo->itemIcon(i)));
  return widest;
}

int LineEditWidthShowing(const QLineEdit* edit, const QString& text) {
  if (!edit) return 0;
  constexpr int kInnerMargins = 2 * 2, kCaret = 1;
  const QMargins margins = edit->textMargins();
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QSize contents(edit->fontMetrics().horizontalAdvance(text) + kInnerMargins + kCaret + margins.left() +
                           margins.right(),
                       edit->fontMetrics().height());
  return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

}  // namespace common
