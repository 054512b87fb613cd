#pragma once
// The Inspector dock: the attached tool's properties, name and value, editable, each
// editor checked against the entry's type by the host; without an attached tool, the
// selected graphic read-only (kind, ID, name, layer, pen, properties) or the count of a
// larger selection. Its editors are CAM windows for the keyboard hook.
#include <QDockWidget>
#include <memory>

#include "Tools.h"

class QTableWidget;
class QLineEdit;

namespace host {
class Drawing;
}

namespace hostwin {

class HostWindow;

class Inspector : public QDockWidget {
  Q_OBJECT

 public:
  explicit Inspector(HostWindow* window);
  // Shows the attached tool's entries (null: the selection of the active drawing).
  void ShowTool(const host::ToolPtr& tool);
  // Brings the values shown up to date.
  void Refresh();
  QTableWidget* Table() const { return table_; }
  // The editor of an entry of the attached tool, or null.
  QLineEdit* Editor(const QString& name) const;
  // The value shown for a name (first column), or a null string.
  QString ValueOf(const QString& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSelection();
  void AddRow(const QString& name, const QString& value);
  HostWindow* window_;
  QTableWidget* table_;
  host::ToolPtr tool_;
};

}  // namespace hostwin
