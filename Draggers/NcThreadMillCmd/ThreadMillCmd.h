#pragma once
// The thread-milling command "NcThreadMillCmd.WFThreadTool" ("&CAM|&Functions|Th&read
// Milling"): hole centres picked on the hole-family command, milled by
// "NcThreadMill.MillThread" at Finish once the thread mill's pitch fits the thread and the
// thread fits the hole and the tool.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HoleCommand.h"
#include "OperationKindTable.h"

namespace threadmillcmd {

inline constexpr const char* kProgId = "NcThreadMillCmd.WFThreadTool";
inline constexpr const char* kClsid = "{9C2F7D41-5B8A-4E63-A1D0-6F3E8B2C4A17}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::ThreadMilling).engineProgId;


// What the thread check reads: the operation's thread and levels as typed, the tool's
// measures as stored (pitches in threads per inch for a tool measured in "in"), and the
// drawing's unit.
struct ThreadInput {
  double pitch = 0, threadDiameter = 0;
  std::string direction;  // "External" or "Internal"
  double top = 0, depth = 0;
  double toolDiameter = 0, pitchMax = 0, pitchMin = 0;
  std::string toolMeasure, drawingUnit;
};

// A refused thread: its text, the text of the second line (0: the text stands alone) and
// the box's title. Text 0 says the tool's measure or the drawing's unit is unknown.
struct ThreadFault {
  int32_t text = 0;
  int32_t tail = 0;
  int32_t title = 0;
};
std::optional<ThreadFault> FirstThreadFault(const ThreadInput& in);

class WFThreadTool : public cmdkit::HoleCommand {
 public:
  WFThreadTool();

 protected:
  bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, cmdkit::ParameterCheck& check) override;
};

void RegisterNcThreadMillCmd();

}  // namespace threadmillcmd
