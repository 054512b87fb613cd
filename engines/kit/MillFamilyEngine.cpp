/*
 * Binds the family's shared milling steps to one engine object. Regenerate wraps the object's
 * loading, checks, computation and body building in callbacks, runs them through
 * RunMillRegeneration and turns a failure or an exception into the last failure. UpdateBlockSet
 * lets the stored values pass their rules before anything is loaded.
 */
#include "MillFamilyEngine.h"

#include "Boolean3D.h"
#include "EnginePlumbing.h"

namespace enginekit {

using com::Variant;

MillFamilyEngine::MillFamilyEngine(const MillFamily& family, const char* component,
                                   const char* progId, std::span<const ParamSpec> table)
    : family_(family), messages_(component), params_(table, 2), host_(progId) {
  // The default goes into the tool before Bind, because from then on the parameter is read from
  // and written to the tool itself.
  ToolData.Diameter = params_.Get("Diameter").ToDouble();
  params_.Bind(
      "Diameter", [this] { return Variant(ToolData.Diameter); },
      [this](const Variant& v) { ToolData.Diameter = v.ToDouble(); });
}

Variant MillFamilyEngine::Invoke(std::string_view name, com::InvokeKind kind,
                                 std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, EngineRowOf(family_.operationWord), name, kind, args);
}

bool MillFamilyEngine::SetParameters(jobstore::CAMBlockSet& camBSet) {
  params_.LoadFrom(camBSet, 2);
  return true;
}

bool MillFamilyEngine::CheckValues() {
  if (auto refusal = params_.RuleRefusal(messages_.Component())) {
    messages_.ShowCheckText(*refusal);
    return false;
  }
  return true;
}

bool MillFamilyEngine::Regenerate(jobstore::CAMBlockSet& camBSet, bool load, bool askCanDo,
                                  bool report) {
  try {
    MillSteps steps;
    steps.askCanDo = askCanDo;
    if (load)
      steps.load = [this](jobstore::CAMBlockSet& bs) {
        // SetParameters answers true whatever it finds, so the next line is what stops the run on
        // an unreadable value.
        SetParameters(bs);
        return params_.LoadedValuesReadable(messages_.Component(), messages_);
      };
    steps.check = [this] { return CheckValues(); };
    steps.compute = [this](jobstore::CAMBlockSet& bs) { return Compute(bs); };
    // This local keeps the server alive while the steps carry only a raw pointer.
    auto server = host_.Boolean3D();
    steps.server = server.get();
    steps.body = [this, &camBSet] { return RemovedBodyMill(camBSet); };
    const bool ok = RunMillRegeneration(camBSet, family_, messages_, params_, ToolData, steps, report);
    // The failure is taken even after a success, so it cannot pass as the cause of a later run.
    if (auto failure = messages_.TakeFailure(); failure && !ok) SetLastFailure(std::move(*failure));
    return ok;
  } catch (const std::exception& e) {
    // The exception is the cause to report, so one kept earlier is dropped.
    messages_.TakeFailure();
    SetLastFailure(com::FailureOf(e, messages_.Component()));
    if (report) messages_.ShowText(millmsg::kFunctionFailed, msg::kToolTitle);
    return false;
  }
}

bool MillFamilyEngine::UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool) {
  if (!params_.StoredValuesPass(camBSet, family_.operationWord, messages_)) return false;
  return Regenerate(camBSet, true, true, true);
}

host::GraphicPtr MillFamilyEngine::RemovedBodyMill(jobstore::CAMBlockSet& camBSet) {
  return enginekit::RemovedBodyMill(camBSet, family_, params_, ToolData, host_.Boolean3D());
}

}  // namespace enginekit
