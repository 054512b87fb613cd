#pragma once
// Dialog data exchange on Qt controls: a number in an edit with the user's spelling kept,
// and a property array shown as generated label and edit pairs.
//
// An exchange runs in one direction (save: controls to values). A failing step marks the
// exchange failed, puts the focus on its control and stops the rest; the caller checks
// Failed() as a dialog's OK handler checks the result of its exchange.
#include <QRect>
#include <vector>

#include "CommonProperty.h"
#include "CommonTypes.h"

class QWidget;

namespace common {

class CDataExchange {
 public:
  CDataExchange(QWidget* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
  // The control of the id, made the current control of the exchange; null when missing.
  QWidget* PrepareCtrl(int id);
  // Marks the exchange failed and gives the current control the focus.
  void Fail();
  bool Failed() const { return failed_; }

  QWidget* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  QWidget* m_pCurrentCtrl = nullptr;

 private:
  bool failed_ = false;
};

// A number in the edit control of the id (decimals -1: the global precision). Saving a
// text that does not read fails the exchange without a message; keepUnchanged keeps the
// value's full precision while the text still shows it, and the user's spelling while
// the text still reads as the value.
void DDX_FormatNumeric(CDataExchange* pDX, int id, double& value, int decimals, int keepUnchanged);

// A label ("Name : ") and an edit per property under the parent, the label in the left
// part of `rect` and the edit right of it, with ids first, first + 1, ...; the fonts,
// alignment and heights come from the two template controls. Earlier controls held in
// `controls` are destroyed first. The number of ids used; 0 without array, parent or
// templates.
int CreateControls(const CPropertyArray* props, QWidget* parent, int firstId,
                   std::vector<QWidget*>* controls, const QRect& rect, int gap,
                   const QWidget* labelTemplate, const QWidget* editTemplate);
// Element i with the edit of id first + 2i + 1, by its declared type.
void DDX_PropertyArray(CDataExchange* pDX, int firstId, CPropertyArray* props);
// The range rule of every element, its edit made current; the first failure is shown,
// fails the exchange and ends the check with 0.
BOOL DDV_MinMaxPropertyArray(CDataExchange* pDX, int firstId, const CPropertyArray* props);

}  // namespace common
