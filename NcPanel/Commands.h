#pragma once
// The palette's commands: their texts (also their tool tips), the host menu path of each
// command that starts a host tool, the two toolbars with their fly-outs, and the rules
// that enable and press the buttons.
#include <cstdint>
#include <string>
#include <vector>

namespace ncpanel {

namespace cmd {
inline constexpr uint32_t kRefresh = 32771;
inline constexpr uint32_t kPaletteOptions = 32775;
inline constexpr uint32_t kCreateNewPart = 32778;
inline constexpr uint32_t kViewCode = 32802;
inline constexpr uint32_t kViewProperties = 32803;
inline constexpr uint32_t kShowHidePart = 32804;
inline constexpr uint32_t kShowHideToolpaths = 32805;
inline constexpr uint32_t kShowHideRemoved = 32807;
inline constexpr uint32_t kToolSetup = 32817;
inline constexpr uint32_t kEditViewTools = 32818;
inline constexpr uint32_t kRunSimulator = 32835;
inline constexpr uint32_t kCalculator = 32851;
inline constexpr uint32_t kGroupByTool = 32865;
inline constexpr uint32_t kSetupWizard = 32908;
inline constexpr uint32_t kMachineSetup = 32910;
inline constexpr uint32_t kGCodeSetup = 32912;
inline constexpr uint32_t kPartSetup = 32914;
inline constexpr uint32_t kModelingSetup = 32915;
inline constexpr uint32_t kStartCamJob = 32916;
inline constexpr uint32_t kCreate3D = 32917;
inline constexpr uint32_t kHelp = 57670;
}  // namespace cmd

// The text of a command ("Drilling"); empty for a command without one.
std::string CommandName(uint32_t command);
// The host menu path of a command that starts a host tool, levels separated by line
// breaks ("&CAM\n&Functions\n&Drilling"); empty when the command starts none.
std::string CommandPath(uint32_t command);
// Whether the command is routed by the table (not by a handler of its own).
bool IsRoutedCommand(uint32_t command);
// The routed command whose path equals a host tool's menu path ("|" between levels).
uint32_t CommandFromToolPath(const std::string& toolPath);

// A toolbar: its commands (0 a separator) and its fly-outs (parent command, group id,
// commands of the group, the command shown at first).
struct FlyOutSpec {
  uint32_t parent;
  uint32_t group;
  std::vector<uint32_t> commands;
  uint32_t shown;
};
const std::vector<uint32_t>& ViewBarCommands();
const std::vector<uint32_t>& OperationsBarCommands();
const std::vector<FlyOutSpec>& FlyOuts();

// What the state rules read.
struct CommandContext {
  bool ready = false;         // a drawing is active with an active view
  bool unitsOk = false;       // inch or millimetre
  bool hasPart = false;       // the parts box lists a part
  bool hasTool = false;       // the tools box lists a tool
  bool hasOps = false;        // the job has an operation
  bool nodeSelected = false;  // the selected tree item is an operation
  int32_t graphicCount = 0;
  int32_t controlKind = 0;  // 0 milling, 1 lathe
  bool partsLayerExists = false;
  bool partsLayerVisible = false;
  bool codeViewVisible = false;
  bool propertyListVisible = false;
  bool showAllToolpaths = true;
  bool showAllRemoved = true;
  bool create3DModel = false;
  uint32_t runningFlyOut = 0;  // the fly-out command of the running tool
  bool toolRunning = false;
};
struct CommandState {
  bool enabled = true;
  bool pressed = false;
};
CommandState StateOf(uint32_t command, const CommandContext& context);

}  // namespace ncpanel
