#pragma once
// The side milling command "NcSideMillCmd.WFSideTool" ("&CAM|&Functions|&Side Milling"):
// the user picks the external contour, then islands (closed graphics inside it, or a text
// whose letters become islands), edits the parameters in the tool's properties, the panel
// or the "Side Milling Setup" sheet, and chooses Finish. Finish checks the parameters
// against the current tool and commits the side-milling operation in one undo step; the
// command then waits for the next operation's contours. Every other way out leaves the
// drawing as it was before the run, plus the operations completed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAMContours.h"
#include "CommandBase.h"
#include "CommitOperation.h"
#include "SideRoles.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "Picking.h"

namespace sidemillcmd {

inline constexpr const char* kProgId = "NcSideMillCmd.WFSideTool";
inline constexpr const char* kClsid = "{6E1C5B0A-93D4-4B61-A0B7-3C0E2F6D9A51}";
inline constexpr const char* kEngineProgId = "NcSideMill.MillSide";
// The operation the current tool must be able to do, and the setup sheet and panel kinds.
inline constexpr const char* kOperationWord = "SideMilling";
inline constexpr const char* kSheetKind = "SideMilling";
inline constexpr const char* kPanelKind = "PocketMilling";
inline constexpr int32_t kHelpId = 1007;

// The local-menu entries.
enum MenuItem : int32_t { kSetupItem = 0, kOneStepBackItem = 1, kFinishItem = 2, kCancelItem = 3 };

cmdkit::CommandTable SideToolTable();

class WFSideTool : public cmdkit::CommandBase {
 public:
  explicit WFSideTool(cmdkit::CommandTable table = SideToolTable()) : CommandBase(std::move(table)) {}

  // Every click but the left one is left to the host.
  void MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;

  // ---- the run state, for tests
  int32_t ContourCount() const;
  std::vector<int32_t> PickedIds() const;
  bool Joined() const { return joined_; }

 protected:
  bool OnStart() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  // One pick: the graphic clicked and how many contour records it gave.
  struct Pick {
    int32_t id = 0;
    size_t records = 0;
  };

  std::shared_ptr<jobstore::NcJobStore> Store() const;

  // Picking.
  std::optional<size_t> ChooseCandidate(const host::Drawing& d, const std::vector<host::PickEntry>& entries) const;
  bool IsCandidate(const host::Drawing& d, const host::PickEntry& e) const;
  bool Confirm(host::Drawing& d, const host::GraphicPtr& g);
  std::optional<size_t> TakeRoles(const host::GraphicPtr& g, const host::PickEntry& e);
  void FailPick(bool anythingUnderClick) const;
  host::GraphicPtr MakeCircleContour(host::Drawing& d, const std::vector<host::PickEntry>& entries);
  void DeleteCircleContours();
  void GiveBackLook(const host::GraphicPtr& g);
  void StepBack();

  // Finish.
  std::optional<cmdkit::OperationRequest> BuildRequest(jobstore::NcJobStore& store);
  void ShowCannotPerform(const std::string& line) const;
  void AfterCommit();

  std::shared_ptr<engines::OperationEngine> engine_;
  std::shared_ptr<geometry::CAMContours> contours_;
  ContourRoles roles_;
  std::vector<Pick> picks_;
  // A CAM contour the collection holds as itself (it names it by its role and highlights
  // it), with the name and pen it had, given back when it leaves the collection without an
  // operation.
  struct Held {
    host::GraphicPtr graphic;
    std::string name;
    int32_t pen = 0;
  };
  std::vector<Held> held_;
  // The red CAM contours this run made from constrained circles, in the order made.
  std::vector<host::GraphicPtr> circleContours_;
  cmdkit::WorkPlane plane_;
  bool joined_ = false;
};

// Registers "NcSideMillCmd.WFSideTool" (and its class id) with the object factory, the host
// tool class and the component's texts.
void RegisterNcSideMillCmd();

}  // namespace sidemillcmd
