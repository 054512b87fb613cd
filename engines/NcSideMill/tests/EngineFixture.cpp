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

std::unique_ptr<SidePlanner> EngineTest::NewPlanner(double toolDiameter, double stepover) {
  return std::make_unique<SidePlanner>(JobOf(toolDiameter, stepover));
}

std::unique_ptr<SidePlanner> EngineTest::NewPlanner(double toolDiameter, double stepover,
                                                    TrajectoryBuilder& trajectories,
                                                    SideServices& services) {
  return std::make_unique<SidePlanner>(JobOf(toolDiameter, stepover), trajectories, services);
}

void EngineTest::ShowFailure(const SidePlanner& planner) {
  if (planner.Failure()) NewEngine()->Tell(*planner.Failure());
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace sidemill::testing
