#pragma once
// The contour-by-pick command "&CAM|&Contours|By &Pick" (ProgID
// "NcContourPickCmd.ByPickPoint"): every left click inside a region traces the closed
// boundary of the drawing's graphics around the clicked point and stores it as a red CAM
// contour on "CAMContours", one undo record "Contour By Pick" per contour. Closed
// boundaries that do not hold the click (islands) are passed on the way left. One Step
// Back takes back this run's contours one at a time, each by its own record.
//
// The run skeleton, menu, mode word, palette notices and the end routine are the command
// kit's. A pick reads the drawing only: no property of a user graphic is written.
#include <memory>
#include <optional>
#include <vector>

#include "BoundaryWalk.h"
#include "CommandBase.h"
#include "Picking.h"

namespace pickcmd {

inline constexpr const char* kByPickProgId = "NcContourPickCmd.ByPickPoint";
inline constexpr const char* kByPickComponent = "NcContourPickCmd";
inline constexpr const char* kByPickPath = "&CAM|&Contours|By &Pick";

// The local menu.
inline constexpr int32_t kOneStepBack = 0, kCancel = 1;

class ByPickPoint : public cmdkit::CommandBase {
 public:
  ByPickPoint();
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) override;

  // Contours of this run that One Step Back may still take back.
  int32_t NumCreated() const { return static_cast<int32_t>(created_.size()); }
  // A test seam: the walk's clock (a monotonic clock unless set).
  void SetWalkClock(WalkClock clock) { clock_ = std::move(clock); }

 protected:
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  void OnCleanUp() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  struct Probe;
  void PickPointNew(host::View& view, double xPick, double yPick);
  std::optional<Contour> FindBoundary(Probe& probe);
  bool StoreContour(Contour contour, const host::Graphic& hit);
  void OneStepBack();

  std::vector<std::shared_ptr<host::UndoRecord>> created_;
  WalkClock clock_;
};

// Registers "NcContourPickCmd.ByPickPoint" with the object factory.
void RegisterNcContourPickCmd();

}  // namespace pickcmd
