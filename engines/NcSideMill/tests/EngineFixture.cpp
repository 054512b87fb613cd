#include "EngineFixture.h"

#include "EngineJob.h"
#include "NcJobStoreRegistration.h"

namespace sidemill::testing {

using com::Variant;

EngineTest::EngineTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcSideMill(com::ObjectFactory::Instance());
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob();
  AddTool(1, "Flat End Mill", 10.0);
}

std::shared_ptr<MillSide> EngineTest::NewEngine() {
  return com::ObjectFactory::Instance().CreateAs<MillSide>(kProgId);
}

jobstore::CAMToolPtr EngineTest::AddTool(int32_t position, const char* subType, double diameter,
                                         const char* measure) {
  return testsupport::AddSizedTool(*toolSet_, position, subType, diameter, measure);
}

std::shared_ptr<host::GraphicSet> EngineTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  return testsupport::SetOf(*d_, graphics);
}

host::GraphicPtr EngineTest::AddLetters(
    const std::vector<std::vector<std::vector<std::pair<double, double>>>>& letters) {
  auto t = host::testing::AddText(d_->Graphics(), "x", 0, 0, 10);
  for (const auto& runs : letters) {
    auto child = t->Graphics().Add(11);
    for (const auto& run : runs)
      for (size_t i = 0; i < run.size(); ++i)
        child->Vertices().Add(run[i].first, run[i].second, 0, i != 0);
  }
  return t;
}

jobstore::CAMBlockSetPtr EngineTest::MakeBlockSet(MillSide& engine,
                                                  const std::vector<host::GraphicPtr>& g,
                                                  int32_t toolNumber) {
  engine.SetParameter("ToolNumber", Variant(toolNumber));
  // A stepover the fixture's tool (diameter 10) can make.
  engine.SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  auto set = SetOf(g);
  auto bs = engine.CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  return bs;
}

namespace {

SideJob JobOf(double toolDiameter, double stepover) {
  SideJob job;
  job.area.toolDiameter = toolDiameter;
  job.area.stepover = stepover;
  job.area.trajectory = TrajectoryKind::Spiral;
  return job;
}

}  // namespace

std::unique_ptr<PlanSteps> EngineTest::NewPlanner(double toolDiameter, double stepover) {
  return std::make_unique<PlanSteps>(JobOf(toolDiameter, stepover));
}

std::unique_ptr<PlanSteps> EngineTest::NewPlanner(double toolDiameter, double stepover,
                                                  TrajectoryBuilder& trajectories,
                                                  SideServices& services) {
  return std::make_unique<PlanSteps>(JobOf(toolDiameter, stepover), trajectories, services);
}

void EngineTest::ShowFailure(const PlanSteps& planner) {
  if (planner.Failure()) ShowFailure(*planner.Failure());
}

void EngineTest::ShowFailure(const com::Failure& failure) {
  NewEngine()->Tell(failure);
}

PlanSteps::PlanSteps(SideJob j)
    : job(std::move(j)),
      area(job.area),
      ownTrajectories_(MakeAreaTrajectoryBuilder()),
      ownServices_(MakeSideServices()),
      trajectories_(ownTrajectories_.get()),
      services_(ownServices_.get()) {}

PlanSteps::PlanSteps(SideJob j, TrajectoryBuilder& trajectories, SideServices& services)
    : job(std::move(j)), area(job.area), trajectories_(&trajectories), services_(&services) {}

bool PlanSteps::ReadContours(const SideContours& contours) {
  auto work = sidemill::ReadContours(area, contours, *services_);
  if (!work) {
    failure_ = work.Error();
    return false;
  }
  machiningKind = work->machiningKind;
  lists = work->lists;
  return true;
}

void PlanSteps::PrepareBossOutline() {
  lists.BossOutline = sidemill::PrepareBossOutline(area, lists.PartContours);
}

bool PlanSteps::Take(com::Expected<ContourLists> made) {
  if (!made) {
    failure_ = made.Error();
    return false;
  }
  lists = std::move(made).Value();
  return true;
}

bool PlanSteps::BuildOffsetPasses() {
  return Take(sidemill::BuildOffsetPasses(area, machiningKind, lists));
}

void PlanSteps::DropRedundantLaps() {
  lists.DroppedLaps = sidemill::DropRedundantLaps(area, machiningKind, lists.PartContours);
}

bool PlanSteps::MakeBossPasses() {
  return Take(sidemill::MakeBossPasses(area, lists));
}

bool PlanSteps::MakeTrajectory(geometry::Contour& path) {
  auto made = trajectories_->MakeTrajectory(area, SideWork{machiningKind, lists});
  if (!made) {
    failure_ = made.Error();
    path = geometry::Contour();
    return false;
  }
  path = std::move(made).Value();
  return true;
}

bool PlanSteps::ComputePath(const SideContours& contours, geometry::Contour& path) {
  job.contours = contours;
  auto plan = PlanSide(job, *trajectories_, *services_);
  if (!plan) {
    failure_ = plan.Error();
    path = geometry::Contour();
    return false;
  }
  path = plan->path;
  // The steps again, for the lists they made on the way.
  if (ReadContours(contours)) {
    if (machiningKind == "Boss") PrepareBossOutline();
    if (BuildOffsetPasses()) DropRedundantLaps();
  }
  lists.PassContours = plan->firstPasses;
  failure_.reset();
  return true;
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace sidemill::testing
