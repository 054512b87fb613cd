#pragma once
// The contour-by-chain command "&CAM|&Contours|&By Chain" (ProgID "CAMContour.ByChain"):
// the user clicks a graphic and then a point that gives the direction; the command follows
// the graphics that touch end to end (or, on constrained geometry, those whose end vertices
// the host holds coincident), moves on by itself where there is one way on, shows
// direction markers at a branch, and stores one red CAM contour on "CAMContours" in one
// undo step "CAM Chain" when the chain closes, ends or the user chooses Finish.
//
// The run skeleton, menu, mode word, palette notices and the end routine are the command
// kit's; this class holds the chain's state and its clicks. Every temporary graphic it
// makes ("Chain", its pieces, the arrows and the markers) is deleted again by the end
// routine; the command adds no graphic set to the drawing.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ChainSearch.h"
#include "CommandBase.h"
#include "ObjectFactory.h"

namespace chaincmd {

inline constexpr const char* kByChainProgId = "CAMContour.ByChain";
inline constexpr const char* kByChainComponent = "NcContourChainCmd";
inline constexpr const char* kByChainPath = "&CAM|&Contours|&By Chain";

// The local menu.
inline constexpr int32_t kOneStepBack = 0, kFinish = 1, kCancel = 2;

enum class PickState { Point = 0, Direction = 1, Marker = 2 };

// One stop of the chain: the contour the walk stood on and how many sources the chain had.
struct BranchStop {
  Contour graphicContour;
  int32_t sourceCount = 0;
};

// The chain being built, reset by every start.
struct ChainState {
  PickState pickState = PickState::Point;
  bool constrainedMode = false;
  int32_t firstGraphicID = 0;
  double xPick = 0, yPick = 0;
  double xDirPoint = 0, yDirPoint = 0, zDirPoint = 0;
  double dirDistance = -100;  // negative while there is no direction point
  std::vector<int32_t> sourceIDs;
  int32_t sourceCount = 0;
  Contour chainContour;  // the stretch walked since the last stop
  Contours chainPieces;  // the finished stretches
  Contour graphicContour;
  int32_t graphicSegIndex = 0, walkIndex = 0;
  bool canContinue = false;
  host::GraphicPtr curGraphic;
  int32_t curGraphicID = 0;
  double xChainEnd = 0, yChainEnd = 0, xChainStart = 0, yChainStart = 0;
  Contours directionChoices;
  std::vector<BranchStop> branchHistory;
  host::Matrix4 chainMatrix, sourceMatrix;
  cmdkit::WorkPlane plane;
};

// The temporary graphics shown while the chain is built.
struct ChainPreview {
  host::GraphicPtr chainGraphic;    // "Chain": the finished pieces as its children
  host::GraphicPtr directionArrow;  // the rubber band, then the chosen direction
  std::vector<host::GraphicPtr> markers;
  Contours markerContours;  // per marker its segment and, in ConType, its name
  double markerViewSize = 0;
};

class ByChain : public cmdkit::CommandBase {
 public:
  ByChain();
  bool Run(const std::shared_ptr<host::Tool>& tool) override;

  const ChainState& State() const { return state_; }
  const ChainPreview& Preview() const { return preview_; }

  // A test seam: called before every walk; a test makes it throw to check the way out.
  void SetWalkObserver(std::function<void()> f) { walkObserver_ = std::move(f); }

 protected:
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  void OnCleanUp() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  // Clicks by state.
  void ClickPoint(const host::Point3& world);
  void ClickDirection(const host::Point3& world);
  void ClickMarker(double px, double py);
  void TakeFirstGraphic(const host::PickEntry& entry);
  // Walks on until the chain stops (markers shown) or ends (stored).
  void WalkOn(bool walkFirst);
  void Stop();
  void StoreAndEnd(bool withOpenStretch);
  void OneStepBack();
  void BackToStart();

  // The chain steps.
  std::optional<bool> StartChain();
  WalkAnswer Walk(const host::Graphic& g, const Contour& c, int32_t start);
  bool DirectionStep();
  bool TryMoveOn(const Candidates& found, double xEnd, double yEnd);
  void CommitStretch();
  void ShowMarkers(const Candidates& found, double xEnd, double yEnd);
  void StoreChainContour(Contour contour);

  // The preview.
  host::GraphicPtr DrawDirectionMarker(const Segment& s, double x, double y);
  void MakeMarker(const Segment& s, double x, double y, const std::string& name);
  void EraseMarkers();
  void RedrawMarkers(double viewSize);
  void ShowChosenDirection();
  void MoveRubberBand();
  void RemovePreviewGraphic(host::GraphicPtr& g);

  ChainHost Host() const;
  void SetSource(int32_t id);
  std::string Text(int32_t id) const;

  ChainState state_;
  ChainPreview preview_;
  std::shared_ptr<host::View> view_;
  std::function<void()> walkObserver_;
};

// Registers "CAMContour.ByChain" and the component's texts with the object factory.
void RegisterNcContourChainCmd();

}  // namespace chaincmd
