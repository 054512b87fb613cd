#pragma once
// The boring engine "NcBoring.Bore": picked points become holes bored by one of the cycles
// G82, G85, G86, G87, G88 or G89, written as the operation's "Trajectory", with the holes'
// removed material cut from the part's blank. Every cycle draws the same path; what each
// cycle does at the machine is decided by the G-code writer from the saved code and dwell.
#include <array>
#include <string>
#include <string_view>

#include "EngineKit.h"
#include "HoleFamily.h"
#include "HolePaths.h"
#include "HoleSolid.h"
#include "HoleTool.h"
#include "OperationKindTable.h"

namespace boring {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Boring;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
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

class Bore : public drilling::HoleFamilyEngine {
 public:
  Bore();

  // The parameter checks in their order; shows the first that fails.
  bool CheckParameters();
  void SaveParameters(jobstore::CAMBlockSet& bs) const override;

  drilling::HoleTool tool;

 protected:
  bool ReadTool(jobstore::CAMBlockSet& bs) override;
  double ToolDiameter() const override { return tool.Diameter; }
  bool CheckRun(jobstore::CAMBlockSet&) override { return CheckParameters(); }
  geometry::Contour HolePath(std::span<const enginekit::CircleParam> centres) const override;
  host::GraphicPtr Body(jobstore::CAMBlockSet& bs) override;
};

}  // namespace boring
