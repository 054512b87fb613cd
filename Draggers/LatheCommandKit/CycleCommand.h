#pragma once
// What the lathe cycle commands (threading, part-off, lathe drilling) share on the command
// kit's run skeleton: the check of the selected tool, the cycle engine (taking over the
// selected operation's values), the work contour shown in blue, the parameter rows in the
// tool's properties with the operation group, work offset, tool number and cutting data
// taken from the job, the entries read back at Finish, and the commit of the operation.
// Each command gives its differences as one CycleTraits and keeps only its own steps.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CheckMessages.h"
#include "CommandBase.h"
#include "CommitOperation.h"
#include "LatheRegion.h"
#include "NcJobStore.h"
#include "OperationEngine.h"
#include "ToolProperties.h"

namespace lathecmd {

// Where a command's work contour runs after its build.
enum class ContourDirection {
  AsRead,        // the direction the blank outline was read in
  BlankOnLeft,   // counter-clockwise: the blank lies on the contour's left
};

struct CycleTraits {
  const char* toolKind = "";        // what the selected tool must CanDo
  const char* engineProgId = "";    // the cycle engine
  cmdkit::CheckTexts toolTexts;     // the refused tool's box (prefix, suffix, title)
  std::string noToolText;           // the tool set has no selected tool
  // The rows the engine fills (the last of them "CAM_UnitsSystem"), and the rows that
  // follow on a first fill whatever the engine.
  const cmdkit::ToolProperties* engineRows = nullptr;
  const cmdkit::ToolProperties* commonRows = nullptr;
  // The palette hears OnChange 64 between the two tables on a first fill with an engine.
  bool pendingNotice = true;
  // Lengths that a later start brings into the job's units itself (the recorded value times
  // 25.4 from inch, divided by it into inch), with or without an engine.
  std::vector<std::string> scaledRows;
  // The rows that get the selected tool's "Speed", "Feed", "CAM_SpeedFactor" and
  // "CAM_FeedFactor".
  std::string speedRow, feedRow;
  ContourDirection direction = ContourDirection::AsRead;
  // Finish: the box of an entry that cannot be used, then the entry's name.
  std::string cannotPerformText, cannotPerformTitle;
};

// The texts every cycle command gives its traits.
struct CycleTexts {
  std::string toolPrefix, toolSuffix, toolTitle;  // a selected tool that cannot do the operation
  std::string noTool;                             // no selected tool
  std::string cannotPerform, cannotPerformTitle;  // an entry Finish cannot use
};

CycleTraits MakeCycleTraits(const char* toolKind, const char* engineProgId, const CycleTexts& texts,
                            const cmdkit::ToolProperties& engineRows, const cmdkit::ToolProperties& commonRows);

// The cycle texts of a command whose texts `Ids` names as the cycle commands do
// (`Ids::kToolPrefix`, `Ids::kToolSuffix`, `Ids::kNoTool`, `Ids::kCannotPerform`); the title
// `Ids::kTitle` heads both boxes.
template <class Ids>
CycleTexts CycleTextsOf(std::string (*text)(int32_t id)) {
  const std::string title = text(Ids::kTitle);
  return {text(Ids::kToolPrefix), text(Ids::kToolSuffix), title, text(Ids::kNoTool), text(Ids::kCannotPerform), title};
}

// What every cycle command's table holds alike: a lathe status poll, polled, the drawing's
// selection and paper unit left alone, the panel of `setupKind` with the keyboard hook,
// Cancel as the entry after Finish, and the small local-menu picture (one cell an entry).
void SetCycleStart(cmdkit::CommandTable& t, const char* setupKind, int32_t finishIndex);

// Fills in a cycle command's menu table `t`: the event mask, the step-0 prompt, the refusal of
// the drawing's events (`Ids::kConnectFailure` under `Ids::kTitle`), the title as the undo
// name, and the cycle start above.
template <class Ids>
void SetCycleTable(cmdkit::CommandTable& t, std::string (*text)(int32_t id), int32_t eventMask,
                   int32_t firstPrompt, const char* setupKind, int32_t finishIndex) {
  t.mask = com::Variant(eventMask);
  t.firstPrompt = text(firstPrompt);
  t.connectFailureText = text(Ids::kConnectFailure);
  t.connectFailureTitle = text(Ids::kTitle);
  t.undoName = text(Ids::kTitle);
  SetCycleStart(t, setupKind, finishIndex);
}

// The rows every cycle command adds after the engine's.
cmdkit::ParameterRow GroupRow();
cmdkit::ParameterRow WorkOffsetRow();
cmdkit::ParameterRow ToolNumberRow();
cmdkit::ParameterRow UnitsRow(int32_t tag);

// The colour of the previews the commands draw, red + 256 green + 65536 blue.
inline constexpr int32_t kRed = 255, kGreen = 65280;

class CycleCommand : public cmdkit::CommandBase {
 public:
  CycleCommand(cmdkit::CommandTable table, CycleTraits traits)
      : CommandBase(std::move(table)), traits_(std::move(traits)) {}

  // ---- the run state, for tests and benchmarks
  const Contour& WorkContour() const { return region_.BlankCont; }
  host::GraphicPtr WorkContourGraphic() const { return region_.BlankOutlineGr; }
  engines::OperationEngine* Engine() const { return engine_.get(); }
  int32_t CurToolNumber() const { return curToolNumber_; }

 protected:
  // The tool check, the engine and its take-over of the selected operation. False stops
  // the start with nothing changed.
  bool OnStart() override;
  // After the connection: the work contour, then the rows. Answers false: the pending
  // notice goes between the rows.
  bool OnMakeProperties(host::Tool& tool) override;
  void OnCleanUp() override;

  // ---- services for the commands
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  const CycleTraits& Traits() const { return traits_; }
  // The selected tool when it can do the command's operation; otherwise none, after the
  // box that says why (no selected tool, or a tool of another kind).
  jobstore::CAMToolPtr CheckSelectedTool(jobstore::NcJobStore& store) const;
  // Finish's tool check: the "ToolNumber" entry becomes the current tool number and the
  // selected tool is checked as above. The job store when both pass; none when there is no
  // store, the entry is no number (after its box) or the tool is refused.
  std::shared_ptr<jobstore::NcJobStore> FinishToolCheck();
  // The entry as a finite double, or none after the cannot-perform box naming it.
  std::optional<double> ReadEntry(const std::string& name);
  com::Variant Entry(const std::string& name);
  void SetEntry(const std::string& name, const com::Variant& value);
  // The work contour graphic hidden, drawn and deleted; the contour itself stays.
  void RemoveWorkContourGraphic();
  // Builds and shows the work contour from the blank as it is now; `orient` turns it to
  // the command's direction (the start does, a rebuild after an operation does not).
  void BuildWorkContour(bool orient = true);
  // Commits the request through the engine (none: a box says so); the operation or none.
  std::optional<cmdkit::CommittedOperation> Commit(cmdkit::OperationRequest request);
  // Commits the operation with these engine parameters under this undo name.
  std::optional<cmdkit::CommittedOperation> Commit(cmdkit::NamedValues parameters, std::string undoName);
  // The block-set properties every cycle operation takes from the entries.
  static cmdkit::NamedValues OperationEntries(const host::ToolProperties& props);
  // Shows the cannot-perform box with `detail` after it.
  void ShowCannotPerform(const std::string& detail) const;

  // What a start takes from the selected tool beside its speed, feed and factors, when it
  // takes the tool's cutting data at all; `inch` says the job's units.
  virtual void TakeToolCuttingData(jobstore::CAMTool& /*tool*/, bool /*inch*/) {}

  LatheRegion region_;
  std::shared_ptr<engines::OperationEngine> engine_;
  int32_t curToolNumber_ = 1;

 private:
  void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store);
  void ScaleRowsToUnits(host::ToolProperties& props, const com::Variant& units) const;
  CycleTraits traits_;
};

}  // namespace lathecmd
