#pragma once
// What the host window takes from the libraries above it, as a seam: the help pages of the
// system and the way the palette shows a number. The program installs the services of the
// dialogs' common library (common::ScopedWindowServices); tests install those or their
// own. Without any, no help page opens and numbers show with every digit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // Opens the help topic "page#anchor", or, for an empty topic, the page of the help
  // number; `caller` is the window that asks. Failures are reported by the help itself.
  virtual void ShowHelp(void* caller, const std::string& topic, int32_t helpId) = 0;
  // A number as the palette shows it, or nothing to show it with every digit.
  virtual std::optional<std::string> NumberText(double value) = 0;
};

// Installs `services` until the object goes (the previous ones come back).
class ScopedWindowServices {
 public:
  explicit ScopedWindowServices(std::shared_ptr<WindowServices> services);
  ~ScopedWindowServices();
  ScopedWindowServices(const ScopedWindowServices&) = delete;
  ScopedWindowServices& operator=(const ScopedWindowServices&) = delete;

 private:
  std::shared_ptr<WindowServices> previous_;
};

// Through the installed services; nothing happens, and nothing is answered, without them.
void ShowHelpPage(void* caller, const std::string& topic, int32_t helpId);
std::optional<std::string> PaletteNumberText(double value);

}  // namespace ui
