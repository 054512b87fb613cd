#pragma once
// The tapping command "NcTappingCmd.WFTappingTool" ("&CAM|&Functions|&Tapping"): hole
// centres picked on the hole-family command, tapped by "NcTapping.Tap" with the cycle of
// "CAM_TapCicle" at Finish once the tap, the planes and the feed for its pitch pass.
#include <cstdint>
#include <string>
#include <vector>

#include "HoleCommand.h"
#include "OperationKindTable.h"
#include "TapRelation.h"

namespace tappingcmd {

inline constexpr const char* kProgId = "NcTappingCmd.WFTappingTool";
inline constexpr const char* kClsid = "{E4B06A2D-7F31-4C85-9A6E-13C8D5F0B792}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::Tapping).engineProgId;

std::string TappingFaultText(cmdkit::TapFault fault, const cmdkit::TapInput& in);

class WFTappingTool : public cmdkit::HoleCommand {
 public:
  WFTappingTool();

 protected:
  bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, cmdkit::ParameterCheck& check) override;
};

void RegisterNcTappingCmd();

}  // namespace tappingcmd
