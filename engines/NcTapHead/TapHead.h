#pragma once
// The tapping-head engine "NcTapHead.TapHead": picked points become holes tapped by a
// tapping head, fed in at the insertion feed and out at the retraction feed up to the
// retract plane, written as the operation's "Trajectory", with the threaded holes cut from
// the part's blank. The insertion feed must match the speed times the tap's pitch.
#include <array>
#include <string>

#include "EngineKit.h"
#include "HoleFamily.h"
#include "OperationKindTable.h"
#include "RevolvedBodies.h"

namespace taphead {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::TappingHead;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
inline constexpr const char* kComponent = "NcTapHead";
inline constexpr const char* kDispatchIid = "{2E7CFE96-8A26-4270-A3DB-56B22394B2DE}";
// A thread body of more teeth than this shows nothing a plain cylinder would not.
inline constexpr double kMaxTeeth = 2000;

namespace text {
inline constexpr int32_t kRapidBelowTop = 104, kRapidBelowClear = 107, kClearBelowTop = 108,
                         kDepthAboveTop = 109, kSpeed = 110, kInsertionFeed = 111,
                         kRetractionFeed = 112, kRetractInMaterial = 113, kPitch = 114,
                         kToolUnreadable = 115, kCannotCompute = 116, kFormCaption = 117,
                         kFormLabel1 = 118, kFormLabel2 = 119;
}  // namespace text

const std::array<enginekit::ParamSpec, 17>& TapHeadParameters();
void RegisterNcTapHead(com::ObjectFactory& factory);

// The tap of a tapping head in drawing units: its pitch a length per revolution.
struct HeadTool : drilling::TapMeasures {
  std::string SubType;
  double RetractionRatio = 0;
};

// The three lines of the feed/speed recommendation (each ended by CR LF).
std::string FeedSpeedText(double pitch, double speed, double insertionFeed,
                          const std::string& unit);

// The moves of a tapping-head cycle over the centres: a rapid to the clear plane, the
// insertion (UpDown 1) down to the final depth, the retraction (UpDown 2) up to the retract
// plane, traverses at the retract plane, and a rapid up to the rapid plane at the end. Rapid
// moves shorter than 1e-5 are dropped; the insertion and retraction always stay.
struct HeadLevels {
  double rapid = 0, clear = 0, final = 0, retract = 0;
};
geometry::Contour HeadPath(std::span<const enginekit::CircleParam> centres, const HeadLevels& z);

// The half cross-section of a threaded hole of diameter `d` and depth `depth`: a saw-tooth
// thread, or a plain cylinder beyond kMaxTeeth teeth. No points for a diameter below 1e-6
// or a depth that is not positive.
enginekit::HoleProfile ThreadProfile(double d, double depth);

class TapHead : public drilling::HoleFamilyEngine {
 public:
  TapHead();

  // The checks in their order, then the corrections a passing check makes.
  bool CheckParameters(jobstore::CAMBlockSet& bs);
  void SaveParameters(jobstore::CAMBlockSet& bs) const override;

  HeadTool tool;

 protected:
  bool ReadTool(jobstore::CAMBlockSet& bs) override;
  double ToolDiameter() const override { return tool.Diameter; }
  bool CheckRun(jobstore::CAMBlockSet& bs) override { return CheckParameters(bs); }
  geometry::Contour HolePath(std::span<const enginekit::CircleParam> centres) const override;
  // RemovedBodyTapHead: the threaded holes of the block set, united.
  host::GraphicPtr Body(jobstore::CAMBlockSet& bs) override;
  std::vector<std::pair<const char*, com::Variant>> NewToolValues(jobstore::CAMTool& t,
                                                                  double scale) override;
};

}  // namespace taphead
