#pragma once
// The side milling command "NcSideMillCmd.WFSideTool" ("&CAM|&Functions|&Side Milling"):
// the user picks the external contour, then islands (closed graphics inside it, or a text
// whose letters become islands), edits the parameters in the tool's properties, the panel
// or the "Side Milling Setup" sheet, and chooses Finish. Finish checks the parameters
// against the current tool and commits the side-milling operation in one undo step; the
// command then waits for the next operation's contours. Every other way out leaves the
// drawing as it was before the run, plus the operations completed. The run is the kit's
// area command; this deliverable gives its table, texts and rows.
#include <cstdint>

#include "AreaCommand.h"
#include "OperationKindTable.h"

namespace sidemillcmd {

inline constexpr const char* kProgId = "NcSideMillCmd.WFSideTool";
inline constexpr const char* kClsid = "{6E1C5B0A-93D4-4B61-A0B7-3C0E2F6D9A51}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::SideMilling).engineProgId;
// The server of the tie that keeps an out segment's border on the external contour.
inline constexpr const char* kSideTieProgId = "CAMContoursTie.clsSideTie";

// The local-menu entries.
enum MenuItem : int32_t { kSetupItem = 0, kOneStepBackItem = 1, kFinishItem = 2, kCancelItem = 3 };

cmdkit::CommandTable SideToolTable();
cmdkit::AreaTraits SideTraits();

class WFSideTool : public cmdkit::AreaCommand {
 public:
  explicit WFSideTool(cmdkit::CommandTable table = SideToolTable()) : AreaCommand(std::move(table), SideTraits()) {}
};

// Registers "NcSideMillCmd.WFSideTool" (and its class id) with the object factory, the host
// tool class and the component's texts.
void RegisterNcSideMillCmd();

}  // namespace sidemillcmd
