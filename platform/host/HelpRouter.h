#pragma once
// The help router of an application: one component may ask to see every help request
// first. The host asks it what kind of request it is, with the command id (the hooked
// command's for a key, 0 for none; the highlighted entry's for a menu) or for a What's
// This click the help id found under the cursor (-1 for none), or for F1 in a component's
// form the form's help id, and the window of the key or click; only when it answers that
// it opened nothing does the host's own help run.
#include <cstdint>
#include <functional>

#include "HostUi.h"

namespace host {

class Application;

// F1 in a window, F1 on a highlighted menu entry, a What's This click, or F1 in a form.
enum class HelpKind { Key, Menu, WhatsThis, Form };

using HelpRouter = std::function<bool(HelpKind kind, int32_t commandId, WindowHandle window)>;

// Sets (or with an empty function removes) the router of an application.
void SetHelpRouter(const Application* app, HelpRouter router);
bool HasHelpRouter(const Application* app);
// Asks the router; false when there is none or it opened nothing.
bool AskHelpRouter(const Application* app, HelpKind kind, int32_t commandId, WindowHandle window);

}  // namespace host
