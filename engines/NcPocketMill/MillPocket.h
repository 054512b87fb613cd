#pragma once
// The pocket-milling engine MillPocket ("NcPocketMill.MillPocket"): clears the area inside
// a closed boundary, leaving its islands and the letters of text standing.
//
// It takes the same 24 parameters as the side-milling engine. The parameter exchange, the
// tool reader, the messages and the toolpath graphic are the engine kit's; the area
// trajectories and circle builders are those the area engines share. The pocket engine's
// own parts are its defaults, its texts, its checks, its contour intake and its passes.
//
// Everything a computation works with is state of the engine object.
#include <cstdint>
#include <memory>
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

// The contour lists of one computation.
struct PocketLists {
  geometry::Contours WorkContours;          // base contours, then the passes
  geometry::Contours ContsFirst;            // first passes: the removed-material footprint
  geometry::Contours IslandOffsetContours;  // first offsets of the islands
  geometry::Contours LetterPassContours;    // first passes of the letter pockets
  geometry::Contours LetterHoleContours;    // holes of letters inside another boundary
  std::vector<geometry::Contours> LetterContours;
  int32_t NumLetter = 0;
};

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
  host::GraphicPtr RemovedBodyPocket(jobstore::CAMBlockSet& camBSet);

  // Writes the 22 block-set parameters, ToolNumber, OperationType, Diameter and
  // ToolNumber again, in that order.
  void SaveParameters(jobstore::CAMBlockSet& camBSet);

  // The checks. Each shows its message and answers false on the first failure.
  bool CheckZLevels();
  bool CheckOptions();
  // The same checks without any message: for computations nobody asked for directly.
  bool CheckOptionsQuietly();
  // Reads the block set's tool into the working diameter and kind; false, with the
  // error reported, when the tool set or the tool is missing or unreadable.
  bool ReadToolData(jobstore::CAMBlockSet& camBSet, const char* caller);
  // The tool check of a regeneration: 101 "kind" 102 titled 103 when the tool cannot
  // mill pockets.
  bool CheckToolKind(jobstore::CAMBlockSet& camBSet, const char* caller);

  // Reads the contour graphics into WorkContours (boundary, islands, letter outlines)
  // and LetterHoleContours; false after message 113, 114 or 115.
  bool ReadContours(host::GraphicSet& gxCntrSet);

  // Reads the contours and computes the toolpath into `path`; false after the failing
  // step's message.
  bool ComputePath(host::GraphicSet& gxCntrSet, geometry::Contour& path);

  // Offsets the base contours of WorkContours generation by generation into passes,
  // fills ContsFirst with the first generation and IslandOffsetContours with the first
  // offsets of the islands; sets `generationDone` to -1 after each generation. False
  // after message 116 or 117, or on an internal error.
  bool BuildPocketPasses(int16_t& generationDone);
  // The generation limit of the last pass build.
  int32_t MaxPassGenerations = 100;

  // One circle, or two concentric ones, with the spiral trajectory: the circular spiral
  // into `path` and its first passes into ContsFirst. False (nothing said) for any other
  // set or a circle the tool does not fit; the general passes then run.
  bool MillCircles(host::GraphicSet& gxCntrSet, geometry::Contour& path);
  // Links the passes of WorkContours into a toolpath at every depth level; false when
  // nothing is cut, and false with an empty path, `uncut` set and the failure naming the
  // contour when a pass could not be cut round.
  bool MakeTrajectory(geometry::Contour& path, bool* uncut = nullptr);
  // Mills every letter hole as a pocket of its own after `path`, each reached by one
  // rapid line; ContsFirst gains the holes' first passes as "IntExt". True when a hole
  // had to be left out. A hole with a pass that cannot be cut round empties `path`, with
  // the failure set.
  bool MillLetterHoles(geometry::Contour& path);

  // Mills every outline of the letters of the set's only graphic, a text, as a pocket
  // with the letter's holes inside it as islands; the letter pockets are joined by rapid
  // lines. False (nothing milled) for any other set or a letter the tool does not fit.
  bool PocketTextLetters(host::GraphicSet& gxCntrSet, geometry::Contour& path);

  // The first passes alone, for a body asked of an engine that computed nothing; beeps
  // where the pass builder would show a box.
  bool BuildFirstPassContours();
  // The removed-material solid of ContsFirst: a free graphic, or null.
  host::GraphicPtr BuildRemovedBody(jobstore::CAMBlockSet& camBSet);
  // The removed-material solid for the operation's tool: swept along the passes for
  // shaped tools, the flat body otherwise; named and coloured, or null.
  host::GraphicPtr BuildRemovedMaterial(jobstore::CAMBlockSet& camBSet);
  // Attaches the removed material to the operation graphic and cuts it out of the part's
  // "PartBlank"; true when the blank was cut.
  bool ShowRemovedMaterial(jobstore::CAMBlockSet& camBSet);

  // How long a shaped tool's body may take before the flat tool's body stands in.
  void SetBodyTimeLimit(double seconds) { bodyTimeLimit_ = seconds; }
  // Shows one text with a title (OK button), with a beep first when asked.
  void ShowMessage(const std::string& text, const std::string& title, bool beep = false);
  // The text, a blank line and message 105, titled 106.
  void ShowCheckMessage(int32_t id);

  double Number(const char* name) const;
  const std::string& Text(const char* name) const;

  // The working values the checks fill (the area engines' record of them).
  sidemill::WorkValues work;
  std::string ToolSubType;
  // The operation's tool, read by the kit's milling tool reader; its diameter is the
  // "Diameter" parameter.
  enginekit::MillTool tool;
  PocketLists lists;

 private:
  // What one run computes before anything in the drawing changes.
  struct Run {
    host::GraphicPtr graphic;  // the operation graphic
    std::shared_ptr<host::Drawing> drawing;
    geometry::Contour path;
    host::GraphicPtr toolpath;  // the new "Trajectory", not yet attached
    bool textRoad = false;
  };
  // The tool, the checks and the toolpath with its graphic; false (with the failing
  // step's message) when any of them fails. The drawing is not changed.
  bool Compute(jobstore::CAMBlockSet& camBSet, const char* caller, Run& run);
  // Attaches the computed toolpath; a regeneration first gives the old removed material
  // back to the part and deletes its display.
  bool Commit(jobstore::CAMBlockSet& camBSet, Run& run, bool regenerate);
  bool RunPocketPasses(int16_t& generationDone);
  // The checks' steps; `quiet` shows no message.
  bool RunOptionChecks(bool quiet);
  // The tool of the block set cannot be used: message 151 naming its position.
  void ReportToolUnreadable(jobstore::CAMBlockSet& camBSet, const char* caller);
  // Work without a sensible end for the contours read: false after its message.
  bool CheckWork();

  double bodyTimeLimit_ = 60;
  enginekit::EngineHost host_{kProgId};
  bool firstGenerationOnly_ = false;
};

}  // namespace pocketmill
