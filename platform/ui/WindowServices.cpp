/*
 * Holds one process-wide services pointer behind a mutex; scope objects swap it in and out, and
 * the two free functions call through it.
 */
#include "WindowServices.h"

#include <mutex>
#include <utility>

namespace ui {

namespace {
std::mutex gServicesMutex;
std::shared_ptr<WindowServices> gServices;

std::shared_ptr<WindowServices> InstalledWindowServices() {
  // The copy taken under the lock keeps the services alive during a call and lets that call run
  // with the mutex free.
  std::lock_guard lock(gServicesMutex);
  return gServices;
}
}  // namespace

ScopedWindowServices::ScopedWindowServices(std::shared_ptr<WindowServices> services) {
  std::lock_guard lock(gServicesMutex);
  previous_ = std::exchange(gServices, std::move(services));
}

ScopedWindowServices::~ScopedWindowServices() {
  std::lock_guard lock(gServicesMutex);
  gServices = std::move(previous_);
}

void ShowHelpPage(void* caller, const std::string& topic, int32_t helpId) {
  if (auto services = InstalledWindowServices()) services->ShowHelp(caller, topic, helpId);
}

std::optional<std::string> PaletteNumberText(double value) {
  if (auto services = InstalledWindowServices()) return services->NumberText(value);
  return std::nullopt;
}

}  // namespace ui
