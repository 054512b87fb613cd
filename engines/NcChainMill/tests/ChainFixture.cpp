/*
 * Supplies the contours, builder states and test drawing that the chain milling tests work on.
 * Chain and Rect make a contour, State makes the settings, and Build runs the path builder on both
 * and hands back what it wrote. ChainEngineTest goes through the engine instead: its constructor
 * registers the classes, opens a job and adds the tool at position 1, which MakeBlockSet and
 * UseLinuxCnc rely on. Toolpath reads the finished path back from a block set's graphic.
 */
#include "ChainFixture.h"

#include <cmath>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "EngineJob.h"
#include "EngineKit.h"
#include "GCGenerator.h"
#include "HostBuilders.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Solids.h"

namespace chainmill::testing {

using com::Variant;

geometry::Contour Chain(const Points& pts) {
  geometry::Contour c;
  // Starts at 1 and looks back, so an empty list or a single point gives a contour with no
  // segments.
  for (size_t i = 1; i < pts.size(); ++i) {
    geometry::Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg = {pts[i - 1].first, pts[i - 1].second, 0};
    s.xyEnd = {pts[i].first, pts[i].second, 0};
    double a = 0;
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, a);
    // A line has the same direction at both ends, so its angle goes in twice.
    s.Alp = {a, a, 0};
    c.AddSegment(s);
  }
  return c;
}

geometry::Contour Rect(double x0, double y0, double x1, double y1) {
  // Counter-clockwise from the lower left corner when x0 < x1 and y0 < y1; the repeated first
  // point closes it.
  return Chain({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

ChainMillState State(std::vector<double> levels, const std::string& side, double offset,
                     const std::string& entry) {
  ChainMillState s;
  s.ToolDiameter = 10;
  s.RapidZPlane = 5;
  s.ClearPlaneHeight = 1;
  s.MaterialZTop = 0;
  // Must be read before the move below empties the list. The list needs at least one level, the
  // deepest last: {-4, -8} gives -8.
  s.FinalZDepth = levels.back();
  s.ZLevels = std::move(levels);
  s.OffsetDirection = side;
  s.OffsetAmount = offset;
  s.EntryKind = entry;
  return s;
}

Built Build(const geometry::Contour& c, ChainMillState state) {
  Built b;
  b.contour = c;
  b.state = std::move(state);
  // The builder works on b's own members, so tests can see what the run changed in the state and
  // contour as well as the path.
  MakeCAMOperation op(b.state, b.passes);
  bool makeOffset = false;
  b.ok = op.RunMakeOperation(b.contour, makeOffset, b.traj);
  return b;
}

ChainEngineTest::ChainEngineTest() {
  jobstore::RegisterNcJobStore();
  RegisterNcChainMill(com::ObjectFactory::Instance());
  // Fills the fixture's members; AddTool below puts its tool into the toolSet_ set here.
  std::tie(app_, d_, store_, toolSet_, part_) = testsupport::NewMillJob();
  AddTool(1, "Flat End Mill", 10.0);
}

void ChainEngineTest::AddBlank() {
  solids::Register();
  solids::RegisterBoolean3D();
  // A failed ASSERT leaves only this function, so the calling test still runs on.
  ASSERT_TRUE(part_->GetGraphic());
  testsupport::ReplaceBlock(*part_, {-100, -100, 100, 100, 20});
}

// Returns -1, which no real volume can be, when the blank is absent or its volume cannot be worked
// out. The untouched box gives 200 x 200 x 20 = 800000.
double ChainEngineTest::BlankVolume() const {
  auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
  if (!blank) return -1;
  return solids::Volume(*blank).value_or(-1);
}

std::shared_ptr<MillChain> ChainEngineTest::NewEngine() {
  auto e = com::ObjectFactory::Instance().CreateAs<MillChain>(kProgId);
  // The same three planes as State() sets; depths, side and tool are left to the test.
  e->SetParameter("RapidZPlane", Variant(5.0));
  e->SetParameter("ClearPlaneHeight", Variant(1.0));
  e->SetParameter("MaterialZTop", Variant(0.0));
  return e;
}

jobstore::CAMToolPtr ChainEngineTest::AddTool(int32_t position, const char* subType,
                                              double diameter, const char* measure) {
  auto tool =
      com::ObjectFactory::Instance().CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  tool->SetPropByName("Name", Variant(std::string("T") + std::to_string(position)));
  tool->SetPropByName("CAM_ToolSubType", Variant(subType));
  tool->SetPropByName("Diameter", Variant(diameter));
  tool->SetPropByName("Measure", Variant(measure));
  toolSet_->AddTool(tool);
  return toolSet_->GetToolByPosition(position);
}

std::shared_ptr<host::GraphicSet> ChainEngineTest::SetOf(
    const std::vector<host::GraphicPtr>& graphics) {
  auto set = d_->CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

host::GraphicPtr ChainEngineTest::Polyline(const Points& pts) {
  host::testing::PolylineBuilder b(d_->Graphics());
  // The first point only places the pen, so the list must not be empty.
  b.MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
  return b.Graphic();
}

jobstore::CAMBlockSetPtr ChainEngineTest::MakeBlockSet(MillChain& engine,
                                                       const host::GraphicPtr& chain) {
  engine.SetParameter("ToolNumber", Variant(int32_t{1}));
  auto set = SetOf({chain});
  auto bs = engine.CreateBlockSet(*set);
  // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
  // caller still receives the null pointer.
  EXPECT_TRUE(bs);
  return bs;
}

void ChainEngineTest::UseLinuxCnc() {
  ncpostgen::RegisterNcPostGen();
  d_->Properties().Set("$LUNITSYS", int16_t{2});
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  auto tool = toolSet_->GetToolByPosition(1);
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("Speed", Variant(int32_t{8000}));
  tool->SetPropByName("Feed", Variant(400.0));
  // These are properties of the part only; the solid that AddBlank makes is separate and 20 thick,
  // not 10.
  part_->SetPropertyByName("CAM_PartBlankBodyLength", Variant(200.0));
  part_->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(200.0));
  part_->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(-10.0));
  part_->SetPropertyByName("MaterialZTop", Variant(0.0));
  store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
}

geometry::Contour ChainEngineTest::Toolpath(jobstore::CAMBlockSet& bs) {
  geometry::Contour path;
  auto g = bs.GetGraphic();
  // With no graphic or no trajectory the result is an empty contour and no failure; only a
  // trajectory that cannot be read fails the test.
  auto t = g ? g->Graphics().Find("Trajectory") : nullptr;
  if (t) {
    EXPECT_TRUE(enginekit::ReadTrajectoryGraphic(*t, path));
  }
  return path;
}

std::string CheckText(const std::string& message) {
  return message + "\r\n\r\nPlease, check parameters.";
}

}  // namespace chainmill::testing
