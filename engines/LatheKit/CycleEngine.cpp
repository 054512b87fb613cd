#include "CycleEngine.h"

namespace lathekit {

CycleEngine::CycleEngine(const char* progId, const char* component, const char* operationWord,
                         std::span<const enginekit::ParamSpec> table, int32_t firstLoaded)
    : messages(component),
      params(table),
      host(progId),
      progId_(progId),
      operationWord_(operationWord),
      firstLoaded_(firstLoaded) {}

com::Variant CycleEngine::Invoke(std::string_view name, com::InvokeKind kind,
                                 std::vector<com::Variant>& args) {
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf(operationWord_), name, kind,
                                     args);
}

bool CycleEngine::SetParameter(const std::string& name, const com::Variant& v) {
  params.Set(name, v);
  return false;
}

bool CycleEngine::SetParameters(jobstore::CAMBlockSet& bs) {
  params.LoadFrom(bs, firstLoaded_);
  return true;
}

}  // namespace lathekit
