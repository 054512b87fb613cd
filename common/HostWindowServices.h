#pragma once
// The services the host window takes from this library: the system's help pages
// (CHtmlHelpAPI) and numbers at the palette's precision (g_SysVars). A program with the
// host window installs them for as long as it runs.
#include <memory>
#include <optional>
#include <string>

#include "WindowServices.h"

namespace common {

class HostWindowServices : public ui::WindowServices {
 public:
  void ShowHelp(void* caller, const std::string& topic, int32_t helpId) override;
  std::optional<std::string> NumberText(double value) override;
};

// Installs HostWindowServices until the object goes.
class ScopedHostWindowServices {
 public:
  ScopedHostWindowServices() : scoped_(std::make_shared<HostWindowServices>()) {}

 private:
  ui::ScopedWindowServices scoped_;
};

}  // namespace common
