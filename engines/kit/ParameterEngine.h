#pragma once
// The plumbing of an engine that keeps its values in the kit's parameter set and shows its
// checks through the kit's messages: the by-name calls through the engine's row, the
// parameter exchange, the refusal of stored values, the check text it showed and the
// UseUndo flag. An engine adds its block sets, its Do method and its computation.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EnginePlumbing.h"
#include "Messages.h"
#include "OperationEngine.h"
#include "ParameterSet.h"

namespace enginekit {

class ParameterEngine : public engines::OperationEngine {
 public:
  std::string ClassName() const override { return progId_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (!row_) row_ = &EngineRowOf(operationWord_);
    return engines::InvokeEngineMember(*this, *row_, name, kind, args);
  }
  bool SetParameter(const std::string& strName, const com::Variant& val) override {
    return params.Set(strName, val);
  }
  com::Variant GetParameter(const std::string& strName) override { return params.Get(strName); }
  // Loads the values a block set stores, from `firstStored` on.
  bool SetParameters(jobstore::CAMBlockSet& camBSet) override {
    return params.LoadFrom(camBSet, firstStored_);
  }
  std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& camBSet) override {
    return params.StoredValueRefusal(camBSet, operationWord_);
  }
  std::optional<com::Failure> TakeShownFailure() override { return messages.TakeFailure(); }
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& value) override { SetUseUndoFlag(useUndo_, value); }

  // Messages go to this sink when set, else to the process's.
  void SetMessageSink(std::shared_ptr<ui::MessageSink> sink) { messages.SetSink(std::move(sink)); }

 protected:
  // `progId` and `operationWord` name the engine's row; the parameters follow `table`, and
  // a block set stores those from `firstStored` on.
  ParameterEngine(const char* component, const char* progId, const char* operationWord,
                  std::span<const ParamSpec> table, size_t firstStored)
      : messages(component),
        params(table, firstStored),
        progId_(progId),
        operationWord_(operationWord),
        firstStored_(firstStored) {}

  enginekit::Messages messages;
  enginekit::ParameterSet params;

 private:
  const char* progId_;
  const char* operationWord_;
  size_t firstStored_;
  const engines::EngineRow* row_ = nullptr;  // found at the first call by name
  bool useUndo_ = true;
};

}  // namespace enginekit
