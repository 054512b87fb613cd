#pragma once
// The path milling command "NcMillingCmd.WFMillingTool" ("&CAM|&Functions|Path &Milling"):
// the user picks one contour (an arrow shows the direction of travel at the pick), may
// redirect it, add, mirror and take away a lead-in and a lead-out arc, and chooses Finish
// (or double-clicks). Finish checks the tool, then the parameters, and only then makes the
// operation's red contour (a copy just before the picked graphic, or the contour with its
// leads), its entry point and the profile-milling operation, all in one undo step; the
// command then waits for the next contour. Every other way out leaves the drawing as it was
// before the run, plus the operations completed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAMContours.h"
#include "ContourRecords.h"
#include "HitTest.h"
#include "MillFamilyCommand.h"
#include "MillingGeometry.h"
#include "OperationKindTable.h"
#include "UndoScope.h"

namespace millingcmd {

inline constexpr const char* kProgId = "NcMillingCmd.WFMillingTool";
inline constexpr const char* kClsid = "{9D3A61E2-4B7C-4F0A-8E25-1C6B7D90A3F4}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::Milling).engineProgId;

// The local-menu entries.
enum MenuItem : int32_t {
  kSetupItem = 0,
  kOneStepBackItem = 1,
  kRedirectItem = 2,
  kLeadInItem = 3,
  kMirrorLeadInItem = 4,
  kLeadOutItem = 5,
  kMirrorLeadOutItem = 6,
  kFinishItem = 7,
  kCancelItem = 8,
};

cmdkit::CommandTable MillingToolTable();
cmdkit::MillFamilyTraits MillingTraits();

class WFMillingTool : public cmdkit::MillFamilyCommand {
 public:
  explicit WFMillingTool(cmdkit::CommandTable table = MillingToolTable())
      : MillFamilyCommand(std::move(table), MillingTraits()) {}


  // ---- the run state, for tests
  host::GraphicPtr Picked() const { return picked_; }
  const geometry::Contour& PickedContour() const { return contour_; }
  host::GraphicPtr PathPreview() const { return pathPreview_; }
  host::GraphicPtr LeadPreview(bool in) const { return (in ? leadIn_ : leadOut_).preview; }
  double LeadRadiusNow() const { return leadRadius_; }
  bool Joined() const { return joined_; }

 protected:
  void OnStartRun() override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  struct Lead {
    bool added = false;
    LeadSide side = LeadSide::Left;
    geometry::Segment arc;
    host::GraphicPtr preview;
  };

  // Picking.
  bool IsCandidate(const host::PickEntry& e) const;
  host::GraphicPtr JoinGraphicFor(host::Drawing& d, const std::vector<host::PickEntry>& entries);
  void FailPick(bool anythingUnderClick, const host::GraphicPtr& madeNow) const;
  void TakePick(host::Drawing& d, const host::PickEntry& e);
  void DrawPathPreview(double viewSize);
  static void DeletePreview(host::GraphicPtr& g);

  // The local menu.
  void ReadToolDescription();
  void StepBack();
  void Redirect();
  void ToggleLead(bool in);
  void MirrorLead(bool in);
  void BuildLead(bool in);
  void ResetLeads();
  double ViewSize() const;

  // Finish.
  bool ValuesPass();
  host::GraphicPtr MakeResultContour(host::Drawing& d, cmdkit::UndoScope& scope);
  bool PlainPath() const;
  void AfterCommit();

  std::shared_ptr<geometry::CAMContours> contours_;
  host::GraphicPtr picked_;
  geometry::Contour contour_;
  double pickX_ = 0, pickY_ = 0;
  bool closed_ = false, startAtClick_ = false, redirected_ = false, joined_ = false;
  Lead leadIn_, leadOut_;
  host::GraphicPtr pathPreview_;
  double leadRadius_ = 0;
  // The join graphics this run made while picking.
  std::vector<host::GraphicPtr> joinGraphics_;
};

// Registers "NcMillingCmd.WFMillingTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcMillingCmd();

}  // namespace millingcmd
