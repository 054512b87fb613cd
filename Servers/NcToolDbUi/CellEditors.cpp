// Cell editors and the new tool name dialog (see CellEditors.h).
#include "CellEditors.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ComError.h"
#include "Controls.h"
#include "Failure.h"
#include "PropEditors.h"

namespace nctooldbui {

using com::Variant;

// Edits one property cell in place and asks for the name of a new tool. CreatePropCellEditor picks
// a drop-down or an edit from the property's type and the permissible values, and fills it with
// texts from UiText; DestroyPropCellEditor ends its life. The dialog works apart from these and
// passes its name through m_strName, which the caller reads after OK.
std::string UiText(nctooldb::INcToolDbObj* db, const Variant& value, int32_t precision) {
  if (!db || value.IsEmpty() || value.IsNull()) return {};
  try {
    return db->VariantToUIString(value, precision);
  } catch (const com::ComError& e) {
    // Only a cell's shown text, drawn again at the next paint: the cell tells that its value
    // cannot be shown, and the value itself is kept.
    return "(cannot be shown: " + com::FailureOf(e).Text() + ")";
  }
}

QWidget* CreatePropCellEditor(nctooldb::INcToolDbObj* db, QWidget* parent, const QRect& rect,
                              common::CCommonProperty* prop, const Variant& permissible,
                              Qt::Alignment editAlignment) {
  if (!prop) return nullptr;
  // This writes to the caller's property and has to come before the test for VT_BOOL, or an
  // untyped yes/no value would get a plain edit.
  if (!prop->IsTyped()) prop->m_vtType = static_cast<common::VARTYPE>(prop->m_varValue.Type());
  const std::string text = UiText(db, prop->m_varValue);
  QWidget* editor = nullptr;
  std::vector<std::string> choices;
  auto offer = [&](const Variant& v) {
    std::string t = UiText(db, v);
    // A value without a text is left out, so the list can be shorter than `permissible`.
    if (!t.empty()) choices.push_back(std::move(t));
  };
  // Tested first, so a yes/no property offers its two values whatever `permissible` holds.
  if (prop->m_vtType == common::VT_BOOL) {
    offer(Variant(true));
    offer(Variant(false));
    editor = new common::CPropComboBox(text, choices, prop, false, parent);
  } else if (!permissible.IsEmpty() && !permissible.IsNull()) {
    if (permissible.IsArray())
      for (const Variant& v : permissible.ArrayRef()) offer(v);
    editor = new common::CPropComboBox(text, choices, prop, false, parent);
  } else {
    std::string shown = text;
    // The unit becomes part of the edited text: 12.5 with the unit mm shows as "12.5 mm".
    if (!prop->m_strUnits.empty()) shown += " " + prop->m_strUnits;
    auto* edit = new common::CPropEdit(prop, shown, parent);
    Qt::Alignment align = editAlignment & ~Qt::AlignRight;
    // With the right flag gone no horizontal flag may be left: AlignRight | AlignVCenter becomes
    // AlignLeft | AlignVCenter.
    if (!(align & Qt::AlignHorizontal_Mask)) align |= Qt::AlignLeft;
    edit->setAlignment(align);
    editor = edit;
  }
  common::SetControlId(editor, kCellEditorId);
  editor->setGeometry(rect);
  if (parent) editor->setFont(parent->font());
  // Qt keeps a child added to an already visible parent hidden until it is shown.
  editor->show();
  editor->setFocus();
  return editor;
}

int DestroyPropCellEditor(QWidget** editor) {
  if (!editor || !*editor) return 0;
  // Deletes at once, so this must not run from inside one of the editor's own event or signal
  // handlers.
  delete *editor;
  *editor = nullptr;
  return 1;
}

CCAMNewToolNameDlg::CCAMNewToolNameDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("New Tool Name");
  auto* layout = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  common::SetControlId(edit_, 1089);
  layout->addWidget(edit_);
  layout->addWidget(new QLabel("Attention!   New name must be unique in table", this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  common::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
  common::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
  // accept is virtual, so OK reaches the override below, which stores the name; Cancel leaves
  // m_strName as it was.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CCAMNewToolNameDlg::DoDataExchange(bool toControls) {
  if (toControls)
    edit_->setText(m_strName);
  else
    m_strName = edit_->text();
}

void CCAMNewToolNameDlg::showEvent(QShowEvent* event) {
  // Each showing reloads the edit from m_strName, so text typed before a Cancel does not come
  // back.
  DoDataExchange(true);
  edit_->setFocus();
  QDialog::showEvent(event);
}

void CCAMNewToolNameDlg::accept() {
  // Must precede the base call, which ends the dialog and lets the caller read the name.
  DoDataExchange(false);
  QDialog::accept();
}

}  // namespace nctooldbui
