#pragma once
// The link to the setup object ("NcOpDialogs.CNcOpDialogs.1"): the operation sheets and
// panels, the keyboard hook and the number texts of the dialogs. The object is made for
// each call through the host and called by name, so a command links no dialog code. An
// absent object is reported once (HostReport.h) and the call answers false: the command
// runs on without a panel.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Object.h"
#include "Tools.h"

namespace cmdkit {

inline constexpr const char* kSetupProgId = "NcOpDialogs.CNcOpDialogs.1";

class SetupLink {
 public:
  explicit SetupLink(std::shared_ptr<com::Object> application) : application_(std::move(application)) {}

  // DoModal<kind>Setup(tool): the kind's sheet. Answers whether the sheet was shown.
  bool DoModal(std::string_view kind, host::ToolPtr& tool) const;
  // DoModeless<kind>Setup(tool, set): the kind's panel placed (`set`) or removed.
  bool DoModeless(std::string_view kind, host::ToolPtr& tool, bool set) const;
  // ApplyModeless<kind>Setup(): before Finish, the kind's panel applies what its fields
  // show. False when a check refused (the panel said why); true without the object.
  bool ApplyModeless(std::string_view kind) const;
  // SetKeyboardHook(command, id): keys in CAM windows go to the command's
  // UpdatePropertiesStatus; a null command and 0 end the hook.
  bool SetKeyboardHook(const std::shared_ptr<com::Object>& command, int32_t id) const;
  // The dialogs' number texts; nothing when the object is absent or refuses the text.
  std::optional<double> GetDoubleFromString(const std::string& text) const;
  std::optional<std::string> GetStringFromDouble(double value) const;

 private:
  std::shared_ptr<com::Object> Object() const;
  std::shared_ptr<com::Object> application_;
};

}  // namespace cmdkit
