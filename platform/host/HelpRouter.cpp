/*
 * Keeps at most one help router per application, in a map keyed by the application's address that
 * setting, testing and asking share.
 */
#include "HelpRouter.h"

#include <map>

namespace host {

namespace {

std::map<const Application*, HelpRouter>& Routers() {
  static std::map<const Application*, HelpRouter> routers;
  return routers;
}

}  // namespace

void SetHelpRouter(const Application* app, HelpRouter router) {
  // An empty function is never stored, so an entry's presence alone means a callable router, and
  // AskHelpRouter cannot throw std::bad_function_call.
  if (router)
    Routers()[app] = std::move(router);
  else
    Routers().erase(app);
}

bool HasHelpRouter(const Application* app) {
  return Routers().count(app) != 0;
}

bool AskHelpRouter(const Application* app, HelpKind kind, int32_t commandId, WindowHandle window) {
  auto it = Routers().find(app);
  if (it == Routers().end()) return false;
  // A copy: the router may replace itself while it runs.
  HelpRouter router = it->second;
  return router(kind, commandId, window);
}

}  // namespace host
