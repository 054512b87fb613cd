#pragma once
// The drilling engine "NcDrilling.Drill": picked points become holes drilled by the G73,
// G81 or G83 cycle, written as the operation's "Trajectory", with the holes' removed
// material cut from the part's blank.
#include <array>
#include <string>

#include "EngineKit.h"
#include "HoleFamily.h"
#include "HolePaths.h"
#include "HoleSolid.h"
#include "HoleTool.h"
#include "OperationKindTable.h"

namespace drilling {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Drilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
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

class Drill : public HoleFamilyEngine {
 public:
  Drill();

  // The parameter checks in their order; shows the first that fails.
  bool CheckParameters();
  void SaveParameters(jobstore::CAMBlockSet& bs) const override;

  HoleTool tool;

 protected:
  bool ReadTool(jobstore::CAMBlockSet& bs) override;
  double ToolDiameter() const override { return tool.Diameter; }
  bool CheckRun(jobstore::CAMBlockSet&) override { return CheckParameters(); }
  geometry::Contour HolePath(std::span<const enginekit::CircleParam> centres) const override;
  host::GraphicPtr Body(jobstore::CAMBlockSet& bs) override;
};

}  // namespace drilling
