#pragma once
// The area commands (side and pocket milling) on the run skeleton: the user picks the
// external contour, then islands (closed graphics inside it, or a text whose letters become
// islands), edits the parameters in the tool's properties, the panel or the setup sheet,
// and chooses Finish. Finish checks the tool, then the parameters, and commits the
// operation in one undo step; the command then waits for the next operation's contours.
// Every other way out leaves the drawing as it was before the run, plus the operations
// completed. A command supplies its table and an AreaSpec; what differs between the
// commands is data there.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AreaChecks.h"
#include "AreaParameters.h"
#include "AreaRoles.h"
#include "CAMContours.h"
#include "CheckMessages.h"
#include "CommandBase.h"
#include "CommitOperation.h"
#include "InitializeContour.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "Picking.h"

namespace cmdkit {

// The texts an area command shows, each by the command's own table.
enum class AreaText {
  Title,          // box titles and the undo step's name
  CheckTitle,     // the title of the checks' boxes
  CheckFooter,    // "Please, check parameters."
  ToolPrefix,     // "Current Tool - "
  ToolSuffix,     // " can't perform ... function"
  OtherPlane,     // an island in another plane
  NotClosed,      // nothing closed under a click among joined contours
  ClickExternal,  // the prompt once no contour is left
  AfterExternal,  // the prompt after the external contour
  ClickInternal,  // the prompt after One Step Back leaves the external contour
  TextPocket,     // the prompt after a text taken as the external contour
  CannotPerform,  // a Finish that failed
  Setup, OneStepBack, Finish, Cancel,  // the local menu
};
inline constexpr size_t kAreaTextCount = 16;
// A command's text numbers, in the order of AreaText.
using AreaTextIds = std::array<int32_t, kAreaTextCount>;

// How the collection takes a picked contour.
enum class RoleAdd { Side, Pocket };

// The local-menu entries of every area command.
enum AreaMenuItem : int32_t { kAreaSetupItem = 0, kAreaOneStepBackItem = 1, kAreaFinishItem = 2, kAreaCancelItem = 3 };

struct AreaSpec {
  const char* component = "";
  const char* engineProgId = "";
  // The operation the current tool must be able to do, and the setup sheet's kind.
  const char* operationWord = "";
  const char* sheetKind = "";
  // The operation as the command's own boxes name it ("Side Milling").
  const char* operationName = "";
  ToolProperties rows{{}};
  // How a picked graphic is read as a contour record.
  geometry::InitializeOptions (*initializeOptions)() = nullptr;
  StepoverSource stepover = StepoverSource::Kept;
  RoleAdd roleAdd = RoleAdd::Side;
  // A text may be the external contour (its letters then are the pocket, and nothing more
  // is picked).
  bool textAsExternal = false;
  // Graphics with a "Thickness" other than 0 are refused.
  bool refuseThick = false;
  // After an operation of joined contours, its contours go to the hidden contours' layer.
  bool hideJoinedContours = false;
  // The command's text of a number, and the numbers of its texts and of its checks' texts.
  std::string (*text)(int32_t) = nullptr;
  AreaTextIds textIds{};
  AreaCheckTextIds checkTextIds{};
};

class AreaCommand : public CommandBase {
 public:
  AreaCommand(CommandTable table, AreaSpec spec) : CommandBase(std::move(table)), spec_(std::move(spec)) {}

  // Every click but the left one is left to the host.
  void MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;

  // ---- the run state, for tests
  int32_t ContourCount() const;
  std::vector<int32_t> PickedIds() const;
  bool Joined() const { return joined_; }
  const AreaSpec& Spec() const { return spec_; }

 protected:
  bool OnStart() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnCleanUp() override;
  void OnClick(const MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<MenuEntry> MenuEntries() const override;

 private:
  // One pick: the graphic clicked and how many contour records it gave.
  struct Pick {
    int32_t id = 0;
    size_t records = 0;
  };

  std::string Text(AreaText t) const { return spec_.text(spec_.textIds[static_cast<size_t>(t)]); }
  CheckTexts Checks() const;
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  bool TextPocket() const;

  // Picking.
  std::optional<size_t> ChooseCandidate(const host::Drawing& d, const std::vector<host::PickEntry>& entries) const;
  bool IsCandidate(const host::Drawing& d, const host::PickEntry& e) const;
  bool KindAllows(host::Graphic& g) const;
  bool Confirm(host::Drawing& d, const host::GraphicPtr& g);
  std::optional<size_t> TakeRoles(const host::GraphicPtr& g, const host::PickEntry& e);
  bool AddToCollection(const host::GraphicPtr& g, bool first);
  void FailPick(bool anythingUnderClick) const;
  host::GraphicPtr MakeCircleContour(host::Drawing& d, const std::vector<host::PickEntry>& entries);
  void DeleteCircleContours();
  void GiveBackLook(const host::GraphicPtr& g);
  void StepBack();

  // Finish.
  std::optional<OperationRequest> BuildRequest(jobstore::NcJobStore& store);
  void ShowCannotPerform(const std::string& line) const;
  void HideJoinedContours();
  void AfterCommit();

  AreaSpec spec_;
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
  WorkPlane plane_;
  bool joined_ = false;
};

}  // namespace cmdkit
