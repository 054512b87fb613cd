#pragma once
// The tapping engine "NcTapping.Tap": picked points become holes tapped by the G74 or G84
// cycle, written as the operation's "Trajectory", with the tap's cylinder cut from the
// part's blank and the thread of the tapped holes kept as a hidden body.
#include <array>
#include <optional>
#include <string>

#include "EngineKit.h"
#include "HolePaths.h"

namespace tapping {

inline constexpr const char* kProgId = "NcTapping.Tap";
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
struct TapTool {
  double Diameter = 0;
  std::string Measure;
  double Pitch = 0;
  // "CW" or "CCW"; "CW" for a tap without one.
  std::string Rotation = "CW";
};

// The three lines the feed/speed form shows (each ended by CR LF), with the drawing's unit.
std::string FeedSpeedText(double pitch, double speed, double feed, const std::string& unit);

// The refusal of a cycle that turns a tap against its thread: G84 with a "CCW" tap, G74
// with a "CW" one; nothing when they agree or the cycle is no tapping cycle.
std::optional<std::string> AgainstThreadText(const std::string& cycle, const std::string& rotation);

class Tap : public engines::OperationEngine {
 public:
  Tap();
  std::string ClassName() const override { return kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  bool SetParameter(const std::string& name, const com::Variant& v) override {
    return params.Set(name, v);
  }
  com::Variant GetParameter(const std::string& name) override { return params.Get(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  bool Do(jobstore::CAMBlockSet& bs) override;
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  // RemovedBodyTap: the tap cylinders of the block set's holes, united.
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& bs) override;
  // RemovedBodyTapPart: the thread of every tapped hole, gathered in one hidden group.
  host::GraphicPtr RemovedBodyTapPart(jobstore::CAMBlockSet& bs);
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override;

  bool CheckParameters(jobstore::CAMBlockSet& bs);
  void SaveParameters(jobstore::CAMBlockSet& bs) const;

  enginekit::Messages messages{kComponent};
  enginekit::ParameterSet params{TapParameters()};
  enginekit::EngineHost host{kProgId};
  TapTool tool;

 private:
  bool ReadTool(jobstore::CAMBlockSet& bs);
  bool MakeToolPath(jobstore::CAMBlockSet& bs);
  host::GraphicPtr TapBody(jobstore::CAMBlockSet& bs, bool threaded);
  bool useUndo_ = true;
};

}  // namespace tapping
