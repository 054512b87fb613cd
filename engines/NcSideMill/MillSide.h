#pragma once
// The side-milling engine MillSide ("NcSideMill.MillSide"): the operation's parameter set
// with its inch and metric defaults, the block set it makes from picked contours, the
// tool it reads, the checks with their messages, and the toolpath computation that the
// Do method (DoMillSide) and UpdateBlockSet run.
//
// A computation is a value planner (SidePlan.h): the engine object reads the job, calls the
// planner, shows what it answers and commits the toolpath. Nothing a computation works
// with is kept in the engine between calls.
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
#include "SidePlan.h"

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

  // The adapter's steps, public for the builders and for tests.
  bool BuildToolpath(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath);
  bool CheckZLevels();
  // Reads the block set's tool; nothing (message 118 shown) when the tool set or the tool
  // is missing or a value cannot be read. The tool's diameter becomes the "Diameter"
  // parameter the block set stores; the computation takes it from the job's tool.
  std::optional<enginekit::MillTool> ReadToolData(jobstore::CAMBlockSet& camBSet);
  // The area values of the parameters for a tool of `toolDiameter`, checked in the order
  // the checks show them, or the failed check (see Tell).
  com::Expected<areamill::AreaParams> ReadArea(double toolDiameter) const;
  // ReadArea for the "Diameter" parameter, with its failure shown; false on failure.
  bool CheckOptions();
  void SaveParameters(jobstore::CAMBlockSet& camBSet);
  // The job of the block set with the loaded parameters: its tool and the checked area
  // values. Nothing after the failing step's message.
  std::optional<SideJob> ReadJob(jobstore::CAMBlockSet& camBSet);
  // Reads the contour graphics into the job (ReadSideContours). A border that came loose
  // from its side contour is rebuilt in the drawing first, once the base contours pass
  // the intake: a job the intake refuses changes nothing.
  void ReadContours(host::GraphicSet& contours, SideJob& job);
  // The plan of the job, with the engine's builders.
  com::Expected<SidePlan> Plan(const SideJob& job);
  // Shows the text a failure names (nothing for 0) and keeps its cause as the operation's
  // failure.
  void Tell(const com::Failure& failure);
  // The machine's largest arc angle in radians from the tool set's "CAM_MaxArcAngle"; a
  // missing or unusable value is repaired to 180 degrees in the tool set.
  double ReadMaxArcAngle();
  // The toolpath as a free graphic of the drawing, its moves as children; null when it
  // cannot be made whole (nothing is then left behind).
  host::GraphicPtr MakeTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing);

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

  const std::shared_ptr<com::Object>& HostApplication() const { return host_.Application(); }
  const std::shared_ptr<com::Object>& SolidBooleanServer() const { return host_.BooleanServer(); }
  const std::shared_ptr<com::Object>& ScratchGraphic() const { return host_.ScratchGraphic(); }
  const enginekit::EngineHost& Host() const { return host_; }

 private:
  // Looks the tool up and reads its kind: false with message 118 when there is no tool,
  // with message 101/102 titled 103 when its kind cannot side-mill.
  bool CheckToolKind(jobstore::CAMBlockSet& camBSet);
  void ShowToolUnreadable(int32_t toolNumber);

  double bodyTimeLimit_ = 60;
  enginekit::EngineHost host_{kProgId};
  std::shared_ptr<TrajectoryBuilder> trajectories_;
  std::shared_ptr<SideServices> services_;
};

}  // namespace sidemill
