#pragma once
// The in-place editor of one property cell (a drop-down for a yes/no value or a value with a
// fixed set of choices, an edit otherwise) and the dialog that names a new tool.
#include <QDialog>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QWidget>

#include "CommonProperty.h"
#include "NcToolDb.h"

namespace nctooldbui {

// A text of the tool store for a widget.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The control id every cell editor carries.
inline constexpr int kCellEditorId = 1081;

// Makes the editor of the property over `rect` of `parent`; the caller owns it. A property
// without a declared type takes its value's type. `permissible` is an array of the values to
// offer, or empty. Qt alignment flags in `editAlignment` apply to the edit, except that a
// right alignment is dropped. Null when the database gives no texts to work with.
QWidget* CreatePropCellEditor(nctooldb::INcToolDbObj* db, QWidget* parent, const QRect& rect,
                              common::CCommonProperty* prop, const com::Variant& permissible,
                              Qt::Alignment editAlignment = Qt::AlignLeft);
// Destroys the caller's editor and empties the pointer: 1, or 0 when there was none.
int DestroyPropCellEditor(QWidget** editor);

// The server's display text of a value; empty for an empty or null value. A value the
// server cannot show reads as such with why, never as a blank that looks like no value.
std::string UiText(nctooldb::INcToolDbObj* db, const com::Variant& value, int32_t precision = -1);

// "New Tool Name": one edit (1089) with the name, OK and Cancel.
class CCAMNewToolNameDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCAMNewToolNameDlg(QWidget* parent = nullptr);
  QLineEdit* Edit() const { return edit_; }
  // Moves the name into the edit (toControls) or back.
  void DoDataExchange(bool toControls);

  QString m_strName;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_;
};

}  // namespace nctooldbui
