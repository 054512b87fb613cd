#pragma once
// The side-milling engine MillSide ("NcSideMill.MillSide"): the operation's parameter set
// with its inch and metric defaults, the block set it makes from picked contours, the
// tool it reads, the checks with their messages, and the toolpath computation that the
// Do method (DoMillSide) and UpdateBlockSet run.
//
// Everything a computation works with is state of the engine object: two engines in one
// process never see each other's tool, Z values or contour lists.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"
#include "EngineKit.h"
#include "HostObjects.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "OperationKindTable.h"
#include "ParameterEngine.h"

namespace sidemill {

inline constexpr const char* kComponent = "NcSideMill";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::SideMilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _MillSide.
inline constexpr const char* kDispatchIid = "{AC1F0791-CA15-4C59-AC63-A08C7A1F5464}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);

// The kit's tool-number reader and block-set maker, under the names callers know.
using enginekit::BlockSetToolNumber;
using enginekit::NewBoundBlockSet;

inline constexpr const char* kHostApplicationProgId = host::kApplicationProgId;
inline constexpr const char* kHostGraphicProgId = host::kGraphicProgId;
inline constexpr const char* kBoolean3DProgId = enginekit::kBoolean3DProgId;

// Message numbers of the component's string table.
namespace msg {
inline constexpr int32_t kCurrentTool = 101, kCantPerform = 102, kSideMillingTitle = 103,
                         kRapidAboveTop = 104, kCheckParameters = 105, kCannotPerform = 106,
                         kRapidBelowClear = 107, kClearAboveTop = 108, kTopAboveDepth = 109,
                         kStepoverAboveDiameter = 110, kStepoverAboveZero = 111,
                         kFinishAboveDiameter = 112, kSelfIntersections = 113, kUnclosed = 114,
                         kContoursIntersect = 115, kToolTooLarge = 116, kFunctionFailed = 117,
                         kToolUnreadable = 118;
}  // namespace msg

// The component's text of a number: a language file's entry, else the built-in table,
// else an empty text. Never throws.
inline std::string LoadLangString(int32_t id) {
  return enginekit::LoadLangString(kComponent, id);
}
using enginekit::CreateHostObject;
using enginekit::DegToRad;

// Registers MillSide with the factory under its ProgID and class id, and the component's
// built-in texts.
void RegisterNcSideMill(com::ObjectFactory& factory);

using enginekit::ParamKind;
using enginekit::ParamSpec;
// The 24 parameters in their order: ToolNumber, Diameter, then the 22 that SetParameters
// reads and SaveParameters writes.
inline const std::array<ParamSpec, 24>& ParameterTable() {
  return enginekit::MillingParameterTable();
}

// The tool the computation uses.
using CurrentTool = enginekit::MillTool;

// The contour lists of one computation.
struct ContourLists {
  geometry::Contours PartContours, PassContours, IslandOffsetContours, BorderContours, BossContours,
      SideContours;
  std::vector<geometry::Contours> LetterContours;
  int32_t LetterCount = 0;
  geometry::Contour BossOutline;
  int32_t MaxPassLevels = 0;
  // By index of PartContours: the laps that sweep nothing the others do not.
  std::vector<bool> DroppedLaps;
};

class MillSide;

// The step that turns the passes into the toolpath (spiral and raster links, entries,
// depth levels). Replaceable so that tests and the trajectory builders plug in here.
class TrajectoryBuilder {
 public:
  virtual ~TrajectoryBuilder() = default;
  // Fills `path` from the engine's lists and working values; false on failure.
  virtual bool MakeTrajectory(MillSide& engine, geometry::Contour& path) = 0;
};

// The builder the engine runs: it takes the engine's passes and values, builds the area
// trajectory and gives the boss outline back.
std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder();

// Circular pockets and bosses, side borders and the removed-material body. Until those
// are built, the default answers "not handled": the circle builder and BuildSideBorders
// show "The function cannot be performed." and answer false, the rest do nothing and
// RemovedBodySide gives none. A builder that answers false has shown its own message.
class SideServices {
 public:
  virtual ~SideServices() = default;
  virtual bool Circle_Pocket_Boss(MillSide& engine, const std::string& typeBoundary,
                                  double toolDiameter, host::GraphicSet& grSet,
                                  int16_t directionOfCut, bool finishExist, double thickFinish,
                                  geometry::Contours& contsFirst, geometry::Contour& contSpiral);
  virtual bool MakeCircleEntry(MillSide& engine, const geometry::Contour& contSpiral,
                               geometry::Contour& path) {
    return false;
  }
  virtual bool ReadBorderContour(MillSide& engine, host::Graphic& border,
                                 geometry::Contour& firstBase, geometry::Contour& borderContour) {
    return false;
  }
  virtual bool BuildSideBorders(MillSide& engine);
  virtual bool ShowRemovedMaterial(MillSide& engine, jobstore::CAMBlockSet& camBSet, bool flag) {
    return false;
  }
  // Gives the part back the material of the old toolpath.
  virtual bool RestorePartBlank(MillSide& engine, jobstore::CAMBlockSet& camBSet) { return false; }
  virtual host::GraphicPtr RemovedBodySide(MillSide& engine, jobstore::CAMBlockSet& camBSet) {
    return nullptr;
  }
};

// The services a new engine starts with: the circle builders and their entries.
std::shared_ptr<SideServices> MakeSideServices();

class MillSide : public enginekit::ParameterEngine {
 public:
  // Reads the job's unit system for the defaults and creates the host application, the
  // 3D boolean server and the scratch graphic. Raises ComError when the store or the host
  // application cannot be created.
  MillSide();
  ~MillSide() override;

  // The contract (the parameter exchange is the kit's).
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMillSide(camBSet); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override;
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override {
    return RemovedBodySide(camBSet);
  }

  bool DoMillSide(jobstore::CAMBlockSet& camBSet);
  host::GraphicPtr RemovedBodySide(jobstore::CAMBlockSet& camBSet);

  // The driver's steps, public for the builders and for tests.
  bool BuildToolpath(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath);
  bool CheckZLevels();
  // The tool diameter and the Z parameters into the working values.
  void CopyZValues();
  // Fills the current tool from the block set's tool; false (message 118 shown) when the
  // tool set or the tool is missing or a value cannot be read.
  bool ReadToolData(jobstore::CAMBlockSet& camBSet);
  bool CheckOptions();
  void SaveParameters(jobstore::CAMBlockSet& camBSet);
  // Reads the contours, builds the passes and has the toolpath made; false (with a
  // message) when any step fails or nothing is cut.
  bool ComputePath(host::GraphicSet& contours, geometry::Contour& path);
  // Fills PartContours (and the border and letter lists) from the contour graphics.
  bool ReadContours(host::GraphicSet& contours);
  // Reads the letters of a "TEXT" graphic: outlines become islands, holes letter areas.
  void ReadTextLetters(host::Graphic& text);
  // In Boss mode: the outer contour united with the islands grown by the tool radius and
  // the finish stock; it replaces the first outer pass.
  void PrepareBossOutline();
  // Builds the offset passes of PartContours level by level; false (with a message) when
  // the tool does not fit or the passes cannot be merged.
  bool BuildOffsetPasses();
  // Of the spiral's laps, drops those whose swept band holds no material that the other
  // laps do not sweep too (a lap cut twice, an outer lap that the laps nearer the part
  // already cover); the finishing laps round the part stay. The dropped laps keep their
  // place and kind without segments, so the spiral walks through them; the first passes
  // (PassContours) and with them the removed material stay as they were.
  void DropRedundantLaps();
  // The passes inside one enclosed area (a letter hole), the only contour of PartContours;
  // false (with a message) when the tool does not fit.
  bool MakeBossPasses();
  // The machine's largest arc angle in radians from the tool set's "CAM_MaxArcAngle"; a
  // missing or unusable value is repaired to 180 degrees in the tool set.
  double ReadMaxArcAngle();
  // The toolpath as a free graphic of the drawing, its moves as children; null when it
  // cannot be made whole (nothing is then left behind).
  host::GraphicPtr MakeTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing);
  // Empties the contour lists of a computation.
  void ClearContourLists();

  // Shows a failed check: the text, a blank line and message 105, titled 106.
  void ShowCheckMessage(int32_t id);
  // Shows one text with a title (OK button) and rings the beep first when asked.
  void ShowMessage(const std::string& text, const std::string& title, bool beep = false);

  // How long a shaped tool's body may take before the flat tool's body stands in.
  void SetBodyTimeLimit(double seconds) { bodyTimeLimit_ = seconds; }
  double BodyTimeLimit() const { return bodyTimeLimit_; }
  enginekit::Messages& Messages() { return messages; }
  void SetTrajectoryBuilder(std::shared_ptr<TrajectoryBuilder> builder);
  void SetSideServices(std::shared_ptr<SideServices> services);
  TrajectoryBuilder& Trajectories() { return *trajectories_; }
  SideServices& Services() { return *services_; }

  // Typed reads of the parameter set.
  double Number(const char* name) const;
  const std::string& Text(const char* name) const;
  int32_t ToolNumber() const;

  WorkValues work;
  CurrentTool tool;
  ContourLists lists;

  const std::shared_ptr<com::Object>& HostApplication() const { return host_.Application(); }
  const std::shared_ptr<com::Object>& SolidBooleanServer() const { return host_.BooleanServer(); }
  const std::shared_ptr<com::Object>& ScratchGraphic() const { return host_.ScratchGraphic(); }
  const enginekit::EngineHost& Host() const { return host_; }

 private:
  bool BuildPassLevels(bool area);
  // Looks the tool up and reads its kind: false with message 118 when there is no tool,
  // with message 101/102 titled 103 when its kind cannot side-mill.
  bool CheckToolKind(jobstore::CAMBlockSet& camBSet);
  void ShowToolUnreadable(int32_t toolNumber);
  // False, with the value's message, when a stored parameter could not be read, a value
  // breaks its rule or the work has no sensible end.
  bool CheckValuesAndWork();

  double bodyTimeLimit_ = 60;
  enginekit::EngineHost host_{kProgId};
  std::shared_ptr<TrajectoryBuilder> trajectories_;
  std::shared_ptr<SideServices> services_;
};

}  // namespace sidemill
