#pragma once
// An active drawing with the store and the engine registered, a recording message sink,
// a selected part and a tool set; helpers that make engines, tools and block sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "HostBuilders.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace sidemill::testing {

// The planner's steps run one at a time on values, in the order PlanSide runs them: what a
// step answers becomes the input of the next, and a failure is kept for the test to read.
class PlanSteps {
 public:
  // With the area trajectories and the circle services of a new engine, or these.
  explicit PlanSteps(SideJob job);
  PlanSteps(SideJob job, TrajectoryBuilder& trajectories, SideServices& services);

  bool ReadContours(const SideContours& contours);
  void PrepareBossOutline();
  bool BuildOffsetPasses();
  void DropRedundantLaps();
  bool MakeBossPasses();
  // The trajectory builder's toolpath of the lists as they stand.
  bool MakeTrajectory(geometry::Contour& path);
  // PlanSide of the job over `contours`, its toolpath in `path`; on success the lists and
  // the machining kind are those its steps made before the toolpath (the first passes
  // with the letter holes' added).
  bool ComputePath(const SideContours& contours, geometry::Contour& path);
  const std::optional<com::Failure>& Failure() const { return failure_; }

  SideJob job;
  AreaParams& area;
  std::string machiningKind;
  ContourLists lists;

 private:
  bool Take(com::Expected<ContourLists> made);
  std::shared_ptr<TrajectoryBuilder> ownTrajectories_;
  std::shared_ptr<SideServices> ownServices_;
  TrajectoryBuilder* trajectories_;
  SideServices* services_;
  std::optional<com::Failure> failure_;
};

class EngineTest : public testsupport::JobFixture {
 protected:
  EngineTest();

  std::shared_ptr<MillSide> NewEngine();
  // A tool in the job's tool set at that position.
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure = "mm");
  // A block set made by the engine from the graphics, with ToolNumber `toolNumber` and
  // stepover 4.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillSide& engine, const std::vector<host::GraphicPtr>& g,
                                        int32_t toolNumber = 1);
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  // A "TEXT" graphic whose letters are the given point runs (pen up at each run's start).
  host::GraphicPtr AddLetters(
      const std::vector<std::vector<std::vector<std::pair<double, double>>>>& letters);
  // The steps of a job with this tool diameter and stepover, with the builders of a new
  // engine (or these).
  static std::unique_ptr<PlanSteps> NewPlanner(double toolDiameter, double stepover);
  static std::unique_ptr<PlanSteps> NewPlanner(double toolDiameter, double stepover,
                                               TrajectoryBuilder& trajectories,
                                               SideServices& services);
  // Shows what a failure names, as the engine does; nothing without a failure.
  void ShowFailure(const PlanSteps& planner);
  void ShowFailure(const com::Failure& failure);
};

// The texts the checks show.
std::string CheckText(const std::string& message);
inline const char* kCheckTitle = "CAMSideMilling function cannot be performed.";

}  // namespace sidemill::testing
