#pragma once
// The lathe threading command "NcLatheThreadCmd.WFLatheThreadTool" ("&CAM|&Functions|Lathe
// T&hreading"): the user points at a level stretch of the blank's outline and clicks, then
// clicks the thread's start Z and end Z (red and green markers; the positions can be typed
// into the "StartPosZ" and "EndPosZ" entries and taken over with Enter). Finish checks the
// thread against the blank and the tool and commits the threading operation in one undo
// step; the command then waits for the next thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CycleCommand.h"
#include "OperationKindTable.h"
#include "ThreadLine.h"

namespace lathethreadcmd {

inline constexpr const char* kProgId = "NcLatheThreadCmd.WFLatheThreadTool";
inline constexpr const char* kClsid = "{5A1C7E92-3F48-4D6B-8E20-B94C1D7A6F35}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::LatheThread).engineProgId;
inline constexpr const char* kOperationWord =
    camprops::OperationWord(camprops::OpKind::LatheThread);
inline constexpr const char* kSetupKind = camprops::OperationWord(camprops::OpKind::LatheThread);
inline constexpr const char* kDescription = "CAM LatheThread Tool";
inline constexpr int32_t kHelpId = 1059;
inline constexpr int32_t kMenuOrder = 300;
inline constexpr int32_t kEventMask = 0x3004B610;
inline constexpr int32_t kEnterKey = 13;
// The thread line's pen.
inline constexpr double kThreadLineWidth = 0.03;
// Typed positions closer than this to the last ones are no change.
inline constexpr double kPositionTolerance = 0.0001;
// The pick tolerance is this part of the view's extent.
inline constexpr double kApertureDivisor = 50;

enum MenuItem : int32_t { kSetupItem = 0, kOneStepBackItem = 1, kFinishItem = 2, kCancelItem = 3 };

// 0: the line; 1: the start Z; 2: the end Z; 3: parameters or Finish.
enum class ThreadStep : int16_t { Line = 0, Start = 1, End = 2, Parameters = 3 };

cmdkit::CommandTable LatheThreadTable();
lathecmd::CycleTraits LatheThreadTraits();
const cmdkit::ToolProperties& ThreadEngineRows();
const cmdkit::ToolProperties& ThreadCommonRows();

// A position as the entries show it: four decimals with '.'; and read back accepting '.' or
// ','. None for a text that holds no finite number.
std::string PositionText(double z);
std::optional<double> ReadPosition(const com::Variant& value);

// The selected tool's thread pitch in the job's units (`inch`), from its "CAM_ToolPitch"
// in its own unit (threads per inch for an inch tool); nothing when it has none.
std::optional<double> ToolThreadPitch(const jobstore::CAMTool& tool, bool inch);
// The depth of an external 60 degree thread of that pitch, in the pitch's unit.
double ThreadDepthForPitch(double pitch);

class WFLatheThreadTool : public lathecmd::CycleCommand {
 public:
  WFLatheThreadTool() : CycleCommand(LatheThreadTable(), LatheThreadTraits()) {}

  // The selected tool is checked on every move: one that cannot thread ends the command.
  void MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  // Enter takes a changed selected tool and typed positions over.
  void UpdatePropertiesStatus(int32_t wParam, int32_t lParam) override;

  // ---- the pick state, for tests and benchmarks
  ThreadStep Step() const { return step_; }
  host::GraphicPtr ThreadLine() const { return threadLine_; }
  host::GraphicPtr StartMark() const { return startMark_; }
  host::GraphicPtr EndMark() const { return endMark_; }
  // Step 0's search under the window pixel: the highlight follows what it finds.
  void HighlightAt(const host::View& view, int32_t x, int32_t y);
  // Takes the typed positions over as Enter does (for tests and benchmarks).
  void TakeOverPositions();

 protected:
  bool OnStart() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void TakeToolCuttingData(jobstore::CAMTool& tool, bool inch) override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

 private:
  enum class End { Start, Finish };
  bool ToolStillThreads();
  void MakeThreadLine();
  host::GraphicPtr MakeMark(double x, double y, int32_t color);
  bool Highlighted() const;
  void TrackPosition(End end, double x);
  bool UpdatePosition(End end, double z);
  void AcceptClick();
  void EnterStep(ThreadStep step, int32_t prompt);
  void StepBack();
  void ClearPicks();
  void Reset();
  void TakeOverTool();
  std::optional<double> EntryPosition(const std::string& name);
  void RefuseThread(ThreadRefusal refusal);
  std::optional<cmdkit::NamedValues> ThreadParameters();

  ThreadStep step_ = ThreadStep::Line;
  int32_t startToolNumber_ = 0;
  host::GraphicPtr threadLine_, startMark_, endMark_, toolOutline_;
  // The picked stretch (a with the larger X) and the thread line as accepted.
  Point2 pickA_, pickB_, lineA_, lineB_;
  double threadStartZ_ = 0, threadEndZ_ = 0;
  host::WindowHandle viewWindow_ = 0;
};

// Registers "NcLatheThreadCmd.WFLatheThreadTool" (and its class id) with the object
// factory, the host tool class and the component's texts.
void RegisterNcLatheThreadCmd();

}  // namespace lathethreadcmd
