#pragma once
// The pocket milling command "NcPocketMillCmd.WFPocketTool" ("&CAM|&Functions|&Pocket
// Milling"): the user picks the external contour and then islands, or a text whose letters
// become the pocket, edits the parameters in the tool's properties, the pocket panel or the
// "Pocket Milling Setup" sheet, and chooses Finish (or double-clicks). Finish checks the
// tool, then the parameters, and commits the pocket operation in one undo step; the command
// then waits for the next pocket. The run is the kit's area command; this deliverable gives
// its table, texts and rows.
#include <cstdint>

#include "AreaCommand.h"
#include "OperationKindTable.h"

namespace pocketmillcmd {

inline constexpr const char* kProgId = "NcPocketMillCmd.WFPocketTool";
inline constexpr const char* kClsid = "{2B7F4C81-6A0D-4E39-9C52-D8A1F3E6B047}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::PocketMilling).engineProgId;

cmdkit::CommandTable PocketToolTable();
cmdkit::AreaTraits PocketTraits();

class WFPocketTool : public cmdkit::AreaCommand {
 public:
  explicit WFPocketTool(cmdkit::CommandTable table = PocketToolTable()) : AreaCommand(std::move(table), PocketTraits()) {}
};

// The command's text of a failed check.
int32_t CheckTextId(cmdkit::AreaCheck check);

// Registers "NcPocketMillCmd.WFPocketTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcPocketMillCmd();

}  // namespace pocketmillcmd
