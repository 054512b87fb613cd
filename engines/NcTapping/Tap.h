#pragma once
// The tapping engine "NcTapping.Tap": picked points become holes tapped by the G74 or G84
// cycle, written as the operation's "Trajectory", with the tap's cylinder cut from the
// part's blank and the thread of the tapped holes kept as a hidden body.
#include <array>
#include <optional>
#include <string>

#include "EngineKit.h"
#include "HoleFamily.h"
#include "HolePaths.h"
#include "OperationKindTable.h"

namespace tapping {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Tapping;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
inline constexpr const char* kComponent = "NcTapping";
inline constexpr const char* kDispatchIid = "{639FE4E7-1717-4CD9-843E-4C0E69FF414C}";
inline constexpr const char* kTapPartName = "RemovedMaterialTapPart";
// A thread body of more teeth than this is no use to anyone looking at it.
inline constexpr double kMaxTeeth = 2000;

namespace text {
inline constexpr int32_t kRapidBelowTop = 104, kRapidBelowClear = 107, kClearBelowTop = 108,
                         kDepthAboveTop = 109, kFeed = 110, kPitch = 111, kToolUnreadable = 112,
                         kCannotCompute = 113, kAgainstThread = 114, kFormCaption = 115,
                         kFormLabel1 = 116, kFormLabel2 = 117;
}  // namespace text

const std::array<enginekit::ParamSpec, 12>& TapParameters();
void RegisterNcTapping(com::ObjectFactory& factory);

// The tap in drawing units: its pitch a length per revolution.
struct TapTool : drilling::TapMeasures {
  // "CW" or "CCW"; "CW" for a tap without one.
  std::string Rotation = "CW";
};

// The three lines the feed/speed form shows (each ended by CR LF), with the drawing's unit.
std::string FeedSpeedText(double pitch, double speed, double feed, const std::string& unit);

// The refusal of a cycle that turns a tap against its thread: G84 with a "CCW" tap, G74
// with a "CW" one; nothing when they agree or the cycle is no tapping cycle.
std::optional<std::string> AgainstThreadText(const std::string& cycle, const std::string& rotation);

class Tap : public drilling::HoleFamilyEngine {
 public:
  Tap();
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // RemovedBodyTapPart: the thread of every tapped hole, gathered in one hidden group.
  host::GraphicPtr RemovedBodyTapPart(jobstore::CAMBlockSet& bs);
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override;

  bool CheckParameters(jobstore::CAMBlockSet& bs);
  void SaveParameters(jobstore::CAMBlockSet& bs) const override;

  TapTool tool;

 protected:
  bool ReadTool(jobstore::CAMBlockSet& bs) override;
  double ToolDiameter() const override { return tool.Diameter; }
  // The parameter checks, then the cycle a tap can run.
  bool CheckRun(jobstore::CAMBlockSet& bs) override;
  geometry::Contour HolePath(std::span<const enginekit::CircleParam> centres) const override;
  // RemovedBodyTap: the tap cylinders of the block set's holes, united.
  host::GraphicPtr Body(jobstore::CAMBlockSet& bs) override { return TapBody(bs, false); }
  // The thread bodies of the old run.
  void GiveBackExtras(jobstore::CAMBlockSet& bs) override;
  // The thread bodies, hidden, join every new removed material.
  enginekit::DisplayOptions BodyDisplay() override;
  std::vector<std::pair<const char*, com::Variant>> NewToolValues(jobstore::CAMTool& t,
                                                                  double scale) override;

 private:
  host::GraphicPtr TapBody(jobstore::CAMBlockSet& bs, bool threaded);
};

}  // namespace tapping
