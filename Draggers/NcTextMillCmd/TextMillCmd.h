#pragma once
// The text milling command "NcTextMillCmd.WFMillTextTool" ("&CAM|&Functions|Te&xt
// Milling"): the user picks one flat text, edits the parameters and chooses Finish (or
// double-clicks). Finish checks the tool, then the parameters, and engraves a copy of the
// text placed just before it on the contour layer, the copy and the operation in one undo
// step; the picked text itself is not changed. The command then waits for the next text.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CAMContours.h"
#include "MillFamilyCommand.h"
#include "OperationKindTable.h"

namespace textmillcmd {

inline constexpr const char* kProgId = "NcTextMillCmd.WFMillTextTool";
inline constexpr const char* kClsid = "{5C8E2F17-0A93-4D6B-B1E4-7F2A9C3D6E80}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::TextMilling).engineProgId;

enum MenuItem : int32_t { kSetupItem = 0, kOneStepBackItem = 1, kFinishItem = 2, kCancelItem = 3 };

cmdkit::CommandTable TextToolTable();
cmdkit::MillFamilyTraits TextTraits();

// What Finish checks, read from the tool's properties.
struct TextValues {
  double speed = 0, feed = 0, rapidZ = 0, clearZ = 0, materialTop = 0, finalDepth = 0;
};
enum class TextCheck { SpeedZero, FeedZero, RapidBelowTop, ClearBelowTop, TopBelowDepth };
// The first check that fails in the order speed, feed, rapid plane, clear plane, depth.
std::optional<TextCheck> FirstFailedTextCheck(const TextValues& v);

class WFMillTextTool : public cmdkit::MillFamilyCommand {
 public:
  explicit WFMillTextTool(cmdkit::CommandTable table = TextToolTable())
      : MillFamilyCommand(std::move(table), TextTraits()) {}


  host::GraphicPtr Picked() const { return picked_; }

 protected:
  void OnStartRun() override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  bool ValuesPass();
  void StepBack();
  void AfterCommit();

  std::shared_ptr<geometry::CAMContours> contours_;
  host::GraphicPtr picked_;
};

// Registers "NcTextMillCmd.WFMillTextTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcTextMillCmd();

}  // namespace textmillcmd
