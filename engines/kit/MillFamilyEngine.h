#pragma once
// The common body of the milling family's engines: the parameter set over the family's table,
// the object's own tool, host objects and messages, by-name calls through the engine's row,
// the regeneration (compute, then commit) and the removed-material body from the stored
// toolpath. An engine adds its computation, its own checks and its Do method.
#include <span>
#include <string>
#include <vector>

#include "EngineHost.h"
#include "MillFamily.h"
#include "OperationEngine.h"
#include "RemovedMaterialDisplay.h"

namespace enginekit {

class MillFamilyEngine : public engines::OperationEngine {
 public:
  // Reads the unit system for the defaults and creates the host objects (ComError naming
  // `progId` when the host application cannot be made). `Diameter` is the tool's.
  MillFamilyEngine(const MillFamily& family, const char* component, const char* progId,
                   std::span<const ParamSpec> table);

  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
  bool SetParameter(const std::string& strName, const com::Variant& val) override {
    return params_.Set(strName, val);
  }
  com::Variant GetParameter(const std::string& strName) override { return params_.Get(strName); }
  // Loads the block set's parameters from RapidZPlane on; true.
  bool SetParameters(jobstore::CAMBlockSet& camBSet) override;
  // Regenerates with the tool check; a failure without a message of its own shows 111.
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& value) override { SetUseUndoFlag(useUndo_, value); }
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override {
    return RemovedBodyMill(camBSet);
  }
  bool AddBodyToPart(jobstore::CAMBlockSet& camBSet) override {
    return enginekit::AddBodyToPart(camBSet);
  }
  host::GraphicPtr RemovedBodyMill(jobstore::CAMBlockSet& camBSet);
  std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& camBSet) override {
    return params_.StoredValueRefusal(camBSet, family_.operationWord);
  }
  std::optional<com::Failure> TakeShownFailure() override { return messages_.TakeFailure(); }

  enginekit::Messages& Messages() { return messages_; }
  const ParameterSet& Parameters() const { return params_; }

  geometry::ToolData ToolData;

 protected:
  // The engine's computation: the new toolpath graphic, not attached.
  virtual MillComputed Compute(jobstore::CAMBlockSet& camBSet) = 0;
  // The engine's checks after the planes; the value rules by default.
  virtual bool CheckValues();
  // One regeneration; with `load` the block set's parameters are read first. Exceptions
  // become a false answer, with message 111 when `report`.
  bool Regenerate(jobstore::CAMBlockSet& camBSet, bool load, bool askCanDo, bool report);

  MillFamily family_;
  enginekit::Messages messages_;
  ParameterSet params_;
  EngineHost host_;

 private:
  bool useUndo_ = true;
};

}  // namespace enginekit
