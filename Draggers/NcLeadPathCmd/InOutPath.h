#pragma once
// The lead command "CAMContour.InOutPath" ("&CAM|&Contours|&Add Lead In/Lead Out"): the
// user picks a free CAM contour, confirms the lead style in the "In/Out Lead Style" form,
// moves the mouse to choose the side while the leads and tool circles are previewed, and
// clicks. The contour is then rewritten with its leads under its own graphic ID, one undo
// record "Contour Add In/Out Lead" per contour. One Step Back takes back the current pick,
// then the last addition; Cancel takes back every addition of the run; Finish keeps them.
//
// Contours tied to an operation are refused at the pick: the command regenerates no
// operation, so an operation must never find its contour changed under it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "ContourRecords.h"
#include "LeadGeometry.h"
#include "Drawing.h"
#include "HitTest.h"
#include "ObjectFactory.h"

namespace leadcmd {

inline constexpr const char* kProgId = "CAMContour.InOutPath";
inline constexpr const char* kClsid = "{5C0E2A51-7D4B-4F0B-9E2C-3A7B1D64C2E8}";

// The local-menu entries.
enum MenuItem : int32_t { kOneStepBack = 0, kShowStyle = 1, kFinishItem = 2, kCancelItem = 3 };

// The mode word of the run: 256 while a contour is picked, 1 once its side is awaited.
inline constexpr int32_t kPickModeWord = 256;
inline constexpr int32_t kSideModeWord = 1;
// The layer and name of a contour with leads.
inline constexpr const char* kContourLayer = "CAMContours";
inline constexpr const char* kContourName = "CAMContour";
inline constexpr double kContourPenWidth = 0.02;

cmdkit::CommandTable InOutPathTable();

class InOutPath : public cmdkit::CommandBase {
 public:
  explicit InOutPath(cmdkit::CommandTable table = InOutPathTable())
      : CommandBase(cmdkit::OtherButtonsToHost(std::move(table))) {}

  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  // Enabled as the contour commands are, and never for a lathe control.
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) override;

  // ---- the run state, for tests
  const LeadStyle& Style() const { return style_; }
  bool SideAwaited() const { return picked_.has_value(); }
  size_t Additions() const { return records_.size(); }
  host::GraphicPtr LeadInPreview() const { return leadIn_; }
  host::GraphicPtr LeadOutPreview() const { return leadOut_; }
  host::GraphicPtr StartMarker() const { return markA_; }
  host::GraphicPtr EndMarker() const { return markB_; }

 protected:
  bool OnStart() override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  // The contour whose side is awaited.
  struct Pick {
    int32_t id = 0;
    int32_t savedColor = 0;
    geometry::Contour contour;
    ContourEnds ends;
    DirectedPoint at;  // the picked point with the direction of travel there
    std::string layer;
    std::optional<host::Matrix4> matrix;  // the contour's plane, when not the drawing's
  };

  void PickContour(host::Drawing& d, const cmdkit::MouseEvent& event);
  bool Qualifies(const host::Drawing& d, const host::PickEntry& entry) const;
  void TakeSide(host::Drawing& d, const host::Point3& at);
  void StoreLeadContour(host::Drawing& d, const LeadPolylines& leads);
  void ShowMarkers(const geometry::Contour& contour, const std::string& layer, const host::Matrix4* matrix);
  void StepBack();
  void CancelAdditions();
  // Says that `count` additions could not be taken back.
  void ReportKept(size_t count) const;
  void RestorePicked();
  void ErasePreviews();
  void EraseMarkers();
  bool AskStyle(host::Drawing& d);
  // The click or cursor in the picked contour's own coordinates.
  host::Point3 Local(const host::Point3& world) const;

  LeadStyle style_;
  std::optional<Pick> picked_;
  double viewSize_ = 0;
  host::GraphicPtr rubber_, leadIn_, leadInTool_, leadOut_, leadOutTool_, markA_, markB_;
  // This run's additions, oldest first.
  std::vector<std::shared_ptr<host::UndoRecord>> records_;
};

// Registers "CAMContour.InOutPath" (and its class id) with the object factory.
void RegisterNcLeadPathCmd();

}  // namespace leadcmd
