/*
 * Keeps one entry per window, holding the procedure to forward to and a help context id, in a
 * single map that every function reaches under its mutex. Messages are forwarded only between
 * install and restore.
 */
#include "FormWindowProc.h"

#include <map>
#include <mutex>

namespace hostapi {

namespace {

struct Form {
  WindowProc previous;
  int32_t helpContext = 0;
};

struct Forms {
  std::mutex mutex;
  std::map<WindowHandle, Form> byWindow;
};

Forms& Installed() {
  static Forms f;
  return f;
}

}  // namespace

void InstallFormOwnWndProc(WindowHandle window, WindowProc previous, int32_t helpContext) {
  std::lock_guard lock(Installed().mutex);
  Installed().byWindow[window] = Form{std::move(previous), helpContext};
}

WindowProc RestoreFormOwnWndProc(WindowHandle window) {
  std::lock_guard lock(Installed().mutex);
  auto it = Installed().byWindow.find(window);
  if (it == Installed().byWindow.end()) return {};
  // Moved out before the erase destroys the entry that holds it.
  WindowProc previous = std::move(it->second.previous);
  Installed().byWindow.erase(it);
  return previous;
}

int32_t FormHelpContext(WindowHandle window) {
  std::lock_guard lock(Installed().mutex);
  auto it = Installed().byWindow.find(window);
  return it == Installed().byWindow.end() ? 0 : it->second.helpContext;
}

intptr_t FormOwnWndProc(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam) {
  // Tested before the lookup, so help is answered even for a window without an entry.
  if (message == kWmHelp) return 0;
  WindowProc previous;
  {
    std::lock_guard lock(Installed().mutex);
    auto it = Installed().byWindow.find(window);
    if (it == Installed().byWindow.end()) return 0;
    // A copy, because the entry may be erased or replaced once the lock is released.
    previous = it->second.previous;
  }
  // Called outside the lock: the form's own procedure may install or restore forms.
  return previous ? previous(window, message, wParam, lParam) : 0;
}

}  // namespace hostapi
