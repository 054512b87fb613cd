#pragma once
// A lathe cycle engine that notes the key of every SetParameter call before the engine
// takes it, registered in place of the engine's ProgID for the lifetime of the answer: the
// commands' tests read the order in which Finish hands the parameters over.
#include <memory>
#include <string>
#include <vector>

#include "ObjectFactory.h"

namespace lathecmd::testing {

template <class Engine>
class RecordingCycleEngine : public Engine {
 public:
  static std::vector<std::string>& Keys() {
    static std::vector<std::string> keys;
    return keys;
  }
  bool SetParameter(const std::string& name, const com::Variant& v) override {
    Keys().push_back(name);
    return Engine::SetParameter(name, v);
  }
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register(const char* progId) {
    Keys().clear();
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        progId, "", [] { return std::make_shared<RecordingCycleEngine<Engine>>(); });
  }
};

}  // namespace lathecmd::testing
