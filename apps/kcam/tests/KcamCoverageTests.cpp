// Area-milling jobs made through the store, written by `kcam gcode --control LINUXCNC`,
// read back by LinuxCNC's interpreter and judged by the machining check: the program cuts
// all the tool can reach, nothing outside the allowed region, down to the final depth.
// The cases are those users met: a ring of material round a centred island, strips beside
// a boss, and the mouth of a neck narrower than the tool left uncut.
#include <gtest/gtest.h>

#include "Application.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using namespace kcamtest;
using Points = std::vector<std::pair<double, double>>;

// Creates the object registered under the prog ID and hands it back as a T, so the registrations
// at the top of SaveCase have to run before the first call.
template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// One parameter set of the suite. The name goes into the names of the drawing and program files,
// so it must be unique and usable in a path. The outline and islands serve twice: drawn as the
// geometry to mill, and turned into the rings the result is judged against.
struct Case {
  std::string name;
  bool side;  // side milling round the islands, else pocket milling
  Points outline;
  std::vector<Points> islands;
  double diameter, stepover;
  const char* trajectory;
};

// GoogleTest prints a parameter through this operator, so a failing case is reported by its name
// instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.name;
}

// Draws the points as a closed polyline. Points must hold at least one entry and must not repeat
// the first at the end, since Close() joins the last back to it.
host::GraphicPtr Polyline(host::Drawing& d, const Points& pts) {
  auto g = d.Graphics().Add("WFW50Polyline");
  g->Vertices().Add(pts[0].first, pts[0].second, 0, false);
  for (size_t i = 1; i < pts.size(); ++i) g->Vertices().Add(pts[i].first, pts[i].second, 0);
  g->Vertices().Close();
  return g;
}

// A millimetre drawing with the part (stock top at Z 0), a LinuxCNC tool set holding the
// case's flat end mill as T1, and the case's operation down to Z -1 in one level.
fs::path SaveCase(const Case& c) {
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);

  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Coverage"));
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(200.0));
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(200.0));
  part->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(-10.0));
  part->SetPropertyByName("MaterialZTop", Variant(0.0));
  // The part that InsertPart returns replaces the local one, and the selection below uses its ID.
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);

  auto tools = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  // Position 1 is the number that ToolNumber, the interpreter's tool table and the MovesOfTool
  // filter all use; they have to change together.
  tool->SetPosition(1);
  tool->SetPropByName("CAM_ToolType", Variant("Mill"));
  tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
  tool->SetPropByName("Diameter", Variant(c.diameter));
  tool->SetPropByName("Measure", Variant("mm"));
  tool->SetPropByName("Speed", Variant(int32_t{8000}));
  tool->SetPropByName("Feed", Variant(400.0));
  tools->AddTool(tool);
  store->AddToolSet(tools);
  store->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));

  // The outline goes in first and the islands after it, and the graphic set built below keeps that
  // order.
  std::vector<host::GraphicPtr> picked{Polyline(*d, c.outline)};
  for (const Points& island : c.islands) picked.push_back(Polyline(*d, island));
  std::shared_ptr<engines::OperationEngine> engine;
  if (c.side)
    engine = Make<sidemill::MillSide>(sidemill::kProgId);
  else
    engine = Make<pocketmill::MillPocket>(pocketmill::kProgId);
  // A rejected parameter is reported by name and the rest are still set. FinalZDepth has to agree
  // with job.finalZ in the test, and one pass of 1.0 from Z 0 reaches it.
  for (const auto& [name, value] : std::vector<std::pair<const char*, Variant>>{
           {"ToolNumber", Variant(int32_t{1})},
           {"Diameter", Variant(c.diameter)},
           {"RapidZPlane", Variant(20.0)},
           {"ClearPlaneHeight", Variant(2.0)},
           {"MaterialZTop", Variant(0.0)},
           {"FinalZDepth", Variant(-1.0)},
           {"CAM_MillDepthOnPass", Variant(1.0)},
           {"CAM_MillFinishThickness", Variant(0.0)},
           {"CAM_MillOffsetAmount", Variant(c.stepover)},
           {"CAM_MillTrajectoryType", Variant(c.trajectory)},
           {"CAM_MillEntryMethod", Variant("Plunge")},
           {"CAM_MillCutDirection", Variant("Climb Milling")}})
    EXPECT_TRUE(engine->SetParameter(name, value)) << name;
  auto set = d->CreateGraphicSet();
  for (const auto& g : picked) set->AddGraphic(g);
  auto bs = engine->CreateBlockSet(*set);
  EXPECT_TRUE(bs);
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  // The casts hold because the same flag chose the engine's class above.
  const bool done = c.side ? static_cast<sidemill::MillSide&>(*engine).DoMillSide(*bs)
                           : static_cast<pocketmill::MillPocket&>(*engine).DoMillPocket(*bs);
  EXPECT_TRUE(done) << c.name;
  EXPECT_TRUE(store->InsertBlockSet(bs));
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));

  fs::path path = Scratch() / (c.name + ".kcd");
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

machining::Ring RingOf(const Points& pts) {
  machining::Ring ring;
  for (const auto& [x, y] : pts) ring.push_back({x, y});
  return ring;
}

// Corners run counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1, with no closing point, as
// Polyline expects.
Points Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

class KcamCoverage : public ::testing::TestWithParam<Case> {};

TEST_P(KcamCoverage, TheProgramCutsAllTheToolCanReach) {
  const Case& c = GetParam();
  const fs::path drawing = SaveCase(c);
  const fs::path program = Scratch() / (c.name + ".ngc");
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, c.diameter}});
  if (!run.available) {
    // With CI set in the environment a missing interpreter fails the test, and FAIL returns before
    // the skip; elsewhere the case is only skipped.
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  machining::Job job;
  job.toolRadius = c.diameter / 2;
  job.finalZ = -1;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  std::vector<machining::Ring> islands;
  for (const Points& island : c.islands) islands.push_back(RingOf(island));
  // The same side flag that picked the engine tells the check which kind of area to expect.
  machining::SetArea(job, RingOf(c.outline), islands, c.side);
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  // Stops here with the interpreter's output if T1 made no moves, so the check never judges an
  // empty path.
  ASSERT_FALSE(moves.empty()) << run.canon;
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_TRUE(v.Clean()) << c.name << ": " << v.Describe();
}

// A 40 x 40 square with a neck 15 long and 5 wide on its right side. The 6 mm tool cannot enter,
// but centred on y = 20 it touches both mouth corners at x = 40 - sqrt(3² - 2.5²) = 38.34, so its
// edge reaches x = 41.34, and that sliver of the mouth has to be cut.
const Points kNeck = {{0, 0},     {40, 0},    {40, 17.5}, {55, 17.5},
                      {55, 22.5}, {40, 22.5}, {40, 40},   {0, 40}};

// The island case leaves a ring 30 wide on every side; the boss leaves strips 40 wide left and
// right and 30 wide below and above. The neck is run in both zig-zag directions.
INSTANTIATE_TEST_SUITE_P(
    Reported, KcamCoverage,
    ::testing::Values(
        Case{"spiral-island", false, Box(0, 0, 100, 100), {Box(30, 30, 70, 70)}, 6, 4, "Spiral"},
        Case{"side-boss", true, Box(0, 0, 150, 120), {Box(40, 30, 110, 90)}, 10, 7, "Spiral"},
        Case{"neck-horizontal", false, kNeck, {}, 6, 4, "Horizontal Zig-Zag"},
        Case{"neck-vertical", false, kNeck, {}, 6, 4, "Vertical Zig-Zag"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, so
      // "spiral-island" becomes "spiral_island". The change is made on a copy, and the file names
      // keep the hyphen.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

}  // namespace
