/*
 * Keeps the list of open drawings and the active one, and fires the events that go with them. New
 * and opened drawings both go through Adopt, which ends by activating the drawing. A drawing is
 * created or read before Adopt is called, so a failure there leaves the list untouched.
 */
#include "Application.h"

#include <algorithm>

#include "ObjectFactory.h"

namespace host {

std::shared_ptr<Application> Application::Create() { return std::make_shared<Application>(); }

std::shared_ptr<Application> Application::Instance() {
  static std::shared_ptr<Application> app = Create();
  return app;
}

void Application::SetActiveDrawing(const std::shared_ptr<Drawing>& d) {
  if (d == active_) return;
  active_ = d;
  if (d) events_.Fire(EventDrawingActivate, [&](IApplicationEvents& s) { s.OnDrawingActivate(d); });
}

void Application::Adopt(const std::shared_ptr<Drawing>& d, uint32_t event) {
  // The drawing is linked and listed before the sinks hear of it but made active only afterwards,
  // so when the new or open event starts, ActiveDrawing still gives the earlier one.
  d->SetApplication(Self());
  drawings_.push_back(d);
  if (event == EventDrawingNew)
    events_.Fire(event, [&](IApplicationEvents& s) { s.OnDrawingNew(d); });
  else
    events_.Fire(event, [&](IApplicationEvents& s) { s.OnDrawingOpen(d); });
  SetActiveDrawing(d);
}

std::shared_ptr<Drawing> Application::NewDrawing() {
  auto d = Drawing::Create(Self());
  Adopt(d, EventDrawingNew);
  return d;
}

std::shared_ptr<Drawing> Application::OpenDrawing(const std::filesystem::path& path) {
  auto d = host::OpenDrawing(path, Self());
  Adopt(d, EventDrawingOpen);
  return d;
}

void Application::CloseDrawing(const std::shared_ptr<Drawing>& d) {
  auto it = std::find(drawings_.begin(), drawings_.end(), d);
  if (it == drawings_.end()) return;
  events_.Fire(EventDrawingClose, [&](IApplicationEvents& s) { s.OnDrawingClose(d); });
  drawings_.erase(it);
  if (active_ == d) {
    active_ = nullptr;
    // With A, B and C open, closing an active C activates B; closing the last one leaves none
    // active and fires no activate event.
    SetActiveDrawing(drawings_.empty() ? nullptr : drawings_.back());
  }
}

std::shared_ptr<com::Object> Application::CreateObject(std::string_view progIdOrClsid) const {
  return com::ObjectFactory::Instance().Create(progIdOrClsid);
}

}  // namespace host
