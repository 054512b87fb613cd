#pragma once
// The drilling engine "NcDrilling.Drill": picked points become holes drilled by the G73,
// G81 or G83 cycle, written as the operation's "Trajectory", with the holes' removed
// material cut from the part's blank.
#include <array>
#include <string>

#include "EngineKit.h"
#include "HolePaths.h"
#include "HoleSolid.h"
#include "HoleTool.h"

namespace drilling {

inline constexpr const char* kProgId = "NcDrilling.Drill";
inline constexpr const char* kComponent = "NcDrilling";
inline constexpr const char* kDispatchIid = "{ACD5E7AF-F251-4DA5-BD92-D6A28D5A4074}";

// Texts of the component beyond the kit's common numbers.
namespace text {
inline constexpr int32_t kRapidBelowTop = 104, kRapidBelowClear = 107, kClearBelowTop = 108,
                         kDepthAboveTop = 109, kSpeed = 110, kFeed = 111, kFirstPeck = 112,
                         kPeck = 113, kLastPeck = 114, kDwellBottom = 115, kDwellTop = 116,
                         kFirstPeckTooDeep = 117, kPeckTooDeep = 118, kLastPeckTooDeep = 119,
                         kToolUnreadable = 120, kUnknownCycle = 121, kTooManyPecks = 122,
                         kCannotCompute = 123;
}  // namespace text

const std::array<enginekit::ParamSpec, 16>& DrillParameters();
void RegisterNcDrilling(com::ObjectFactory& factory);

class Drill : public engines::OperationEngine {
 public:
  Drill();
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
  // RemovedBodyDrill: the block set's parameters and tool, then the hole body.
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& bs) override;
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override { return enginekit::AddBodyToPart(bs); }

  // The parameter checks in their order; shows the first that fails.
  bool CheckParameters();
  void SaveParameters(jobstore::CAMBlockSet& bs) const;

  enginekit::Messages messages{kComponent};
  enginekit::ParameterSet params{DrillParameters()};
  enginekit::EngineHost host{kProgId};
  HoleTool tool;

 private:
  // The computation shared by DoDrill and UpdateBlockSet: tool, checks, path and graphic
  // built free, then committed. Nothing changes before the commit.
  bool MakeToolPath(jobstore::CAMBlockSet& bs, bool bUpdToolPath);
  bool useUndo_ = true;
};

}  // namespace drilling
