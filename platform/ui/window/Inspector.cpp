#include "Inspector.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "HostWindow.h"
#include "KeyMap.h"

namespace hostwin {

namespace {

QString Text(const com::Variant& v) {
  try {
    return QString::fromStdString(v.ToString());
  } catch (const com::ComError&) {  // an object or an array has no text of its own
    return v.IsArray() ? QStringLiteral("(array)") : QStringLiteral("(object)");
  }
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

void Inspector::AddRow(const QString& name, const QString& value) {
  int row = table_->rowCount();
  table_->insertRow(row);
  table_->setItem(row, 0, new QTableWidgetItem(name));
  table_->setItem(row, 1, new QTableWidgetItem(value));
}

void Inspector::ShowTool(const host::ToolPtr& tool) {
  tool_ = tool;
  table_->setRowCount(0);
  if (!tool_) return ShowSelection();
  for (const auto& entry : tool_->Properties().All()) {
    QString name = QString::fromStdString(entry->Name());
    AddRow(name, Text(entry->Value()));
    auto* editor = new QLineEdit(Text(entry->Value()), table_);
    editor->setObjectName(name);
    editor->installEventFilter(this);
    table_->setCellWidget(table_->rowCount() - 1, 1, editor);
    window_->HandleOf(editor);
  }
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
  AddRow("PenColor", QString::number(g->PenColor()));
  AddRow("PenWidth", QString::number(g->PenWidth()));
  for (const auto& [name, value] : g->Properties().Entries())
    AddRow(QString::fromStdString(name), Text(value));
}

void Inspector::Refresh() {
  if (!tool_) {
    ShowTool(nullptr);
    return;
  }
  for (int row = 0; row < table_->rowCount(); ++row) {
    auto entry = tool_->Properties().Find(table_->item(row, 0)->text().toStdString());
    if (!entry) continue;
    // Only a value that changed replaces what the user may be typing.
    QString value = Text(entry->Value());
    if (table_->item(row, 1)->text() == value) continue;
    table_->item(row, 1)->setText(value);
    if (auto* editor = qobject_cast<QLineEdit*>(table_->cellWidget(row, 1))) editor->setText(value);
  }
}

QLineEdit* Inspector::Editor(const QString& name) const {
  for (int row = 0; row < table_->rowCount(); ++row)
    if (table_->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
      return qobject_cast<QLineEdit*>(table_->cellWidget(row, 1));
  return nullptr;
}

QString Inspector::ValueOf(const QString& name) const {
  for (int row = 0; row < table_->rowCount(); ++row)
    if (table_->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0) return table_->item(row, 1)->text();
  return {};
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
    // the hook hears the key.
    host.TypeProperty(editor->objectName().toStdString(), editor->text().toStdString());
    window_->SendKey(vk, true, display);
    editor->setText(ValueOf(editor->objectName()));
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
