#pragma once
// "KitTest.LineCut": a small engine built from nothing but the kit's seams and its own path
// code. It cuts along a picked polyline at FinalZDepth; its removed body is a box the test
// gives it.
#include <functional>

#include "EngineKit.h"

namespace kittest {

inline constexpr const char* kProgId = "KitTest.LineCut";
inline constexpr const char* kComponent = "KitTestLineCut";
// The tool kinds of side milling serve the test engine's tool check.
inline constexpr const char* kToolOperation = "SideMilling";

// The test engine's row of the engine table.
const engines::EngineRow& LineCutRow();
const std::array<enginekit::ParamSpec, 4>& LineCutParameters();
void RegisterLineCut(com::ObjectFactory& factory);

class LineCut : public engines::OperationEngine {
 public:
  LineCut();
  std::string ClassName() const override { return kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  bool SetParameter(const std::string& name, const com::Variant& v) override {
    return params.Set(name, v);
  }
  com::Variant GetParameter(const std::string& name) override { return params.Get(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override { return params.LoadFrom(bs, 0); }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  bool Do(jobstore::CAMBlockSet& bs) override { return UpdateBlockSet(bs, true); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet&) override {
    return makeBody ? makeBody() : nullptr;
  }
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override { return enginekit::AddBodyToPart(bs); }

  // Which order CreateBlockSet writes in.
  enginekit::BlockSetOrder order = enginekit::BlockSetOrder::PartFirst;
  // The stand-in removed body (the tests build it); counted calls.
  std::function<host::GraphicPtr()> makeBody;
  // Fails the computation after the path is made, for the tests of a failed regeneration.
  bool failCompute = false;

  enginekit::Messages messages{kComponent};
  enginekit::ParameterSet params{LineCutParameters()};
  enginekit::EngineHost host{kProgId};
  enginekit::MillTool tool;

 private:
  bool useUndo_ = true;
};

}  // namespace kittest
