#pragma once
// The road of the lathe commands that machine one region of the blank (grooving, turning):
// the blank outline is drawn at the start; the user clicks an open work contour across the
// blank, which splits it into two regions; hovering hatches a region, a click chooses it;
// Finish hands the operation's entries to the engine and commits the operation in one undo
// step, redraws the blank from the stock the operation left and waits for the next contour.
// Every way out gives the drawing back as it was, plus the operations made.
//
// A command is this class with its RegionDescription: engine, tool kind, texts, entry table,
// hand-over order, split angle and registration. It adds no procedure of its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandBase.h"
#include "CommitOperation.h"
#include "HitTest.h"
#include "LatheRegion.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "ToolProperties.h"

namespace lathecmd {

// The numbers of a region command's texts in its component's table.
struct RegionTextIds {
  int32_t title = 0;           // the title of every box
  int32_t firstPrompt = 0;     // step 0
  int32_t toolPrefix = 0;      // the tool message: prefix "subtype" suffix
  int32_t toolSuffix = 0;
  int32_t description = 0;
  int32_t path = 0, caption = 0, tip = 0;
  int32_t finishPrompt = 0;    // step 2
  int32_t sidePrompt = 0;      // step 1
  int32_t setup = 0, stepBack = 0, finish = 0, cancel = 0;  // the local menu
  int32_t regionTitle = 0;     // the title of the pick refusals
  int32_t noCrossing = 0;      // the work contour does not cross the blank twice
  int32_t manyCrossings = 0;   // no stretch around the click
  int32_t constrained = 0;     // nothing but join copies may be picked
  int32_t connectFailure = 0;
  int32_t noTool = 0;          // no tool selected at Finish
  int32_t notNumber = 0;       // an entry the engine cannot use ("%1" its name)
};

// One entry of the tool's properties: the kit's row (key, tag, type, engine key, value
// without an engine), and the tool property it is refreshed from at every start (none:
// nullptr).
struct RegionEntry {
  cmdkit::ParameterRow row;
  const char* toolKey = nullptr;
  // The tool's cutting-data length the entry starts from when the tool has one above 0
  // (depth per pass and stock allowances from the insert).
  const char* toolLengthKey = nullptr;
};

// One SetParameter call of Finish: the engine's name and the entry it is read from
// (kCurrentToolNumber: the current tool's number as a 32-bit integer).
struct HandOver {
  const char* engineKey = "";
  int32_t entry = 0;
};
inline constexpr int32_t kCurrentToolNumber = -1;

struct RegionDescription {
  std::string component;   // texts, cursor and pictures
  std::string (*text)(int32_t id) = nullptr;
  RegionTextIds texts;
  std::string engineProgId;
  std::string toolKind;    // asked of the selected tool's CanDo
  std::string setupKind;   // DoModal<kind>Setup, DoModeless<kind>Setup
  std::string undoName;
  int32_t helpId = 0;
  // The help entry given in place of the help id's text (empty: the id's).
  std::string helpText;
  // The accepted work contour is named "WorkContour" at the pick (else only at Finish).
  bool renameAtPick = true;
  // A click on empty space at step 0 writes the mode word 1 after the beep.
  bool emptyPickWritesMode = false;
  // The base angle of the work contour's splits.
  double splitAngle = 1.0;
  // Whether the side test first trims the work contour to its stretch through the blank.
  geometry::lathe::SideTrim sideTrim = geometry::lathe::SideTrim::None;
  // The semi-finish and finish allowances a tool proposes are held within what a proposed
  // bar leaves on the largest diameter, so that no pass there runs wholly in air.
  bool capAllowancesByBar = false;
  std::vector<RegionEntry> entries;
  // Indices into `entries` converted on a change of units, in this order.
  std::vector<int32_t> unitEntries;
  std::vector<HandOver> handOver;
};

// The start of every region command's description: its component and text reader, the text
// numbers as `Ids` names them (`Ids::kTitle`, `Ids::kToolPrefix` … ; step 0 prompts with
// `firstPrompt`), the engine, and the title's text as the undo name. The command adds its
// tool kind, panel, help and entries.
template <class Ids>
RegionDescription RegionDescriptionOf(std::string component, std::string (*text)(int32_t id), int32_t firstPrompt,
                                      std::string engineProgId) {
  RegionDescription d;
  d.component = std::move(component);
  d.text = text;
  d.texts = {.title = Ids::kTitle, .firstPrompt = firstPrompt, .toolPrefix = Ids::kToolPrefix,
             .toolSuffix = Ids::kToolSuffix, .description = Ids::kDescription, .path = Ids::kMenuPath,
             .caption = Ids::kCaption, .tip = Ids::kTip, .finishPrompt = Ids::kSelectFinish,
             .sidePrompt = Ids::kClickSide, .setup = Ids::kSetup, .stepBack = Ids::kOneStepBack,
             .finish = Ids::kFinish, .cancel = Ids::kCancel, .regionTitle = Ids::kRegionTitle,
             .noCrossing = Ids::kNoCrossing, .manyCrossings = Ids::kManyCrossings,
             .constrained = Ids::kConstrained, .connectFailure = Ids::kConnectFailure, .noTool = Ids::kNoTool,
             .notNumber = Ids::kNotNumber};
  d.engineProgId = std::move(engineProgId);
  d.undoName = text(Ids::kTitle);
  return d;
}

// The property that carries the units of the length entries, and its inch value.
inline constexpr int32_t kInchUnits = 1;
inline constexpr double kMillimetresPerInch = 25.4;
// The hatch scale: 1 in an inch job, 25 otherwise.
inline constexpr double kInchHatchScale = 1.0, kMetricHatchScale = 25.0;
inline constexpr int32_t kPreviewBrushColor = 16711680;  // blue
inline constexpr const char* kPreviewBrush = "ANSI36";
inline constexpr const char* kChosenBrush = "ANSI31";
inline constexpr const char* kWorkContourName = "WorkContour";
inline constexpr const char* kDirectionEntry = "CAM_TurningDirection";
// The event mask of the region commands: drawing deactivation, window deactivation, mouse
// down and move, double click, selection change, RunTool.
inline constexpr int32_t kRegionEventMask = 0x3004B610;

enum RegionMenuItem : int32_t { kSetupItem = 0, kStepBackItem = 1, kFinishItem = 2, kCancelItem = 3 };

// The run-skeleton table of a description.
cmdkit::CommandTable RegionTable(const RegionDescription& description);

class RegionCommand : public cmdkit::CommandBase {
 public:
  explicit RegionCommand(RegionDescription description);

  // ---- the run state, for tests
  int32_t Step() const { return step_; }
  const LatheRegion& Region() const { return region_; }
  bool HasConstraints() const { return hasConstraints_; }
  host::GraphicPtr WorkGraphic() const { return work_.graphic; }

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
  // The accepted work contour graphic with the name, pen and layer it had when accepted, and the
  // portion polyline the command drew in its place, if any.
  struct WorkPick {
    host::GraphicPtr graphic;
    host::GraphicPtr picked;  // the user's graphic (the same as `graphic` without a portion)
    std::string name;
    int32_t pen = 0;
    std::string layer;
  };

  std::string Text(int32_t id) const { return description_.text(id); }
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  bool ToolAccepted(jobstore::CAMTool& tool) const;
  void ShowBox(int32_t text, int32_t title) const;

  // Picking.
  void PickWorkContour(const cmdkit::MouseEvent& event);
  void ClickSide(const cmdkit::MouseEvent& event);
  bool MakeJoinCopy(host::Drawing& d, const std::vector<host::PickEntry>& entries);
  std::optional<size_t> FirstCandidate(const std::vector<host::PickEntry>& entries) const;
  bool Accept(host::Drawing& d, const host::GraphicPtr& g, const cmdkit::MouseEvent& event);
  void RefusePick(bool anythingUnderClick) const;
  void Hatch(const cmdkit::MouseEvent& event, bool chosen);

  // Taking back what the picks made.
  void DeleteCopies();
  void DeletePortion();
  void GiveBackWorkGraphic();
  void ShowRegions(bool show);
  bool KeepPicks(const std::string& workName, const std::vector<std::pair<host::GraphicPtr, std::string>>& layers);
  void DeleteRegions();
  void DeleteBlankOutline();
  void StepBack();
  void EnterStep(int32_t step);

  // Finish.
  std::optional<std::string> UnusableEntry();
  cmdkit::OperationRequest BuildRequest(const std::string& side);
  void AfterFinish(bool committed);

  RegionDescription description_;
  std::shared_ptr<engines::OperationEngine> engine_;
  int32_t step_ = 0;
  int32_t curToolNumber_ = 1;
  double unitScale_ = kMetricHatchScale;
  bool hasConstraints_ = false;
  LatheRegion region_;
  WorkPick work_;
  std::vector<host::GraphicPtr> copies_;  // join copies this run made
};

}  // namespace lathecmd
