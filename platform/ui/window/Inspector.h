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
  // The editor of an entry of the attached tool (by key or by shown name), or null.
  QLineEdit* Editor(const QString& name) const;
  // The value shown for a name (first column), or a null string.
  QString ValueOf(const QString& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSelection();
  // A row: the name shown, the value, and the property key behind the name (empty: none).
  void AddRow(const QString& name, const QString& value, const QString& key = {});
  // Whether the rows list the attached tool's entries, in order.
  bool SameEntries() const;
  // The row of a property key or shown name, or -1.
  int RowOf(const QString& name) const;
  // Commits what the editor holds when it differs from the value shown.
  void Commit(QLineEdit* editor);
  // Whether the entry now holds the typed text as its value.
  bool Accepted(const QString& key, const QString& typed) const;
  HostWindow* window_;
  QTableWidget* table_;
  host::ToolPtr tool_;
  int detachTicket_ = 0;     // the detach waiting for the next turn of the event loop
  bool committing_ = false;  // an edit is being committed (its box may take the focus)
};

}  // namespace hostwin
