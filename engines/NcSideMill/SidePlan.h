#pragma once
// The side-milling planner: a typed job, its picked contours read into values, in; a
// toolpath and its first passes out.
//
// The engine object (MillSide) reads the job once from the block set and its contour
// graphics (ReadSideContours, the loose borders rebuilt on the way), calls PlanSide,
// shows the failure it answers and commits the toolpath. A computation's working values
// and contour lists live in a SidePlanner made for that computation alone: two plans never
// see each other's values. A step that fails records a com::Failure whose messageId is the
// component's text the engine shows (0: nothing is shown) and whose text, when not empty,
// is the cause the operation answers; no step shows anything itself.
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

class SidePlanner;
class MillSide;

// The step that turns the passes into the toolpath (spiral and raster links, entries,
// depth levels). Replaceable so that tests and the trajectory builders plug in here.
class TrajectoryBuilder {
 public:
  virtual ~TrajectoryBuilder() = default;
  // Fills `path` from the planner's lists and values; false on failure.
  virtual bool MakeTrajectory(SidePlanner& plan, geometry::Contour& path) = 0;
};

// The builder the engine runs: it takes the planner's passes and values, builds the area
// trajectory and gives the boss outline back.
std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder();

// Circular pockets and bosses, side borders and the removed-material body. Until those
// are built, the default answers "not handled": the circle builder and BuildSideBorders
// fail with "The function cannot be performed.", the rest do nothing and RemovedBodySide
// gives none. A builder that answers false has recorded its own failure on the planner.
class SideServices {
 public:
  virtual ~SideServices() = default;
  // `circles`: the one or two picked circles' values, none for one that cannot be read.
  virtual bool Circle_Pocket_Boss(SidePlanner& plan, const std::string& typeBoundary,
                                  double toolDiameter,
                                  const std::vector<std::optional<CircleData>>& circles,
                                  int16_t directionOfCut, bool finishExist, double thickFinish,
                                  geometry::Contours& contsFirst, geometry::Contour& contSpiral);
  virtual bool MakeCircleEntry(SidePlanner& plan, const geometry::Contour& contSpiral,
                               geometry::Contour& path) {
    return false;
  }
  virtual bool BuildSideBorders(SidePlanner& plan);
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

// The working state of one computation: the job's values (the trajectory and the machining
// kind as the steps change them on the way), the contour lists and the failure. Made for
// one plan and dropped with it.
class SidePlanner {
 public:
  SidePlanner(const SideJob& job, TrajectoryBuilder& trajectories, SideServices& services);
  // With the area trajectories and the circle services of a new engine.
  explicit SidePlanner(const SideJob& job);

  AreaParams area;
  enginekit::MillTool tool;
  std::string machiningKind;  // "Boss", "Side" or "Pocket": the intake decides
  ContourLists lists;
  // The region the circle builder's chain clears, for its entry ramp.
  CircleRegion circleRegion;
  // What went wrong on the way without ending the plan (a letter hole the tool does not
  // fit), in the order it happened: shown before the plan's own answer.
  std::vector<com::Failure> notices;

  // The steps, in the order ComputePath runs them.
  // Reads the contours, builds the passes and has the toolpath made; false (with a
  // failure) when any step fails or nothing is cut.
  bool ComputePath(const SideContours& contours, geometry::Contour& path);
  // Fills PartContours (and the border and letter lists) from the picked contours.
  bool ReadContours(const SideContours& contours);
  // The part of ReadContours before the borders: the base contours checked, sorted and
  // the ones outside the first dropped; false (with a failure when there is one to show)
  // when they are refused.
  bool ReadBases(const SideContours& contours);
  // Takes the letters of a "TEXT" graphic: outlines become islands, holes letter areas.
  void ReadTextLetters(const PickedShape& text);
  // In Boss mode: the outer contour united with the islands grown by the tool radius and
  // the finish stock; it replaces the first outer pass.
  void PrepareBossOutline();
  // Builds the offset passes of PartContours level by level; false (with a failure) when
  // the tool does not fit or the passes cannot be merged.
  bool BuildOffsetPasses();
  // Of the spiral's laps, drops those whose swept band holds no material that the other
  // laps do not sweep too (a lap cut twice, an outer lap that the laps nearer the part
  // already cover); the finishing laps round the part stay. The dropped laps keep their
  // place and kind without segments, so the spiral walks through them; the first passes
  // (PassContours) and with them the removed material stay as they were.
  void DropRedundantLaps();
  // The passes inside one enclosed area (a letter hole), the only contour of PartContours;
  // false (with a failure) when the tool does not fit.
  bool MakeBossPasses();

  // The failure of the step that failed; none while every step went well.
  const std::optional<com::Failure>& Failure() const { return failure_; }
  // Records `failure` and answers false.
  bool Fail(com::Failure failure);
  // Records the failure shown as the component's text `messageId`, keeping the cause
  // recorded before it; answers false.
  bool Fail(int32_t messageId);
  // Records the cause of a failure whose text a later step chooses.
  void SetCause(com::Failure cause) { failure_ = std::move(cause); }

  TrajectoryBuilder& Trajectories() { return *trajectories_; }
  SideServices& Services() { return *services_; }

 private:
  bool BuildPassLevels(bool enclosed);

  std::shared_ptr<TrajectoryBuilder> ownTrajectories_;
  std::shared_ptr<SideServices> ownServices_;
  TrajectoryBuilder* trajectories_;
  SideServices* services_;
  std::optional<com::Failure> failure_;
};

// The whole side computation of `job`. Fails with the failing step's failure (messageId 0
// when the step has nothing to show); `notices`, when given, gets what the plan met on the
// way (SidePlanner::notices), failed or not.
com::Expected<SidePlan> PlanSide(const SideJob& job, TrajectoryBuilder& trajectories,
                                 SideServices& services,
                                 std::vector<com::Failure>* notices = nullptr);
// The same with the area trajectories and the circle services of a new engine.
com::Expected<SidePlan> PlanSide(const SideJob& job, std::vector<com::Failure>* notices = nullptr);

}  // namespace sidemill
