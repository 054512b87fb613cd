#pragma once
// The thread-milling engine MillThread ("NcThreadMill.MillThread"): around each picked hole
// centre a thread mill comes down beside the thread, enters on a quarter-turn helical
// lead-in, mills whole turns of one pitch, leaves on a quarter-turn helical lead-out and
// goes back up. Right- and left-hand threads, on a stud ("External") or in a hole
// ("Internal").
//
// The parameter exchange, block-set creation, tool lookup, messages and the removed-
// material display are the engine kit's; the helix, its graphic and the thread solid are
// this engine's own. Everything a computation works with is state of the engine object.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "EngineKit.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "OperationKindTable.h"
#include "ParameterEngine.h"
#include "RevolvedBodies.h"

namespace threadmill {

inline constexpr const char* kComponent = "NcThreadMill";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::ThreadMilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _MillThread.
inline constexpr const char* kDispatchIid = "{5B0D5A0F-B16A-4D70-9DD6-4F0AF2835D46}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
// The kind of a helical arc in the toolpath's segment list.
inline constexpr const char* kHelixSegType = "Ellipse";

// Message numbers of the component's string table.
namespace msg {
inline constexpr int32_t kCurrentTool = 101, kCantPerform = 102, kTitle = 103, kPitchZero = 104,
                         kCheckParameters = 105, kCannotPerform = 106, kThreadDiameterZero = 107,
                         kToolDiameterZero = 108, kPitchMaxZero = 109, kPitchMinZero = 110,
                         kToolDataBase = 111, kPitchNotToolPitch = 112, kExternalPitch = 114,
                         kInternalToolTooLarge = 115, kDepthBelowPitch = 116,
                         kRapidNotAboveTop = 117, kRapidBelowClear = 118, kFunctionFailed = 119,
                         kUnknownUnit = 120;
}  // namespace msg

// The most turns and toolpath segments one operation may make.
inline constexpr double kMaxTurns = 100000;
inline constexpr double kMaxSegments = 1000000;

void RegisterNcThreadMill(com::ObjectFactory& factory);

// The angle in [0, 2pi) of a direction given by its sine and cosine; (0, 0) gives 0.
double SinCosAngle(double s, double c);

// What the helix is made from, in drawing units.
struct ThreadInputs {
  double Zr = 0, Zc = 0, Zf = 0;  // rapid plane, clear plane (thread top), final depth
  double D = 0;                   // major diameter
  double p = 0;                   // cutting pitch
  double d = 0;                   // tool diameter
  std::string hand, side;
};

// The values derived once for a thread.
struct ThreadGeometry {
  int32_t n = 0;  // whole turns: the fewest with n p >= Zc - Zf - 1e-6
  double r = 0, Dm = 0, Rp = 0, a = 0;
  double z0 = 0;    // where the helix starts
  int s = 0;        // +1 climbing, -1 falling; 0 for a hand or side outside the four variants
  int16_t rot = 0;  // sense of the helix
  // Lead circle centre, plunge and retract points, relative to the hole centre.
  double Lx = 0, P1y = 0, P2y = 0;
};

// The smallest whole number of turns n with n p >= depth - 1e-6 (at least 0); -1 for a
// pitch that is not positive or a count no machine can run (more than kMaxTurns).
double TurnCount(double depth, double p);
ThreadGeometry ThreadGeometryOf(const ThreadInputs& in);
// The toolpath round every centre, joined by rapid links on the rapid plane. False (path
// empty) for a hand or side outside the four variants, no centre, or a turn count outside
// the limits.
bool MakeThreadPath(const ThreadInputs& in, std::span<const enginekit::CircleParam> holes,
                    geometry::Contour& path);
// The share of the tool's feed to program on a move of a thread path, so that the cutting
// edge, not the tool's centre, runs at the tool's feed: the centre's radius over the edge's
// on a helical arc, 0 on a line (the operation's own feed). The edge cuts on the stud's side
// of an external thread's turns, (Dm + d) / Dm, and outside every other arc: (D - d) / D on
// an internal thread's turns, a / (a + d/2) on a lead arc of radius a.
double CentreFeedShare(const ThreadInputs& in, const geometry::Segment& s);
// The profile of the thread solid: x down the axis from Zf + n p, y off the axis; empty for
// a side outside the two.
std::vector<enginekit::ProfilePoint> ThreadProfile(const std::string& side, double D, double p,
                                                   int32_t n);

// The "Trajectory" graphic of a thread path as a free graphic of the drawing: lines as
// outlines and every helical arc as "ARC" children of at most `maxArcAngle` radians (0:
// whole). A move with a feed above 0 in `feeds` (one per segment of the path) carries it as
// its own "Feed", every piece of it alike. Null with nothing left behind when it cannot be
// made whole.
host::GraphicPtr WriteThreadTrajectory(const geometry::Contour& path, host::Drawing& drawing,
                                       double maxArcAngle, std::span<const double> feeds = {});

// The tool values the computations use, in drawing units (limits as lengths).
struct ToolData {
  double Diameter = 0;
  std::string ToolType, ToolSubType, Measure;
  double FluteLength = 0, PitchMax = 0, PitchMin = 0;
};

class MillThread : public enginekit::ParameterEngine {
 public:
  MillThread();
  ~MillThread() override;

  // A coordinate or size no machine reaches is refused. A pitch outside the limits of the
  // last tool read is put back to the smallest before it is answered.
  bool SetParameter(const std::string& strName, const com::Variant& val) override;
  com::Variant GetParameter(const std::string& strName) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMillThread(camBSet); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override;
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override {
    return RemovedBodyMillThread(camBSet);
  }

  bool DoMillThread(jobstore::CAMBlockSet& camBSet);
  host::GraphicPtr RemovedBodyMillThread(jobstore::CAMBlockSet& camBSet);

  void SaveParameters(jobstore::CAMBlockSet& camBSet);
  // The tool of the block set into ToolData and CuttingPitch; false after message 111 or
  // 120 (shown unless quiet).
  bool ReadToolData(jobstore::CAMBlockSet& camBSet);
  // The checks in their order; false after the first failing one's message.
  bool CheckParameters(jobstore::CAMBlockSet& camBSet);

  double Number(const char* name) const { return params.Number(name); }
  const std::string& Text(const char* name) const { return params.Text(name); }
  ThreadInputs Inputs() const;

  ToolData toolData;
  double CuttingPitch = 0;
  double MaxArcAngle = 0;

 private:
  struct Run {
    host::GraphicPtr graphic;
    std::shared_ptr<host::Drawing> drawing;
    std::vector<enginekit::CircleParam> holes;
    geometry::Contour path;
    host::GraphicPtr toolpath;
  };
  // The tool kind; false after its message (101/102, or 111 for a missing tool).
  bool CheckTool(jobstore::CAMBlockSet& camBSet);
  // The tool, the centres, the path and its graphic; the drawing is not changed.
  bool Compute(jobstore::CAMBlockSet& camBSet, Run& run);
  bool Commit(jobstore::CAMBlockSet& camBSet, Run& run, bool regenerate);
  // The body of the current values round the holes, or null.
  host::GraphicPtr BuildBody(host::Drawing& drawing, std::span<const enginekit::CircleParam> holes);
  void Failed();

  enginekit::EngineHost host_{kProgId};
  // The pitch limits as the last tool read stated them (threads per inch for an inch
  // tool), for the clamp of GetParameter.
  bool toolRead_ = false;
  double statedPitchMax_ = 0, statedPitchMin_ = 0;
};

}  // namespace threadmill
