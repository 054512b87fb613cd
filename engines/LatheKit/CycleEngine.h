#pragma once
// What the lathe cycle engines (threading, part-off, drilling) have alike: one engine's
// parameter set, messages and host, the by-name calls through its row of the engine
// table, and the members each answers the same way.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineKit.h"

namespace lathekit {

class CycleEngine : public engines::OperationEngine {
 public:
  // `firstLoaded`: the table's first entry that SetParameters loads from a block set (the
  // ones before it, the tool among them, are never read back).
  CycleEngine(const char* progId, const char* component, const char* operationWord,
              std::span<const enginekit::ParamSpec> table, int32_t firstLoaded);

  std::string ClassName() const override { return progId_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
  // Stores the value when it converts; answers false in every case.
  bool SetParameter(const std::string& name, const com::Variant& v) override;
  com::Variant GetParameter(const std::string& name) override { return params.Get(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  bool AddBodyToPart(jobstore::CAMBlockSet&) override { return false; }

  enginekit::Messages messages;
  enginekit::ParameterSet params;
  enginekit::EngineHost host;

 private:
  const char* progId_;
  const char* operationWord_;
  int32_t firstLoaded_;
  bool useUndo_ = true;
};

}  // namespace lathekit
