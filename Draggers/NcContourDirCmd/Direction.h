#pragma once
// The contour direction command "&CAM|&Contours|&Direction and Entry Point" (ProgID
// "CAMContour.Direction"): a click selects a free CAM contour (no operation uses it, not
// joined, not constrained), highlights it and shows its start, its end and, on a closed
// contour, an arrow at the clicked entry point. "Redirect Contour" reverses it and "Move
// Entry Point" makes the clicked point its start; each change puts a rebuilt graphic in
// the contour's place under the same ID, in one undo record that One Step Back takes back
// by its identity.
//
// The run skeleton, menu, mode word, palette notices and the end routine are the command
// kit's. The markers are temporary graphics that every way out deletes; the highlight is
// given back to the contour whenever it is let go.
#include <memory>
#include <optional>
#include <vector>

#include "CommandBase.h"
#include "DirGeometry.h"
#include "Picking.h"

namespace dircmd {

inline constexpr const char* kDirectionProgId = "CAMContour.Direction";
inline constexpr const char* kDirectionComponent = "NcContourDirCmd";
inline constexpr const char* kDirectionPath = "&CAM|&Contours|&Direction and Entry Point";

// The local menu.
inline constexpr int32_t kOneStepBack = 0, kRedirect = 1, kMoveEntry = 2, kFinish = 3, kCancel = 4;

class Direction : public cmdkit::CommandBase {
 public:
  Direction();
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) override;

  // The selected contour graphic, or null.
  host::GraphicPtr Selected() const { return contour_; }
  host::GraphicPtr DirectionMarker() const { return dirMarker_; }
  host::GraphicPtr EntryMarker() const { return entryMarker_; }
  int32_t StepCount() const { return static_cast<int32_t>(steps_.size()); }

 protected:
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  void OnCleanUp() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  std::optional<host::PickEntry> PickFreeContour(const host::Drawing& d, const std::vector<host::PickEntry>& hits) const;
  bool ShowEntryArrow(const Contour& cont);
  void Highlight();
  void ShowDirectionMarkers();
  void Release();
  void RemoveMarkers();
  void RemoveMarker(host::GraphicPtr& g);
  void Redirect();
  void MoveEntry();
  void Replace(Contour contour, const std::string& recordName);
  void OneStepBack();
  void FinishContour();
  Contour ReadSelected() const;
  double ViewSize() const;

  host::GraphicPtr contour_;
  int32_t contourId_ = -1;
  int32_t savedPenColor_ = 0;
  double pickX_ = 0, pickY_ = 0;
  bool canMoveEntry_ = false;
  host::GraphicPtr dirMarker_, entryMarker_;
  std::vector<std::shared_ptr<host::UndoRecord>> steps_;
  std::shared_ptr<host::View> view_;
};

// Registers "CAMContour.Direction" with the object factory.
void RegisterNcContourDirCmd();

}  // namespace dircmd
