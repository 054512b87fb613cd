#include "Inspector.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include "HostWindow.h"
#include "KeyMap.h"
#include "Palette.h"
#include "UserWords.h"
#include "ViewWidget.h"
#include "WindowServices.h"
#include "TryConvert.h"

namespace hostwin {

namespace {

// A value as the palette shows it: numbers at the palette's precision.
QString Text(const com::Variant& v) {
  if (v.Type() == com::VarType::R8)
    if (const auto text = ui::PaletteNumberText(v.ToDouble())) return QString::fromStdString(*text);
  try {
    return QString::fromStdString(v.ToString());
  } catch (const com::ComError& e) {  // an object or an array has no text of its own
    if (!com::IsConversionFailure(e)) throw;
    return v.IsArray() ? QStringLiteral("(array)") : QStringLiteral("(object)");
  }
}

// The property key of a row (the shown name may differ from it).
QString KeyOf(const QTableWidgetItem* item) {
  const QVariant key = item->data(Qt::UserRole);
  return key.isValid() ? key.toString() : item->text();
}

}  // namespace

Inspector::Inspector(HostWindow* window) : QDockWidget("Inspector", window), window_(window) {
  setObjectName("Inspector");
  table_ = new QTableWidget(0, 2, this);
  table_->setHorizontalHeaderLabels({"Name", "Value"});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWidget(table_);
}

void Inspector::AddRow(const QString& name, const QString& value, const QString& key) {
  int row = table_->rowCount();
  table_->insertRow(row);
  auto* nameItem = new QTableWidgetItem(name);
  if (!key.isEmpty()) nameItem->setData(Qt::UserRole, key);
  nameItem->setToolTip(key.isEmpty() ? name : key);
  table_->setItem(row, 0, nameItem);
  table_->setItem(row, 1, new QTableWidgetItem(value));
}

void Inspector::ShowTool(const host::ToolPtr& tool) {
  if (!tool && tool_) {
    // A command refreshing its local menu detaches its properties and attaches them again
    // in one call: the rows wait for a turn of the event loop, so that the pair leaves an
    // edit the user has begun (and the focus in its editor) as it was.
    const int ticket = ++detachTicket_;
    QTimer::singleShot(0, this, [this, ticket] {
      if (ticket != detachTicket_) return;
      tool_.reset();
      table_->setRowCount(0);
      ShowSelection();
    });
    return;
  }
  ++detachTicket_;  // an attach answers a detach still waiting
  // The same tool shown again keeps its rows and editors: an edit the user has begun (the
  // first click into an editor may re-attach the tool) is not thrown away.
  if (tool && tool == tool_ && SameEntries()) return Refresh();
  tool_ = tool;
  table_->setRowCount(0);
  if (!tool_) return ShowSelection();
  for (const auto& entry : tool_->Properties().All()) {
    const QString key = QString::fromStdString(entry->Name());
    const QString raw = Text(entry->Value());
    const QString shown = ShownValue(entry->Name(), raw);
    AddRow(ShownName(entry->Name()), shown, key);
    // A code shown by its words (the unit system) is read here, not typed over.
    if (shown != raw) continue;
    auto* editor = new QLineEdit(Text(entry->Value()), table_);
    editor->setObjectName(key);
    editor->installEventFilter(this);
    // Leaving the editor (Tab, a click elsewhere) keeps what was typed, as Enter does.
    connect(editor, &QLineEdit::editingFinished, this, [this, editor] { Commit(editor); });
    table_->setCellWidget(table_->rowCount() - 1, 1, editor);
    window_->HandleOf(editor);
  }
  table_->resizeColumnToContents(0);
}

bool Inspector::SameEntries() const {
  const auto entries = tool_->Properties().All();
  if (static_cast<int>(entries.size()) != table_->rowCount()) return false;
  for (int row = 0; row < table_->rowCount(); ++row)
    if (KeyOf(table_->item(row, 0)).toStdString() != entries[static_cast<size_t>(row)]->Name()) return false;
  return true;
}

void Inspector::ShowSelection() {
  auto d = window_->Host().ActiveDrawing();
  if (!d) return;
  auto selected = d->Selection().Live();
  if (selected.size() > 1) {
    AddRow("Selected", QString("%1 graphics").arg(selected.size()));
    return;
  }
  if (selected.empty()) return;
  const auto& g = selected.front();
  AddRow("Kind", QString::fromStdString(g->TypeName()));
  AddRow("ID", QString::number(g->ID()));
  AddRow("Name", QString::fromStdString(g->Name()));
  AddRow("Layer", QString::fromStdString(g->Layer()));
  AddRow("Pen Color", QString::number(g->PenColor()));
  AddRow("Pen Width", QString::number(g->PenWidth()));
  for (const auto& [name, value] : g->Properties().Entries())
    AddRow(ShownName(name), ShownValue(name, Text(value)), QString::fromStdString(name));
  table_->resizeColumnToContents(0);
}

void Inspector::Refresh() {
  if (!tool_) {
    ShowTool(nullptr);
    return;
  }
  for (int row = 0; row < table_->rowCount(); ++row) {
    auto entry = tool_->Properties().Find(KeyOf(table_->item(row, 0)).toStdString());
    if (!entry) continue;
    // Only a value that changed replaces what the user may be typing.
    QString value = Text(entry->Value());
    auto* editor = qobject_cast<QLineEdit*>(table_->cellWidget(row, 1));
    if (!editor) value = ShownValue(entry->Name(), value);
    if (table_->item(row, 1)->text() == value) continue;
    table_->item(row, 1)->setText(value);
    if (editor) editor->setText(value);
  }
}

int Inspector::RowOf(const QString& name) const {
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* item = table_->item(row, 0);
    if (KeyOf(item).compare(name, Qt::CaseInsensitive) == 0 || item->text().compare(name, Qt::CaseInsensitive) == 0)
      return row;
  }
  return -1;
}

QLineEdit* Inspector::Editor(const QString& name) const {
  const int row = RowOf(name);
  return row < 0 ? nullptr : qobject_cast<QLineEdit*>(table_->cellWidget(row, 1));
}

QString Inspector::ValueOf(const QString& name) const {
  const int row = RowOf(name);
  return row < 0 ? QString() : table_->item(row, 1)->text();
}

bool Inspector::Accepted(const QString& key, const QString& typed) const {
  auto entry = tool_ ? tool_->Properties().Find(key.toStdString()) : nullptr;
  if (!entry) return false;
  try {
    return com::Variant(typed.toStdString()).ChangeType(entry->Value().Type()) == entry->Value();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a text the entry's type does not take was refused
  }
}

void Inspector::Commit(QLineEdit* editor) {
  const QString key = editor->objectName();
  const QString typed = editor->text();
  if (committing_ || !tool_ || typed == ValueOf(key)) return;
  committing_ = true;
  QPointer<QLineEdit> still(editor);
  auto& host = window_->Host();
  host.TypeProperty(key.toStdString(), typed.toStdString());
  host.CommitProperty();
  committing_ = false;
  if (still) editor->setText(ValueOf(key));
}

bool Inspector::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(watched);
  if (!editor || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QDockWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  int32_t vk = VirtualKey(key->key(), key->modifiers());
  const bool down = event->type() == QEvent::KeyPress;
  auto& host = window_->Host();
  const host::WindowHandle display = host.PropertyDisplayWindow();
  if (down && vk == 13) {
    // Enter commits the edit first (a refused text leaves the value and says why), then
    // the hook hears the key. A value taken closes the edit: the keys go back to the
    // drawing; a refused one stays in its editor to be typed again.
    const QString typed = editor->text();
    QPointer<QLineEdit> still(editor);
    committing_ = true;
    host.TypeProperty(editor->objectName().toStdString(), typed.toStdString());
    window_->SendKey(vk, true, display);
    committing_ = false;
    if (!still) return true;
    const QString value = ValueOf(editor->objectName());
    editor->setText(value);
    if (value == typed || Accepted(editor->objectName(), typed)) {
      if (QWidget* view = window_->ActiveView()) view->setFocus(Qt::OtherFocusReason);
    } else {
      editor->selectAll();
    }
    return true;
  }
  if (vk && (!down || !key->isAutoRepeat())) {
    if (down) editor->event(event);  // the edit takes the key before the hook hears it
    window_->SendKey(vk, down, display);
    return down;
  }
  return QDockWidget::eventFilter(watched, event);
}

}  // namespace hostwin
