#pragma once
// The area commands (side and pocket milling) on the run skeleton: the user picks the
// external contour, then islands (closed graphics inside it, or a text whose letters become
// islands), edits the parameters in the tool's properties, the panel or the setup sheet,
// and chooses Finish. Finish checks the tool, then the parameters, and commits the
// operation in one undo step; the command then waits for the next operation's contours.
// Every other way out leaves the drawing as it was before the run, plus the operations
// completed. A command supplies its table and an AreaTraits; what differs between the
// commands is data there.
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
#include "MillFamilyCommand.h"
#include "CommitOperation.h"
#include "InitializeContour.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "Picking.h"

namespace cmdkit {

// How the collection takes a picked contour.
enum class RoleAdd { Side, Pocket };

// The local-menu entries of every area command.
enum AreaMenuItem : int32_t { kAreaSetupItem = 0, kAreaOneStepBackItem = 1, kAreaFinishItem = 2, kAreaCancelItem = 3 };

struct AreaTraits {
  MillFamilyTraits family;
  // The setup sheet's kind.
  const char* sheetKind = "";
  // How a picked graphic is read as a contour record.
  geometry::InitializeOptions (*initializeOptions)() = nullptr;
  RoleAdd roleAdd = RoleAdd::Side;
  // A text may be the external contour (its letters then are the pocket, and nothing more
  // is picked).
  bool textAsExternal = false;
  // Graphics with a "Thickness" other than 0 are refused.
  bool refuseThick = false;
  // After an operation of joined contours, its contours go to the hidden contours' layer.
  bool hideJoinedContours = false;
  // The numbers of the checks' texts.
  AreaCheckTextIds checkTextIds{};
  // The server of the tie between an out segment's border ("OutBorder") and the external
  // contour; none: clicks on the external contour enter no out segment.
  const char* outBorderTie = nullptr;
  // The prompts for the out segment's directional point and its end point.
  int32_t directionPromptId = 0, endPromptId = 0;
};

class AreaCommand : public MillFamilyCommand {
 public:
  AreaCommand(CommandTable table, AreaTraits traits)
      : MillFamilyCommand(std::move(table), traits.family), traits_(std::move(traits)) {}


  // ---- the run state, for tests
  int32_t ContourCount() const;
  std::vector<int32_t> PickedIds() const;
  // The contour records taken: the external contour's, then each island's (a text's letter
  // outlines one each).
  size_t RecordCount() const { return roles_.Records().size(); }
  bool Joined() const { return joined_; }
  // How many of the out segment's three points are given.
  int32_t OutPointStep() const { return static_cast<int32_t>(outMarkers_.size()); }
  const AreaTraits& Traits() const { return traits_; }

 protected:
  void OnStartRun() override;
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

  bool TextPocket() const;

  // Picking.
  std::optional<size_t> ChooseCandidate(const host::Drawing& d, const std::vector<host::PickEntry>& entries) const;
  bool IsCandidate(const host::Drawing& d, const host::PickEntry& e) const;
  bool KindAllows(host::Graphic& g) const;
  bool Confirm(host::Drawing& d, const host::GraphicPtr& g);
  std::optional<size_t> TakeRoles(const host::GraphicPtr& g, const host::PickEntry& e);
  bool AddToCollection(const host::GraphicPtr& g, bool first);
  void FailPick(bool anythingUnderClick) const;
  host::GraphicPtr MakeIslandContour(host::Drawing& d, const std::vector<host::PickEntry>& entries);
  void AddContoursOfSources(host::Drawing& d, std::vector<host::PickEntry>& entries) const;
  void DeleteCircleContours();
  void GiveBackLook(const host::GraphicPtr& g);
  void StepBack();

  // The out segment: three clicks on the external contour (start, direction, end) make a
  // border of the stretch between start and end that passes the directional point.
  bool OutSegmentClick(host::Drawing& d, const host::View& view, const std::vector<host::PickEntry>& entries);
  host::GraphicPtr AddOutMarker(host::Drawing& d, const host::Point3& p, double viewSize);
  void RemoveOutMarkers();
  void MakeOutBorder(host::Drawing& d);
  void DeleteOutBorders();

  // Finish.
  std::optional<OperationRequest> BuildRequest(jobstore::NcJobStore& store);
  static FinishValues ReadFinishValues(const host::ToolProperties& props);
  bool CheckValues(ParameterCheck& check, const FinishValues& values, const jobstore::CAMTool& tool);
  void AddContours(OperationRequest& r) const;
  struct Held;
  std::vector<Held> EnterHeldAsBeforePick(UndoScope& scope);
  void ReleaseContours(UndoScope& scope);
  void AfterCommit();

  AreaTraits traits_;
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
  // The markers of the out segment being entered (start, direction, end, as far as given),
  // and the borders this run made that no operation uses yet.
  std::vector<host::GraphicPtr> outMarkers_;
  // The points of those markers in the plane of the external contour's record.
  std::vector<host::Point3> outPoints_;
  std::vector<host::GraphicPtr> outBorders_;
};

}  // namespace cmdkit
