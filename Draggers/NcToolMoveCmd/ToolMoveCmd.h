#pragma once
// The tool-move command "NcToolMoveCmd.WFToolMoveTool" ("&CAM|&Functions|Tool Mo&ving"):
// each left click picks the next tool position; a preview line joins them, its end
// follows the pointer and its colour says where the moving plane lies. Finish makes one
// tool move through the positions ("NcToolMove.ToolMove") and starts the next chain at the
// last position. The current tool must be able to mill only when the move runs at or
// below the material top.
#include <cstdint>
#include <optional>
#include <vector>

#include "HoleCommand.h"
#include "HoleLevels.h"
#include "MovePreview.h"
#include "OperationKindTable.h"

namespace toolmovecmd {

inline constexpr const char* kProgId = "NcToolMoveCmd.WFToolMoveTool";
inline constexpr const char* kClsid = "{0D6B9E52-3A17-4F48-B2C9-7E15A84F6D30}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::ToolMoving).engineProgId;

// The local-menu entries.
enum MoveMenuItem : int32_t { kMoveSetupItem = 0, kMovePlaneItem = 1, kMoveStepBackItem = 2, kMoveFinishItem = 3,
                              kMoveCancelItem = 4 };


// The values the move check reads, as typed.
struct MoveValues {
  double rapid = 0, clear = 0, top = 0, speed = 0, feed = 0, zFeed = 0;
};
// The text of the first check that fails: speed, feed, Z feed, then the rapid and clear
// planes (equal to the top passes); none when all pass.
std::optional<int32_t> FirstFailedMoveCheck(const MoveValues& v);

class WFToolMoveTool : public cmdkit::HoleCommand {
 public:
  WFToolMoveTool();

  // ---- the run state, for tests
  const MovePreview& Preview() const { return preview_; }
  bool OffersClearPlane() const { return offerClearPlane_; }

 protected:
  bool CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool, cmdkit::ParameterCheck& check) override;
  bool ToolKindApplies(const host::ToolProperties& props) const override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;
  void OnMenuCommand(int32_t index) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnCleanUp() override;
  void AfterPick(const cmdkit::MouseEvent& event) override;
  void AfterStepBack() override { preview_.StepBack(); }
  void BeforeValues() override { preview_.Remove(); }
  void AfterCommit() override;

 private:
  // The preview's pen from the tool's properties as they stand.
  int32_t CurrentColour();
  void SwitchMovingPlane();

  MovePreview preview_;
  // The copy of the last position that starts the next chain: the collection did not make
  // it, so the end deletes it while no operation uses it.
  host::GraphicPtr chainStart_;
  // Which plane the moving-plane entry offers next; kept for the life of the object.
  bool offerClearPlane_ = false;
};

void RegisterNcToolMoveCmd();

}  // namespace toolmovecmd
