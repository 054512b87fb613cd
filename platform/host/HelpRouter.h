#pragma once
// The help router of an application: one component may ask to see every F1 first. The
// host asks it with the hooked command's id (0 for none) and the window of the key; only
// when it answers that it opened nothing does the host's own help run.
#include <cstdint>
#include <functional>

#include "HostUi.h"

namespace host {

class Application;

using HelpRouter = std::function<bool(int32_t commandId, WindowHandle window)>;

// Sets (or with an empty function removes) the router of an application.
void SetHelpRouter(const Application* app, HelpRouter router);
bool HasHelpRouter(const Application* app);
// Asks the router; false when there is none or it opened nothing.
bool AskHelpRouter(const Application* app, int32_t commandId, WindowHandle window);

}  // namespace host
