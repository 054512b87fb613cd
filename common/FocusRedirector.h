#pragma once
// Focus that passes between windows: a redirector is a zero-size focusable control that
// hands any focus it gets to its target, so Tab and mnemonics of one window reach
// controls that live in another. Also the small focus and hover helpers of the dialogs.
#include <QPointer>
#include <QWidget>

#include "CommonTypes.h"

namespace common {

class CFocusRedirector : public QWidget {
  Q_OBJECT
 public:
  explicit CFocusRedirector(QWidget* parent = nullptr);
  void SetWindowToFocusRedirection(QWidget* target) { m_hTarget = target; }
  // Gives the focus to the target; a label target passes it on to the control after it.
  void DoRedirectFocus();
  // Redirectors in `host` for `focus`: one reached by Tab, and for every child of `focus`
  // whose text has a mnemonic ("&"), a shortcut in `host` that focuses that child.
  static BOOL AutoAddRedirectorsFromTo(QWidget* host, QWidget* focus);
  static BOOL AutoAddRedirectors(QWidget* first, QWidget* second);

  QPointer<QWidget> m_hTarget;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};

// Bit 0 of the state follows whether the point (the cursor when null) lies in the
// window; the new state is returned.
DWORD UpdateFlatState(DWORD state, QWidget* window, const QPoint* point);
// Gives the focus back to the main window (the first main window of the application)
// when it does not have it; `post` does it once the event loop runs.
void RestoreDrawingFocus(BOOL post);

}  // namespace common
