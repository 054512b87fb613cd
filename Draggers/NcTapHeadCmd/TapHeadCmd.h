#pragma once
// The tapping-head command "NcTapHeadCmd.WFTappingHeadTool" ("&CAM|&Functions|Tapping
// &Head"): hole centres picked on the hole-family command, tapped by "NcTapHead.TapHead"
// at Finish once the tool, the planes and the feed for the tap's pitch pass.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HoleCommand.h"
#include "OperationKindTable.h"
#include "TapRelation.h"

namespace tapheadcmd {

inline constexpr const char* kProgId = "NcTapHeadCmd.WFTappingHeadTool";
inline constexpr const char* kClsid = "{51A8C3E6-0D27-4B9F-8E4C-2B7D9F16A3C8}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::TappingHead).engineProgId;

// The box text of a tap fault (the diameter's text writes the diameter with the locale).
std::string TapHeadFaultText(cmdkit::TapFault fault, const cmdkit::TapInput& in);

class WFTappingHeadTool : public cmdkit::HoleCommand {
 public:
  WFTappingHeadTool();

 protected:
  bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, cmdkit::ParameterCheck& check) override;
  const cmdkit::ToolProperties& RowsFor(bool withEngine) const override;
};

void RegisterNcTapHeadCmd();

}  // namespace tapheadcmd
