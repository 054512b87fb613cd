#pragma once
// The side-milling planner: a typed job, its picked contours read into values, in; a
// toolpath and its first passes out.
//
// The engine object (MillSide) reads the job once from the block set and its contour
// graphics (ReadSideContours, the loose borders rebuilt on the way), calls PlanSide,
// shows the failure it answers and commits the toolpath. The steps are functions of their
// inputs: two plans never see each other's values. A step that fails answers a
// com::Failure whose messageId is the component's text the engine shows (0: nothing is
// shown) and whose text, when not empty, is the cause the operation answers; no step
// shows anything itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AreaJob.h"
#include "AreaPaths.h"
#include "CircleBuilders.h"
#include "ContourRecords.h"
#include "Failure.h"
#include "Graphic.h"
#include "NcJobStore.h"
#include "ToolReading.h"

namespace sidemill {

using areamill::AreaParams;
using areamill::CutDirection;
using areamill::EntryKind;
using areamill::TrajectoryKind;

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

// One picked contour graphic as the adapter read it.
struct PickedShape {
  enum class Kind : uint8_t { Contour, Letters, Border };
  Kind kind = Kind::Contour;
  // A contour or a border, as read.
  geometry::Contour contour;
  // A "TEXT" graphic: its letters, each its outlines and holes (none when it has none).
  int32_t letterCount = 0;
  std::vector<geometry::Contours> letters;
  // A "CIRCLE" graphic that is a true circle, with its centre, and its circle values when
  // they can be read.
  bool trueCircle = false;
  double xc = 0, yc = 0;
  std::optional<CircleData> circle;
  // Why the graphic could not be read; the intake fails with it where it reaches it.
  std::optional<com::Failure> unreadable;
};

// The live contour graphics of a job in pick order, read once.
struct SideContours {
  std::vector<PickedShape> shapes;
  // The first graphic is a curve ("WFW30CURVE", or a "CIRCLE" that is not round): the ends
  // of the borders are moved onto it.
  bool curve = false;
  // Why the first graphic's shape could not be read.
  std::optional<com::Failure> curveUnreadable;
};

// Everything one side computation takes.
struct SideJob {
  AreaParams area;           // checked, in the drawing's units
  enginekit::MillTool tool;  // read once from the tool set
  SideContours contours;     // the picked contours
};

// Reads the live graphics of a contour set: contours and borders by the side-milling
// reader, letters, circles. A graphic whose reading raises keeps its cause instead.
SideContours ReadSideContours(const host::GraphicSet& contours);

// What the engine gets back.
struct SidePlan {
  geometry::Contour path;          // the toolpath, a move list
  geometry::Contours firstPasses;  // the tool-centre limits: the removed-material footprint
};

// The contours the intake made of the picked contours, and the kind of machining it chose
// ("Boss", "Side"; "Pocket" for a letter hole's passes): what one step hands the next.
struct SideWork {
  std::string machiningKind;
  ContourLists lists;
};

// The failure whose message is `messageId` of the component's table, with no cause.
com::Failure Shown(int32_t messageId);
// `cause` shown as the component's text `messageId`.
com::Failure Shown(com::Failure cause, int32_t messageId);

class MillSide;

// The step that turns the passes into the toolpath (spiral and raster links, entries,
// depth levels). Replaceable so that tests and the trajectory builders plug in here.
class TrajectoryBuilder {
 public:
  virtual ~TrajectoryBuilder() = default;
  // The toolpath of the passes of `work` for `area`; a failure whose text, when not
  // empty, is the cause (the planner shows message 117 for it).
  virtual com::Expected<geometry::Contour> MakeTrajectory(const AreaParams& area,
                                                          const SideWork& work) = 0;
};

// The builder the engine runs: the area trajectory over the passes.
std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder();

// A circle builder's chain: its first passes, the spiral and the region it clears (for
// the entry ramp).
struct CircleChain {
  geometry::Contours firstPasses;
  geometry::Contour spiral;
  CircleRegion region;
};

// The side contours and the closed border path of side milling.
struct SideBorderPaths {
  geometry::Contours sideContours;
  geometry::Contour bossOutline;
};

// Circular pockets and bosses, side borders and the removed-material body. Until those
// are built, the default answers "not handled": the circle builder and BuildSideBorders
// fail with "The function cannot be performed.", the rest do nothing and RemovedBodySide
// gives none.
class SideServices {
 public:
  virtual ~SideServices() = default;
  // `circles`: the one or two picked circles' values, none for one that cannot be read.
  // Fails with message 117 when no builder makes a chain.
  virtual com::Expected<CircleChain> Circle_Pocket_Boss(
      const std::string& typeBoundary, double toolDiameter,
      const std::vector<std::optional<CircleData>>& circles, int16_t directionOfCut,
      bool finishExist, double thickFinish, double stepover);
  // The chain's spiral entered and cut at every depth level; fails (message 117) when
  // there is none.
  virtual com::Expected<geometry::Contour> MakeCircleEntry(const AreaParams& area,
                                                           const CircleRegion& region,
                                                           const geometry::Contour& contSpiral);
  // The side contours of the first base contour between the borders and the border path;
  // fails with message 117 (and the cause, when there is one).
  virtual com::Expected<SideBorderPaths> BuildSideBorders(const AreaParams& area,
                                                          const ContourLists& lists);
  // The removed material of `plan` for the job's tool, shown under the operation.
  virtual bool ShowRemovedMaterial(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                                   const SideJob& job, const SidePlan& plan) {
    return false;
  }
  // Gives the part back the material of the old toolpath.
  virtual bool RestorePartBlank(MillSide& engine, jobstore::CAMBlockSet& camBSet) { return false; }
  virtual host::GraphicPtr RemovedBodySide(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                                           const SideJob& job, const SidePlan& plan) {
    return nullptr;
  }
};

// The services a new engine starts with: the circle builders and their entries.
std::shared_ptr<SideServices> MakeSideServices();

// ---- The steps, in the order PlanSide runs them -------------------------------------
// Each takes its inputs and answers its result; a refusal is a failure as above (a
// failure with messageId 0 and no text: nothing to show, nothing to mill).

// The base contours of the picked contours checked, sorted and the ones outside the first
// dropped, with the letters of the texts (outlines islands, holes letter areas).
com::Expected<SideWork> ReadBases(const AreaParams& area, const SideContours& contours);
// ReadBases, then the borders: none or one closed is "Boss", else "Side" with the side
// contours and the border path the services build.
com::Expected<SideWork> ReadContours(const AreaParams& area, const SideContours& contours,
                                     SideServices& services);
// In Boss mode: the outer contour united with the islands grown by the tool radius and
// the finish stock; it replaces the first outer pass.
geometry::Contour PrepareBossOutline(const AreaParams& area, const geometry::Contours& part);
// The offset passes of the work's PartContours level by level; fails with message 116 when
// the tool does not fit, 117 when the passes cannot be merged.
com::Expected<ContourLists> BuildOffsetPasses(const AreaParams& area,
                                              const std::string& machiningKind, ContourLists lists);
// Of the spiral's laps in `part`, those whose swept band holds no material that the other
// laps do not sweep too (a lap cut twice, an outer lap that the laps nearer the part
// already cover), by index of `part`; the finishing laps round the part stay. The dropped
// laps keep their place and kind, so the spiral walks through them; the first passes and
// with them the removed material stay as they were. Empty when nothing is checked.
std::vector<bool> DropRedundantLaps(const AreaParams& area, const std::string& machiningKind,
                                    const geometry::Contours& part);
// The passes inside one enclosed area (a letter hole), the only contour of PartContours;
// fails with message 116 when the tool does not fit.
com::Expected<ContourLists> MakeBossPasses(const AreaParams& area, ContourLists lists);

// The whole side computation of `job`. Fails with the failing step's failure (messageId 0
// when the step has nothing to show); `notices`, when given, gets what the plan met on the
// way without ending it (a letter hole the tool does not fit), failed or not.
com::Expected<SidePlan> PlanSide(const SideJob& job, TrajectoryBuilder& trajectories,
                                 SideServices& services,
                                 std::vector<com::Failure>* notices = nullptr);
// The same with the area trajectories and the circle services of a new engine.
com::Expected<SidePlan> PlanSide(const SideJob& job, std::vector<com::Failure>* notices = nullptr);

}  // namespace sidemill
