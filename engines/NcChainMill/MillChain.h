#pragma once
// The chain-offset milling engine MillChain ("NcChainMill.MillChain"): one picked chain,
// open or closed, milled along itself or along its offset on one side, level by level, with
// an optional finish pass and plunge, zig-zag ramp or lead-arc entries.
//
// Everything a computation works with (tool, working values, passes) belongs to the engine
// object: two engines never see each other's values.
#include <array>
#include <memory>
#include <string>

#include "ChainPath.h"
#include "EngineKit.h"
#include "MillFamily.h"
#include "MillFamilyEngine.h"
#include "OperationKindTable.h"
#include "ToolData.h"

namespace chainmill {

inline constexpr const char* kComponent = "NcChainMill";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::ChainOffsetMilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _MillChain.
inline constexpr const char* kDispatchIid = "{1081C8B0-EAFE-4208-8E10-D9CCCFE7B802}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);

// The 25 parameters: ToolNumber, Diameter, the 22 that SaveParameters writes, and the offset
// side, which only CreateBlockSet writes.
const std::array<enginekit::ParamSpec, 25>& ParameterTable();
inline constexpr size_t kFirstBlockSetParameter = 2;

void RegisterNcChainMill(com::ObjectFactory& factory);

class MillChain : public enginekit::MillFamilyEngine {
 public:
  // Raises ComError when the store or the host application cannot be created.
  MillChain();

  std::string ClassName() const override { return kProgId; }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMillChainOffset(camBSet); }

  // Silent on failure: its caller, the command, shows its own box.
  bool DoMillChainOffset(jobstore::CAMBlockSet& camBSet);
  void SaveParameters(jobstore::CAMBlockSet& camBSet);

  // The working values from the parameters and the tool; false (message shown) when the
  // levels are refused.
  bool PrepareState();
  // The toolpath of the operation's first contour graphic into `Traj`.
  bool MakeChainTrajectory(host::GraphicSet& contours, geometry::Contour& Traj, bool& reported);

  ChainMillState State;
  geometry::Contours PassContours;

 protected:
  enginekit::MillComputed Compute(jobstore::CAMBlockSet& camBSet) override;
  // The value rules, and no negative offset or finish allowance.
  bool CheckValues() override;
};

}  // namespace chainmill
