#pragma once
// The pocket-milling engine MillPocket ("NcPocketMill.MillPocket"): clears the area inside
// a closed boundary, leaving its islands and the letters of text standing.
//
// It takes the same 24 parameters as the side-milling engine. The parameter exchange, the
// tool reader, the messages and the toolpath graphic are the engine kit's; the area
// trajectories and circle builders are those the area engines share. The pocket engine's
// own parts are its defaults, its texts, its checks, its contour intake and its passes.
//
// A computation is a value planner (PocketPlan.h); the engine object only adapts it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AreaPaths.h"
#include "ContourRecords.h"
#include "EngineKit.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "OperationKindTable.h"
#include "ParameterEngine.h"
#include "PocketPlan.h"

namespace pocketmill {

using namespace areamill;

inline constexpr const char* kComponent = "NcPocketMill";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::PocketMilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _MillPocket.
inline constexpr const char* kDispatchIid = "{796917A2-9EE2-4857-806A-7CE824E1B323}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);

// Message numbers of the component's string table.
namespace msg {
inline constexpr int32_t kCurrentTool = 101, kCantPerform = 102, kPocketMillingTitle = 103,
                         kRapidAboveTop = 104, kCheckParameters = 105, kCannotPerform = 106,
                         kClearAboveTop = 108, kTopAboveDepth = 109, kStepoverAboveDiameter = 110,
                         kStepoverAboveZero = 111, kFinishAboveDiameter = 112,
                         kSelfIntersections = 113, kUnclosed = 114, kContoursIntersect = 115,
                         kToolTooLarge = 116, kFunctionFailed = 117, kLetterHolesLeft = 150,
                         kToolUnreadable = 151;
}  // namespace msg

// The component's text of a number: a language file's entry, else the built-in table,
// else an empty text. Never throws.
inline std::string LoadLangString(int32_t id) {
  return enginekit::LoadLangString(kComponent, id);
}

// Registers MillPocket under its ProgID and class id, the component's texts and the
// solids it builds.
void RegisterNcPocketMill(com::ObjectFactory& factory);

// Appends `next` to the toolpath `path`, after a rapid line from the end of `path` to the
// start of `next` when `path` already has moves.
void AppendJoined(geometry::Contour& path, const geometry::Contour& next);

using enginekit::DrawingOf;

// The adapter between the job store and the pocket planner (PocketPlan.h): it reads the
// block set into a PocketJob, calls the planner, shows what the plan says and commits the
// toolpath and its removed material. Its only state is the parameter exchange.
class MillPocket : public enginekit::ParameterEngine {
 public:
  // Reads the job's unit system for the defaults. Raises ComError when the store or the
  // host application cannot be created.
  MillPocket();
  ~MillPocket() override;

  // The interface, in its order (the parameter exchange is the kit's).
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMillPocket(camBSet); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override;
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override {
    return RemovedBodyPocket(camBSet);
  }
  bool AddBodyToPart(jobstore::CAMBlockSet& camBSet) override;

  bool DoMillPocket(jobstore::CAMBlockSet& camBSet);
  // The removed-material body of the block set's own values, tool and contours, planned
  // afresh (first passes only); beeps where the plan would show a box.
  host::GraphicPtr RemovedBodyPocket(jobstore::CAMBlockSet& camBSet);

  // Writes the 22 block-set parameters, ToolNumber, OperationType, Diameter and
  // ToolNumber again, in that order.
  void SaveParameters(jobstore::CAMBlockSet& camBSet);

  // The area values of the parameters for a tool of `toolDiameter` as the checks take
  // them, or the failed check: its text number, or text 105 with the refusal as the
  // failure's text.
  com::Expected<PocketArea> ReadArea(double toolDiameter) const;
  // The checks, for the "Diameter" parameter. Each shows its message and answers false on
  // the first failure.
  bool CheckZLevels();
  bool CheckOptions();
  // The same checks without any message: for computations nobody asked for directly.
  bool CheckOptionsQuietly();
  // Reads the block set's tool; nothing, with the error reported, when the tool set or the
  // tool is missing or unreadable. The tool's diameter becomes the "Diameter" parameter the
  // block set stores; the computation takes it from the job's tool.
  std::optional<enginekit::MillTool> ReadToolData(jobstore::CAMBlockSet& camBSet, const char* caller);
  // The tool check of a regeneration: 101 "kind" 102 titled 103 when the tool cannot
  // mill pockets.
  bool CheckToolKind(jobstore::CAMBlockSet& camBSet, const char* caller);

  // The job of the block set with the loaded parameters: its tool, the checked area
  // values, its contours and the tool set's arc limit. Nothing after the failing step's
  // message.
  std::optional<PocketJob> ReadJob(jobstore::CAMBlockSet& camBSet, const char* caller);
  // Shows the text a plan's failure or notice names (nothing for 0) and keeps its cause
  // as the operation's failure.
  void Tell(const com::Failure& failure);

  // The removed-material solid of the first passes: a free graphic, or null.
  host::GraphicPtr BuildRemovedBody(jobstore::CAMBlockSet& camBSet, const PocketArea& area,
                                    const geometry::Contours& firstPasses);
  // The removed-material solid of a plan for the job's tool: swept along the passes for
  // shaped tools, the flat body otherwise; named and coloured, or null.
  host::GraphicPtr BuildRemovedMaterial(jobstore::CAMBlockSet& camBSet, const PocketJob& job,
                                        const PocketPlan& plan);
  // Attaches the removed material to the operation graphic and cuts it out of the part's
  // "PartBlank"; true when the blank was cut.
  bool ShowRemovedMaterial(jobstore::CAMBlockSet& camBSet, const PocketJob& job,
                           const PocketPlan& plan);

  // How long a shaped tool's body may take before the flat tool's body stands in.
  void SetBodyTimeLimit(double seconds) { bodyTimeLimit_ = seconds; }
  // Shows one text with a title (OK button), with a beep first when asked.
  void ShowMessage(const std::string& text, const std::string& title, bool beep = false);
  // The text, a blank line and message 105, titled 106.
  void ShowCheckMessage(int32_t id);

  double Number(const char* name) const;
  const std::string& Text(const char* name) const;

 private:
  struct Run;
  // The job, its plan and the toolpath graphic; false (with the failing step's message)
  // when any of them fails. The drawing is not changed.
  bool Compute(jobstore::CAMBlockSet& camBSet, const char* caller, Run& run);
  // Attaches the computed toolpath; a regeneration first gives the old removed material
  // back to the part and deletes its display.
  bool Commit(jobstore::CAMBlockSet& camBSet, Run& run, bool regenerate);
  // The checks' steps; `quiet` shows no message.
  bool RunOptionChecks(bool quiet);
  void ShowCheckFailure(const com::Failure& check, bool quiet);
  // The tool of the block set cannot be used: message 151 naming its position.
  void ReportToolUnreadable(jobstore::CAMBlockSet& camBSet, const char* caller);

  double bodyTimeLimit_ = 60;
  enginekit::EngineHost host_{kProgId};
};

}  // namespace pocketmill
