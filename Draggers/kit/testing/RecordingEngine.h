#pragma once
// A recording engine for the commands' tests: it hands every call to a real engine and logs
// the calls a command makes ("SetParameter Feed", "Do"); told so, it refuses one parameter
// or answers false from Do, as an engine that cannot compute the operation does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ObjectFactory.h"
#include "OperationEngine.h"

namespace cmdkit::testing {

// What the stand-ins of one test log and are told.
struct EngineScript {
  std::vector<std::string> calls;
  std::string refusedParameter;  // SetParameter of this name answers false
  bool failDo = false;
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

class RecordingEngine : public engines::OperationEngine {
 public:
  RecordingEngine(std::shared_ptr<engines::OperationEngine> inner, std::shared_ptr<EngineScript> script)
      : inner_(std::move(inner)), script_(std::move(script)) {}

  bool SetParameter(const std::string& strName, const com::Variant& val) override {
    script_->calls.push_back("SetParameter " + strName);
    if (strName == script_->refusedParameter) return false;
    return inner_->SetParameter(strName, val);
  }
  com::Variant GetParameter(const std::string& strName) override { return inner_->GetParameter(strName); }
  bool SetParameters(jobstore::CAMBlockSet& camBSet) override {
    script_->calls.push_back("SetParameters");
    return inner_->SetParameters(camBSet);
  }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override {
    script_->calls.push_back("CreateBlockSet");
    return inner_->CreateBlockSet(gxCntrSet);
  }
  bool Do(jobstore::CAMBlockSet& camBSet) override {
    script_->calls.push_back("Do");
    return !script_->failDo && inner_->Do(camBSet);
  }
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override {
    return inner_->UpdateBlockSet(camBSet, bUpdToolPath);
  }
  com::Variant GetUseUndo() const override { return inner_->GetUseUndo(); }
  void SetUseUndo(const com::Variant& value) override { inner_->SetUseUndo(value); }
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override { return inner_->RemovedBody(camBSet); }
  bool AddBodyToPart(jobstore::CAMBlockSet& camBSet) override { return inner_->AddBodyToPart(camBSet); }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override {
    return inner_->Invoke(name, kind, args);
  }

  // Registers the stand-in under `progId`, over engines that `makeInner` makes, for the
  // lifetime of the answer.
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register(
      const std::string& progId, std::function<std::shared_ptr<engines::OperationEngine>()> makeInner,
      std::shared_ptr<EngineScript> script) {
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        progId, "", [makeInner, script] { return std::make_shared<RecordingEngine>(makeInner(), script); });
  }

 private:
  std::shared_ptr<engines::OperationEngine> inner_;
  std::shared_ptr<EngineScript> script_;
};

}  // namespace cmdkit::testing
