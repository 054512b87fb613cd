#pragma once
// The setup object ("NcOpDialogs.CNcOpDialogs.1") as the commands' tests register it:
// it logs every call by name with its arguments ("DoModelessPocketMillingSetup(tool,
// true)", "SetKeyboardHook(command, 1013)") and answers a modal sheet through a hook that
// may edit the tool's properties, as a user who changes values and chooses OK.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"
#include "ObjectFactory.h"
#include "SetupLink.h"
#include "Tools.h"

namespace cmdkit::testing {

class RecordingSetup : public com::Object {
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // What a modal sheet does with the tool; none: the sheet is cancelled.
  static std::function<void(host::Tool&)>& SheetAnswer() {
    static std::function<void(host::Tool&)> answer;
    return answer;
  }
  com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<com::Variant>& args) override {
    std::string text = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + Describe(args[i]);
    Calls().push_back(text + ")");
    if (name.starts_with("DoModal") && SheetAnswer() && !args.empty() && args[0].IsObject())
      if (auto tool = std::dynamic_pointer_cast<host::Tool>(args[0].ToObject())) {
        SheetAnswer()(*tool);
        if (args.size() > 1) args[1] = com::Variant(true);
      }
    return {};
  }
  // Registers the stand-in with an empty log and no sheet answer, for the lifetime of the
  // answer.
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register() {
    Calls().clear();
    SheetAnswer() = nullptr;
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        kSetupProgId, "", [] { return std::make_shared<RecordingSetup>(); });
  }

 private:
  static std::string Describe(const com::Variant& v) {
    if (v.IsObject()) {
      auto o = v.ToObject();
      if (!o) return "nothing";
      return std::dynamic_pointer_cast<host::Tool>(o) ? "tool" : "command";
    }
    if (v.Type() == com::VarType::Bool) return v.ToBool() ? "true" : "false";
    return v.ToString();
  }
};

}  // namespace cmdkit::testing
