/*
 * Builds the job that the hole tests share and gives them short helpers for filling it and reading
 * it back. The constructor registers the engines and creates the drawing, store, tool set and
 * part; a test then adds tools and points and runs an engine on them. The blank's volume and the
 * child counts show what that engine did to the part.
 */
#include "HoleFixture.h"

#include "Boolean3D.h"
#include "Drill.h"
#include "EngineJob.h"
#include "HostBuilders.h"
#include "NcJobStoreRegistration.h"
#include "Solids.h"

namespace holetest {

using com::Variant;

HoleTest::HoleTest() {
  // gtest builds a new fixture object for each test, so these registrations run repeatedly in one
  // process.
  solids::Register();
  solids::RegisterBoolean3D();
  jobstore::RegisterNcJobStore();
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob({0, 0, 100, 50, 30});
}

jobstore::CAMToolPtr HoleTest::AddTool(int32_t position, const char* subType, double diameter,
                                       const char* measure, double angle) {
  return testsupport::AddTool(*toolSet_, position,
                              {{"Name", Variant(std::string("T") + std::to_string(position))},
                               {"CAM_ToolSubType", Variant(subType)},
                               {"Diameter", Variant(diameter)},
                               {"Measure", Variant(measure)},
                               {"Angle", Variant(angle)}});
}

host::GraphicPtr HoleTest::Point(double x, double y) {
  return d_->Graphics().AddPoint(x, y, 0);
}

std::shared_ptr<host::GraphicSet> HoleTest::SetOf(const std::vector<host::GraphicPtr>& graphics) {
  return testsupport::SetOf(*d_, graphics);
}

std::shared_ptr<host::GraphicSet> HoleTest::Points(
    const std::vector<std::pair<double, double>>& xy) {
  std::vector<host::GraphicPtr> g;
  for (const auto& [x, y] : xy) g.push_back(Point(x, y));
  return SetOf(g);
}

host::GraphicPtr HoleTest::Blank() const {
  return part_->GetGraphic()->Graphics().Find("PartBlank");
}

double HoleTest::BlankVolume() const {
  auto blank = Blank();
  // A missing blank and a volume that cannot be computed both give -1, which no real volume
  // equals.
  return blank ? solids::Volume(*blank).value_or(-1) : -1;
}

int HoleTest::Children(const host::GraphicPtr& g, const std::string& name) {
  int n = 0;
  // Counts direct children only; grandchildren are not searched.
  for (const auto& c : g->Graphics().Live()) n += c->Name() == name;
  return n;
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace holetest
