#include "SetupLink.h"

#include <exception>
#include <vector>

#include "ComError.h"
#include "HostObjects.h"
#include "HostReport.h"
#include "TryConvert.h"

namespace cmdkit {

namespace {

// Keeps the tool the setup object handed back in the first argument.
void TakeToolBack(const com::Variant& argument, host::ToolPtr& tool) {
  if (!argument.IsObject()) return;
  if (auto back = std::dynamic_pointer_cast<host::Tool>(argument.ToObject())) tool = back;
}

}  // namespace

std::shared_ptr<com::Object> SetupLink::Object() const {
  auto object = host::CreateHostObject(application_, kSetupProgId);
  if (!object)
    ReportOnce(application_, kSetupProgId,
               std::string(kSetupProgId) + ": the setup object is not installed; the command runs without it");
  else
    ClearReport(application_, kSetupProgId);
  return object;
}

bool SetupLink::DoModal(std::string_view kind, host::ToolPtr& tool) const {
  auto setup = Object();
  if (!setup) return false;
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(tool)), com::Variant(false)};
  setup->Invoke("DoModal" + std::string(kind) + "Setup", com::InvokeKind::Method, args);
  TakeToolBack(args[0], tool);
  return args[1].ToBool();
}

bool SetupLink::DoModeless(std::string_view kind, host::ToolPtr& tool, bool set) const {
  auto setup = Object();
  if (!setup) return false;
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(tool)), com::Variant(set)};
  setup->Invoke("DoModeless" + std::string(kind) + "Setup", com::InvokeKind::Method, args);
  TakeToolBack(args[0], tool);
  return true;
}

bool SetupLink::ApplyModeless(std::string_view kind) const {
  auto setup = Object();
  if (!setup) return true;
  std::vector<com::Variant> args;
  try {
    // Only a refusal stops Finish: an object that answers nothing has nothing to refuse.
    const com::Variant answer =
        setup->Invoke("ApplyModeless" + std::string(kind) + "Setup", com::InvokeKind::Method, args);
    return answer.IsEmpty() || answer.ToBool();
  } catch (const com::ComError& e) {
    // A setup object without that call keeps no panel edits for the command to apply.
    if (e.Hr() == com::DISP_E_MEMBERNOTFOUND) return true;
    throw;
  }
}

bool SetupLink::SetKeyboardHook(const std::shared_ptr<com::Object>& command, int32_t id) const {
  auto setup = Object();
  if (!setup) return false;
  setup->Call("SetKeyboardHook", {com::Variant(command), com::Variant(id)});
  return true;
}

namespace {

// How the setup object refuses a value it cannot convert.
bool IsRefusal(const com::ComError& e) {
  return e.Hr() == com::E_FAIL || e.Hr() == com::E_INVALIDARG || com::IsConversionFailure(e);
}

}  // namespace

std::optional<double> SetupLink::GetDoubleFromString(const std::string& text) const {
  auto setup = Object();
  if (!setup) return std::nullopt;
  std::vector<com::Variant> args{com::Variant(text), com::Variant(0.0)};
  try {
    setup->Invoke("GetDoubleFromString", com::InvokeKind::Method, args);
  } catch (const com::ComError& e) {
    // A text that is no number, refused (E_FAIL, E_INVALIDARG, a conversion): the caller's
    // refusal. Any other failure is raised.
    if (!IsRefusal(e)) throw;
    return std::nullopt;
  }
  return args[1].ToDouble();
}

std::optional<std::string> SetupLink::GetStringFromDouble(double value) const {
  auto setup = Object();
  if (!setup) return std::nullopt;
  std::vector<com::Variant> args{com::Variant(value), com::Variant(std::string())};
  try {
    setup->Invoke("GetStringFromDouble", com::InvokeKind::Method, args);
  } catch (const com::ComError& e) {
    if (!IsRefusal(e)) throw;
    return std::nullopt;  // refused, as above: the caller shows its own text
  }
  return args[1].ToString();
}

}  // namespace cmdkit
