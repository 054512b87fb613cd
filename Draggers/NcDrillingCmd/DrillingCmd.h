#pragma once
// The drilling command "NcDrillingCmd.WFDrillingTool" ("&CAM|&Functions|&Drilling"): hole
// centres picked on the hole-family command, drilled by "NcDrilling.Drill" in one
// operation at Finish once the current tool can drill and the planes, speed and feed pass.
#include <cstdint>
#include <optional>
#include <vector>

#include "HoleCommand.h"
#include "HoleLevels.h"
#include "OperationKindTable.h"

namespace drillingcmd {

inline constexpr const char* kProgId = "NcDrillingCmd.WFDrillingTool";
inline constexpr const char* kClsid = "{3B7E2A90-6C14-4F0D-9E21-8D5A4C7B1F03}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::Drilling).engineProgId;

// The text of the first check that fails (speed, feed, then the planes); none when all pass.
std::optional<int32_t> FirstFailedDrillingCheck(const cmdkit::HoleLevels& levels);

class WFDrillingTool : public cmdkit::HoleCommand {
 public:
  WFDrillingTool();

 protected:
  bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, cmdkit::ParameterCheck& check) override;
};

// Registers "NcDrillingCmd.WFDrillingTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcDrillingCmd();

}  // namespace drillingcmd
