#include "FocusRedirector.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QShortcut>
#include <QTimer>

#include "Controls.h"

namespace common {

CFocusRedirector::CFocusRedirector(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  setGeometry(-1, -1, 1, 1);
  SetControlId(this, 1);
}

void CFocusRedirector::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  QTimer::singleShot(0, this, &CFocusRedirector::DoRedirectFocus);
}

void CFocusRedirector::DoRedirectFocus() {
  QWidget* target = m_hTarget;
  if (!target || !target->isVisible()) return;
  if (qobject_cast<QLabel*>(target)) {
    // A label takes no focus: the next control in the tab chain after it does.
    for (QWidget* next = target->nextInFocusChain(); next && next != target;
         next = next->nextInFocusChain())
      if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
          !qobject_cast<CFocusRedirector*>(next)) {
        next->window()->activateWindow();
        next->setFocus(Qt::TabFocusReason);
        return;
      }
    return;
  }
  target->window()->activateWindow();
  target->setFocus(Qt::TabFocusReason);
}

BOOL CFocusRedirector::AutoAddRedirectorsFromTo(QWidget* host, QWidget* focus) {
  if (!host || !focus) return 1;
  auto* redirector = new CFocusRedirector(host);
  redirector->SetWindowToFocusRedirection(focus);
  redirector->show();
  for (QWidget* child : focus->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QString text = ControlText(child).left(256);
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty()) continue;
    auto* shortcut = new QShortcut(mnemonic, host);
    shortcut->setContext(Qt::WindowShortcut);
    auto* helper = new CFocusRedirector(host);
    helper->SetWindowToFocusRedirection(child);
    helper->setFocusPolicy(Qt::NoFocus);
    connect(shortcut, &QShortcut::activated, helper, &CFocusRedirector::DoRedirectFocus);
  }
  return 1;
}

BOOL CFocusRedirector::AutoAddRedirectors(QWidget* first, QWidget* second) {
  return AutoAddRedirectorsFromTo(first, second) & AutoAddRedirectorsFromTo(second, first);
}

DWORD UpdateFlatState(DWORD state, QWidget* window, const QPoint* point) {
  if (!window) return state;
  const QPoint p = point ? *point : window->mapFromGlobal(QCursor::pos());
  if (window->rect().contains(p)) return state | 1u;
  return state & ~1u;
}

void RestoreDrawingFocus(BOOL post) {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) {
      main = w;
      break;
    }
  if (!main || main->hasFocus()) return;
  if (post) {
    QPointer<QWidget> target = main;
    QTimer::singleShot(0, main, [target] {
      if (!target) return;
      target->activateWindow();
      target->setFocus();
    });
  } else {
    main->activateWindow();
    main->setFocus();
  }
}

}  // namespace common
