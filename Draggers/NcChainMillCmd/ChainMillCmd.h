#pragma once
// The chain-offset milling command "NcChainMillCmd.WFOffsetTool"
// ("&CAM|&Functions|&Chain-Offset Milling"): the user clicks a point on a contour and a
// directional point; "By Graphic" takes the clicked graphic whole as the chain, "By Chain"
// follows the graphics that meet end to end (or, on constrained geometry, those whose end
// vertices the drawing holds coincident), moving on by itself where there is one way on
// and showing an arrow per way at a branch. The directional point also gives the offset
// side, or none when it lies on the chain. Lead-in and lead-out arcs may be added and
// mirrored; Finish checks the parameters and the tool and commits the chain-offset
// operation in one undo step, and the command waits for the next chain. Every other way
// out leaves the drawing as it was before the run, plus the operations completed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChainEnds.h"
#include "ChainMillGeometry.h"
#include "CommandBase.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "OperationKindTable.h"
#include "Picking.h"

namespace chainmillcmd {

inline constexpr const char* kProgId = "NcChainMillCmd.WFOffsetTool";
inline constexpr const char* kClsid = "{3B8F2D61-7C4E-4A09-9E5D-1F6A2C8B7D43}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::ChainOffsetMilling).engineProgId;

// The local-menu entries.
enum MenuItem : int32_t {
  kSetupItem = 0,
  kOneStepBackItem = 1,
  kPickModeItem = 2,
  kFinishItem = 3,
  kCancelItem = 4,
  kLeadInItem = 5,
  kMirrorLeadInItem = 6,
  kLeadOutItem = 7,
  kMirrorLeadOutItem = 8,
};

// Where the picking stands: a point on a contour is wanted, then the directional point,
// then (by chain) an arrow at a branch.
enum class PickStep { Point = 0, Direction = 1, Branch = 2 };

cmdkit::CommandTable ChainToolTable();

class WFOffsetTool : public cmdkit::CommandBase {
 public:
  explicit WFOffsetTool(cmdkit::CommandTable table = ChainToolTable())
      : CommandBase(cmdkit::OtherButtonsToHost(std::move(table))) {}

  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions, com::Variant& StatusPrompts,
                      com::Variant& ToolTips, com::Variant& Enabled, com::Variant& WantsUpdates) override;

  // ---- the run state, for tests
  PickStep Step() const { return step_; }
  bool ByChain() const { return byChain_; }
  bool Joined() const { return joined_; }
  bool Offset() const { return offset_; }
  const std::vector<Contour>& Pieces() const { return pieces_; }
  const std::vector<int32_t>& JoinIds() const { return joinIds_; }
  // The offset-side marker once the directional point is taken, else the direction preview.
  const host::GraphicPtr& Preview() const { return preview_; }
  // The names of the branch arrows shown, in the order drawn.
  std::vector<std::string> ArrowNames() const;

 protected:
  bool OnStart() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  // One graphic of the chain: its contour in the chain's direction.
  struct Link {
    host::GraphicPtr graphic;
    Contour contour;
    bool reversed = false;
    int32_t walked = 0;  // the segments of `contour` already in the chain
    // A closed graphic's whole contour in the chain's direction, from where the chain took
    // it: the way on along it once walked round. Empty for an open graphic.
    Contour loop;
  };
  // A way on from the chain's end.
  struct Way {
    Link link;
    std::string arrow;
  };
  // One stop of the walk: the piece laid down and the ways shown there.
  struct Stop {
    std::vector<Way> ways;
    size_t links = 0;    // the chain's links then
    int32_t walked = 0;  // how far the last of them was walked
    Contour rest;        // its contour then (a segment met inside starts where it was met)
  };

  std::shared_ptr<jobstore::NcJobStore> Store() const;

  // Picking.
  bool IsCandidate(const host::Drawing& d, const host::Graphic& g) const;
  void PickPoint(const cmdkit::MouseEvent& event);
  void PickDirection(const cmdkit::MouseEvent& event);
  void PickArrow(const cmdkit::MouseEvent& event);
  std::optional<Link> ReadLink(const host::GraphicPtr& g) const;
  // The walk from the chain's end until it closes, ends or reaches a branch.
  void Walk(host::Drawing& d);
  // The graphics the walk may take, read once per walk, with their boxes indexed.
  void IndexCandidates(host::Drawing& d);
  // Graphics drawn on one another are one chain, not a branch at every corner.
  void DropOverlaid();
  void IndexBoxes();
  std::vector<Way> WaysOn(host::Drawing& d) const;
  // The candidates other than the graphic the chain stands on whose boxes meet the box.
  std::vector<size_t> Others(double xMin, double yMin, double xMax, double yMax) const;
  // The first point after the start of `s` where a candidate not in the chain meets it, or
  // where the chain began.
  std::optional<geometry::Point> NextContact(const Segment& s) const;
  // Where a walk by chain starts on the picked graphic: the nearest place behind the pick
  // where another graphic meets it, else the start of the element under the pick (of a
  // curve or an ellipse picked on, the start of the curve).
  void FindChainStart(host::Drawing& d, const OrientedSource& source);
  void AddLink(Link link);
  // The way on along a closed graphic the chain has gone round, from where it took it.
  std::optional<Way> RoundAgain() const;
  // Walks the last link on from where it stands, up to its end or to the first point
  // where another graphic meets it; answers whether it stopped before its end.
  bool WalkLink();
  void KeepLinks(size_t count);
  void EndWalk();
  void LayDownPiece(host::Drawing& d);
  void ShowArrows(host::Drawing& d, const std::vector<Way>& ways);
  // A blue arrow along `s` from its point (x, y), sized for a view of `viewSize`: a shaft
  // along the element (on an arc, along its circle) and a filled head at its tip.
  host::GraphicPtr NewArrow(host::Drawing& d, const Segment& s, double x, double y, double viewSize) const;
  void RemoveArrows();
  // The offset side read off `chain` and shown in place of the direction preview, with a
  // dot where the chain starts.
  void ShowSideMark(host::Drawing& d, double viewSize, const Contour& chain, geometry::Point start);
  // The direction preview: a rubber band from the pick to the cursor, an arrowhead at the
  // cursor and a dotted circle round it; made once, then moved.
  void ShowDirectionPreview(host::Drawing& d, double viewSize, double x, double y);
  void StepBack();

  // Leads.
  void RebuildLeads();
  double ReadLeadRadius() const;

  // Temporary graphics.
  host::GraphicPtr NewChainGroup(host::Drawing& d);
  void Place(host::Graphic& g) const;
  void ClearChain();

  // Finish.
  std::optional<std::string> FailedCheck(const host::ToolProperties& props) const;
  bool ToolRefused(jobstore::NcJobStore& store) const;
  std::string OffsetDirection(const Contour& path, bool closedPath) const;
  bool Commit(host::Drawing& d, jobstore::NcJobStore& store);
  void ShowCannotPerform(const std::string& line) const;
  void AfterFinish();

  std::shared_ptr<engines::OperationEngine> engine_;
  PickStep step_ = PickStep::Point;
  bool byChain_ = true;
  bool joined_ = false;
  bool offset_ = false;
  bool chainDone_ = false;
  double xPick_ = 0, yPick_ = 0, xDir_ = 0, yDir_ = 0;
  // Where the walk began: the chain is closed when it comes back there.
  std::array<double, 2> chainStart_{};
  host::Matrix4 matrix_;
  cmdkit::WorkPlane plane_;
  std::vector<int32_t> joinIds_;
  // The chain: the links walked so far, the pieces laid down, and the stretch being walked.
  std::vector<Link> links_;
  std::vector<Link> candidates_;
  BoxIndex boxes_{1, kSamePoint};
  double cell_ = 1;  // the side of the box index's cells
  std::vector<Contour> pieces_;
  Contour stretch_;
  std::vector<Stop> stops_;
  // Temporary graphics.
  host::GraphicPtr chain_, preview_, leadIn_, leadOut_;
  std::vector<host::GraphicPtr> arrows_;
  // The view size the arrows and the direction preview were drawn for, and where the
  // preview's circle stands.
  double arrowSize_ = 0, previewSize_ = 0;
  double previewX_ = 0, previewY_ = 0;
  bool leadInOn_ = false, leadOutOn_ = false, mirrorIn_ = false, mirrorOut_ = false;
  Segment leadInArc_, leadOutArc_;
};

// Registers "NcChainMillCmd.WFOffsetTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcChainMillCmd();

}  // namespace chainmillcmd
