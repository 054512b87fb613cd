#pragma once
// The boring engine "NcBoring.Bore": picked points become holes bored by one of the cycles
// G82, G85, G86, G87, G88 or G89, written as the operation's "Trajectory", with the holes'
// removed material cut from the part's blank. Every cycle draws the same path; what each
// cycle does at the machine is decided by the G-code writer from the saved code and dwell.
#include <array>
#include <string>
#include <string_view>

#include "EngineKit.h"
#include "HolePaths.h"
#include "HoleSolid.h"
#include "HoleTool.h"

namespace boring {

inline constexpr const char* kProgId = "NcBoring.Bore";
inline constexpr const char* kComponent = "NcBoring";
inline constexpr const char* kDispatchIid = "{F85FE752-F058-4225-B281-BC2306928F1D}";

namespace text {
inline constexpr int32_t kRapidBelowTop = 104, kRapidBelowClear = 107, kClearBelowTop = 108,
                         kDepthAboveTop = 109, kUnknownCycle = 110, kDwell = 111,
                         kToolUnreadable = 112, kCannotCompute = 113;
}  // namespace text

const std::array<enginekit::ParamSpec, 12>& BoreParameters();
void RegisterNcBoring(com::ObjectFactory& factory);

// Whether the text names a boring cycle, without regard to case ("g82" is G82, as the
// G-code machine reads it).
bool IsBoreCycle(std::string_view text);

class Bore : public engines::OperationEngine {
 public:
  Bore();
  std::string ClassName() const override { return kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  bool SetParameter(const std::string& name, const com::Variant& v) override {
    return params.Set(name, v);
  }
  com::Variant GetParameter(const std::string& name) override { return params.Get(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  bool Do(jobstore::CAMBlockSet& bs) override;
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  // RemovedBodyBore: the block set's parameters and tool, then the hole body.
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& bs) override;
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override { return enginekit::AddBodyToPart(bs); }

  // The parameter checks in their order; shows the first that fails.
  bool CheckParameters();
  void SaveParameters(jobstore::CAMBlockSet& bs) const;

  enginekit::Messages messages{kComponent};
  enginekit::ParameterSet params{BoreParameters()};
  enginekit::EngineHost host{kProgId};
  drilling::HoleTool tool;

 private:
  // The computation shared by DoBore and UpdateBlockSet: tool, checks, path and graphic
  // built free, then committed. Nothing changes before the commit.
  bool MakeToolPath(jobstore::CAMBlockSet& bs);
  bool useUndo_ = true;
};

}  // namespace boring
