/*
 * Moves values between program variables and Qt controls found by id, in the direction fixed when
 * the exchange object is made. Each step first makes its control current through PrepareCtrl, so
 * that Fail knows where to put the focus. CreateControls builds the label and edit pairs that
 * DDX_PropertyArray and DDV_MinMaxPropertyArray later address by id, so all three must be given
 * the same first id and the same array. The range check works on the stored properties, not on the
 * edits, and therefore belongs after the exchange that saves them.
 */
#include "DataExchange.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "ComError.h"
#include "CommonStrings.h"
#include "Controls.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "TryConvert.h"

namespace common {

QWidget* CDataExchange::PrepareCtrl(int id) {
  m_pCurrentCtrl = FindControl(m_pDlgWnd, id);
  return m_pCurrentCtrl;
}

void CDataExchange::Fail() {
  failed_ = true;
  if (m_pCurrentCtrl) {
    m_pCurrentCtrl->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(m_pCurrentCtrl)) edit->selectAll();
  }
}

void DDX_FormatNumeric(CDataExchange* pDX, int id, double& value, int decimals, int keepUnchanged) {
  if (!pDX || pDX->Failed()) return;
  QWidget* control = pDX->PrepareCtrl(id);
  if (!control) return;
  // The shown text is read when loading too, because the formatter may keep the user's spelling if
  // it still stands for the value.
  const std::string text = ControlText(control).left(255).toStdString();
  if (pDX->m_bSaveAndValidate) {
    if (!DDX_FormatNumericSave(text, value, decimals, keepUnchanged)) pDX->Fail();
  } else {
    SetControlText(control, QString::fromStdString(
                                DDX_FormatNumericLoad(text, value, decimals, keepUnchanged)));
  }
}

int CreateControls(const CPropertyArray* props, QWidget* parent, int firstId,
                   std::vector<QWidget*>* controls, const QRect& rect, int gap,
                   const QWidget* labelTemplate, const QWidget* editTemplate) {
  if (!props || !parent || !labelTemplate || !editTemplate) return 0;
  if (controls) {
    // Deleting a child widget also detaches it from its parent, so the old pairs vanish from the
    // dialog before new ones take their ids.
    for (QWidget* w : *controls) delete w;
    controls->clear();
  }
  // Left, top, right, bottom with right and bottom outside.
  const int left = rect.left(), top = rect.top(), right = rect.left() + rect.width();
  // With left 0, width 200 and gap 4 the label ends at 200 - 100 + 4 = 104, and the edit starts at
  // 108 and is 92 wide.
  const int labelRight = right - rect.width() / 2 + gap;
  QRect label(left, top, labelRight - left, labelTemplate->height());
  QRect edit(labelRight + gap, top, right - (labelRight + gap), editTemplate->height());
  const int step = std::max(label.height(), edit.height()) + gap;
  int used = 0;
  for (const auto& prop : *props) {
    if (!prop) continue;
    auto* l = new QLabel(QString::fromStdString(prop->m_strName + " : "), parent);
    if (auto* t = qobject_cast<const QLabel*>(labelTemplate)) l->setAlignment(t->alignment());
    l->setFont(labelTemplate->font());
    l->setGeometry(label);
    // Labels and edits take alternate ids: from 100, the first pair gets 100 and 101, the next 102
    // and 103.
    SetControlId(l, firstId + used++);
    l->show();
    auto* e = new QLineEdit(QString::fromStdString(std::string(*prop)), parent);
    e->setFont(editTemplate->font());
    e->setGeometry(edit);
    SetControlId(e, firstId + used++);
    e->show();
    if (controls) {
      controls->push_back(l);
      controls->push_back(e);
    }
    label.translate(0, step);
    edit.translate(0, step);
  }
  return used;
}

namespace {
// Properties of other types are passed over by the exchange in both directions, and their edits
// stay as they are.
bool IsExchangedType(VARTYPE vt) {
  switch (vt) {
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_ERROR:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_UI1:
    case VT_UI4:
    case VT_INT:
    case VT_BSTR:
      return true;
    default:
      return false;
  }
}

void ShowMessage(int id) {
  std::string message;
  LoadCommonString(message, id);
  ui::MessageBox(message, {}, ui::Buttons::OK, ui::Icon::Warning);
}
}  // namespace

void DDX_PropertyArray(CDataExchange* pDX, int firstId, CPropertyArray* props) {
  if (!pDX || !props) return;
  for (size_t i = 0; i < props->size() && !pDX->Failed(); ++i) {
    CCommonProperty* prop = (*props)[i].get();
    if (!prop || !IsExchangedType(prop->m_vtType)) continue;
    // The edit is the second id of its pair: with a first id of 100, element 2 uses 105.
    QWidget* control = pDX->PrepareCtrl(firstId + 2 * static_cast<int>(i) + 1);
    if (!control) continue;
    if (!pDX->m_bSaveAndValidate) {
      SetControlText(control, QString::fromStdString(std::string(*prop)));
      continue;
    }
    const std::string text = ControlText(control).toStdString();
    if (prop->m_vtType == VT_BSTR) {
      *prop = text;
      continue;
    }
    try {
      // A text that does not convert throws before the assignment, so the property keeps its old
      // value. Elements saved earlier in the loop keep their new ones.
      prop->m_varValue = TextToVariant(text, prop->m_vtType);
    } catch (const com::ComError&) {
      ShowMessage(IDS_ENTER_CORRECT_VALUE);
      pDX->Fail();
    }
  }
}

BOOL DDV_MinMaxPropertyArray(CDataExchange* pDX, int firstId, const CPropertyArray* props) {
  if (!pDX || !props) return 0;
  for (size_t i = 0; i < props->size(); ++i) {
    const CCommonProperty* prop = (*props)[i].get();
    if (!prop) continue;
    // Done before the check so that Fail marks the edit of the offending element. When loading,
    // nothing is checked and the result is 1.
    pDX->PrepareCtrl(firstId + 2 * static_cast<int>(i) + 1);
    if (!pDX->m_bSaveAndValidate || DDV_MinMaxProperty(*prop)) continue;
    std::string message;
    // A limit that cannot be shown as a number becomes an empty text in the message; other errors
    // are passed on to the caller.
    const auto limit = [](const com::Variant& v) {
      try {
        return FormatLocaleNumber(v.ToDouble());
      } catch (const com::ComError& e) {
        if (!com::IsConversionFailure(e)) throw;
        return std::string();
      }
    };
    FormatCommonString(message, IDS_VALUE_BETWEEN, limit(prop->m_varMin), limit(prop->m_varMax));
    ui::MessageBox(message, {}, ui::Buttons::OK, ui::Icon::Warning);
    pDX->Fail();
    return 0;
  }
  return 1;
}

}  // namespace common
