#pragma once
// The offset-contour command "CAM.InitOffset" ("&CAM|&Contours|&Offset"): the user picks a
// contour graphic, confirms the offset distance and corner mode at the first pick, and
// clicks the side; the offsets are drawn as pending green "CAMOffset" graphics. Finish keeps
// the run's offsets as one undo step "Offset Curves"; every other end removes them and
// gives back every colour the run changed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "HitTest.h"
#include "ObjectFactory.h"
#include "OffsetBuild.h"
#include "OffsetForm.h"

namespace offsetcmd {

inline constexpr const char* kProgId = "CAM.InitOffset";
inline constexpr const char* kClsid = "{B2FBB8E4-34C3-4D26-923B-98D0587F6B65}";

// The local-menu entries.
enum MenuItem : int32_t { kOneStepBack = 0, kShowParameters = 1, kFinishItem = 2, kCancelItem = 3 };

// The highlight of a picked contour: colour 13 of the 16-colour palette, light magenta.
inline constexpr int32_t kPickedPenColor = 16711935;
// The pick marker's radius is the view's extent divided by this.
inline constexpr double kMarkerDivisor = 150;

cmdkit::CommandTable InitOffsetTable();

class InitOffset : public cmdkit::CommandBase {
 public:
  explicit InitOffset(cmdkit::CommandTable table = InitOffsetTable())
      : CommandBase(cmdkit::OtherButtonsToHost(std::move(table))) {}

  // The help context is written as plain decimal text ("1038").
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions, com::Variant& StatusPrompts,
                      com::Variant& ToolTips, com::Variant& Enabled, com::Variant& WantsUpdates) override;

  // ---- the run state, for tests
  double OffsetValue() const { return params_.value; }
  CornerMode Corner() const { return params_.corner; }
  bool PickPending() const { return picked_.has_value(); }
  const std::vector<int32_t>& PendingOffsets() const { return offsets_; }
  host::GraphicPtr Marker() const { return marker_; }

 protected:
  bool OnStart() override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

  // The steps of the run reset, in their order; each passes over what is gone.
  virtual void RestorePickedColor();
  virtual void DeletePendingOffsets();
  virtual void DeleteMarker();

 private:
  // The picked contour while the side is awaited.
  struct Pick {
    int32_t id = 0;
    int32_t color = 0;
  };

  void PickContour(host::Drawing& d, const std::vector<host::PickEntry>& entries, double viewSize,
                   const host::Point3& at);
  void TakeSide(host::Drawing& d, const host::Point3& at);
  bool AskParameters();
  void ShowState();
  host::GraphicPtr PendingOffset(int32_t id) const;
  static void DeleteGraphic(const host::GraphicPtr& g);

  OffsetParameters params_;
  bool askParams_ = true;
  // The corner choice the form shows; kept across runs as the form keeps it.
  CornerMode formCorner_ = CornerMode::Rounded;
  std::string unitName_;
  std::optional<Pick> picked_;
  host::GraphicPtr marker_;
  std::vector<int32_t> offsets_;
  OffsetBase base_;
};

// Registers "CAM.InitOffset" (and its class id) with the object factory, and the
// component's texts.
void RegisterNcContourOffsetCmd();

}  // namespace offsetcmd
