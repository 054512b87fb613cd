#pragma once
// The window procedure that a form puts in front of its own, so that the host's help
// request never reaches the form: WM_HELP is answered with 0, every other message goes
// to the form's previous procedure unchanged. Each form keeps its own previous procedure
// and help context id, so several forms can have it installed at once.
#include <cstdint>
#include <functional>

namespace hostapi {

using WindowHandle = intptr_t;
using WindowProc = std::function<intptr_t(WindowHandle window, uint32_t message, intptr_t wParam,
                                          intptr_t lParam)>;

constexpr uint32_t kWmHelp = 0x53;

// Help context ids of the forms that install it.
constexpr int32_t kHelpContextOffsetForm = 38;
constexpr int32_t kHelpContextLeadPathForm = 1;
constexpr int32_t kHelpContextSimulator = 47;

// Installs FormOwnWndProc for a form: `previous` is the procedure that was in place.
// Installing again for the same window replaces what was kept.
void InstallFormOwnWndProc(WindowHandle window, WindowProc previous, int32_t helpContext);
// Removes the form's entry and answers its previous procedure, to be put back on the
// window (empty when none was installed).
WindowProc RestoreFormOwnWndProc(WindowHandle window);
// The help context id of an installed form, 0 when none.
int32_t FormHelpContext(WindowHandle window);

// The dispatch rule. A message for a window without an entry is answered with 0.
intptr_t FormOwnWndProc(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam);

}  // namespace hostapi
