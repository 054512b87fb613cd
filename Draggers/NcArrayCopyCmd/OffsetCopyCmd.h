#pragma once
// The offset-copy command "NcArrayCopyCmd.WFOffsetCopyTool" ("&CAM|&Functions|Offset
// Co&pying"): the user picks operations (or starts with contours selected, whose
// operations are picked), drags the dashed outline whose copy markers show where the
// copies go, sets the offsets and the rows and columns in the tool's properties, and
// finishes from the local menu, with Enter or with a click on an empty spot. One row and
// one column move the operations; more copy them. The command runs on until it is ended.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "DragOutline.h"

namespace arraycopycmd {

inline constexpr const char* kProgId = "NcArrayCopyCmd.WFOffsetCopyTool";
inline constexpr const char* kClsid = "{6C0F3B7A-5E21-4D8C-9A43-2B7E90D1C5F8}";
inline constexpr int32_t kHelpId = 1008;
inline constexpr int32_t kMenuOrder = 200;
// The events of the command: mouse down, up and move, the window and drawing leaving,
// the selection change and RunTool.
inline constexpr int32_t kOffsetCopyEventMask = 0x30049E10;
// The key flag that adds to the pick instead of starting a new one.
inline constexpr int32_t kAddToPickFlag = 4;
inline constexpr int32_t kEnterKey = 13;
// The cursors of the states.
inline constexpr int32_t kMoveCursor = 101, kAddCursor = 102, kSelectCursor = 103, kCopyCursor = 104;
// The hot spot of the four cursors: the tip of their arrow.
inline constexpr int32_t kArrowTip = 1;
// Outline pens (0x00BBGGRR): a move, copies with the clear plane offered, with the rapid
// plane offered.
inline constexpr int32_t kMovePen = 0x000000, kClearPlanePen = 0x00FFFF, kRapidPlanePen = 0xFFFF00;

enum class enState { enSelect = 0, enAddSelect = 1, enCopy = 2 };

// The local-menu entries.
enum CopyMenuItem : int32_t { kPlaneItem = 0, kStepBackItem = 1, kMakeCopyItem = 2, kFinishItem = 3, kCancelItem = 4 };

// The outline's pen for `rows` × `cols` copies.
int32_t OutlinePen(int32_t rows, int32_t cols, bool offerClearPlane);

cmdkit::CommandTable OffsetCopyTable();

class WFOffsetCopyTool : public cmdkit::CommandBase {
 public:
  WFOffsetCopyTool() : CommandBase(OffsetCopyTable()) {}

  // Answers whether the command runs afterwards (the host reads Checked).
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  void MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void MouseUp(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
               int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void UpdatePropertiesStatus(int32_t wParam, int32_t lParam) override;

  // ---- the run state, for tests
  enState State() const { return state_; }
  const std::vector<int32_t>& Picked() const { return picked_; }
  const WFDragOutline& Outline() const { return outline_; }
  bool MakesCopies() const { return makeCopy_; }
  bool OffersClearPlane() const { return offerClearPlane_; }

 protected:
  bool OnStart() override;
  void OnCleanUp() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;
  std::string FirstPrompt() const override;

 private:
  template <class F>
  void Handled(F&& f);
  void PickSelectedContours();
  void AddBlockSetList(const std::string& list);
  void AddBlockSetByID(int32_t id);
  void Click(const cmdkit::MouseEvent& event);
  void Drop(size_t index);
  void ReadCopyProperties(bool readOffsets);
  bool ReadCounts();
  void ResetCounts();
  void ApplyTypedOffsets();
  void WriteOffsets();
  void Recolour();
  void ShowStateCursor(const host::View* view);
  void StepBack();
  void FlipMakeCopy();
  void RunCopies();
  host::WindowHandle ViewWindow() const;
  int32_t CountProperty(int32_t textId) const;
  void SetCountProperty(int32_t textId, int16_t value);

  WFDragOutline outline_;
  enState state_ = enState::enSelect;
  std::vector<int32_t> picked_;
  // Whether the counts make copies; the menu brings it up to date whenever it is built.
  mutable bool makeCopy_ = false;
  bool offerClearPlane_ = true;
  bool enterHandled_ = false;
  int32_t lastX_ = INT_MIN, lastY_ = INT_MIN;
};

void RegisterNcArrayCopyCmd();

}  // namespace arraycopycmd
