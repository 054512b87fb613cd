#pragma once
// The lathe drilling command "NcLatheDrillCmd.WFLatheDrillTool" ("&CAM|&Functions|Lathe
// &Drilling"): no picking. It shows the blank's outline, the user edits the drilling
// parameters in the tool's properties or the panel, and Finish checks the tool, the speed
// and the feed and commits an axial drilling operation in one undo step; the command then
// waits for the next one.
#include <cstdint>
#include <string>

#include "CycleCommand.h"
#include "OperationKindTable.h"

namespace lathedrillcmd {

inline constexpr const char* kProgId = "NcLatheDrillCmd.WFLatheDrillTool";
inline constexpr const char* kClsid = "{3B8F2C61-5D0E-4A7B-9C14-E2A6F03D7B58}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::LatheDrilling).engineProgId;
inline constexpr const char* kOperationWord =
    camprops::OperationWord(camprops::OpKind::LatheDrilling);
inline constexpr const char* kSetupKind = camprops::OperationWord(camprops::OpKind::LatheDrilling);
inline constexpr const char* kUndoName = "CAM LatheDrilling";
inline constexpr int32_t kHelpId = 1058;
inline constexpr int32_t kMenuOrder = 200;
inline constexpr int32_t kEventMask = 0x3004A210;
// Speed and feed below this are refused.
inline constexpr double kLeastFeedSpeed = 0.000001;

enum MenuItem : int32_t { kSetupItem = 0, kFinishItem = 1, kCancelItem = 2 };

cmdkit::CommandTable LatheDrillTable();
lathecmd::CycleTraits LatheDrillTraits();
const cmdkit::ToolProperties& DrillEngineRows();
const cmdkit::ToolProperties& DrillCommonRows();

// The box of the first of speed and feed below the least value; true when both pass.
bool CheckFeedSpeed(double speed, double feed);

class WFLatheDrillTool : public lathecmd::CycleCommand {
 public:
  WFLatheDrillTool() : CycleCommand(LatheDrillTable(), LatheDrillTraits()) {}

  // Nothing to pick: the pointer is left to the host.
  void MouseDown(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int16_t, int32_t, int32_t,
                 int32_t, bool&) override {}
  void MouseMove(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int32_t, int32_t, int32_t,
                 bool&) override {}

 protected:
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;
  // A new drill's peck: no more than it takes in the part's material.
  void TakeToolCuttingData(jobstore::CAMTool& tool, bool inch) override;

 private:
  // The engine's parameters after the tool's number and diameter; none after a box.
  std::optional<cmdkit::NamedValues> DrillParameters();
};

// Registers "NcLatheDrillCmd.WFLatheDrillTool" (and its class id) with the object factory,
// the host tool class and the component's texts.
void RegisterNcLatheDrillCmd();

}  // namespace lathedrillcmd
