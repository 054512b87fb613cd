#pragma once
// The part-off command "NcPartOffCmd.WFPartOffTool" ("&CAM|&Functions|Lathe &PartOff"): a
// red cut line follows the pointer across the blank's outline; a click cuts the outline
// into hatched left and right pieces, the pointer over a piece shows its side, and a
// second click confirms it as the side that falls off: the finished piece, which keeps the
// cut line as its face. A position typed into the "ZPartOff" entry moves the cut there.
// Finish commits the part-off with the blade on the bar's side of the line, in one undo
// step, and ends the command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CutSplit.h"
#include "CycleCommand.h"
#include "OperationKindTable.h"

namespace partoffcmd {

inline constexpr const char* kProgId = "NcPartOffCmd.WFPartOffTool";
inline constexpr const char* kClsid = "{8D2E4A17-6B3C-4F90-A5E1-7C0B92D4E6F3}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::LathePartOff).engineProgId;
inline constexpr const char* kOperationWord =
    camprops::OperationWord(camprops::OpKind::LathePartOff);
inline constexpr const char* kSetupKind = camprops::OperationWord(camprops::OpKind::LathePartOff);
inline constexpr int32_t kHelpId = 1057;
inline constexpr int32_t kEventMask = 0x3004B610;
// The hatch of the side previews, and its scale in inch and in metric jobs.
inline constexpr const char* kHatchStyle = "ANSI36";
inline constexpr double kInchHatchScale = 1, kMetricHatchScale = 25;
// How far a rebuild of the sides moves the cut once when the split fails.
inline constexpr double kRebuildNudge = 0.00001;

enum MenuItem : int32_t { kSetupItem = 0, kFinishItem = 1, kCancelItem = 2 };

// 0: define the cut line; 1: define the side; 2: parameters or Finish.
enum class PickStep : int16_t { CutLine = 0, Side = 1, Parameters = 2 };

cmdkit::CommandTable PartOffTable();

lathecmd::CycleTraits PartOffTraits();
const cmdkit::ToolProperties& PartOffEngineRows();
const cmdkit::ToolProperties& PartOffCommonRows();

class WFPartOffTool : public lathecmd::CycleCommand {
 public:
  WFPartOffTool() : CycleCommand(PartOffTable(), PartOffTraits()) {}

  // The pointer is the command's while it runs.
  void MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  // Told to cancel or not, the command first takes over a cut position typed into its
  // entry (the host asks after every committed edit); Escape then ends it.
  void Cancel(bool& DoItPlease, bool& CanCancel) override;

  // ---- the pick state, for tests and benchmarks
  PickStep Step() const { return step_; }
  double HeldPosition() const { return zPartOffPos_; }
  double HatchScale() const { return hatchScale_; }
  host::GraphicPtr CutLine() const { return cutLine_; }
  host::GraphicPtr LeftSide() const { return leftSide_; }
  host::GraphicPtr RightSide() const { return rightSide_; }
  const CutPieces& Pieces() const { return pieces_; }
  // Splits the outline at `x` and shows the pieces (left shown, right hidden); false, with
  // nothing made, when the split fails.
  bool PlaceCut(double x);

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
  bool HasOutline() const { return WorkContour().NumSegm > 0; }
  double Clamp(double x) const;
  void TrackCutLine(double x);
  void MoveCutLine(double x);
  void ShowSideUnder(double x, double y);
  void RebuildSides();
  void DeleteSides();
  host::GraphicPtr MakeSide(geometry::Contours& pieces, bool shown);
  // Writes the position into the entry as the setup object formats it (or as a number
  // without one); answers what the entry then reads.
  double WriteCutPosition(double x);
  void TakeOverTypedPosition();
  void EnterStep(PickStep step, int32_t prompt);
  std::optional<cmdkit::NamedValues> PartOffParameters();
  std::optional<double> SelectedBladeWidth() const;
  void ShowSelectedFace(jobstore::NcJobStore& store);

  PickStep step_ = PickStep::CutLine;
  bool rebuildSides_ = false;
  double zPartOffPos_ = 0;
  double hatchScale_ = kMetricHatchScale;
  host::GraphicPtr cutLine_, leftSide_, rightSide_;
  CutPieces pieces_;
};

// Registers "NcPartOffCmd.WFPartOffTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcPartOffCmd();

}  // namespace partoffcmd
