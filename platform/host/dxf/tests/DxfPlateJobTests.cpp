// End to end: a plate drawn in a CAD program (four lines, two holes, a rounded boss) is
// imported with kcam import; the four lines are joined as the contour commands join
// them; a job made through the store mills round the boss and pockets both holes; and
// kcam gcode writes a LinuxCNC program that the rs274 interpreter runs without error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "Application.h"
#include "CAMContours.h"
#include "DxfTestSupport.h"
#include "KcamRun.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "Nurbs.h"
#include "ObjectFactory.h"
#include "RunProgram.h"
#include "ScopedConfigDir.h"
#include "Settings.h"

namespace {

using com::Variant;
using namespace kcamtest;
using dxftest::Fixture;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

void SetAll(jobstore::CAMPart& p, const std::vector<std::pair<const char*, Variant>>& values) {
  for (const auto& [name, value] : values) p.SetPropertyByName(name, value);
}

void AddPartAndTools(jobstore::NcJobStore& store) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  SetAll(*part, {{"CAM_PartName", Variant("Plate")},
                 {"CAM_PartBlankBodyLength", Variant(100.0)},
                 {"CAM_PartBlankBodyWidth", Variant(80.0)},
                 {"CAM_PartBlankBodyHeight", Variant(-20.0)},
                 {"MaterialZTop", Variant(0.0)},
                 {"ClearPlaneHeight", Variant(2.0)},
                 {"RapidZPlane", Variant(20.0)}});
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  for (auto [number, diameter] : {std::pair{1, 10.0}, std::pair{2, 6.0}}) {
    auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(number);
    tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
    tool->SetPropByName("Diameter", Variant(diameter));
    tool->SetPropByName("Measure", Variant("mm"));
    tool->SetPropByName("Speed", Variant(int32_t{6000}));
    tool->SetPropByName("Feed", Variant(500.0));
    ts->AddTool(tool);
  }
  store.AddToolSet(ts);
}

// An area-milling operation of a tool on the contours, as the host command makes it.
template <class Engine>
void AddOperation(jobstore::NcJobStore& store, host::Drawing& d, const char* progId,
                  const std::vector<host::GraphicPtr>& contours, int32_t tool, double diameter,
                  const char* boundary, bool (Engine::*run)(jobstore::CAMBlockSet&)) {
  auto engine = Create<Engine>(progId);
  const std::vector<std::pair<const char*, Variant>> parameters{
      {"ToolNumber", Variant(tool)},
      {"Diameter", Variant(diameter)},
      {"RapidZPlane", Variant(20.0)},
      {"ClearPlaneHeight", Variant(2.0)},
      {"MaterialZTop", Variant(0.0)},
      {"FinalZDepth", Variant(-4.0)},
      {"Speed", Variant(6000.0)},
      {"Feed", Variant(500.0)},
      {"CAM_MillDepthOnPass", Variant(2.0)},
      {"CAM_MillOffsetAmount", Variant(diameter * 0.4)},
      {"CAM_ToolSecondFeed", Variant(150.0)},
      {"CAM_MillTrajectoryType", Variant("Spiral")},
      {"CAM_MillEntryMethod", Variant("Plunge")},
      {"CAM_MillBoundaryType", Variant(boundary)}};
  for (const auto& [name, value] : parameters)
    ASSERT_TRUE(engine->SetParameter(name, value)) << name;
  auto set = d.CreateGraphicSet();
  for (const auto& g : contours) set->AddGraphic(g);
  auto bs = engine->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  bs->SetPropertyByName("ToolNumber", Variant(tool));
  ASSERT_TRUE(((*engine).*run)(*bs)) << boundary;
  ASSERT_TRUE(store.InsertBlockSet(bs));
}

// Distance of (x, y) from the boss: 60 x 40 about (50, 40) with corners of radius 5
// (negative inside).
double BossDistance(double x, double y) {
  double qx = std::fabs(x - 50) - 25, qy = std::fabs(y - 40) - 15;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 5;
}

// The least distance from a shape (`distance`, negative inside) of the tool centre on the
// cutting moves (below Z 0) of tool T1 in a program, lines and arcs sampled every 0.05 mm.
double LeastClearance(const std::string& program, double (*distance)(double, double)) {
  double x = 0, y = 0, z = 100, least = 1e9;
  bool t1 = false;
  std::istringstream in(program);
  std::string line;
  auto word = [&](char c, double& v) {
    size_t at = line.find(c);
    if (at == std::string::npos) return false;
    v = std::atof(line.c_str() + at + 1);
    return true;
  };
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('('));  // comments name no coordinates
    if (line.find("M06") != std::string::npos) t1 = line.find("T1 ") != std::string::npos;
    double nx = x, ny = y, nz = z, i = 0, j = 0;
    word('X', nx), word('Y', ny), word('Z', nz);
    bool arc = line.find("G02") != std::string::npos || line.find("G03") != std::string::npos;
    if (t1 && std::min(z, nz) < 0) {
      double cx = x + (word('I', i) ? i : 0), cy = y + (word('J', j) ? j : 0);
      double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ny - cy, nx - cx),
             r = std::hypot(x - cx, y - cy);
      double sweep = a1 - a0;
      if (line.find("G03") != std::string::npos && sweep <= 0) sweep += 2 * dxftest::kPi;
      if (line.find("G02") != std::string::npos && sweep >= 0) sweep -= 2 * dxftest::kPi;
      double length = arc ? std::fabs(sweep) * r : std::hypot(nx - x, ny - y);
      int n = 1 + static_cast<int>(length / 0.05);
      for (int k = 0; k <= n; ++k) {
        double f = static_cast<double>(k) / n;
        double px = arc ? cx + r * std::cos(a0 + f * sweep) : x + f * (nx - x);
        double py = arc ? cy + r * std::sin(a0 + f * sweep) : y + f * (ny - y);
        least = std::min(least, distance(px, py));
      }
    }
    x = nx, y = ny, z = nz;
  }
  return least;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program runs in LinuxCNC's interpreter without an error, changing tools as often
// as told, to its end.
void ExpectRunsInTheInterpreter(const fs::path& ngc, size_t toolChanges) {
  if (!testrun::OnPath("rs274")) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  fs::path dir = Scratch() / "rs274-dxf";
  fs::create_directories(dir);
  files::WriteFileAtomic(dir / "tools.tbl", "T1 P1 D10 ;flat end mill\nT2 P2 D6 ;flat end mill\n");
  const testrun::Result rs274 =
      testrun::RunRs274(dir, {"-g", "-t", "tools.tbl", ngc.string(), "canon.txt"});
  std::string messages = rs274.out + rs274.err;
  EXPECT_EQ(rs274.status, 0) << messages;
  EXPECT_EQ(messages.find("rror"), std::string::npos) << messages;
  std::string canon = files::ReadFile(dir / "canon.txt");
  EXPECT_EQ(Count(canon, "CHANGE_TOOL("), toolChanges) << canon;
  EXPECT_NE(canon.find("PROGRAM_END"), std::string::npos);
}

// The plate's four lines meet at four corners: "Auto Add Constraints" binds each corner
// once, unless the setting is off or the import is told to leave them out.
TEST(DxfPlateJob, ImportBindsTheTouchingEndsAsTheSettingSays) {
  struct Case {
    const char* name;
    std::optional<uint32_t> setting;  // none: never saved
    const char* flags;
    const char* constraints;
  };
  const Case cases[] = {
      {"by default", std::nullopt, "", "Constraints: 4\n"},
      {"setting on", 1, "", "Constraints: 4\n"},
      {"setting off", 0, "", "Constraints: 0\n"},
      {"--no-constraints", 1, " --no-constraints", "Constraints: 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings::ScopedConfigDir config;
    if (c.setting) settings::SetDword("Software\\Kelvor\\CAM\\Host", "AutoAddConstraints", *c.setting);
    fs::path kcd = Scratch() / "dxf-plate-bound.kcd";
    Result r = Kcam("import " + Quote(Fixture("plate.dxf")) + " -o " + Quote(kcd) + c.flags);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Kcam("info " + Quote(kcd));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.constraints), std::string::npos) << r.out;
  }
}

TEST(DxfPlateJob, ImportedContoursMachineAndTheProgramRunsInTheInterpreter) {
  fs::path kcd = Scratch() / "dxf-plate.kcd";
  Result r = Kcam("import " + Quote(Fixture("plate.dxf")) + " -o " + Quote(kcd));
  ASSERT_EQ(r.status, 0) << r.err;

  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(kcd);
  ASSERT_EQ(d->Properties().Get("LinearUnitName").ToString(), "mm");
  // The file's order: four lines, two holes, the boss.
  std::vector<host::GraphicPtr> g;
  for (int32_t id = 1; id <= 7; ++id) g.push_back(d->GraphicByID(id));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(g[static_cast<size_t>(i)]->Layer(), "Outline");
  ASSERT_EQ(g[4]->TypeName(), "CIRCLE");
  ASSERT_EQ(g[5]->TypeName(), "CIRCLE");
  ASSERT_TRUE(g[6]->Closed());

  // The four lines joined into the stock outline.
  auto outline = d->Graphics().Add("WFW50Polyline");
  outline->Vertices().Add(0, 0, 0, false);
  outline->Vertices().Add(1, 0, 0);
  outline->SetProperty("IDsJoinContour", "1 2 3 4");
  ASSERT_TRUE(geometry::CAMContours().UpdateJoinContour(outline));
  auto joined = dxftest::Segments(*outline);
  EXPECT_EQ(joined.size(), 4u);
  EXPECT_NEAR(std::fabs(dxftest::NetArea(joined)), 8000, 1e-9);
  // The boss: 60 x 40 with corners of radius 5.
  EXPECT_NEAR(dxftest::NetArea(dxftest::Segments(*g[6])), 60 * 40 - (4 - dxftest::kPi) * 25,
              1e-9 * 2400);

  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  AddPartAndTools(*store);
  AddOperation<sidemill::MillSide>(*store, *d, sidemill::kProgId, {outline, g[6]}, 1, 10.0, "Side",
                                   &sidemill::MillSide::DoMillSide);
  for (size_t hole : {4u, 5u})
    AddOperation<pocketmill::MillPocket>(*store, *d, pocketmill::kProgId, {g[hole]}, 2, 6.0,
                                         "Pocket", &pocketmill::MillPocket::DoMillPocket);
  d->Save(kcd);

  fs::path ngc = Scratch() / "dxf-plate.ngc";
  r = Kcam("gcode " + Quote(kcd) + " --control LINUXCNC -o " + Quote(ngc));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string program = files::ReadFile(ngc);
  EXPECT_EQ(Count(program, "M06"), 2u) << program;
  // Round the imported boss (its bulges as arcs), no cutting move of the D10 tool comes
  // nearer to it than the tool radius, and the finish pass runs along it.
  double clearance = LeastClearance(program, BossDistance);
  EXPECT_GE(clearance, 5 - 1e-3);
  EXPECT_LE(clearance, 5 + 1e-2);
  // Each hole (radius 4, tool radius 3) is pocketed by a circle of radius 1 about its centre.
  EXPECT_NE(program.find("G03 X9. Y10. Z-4. I-1. J0."), std::string::npos) << program;
  EXPECT_NE(program.find("G03 X89. Y70. Z-4. I-1. J0."), std::string::npos) << program;

  ExpectRunsInTheInterpreter(ngc, 2);
}

// A boss drawn as a spline, a rational circle of radius 15 about (50, 40), is read as arcs
// fitted to it within the drawing's accuracy: milled round, no cutting move of the D10
// tool comes nearer to the circle than the tool radius, and the finish pass runs along it.
TEST(DxfPlateJob, SplineBossIsMilledRoundWithinTheAccuracy) {
  std::ostringstream t;
  t.precision(17);
  t << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  const double corners[][2] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 4];
    t << "0\nLINE\n8\nOutline\n10\n" << a[0] << "\n20\n" << a[1] << "\n30\n0\n11\n" << b[0]
      << "\n21\n" << b[1] << "\n31\n0\n";
  }
  const double h = std::sqrt(0.5);
  const double ring[][3] = {{15, 0, 1}, {15, 15, h},  {0, 15, 1},  {-15, 15, h}, {-15, 0, 1},
                            {-15, -15, h}, {0, -15, 1}, {15, -15, h}, {15, 0, 1}};
  t << "0\nSPLINE\n8\n0\n70\n13\n71\n2\n72\n12\n73\n9\n74\n0\n";
  for (double k : {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}) t << "40\n" << k << "\n";
  for (const auto& p : ring)
    t << "10\n" << 50 + p[0] << "\n20\n" << 40 + p[1] << "\n30\n0\n41\n" << p[2] << "\n";
  t << "0\nENDSEC\n0\nEOF\n";
  fs::path dxf = Scratch() / "dxf-spline-plate.dxf";
  files::WriteFileAtomic(dxf, t.str());
  fs::path kcd = Scratch() / "dxf-spline-plate.kcd";
  Result r = Kcam("import " + Quote(dxf) + " -o " + Quote(kcd));
  ASSERT_EQ(r.status, 0) << r.err;

  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  auto d = host::Application::Instance()->OpenDrawing(kcd);
  auto boss = d->GraphicByID(5);
  ASSERT_EQ(boss->TypeName(), "WFW30CURVE");
  ASSERT_TRUE(host::SplineNurbs(*boss));
  EXPECT_LE(dxftest::Segments(*boss, true).size(), 8u);
  auto outline = d->Graphics().Add("WFW50Polyline");
  outline->Vertices().Add(0, 0, 0, false);
  outline->Vertices().Add(1, 0, 0);
  outline->SetProperty("IDsJoinContour", "1 2 3 4");
  ASSERT_TRUE(geometry::CAMContours().UpdateJoinContour(outline));

  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  AddPartAndTools(*store);
  AddOperation<sidemill::MillSide>(*store, *d, sidemill::kProgId, {outline, boss}, 1, 10.0, "Side",
                                   &sidemill::MillSide::DoMillSide);
  d->Save(kcd);
  fs::path ngc = Scratch() / "dxf-spline-plate.ngc";
  r = Kcam("gcode " + Quote(kcd) + " --control LINUXCNC -o " + Quote(ngc));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string program = files::ReadFile(ngc);
  double clearance = LeastClearance(program, [](double x, double y) {
    return std::hypot(x - 50, y - 40) - 15;
  });
  EXPECT_GE(clearance, 5 - 1e-3);
  EXPECT_LE(clearance, 5 + 1e-2);
  ExpectRunsInTheInterpreter(ngc, 1);
}

}  // namespace
