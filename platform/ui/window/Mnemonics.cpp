// Mnemonic markers: labels get the control they name as buddy; texts that take no
// shortcut lose their markers.
#include "Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace hostwin {

namespace {

// A control a label can name: one that takes the keyboard focus for input.
bool TakesInput(const QWidget* w) {
  return w && w->focusPolicy() != Qt::NoFocus &&
         (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
          qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
          qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
          qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractButton*>(w));
}

// The control right of a label in its grid row, when the label is in a grid.
QWidget* GridNeighbour(const QLabel* label) {
  auto* grid = label->parentWidget() ? qobject_cast<QGridLayout*>(label->parentWidget()->layout()) : nullptr;
  if (!grid) return nullptr;
  const int index = grid->indexOf(label);
  if (index < 0) return nullptr;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  for (int c = column + columns; c < grid->columnCount(); ++c)
    if (QLayoutItem* item = grid->itemAtPosition(row, c); item && item->widget())
      return TakesInput(item->widget()) ? item->widget() : nullptr;
  return nullptr;
}

// The nearest input control of the same parent that starts right of the label on its line
// (windows placed by rectangles rather than layouts).
QWidget* LineNeighbour(const QLabel* label) {
  QWidget* parent = label->parentWidget();
  if (!parent) return nullptr;
  const QRect at = label->geometry();
  QWidget* best = nullptr;
  int bestGap = 0;
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == label || !TakesInput(w)) continue;
    const QRect r = w->geometry();
    const bool sameLine = r.top() < at.bottom() && r.bottom() > at.top();
    const int gap = r.left() - at.right();
    if (!sameLine || gap < 0) continue;
    if (!best || gap < bestGap) {
      best = w;
      bestGap = gap;
    }
  }
  return best;
}

// A label beside a control names it even while its text has no marker: a window may give
// it one later (a sheet page relabels its rows for a lathe job), and that marker must then
// become a shortcut rather than a literal '&'.
void SettleLabel(QLabel* label) {
  const QString text = label->text();
  if (label->buddy() || Qt::mightBeRichText(text)) return;
  QWidget* buddy = GridNeighbour(label);
  if (!buddy) buddy = LineNeighbour(label);
  if (buddy)
    label->setBuddy(buddy);
  else if (HasMnemonicMarker(text))
    label->setText(WithoutMnemonic(text));
}

void SettleTreeItem(QTreeWidgetItem* item) {
  for (int c = 0; c < item->columnCount(); ++c)
    if (HasMnemonicMarker(item->text(c))) item->setText(c, WithoutMnemonic(item->text(c)));
  for (int i = 0; i < item->childCount(); ++i) SettleTreeItem(item->child(i));
}

void SettleTree(QTreeWidget* tree) {
  if (QTreeWidgetItem* header = tree->headerItem()) {
    for (int c = 0; c < header->columnCount(); ++c)
      if (HasMnemonicMarker(header->text(c))) header->setText(c, WithoutMnemonic(header->text(c)));
  }
  for (int i = 0; i < tree->topLevelItemCount(); ++i) SettleTreeItem(tree->topLevelItem(i));
}

void SettleTable(QTableWidget* table) {
  for (int c = 0; c < table->columnCount(); ++c)
    if (QTableWidgetItem* h = table->horizontalHeaderItem(c); h && HasMnemonicMarker(h->text()))
      h->setText(WithoutMnemonic(h->text()));
  for (int r = 0; r < table->rowCount(); ++r)
    for (int c = 0; c < table->columnCount(); ++c)
      if (QTableWidgetItem* cell = table->item(r, c); cell && HasMnemonicMarker(cell->text()))
        cell->setText(WithoutMnemonic(cell->text()));
}

void SettleList(QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (QListWidgetItem* item = list->item(i); HasMnemonicMarker(item->text()))
      item->setText(WithoutMnemonic(item->text()));
}

template <class W, class F>
void Each(QWidget* window, F settle) {
  if (auto* self = qobject_cast<W*>(window)) settle(self);
  for (W* w : window->findChildren<W*>()) settle(w);
}

}  // namespace

namespace {

// A '&' before a letter or digit marks the mnemonic; "&&" is one literal '&'. A '&' before
// anything else ("A & B") is a plain character.
bool MarksMnemonic(const QString& text, qsizetype i) {
  return text[i] == '&' && i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1].isLetterOrNumber());
}

}  // namespace

QString WithoutMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!MarksMnemonic(text, i)) {
      out += text[i];
      continue;
    }
    if (text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

bool HasMnemonicMarker(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (MarksMnemonic(text, i)) return true;
  return false;
}

void SettleMnemonics(QWidget* window) {
  if (!window) return;
  Each<QLabel>(window, SettleLabel);
  Each<QGroupBox>(window, [](QGroupBox* box) {
    if (HasMnemonicMarker(box->title())) box->setTitle(WithoutMnemonic(box->title()));
  });
  Each<QTreeWidget>(window, SettleTree);
  Each<QTableWidget>(window, SettleTable);
  Each<QListWidget>(window, SettleList);
}

}  // namespace hostwin
