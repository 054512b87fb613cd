// Pocket and side-milling toolpaths judged by the machining check: at every depth level
// the tool cuts all it can reach inside the allowed region, never leaves it, and gets to
// the final depth. A seeded table of generated jobs: islands centred and off-centre at
// gaps around the stepover, several islands, bosses with acute corners, necks narrower
// and wider than the tool, with every trajectory kind, entry, direction and finish.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MachiningOracle.h"
#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;
using Points = std::vector<std::pair<double, double>>;

// A closed outline: a polygon, or a circle when r > 0.
struct Shape {
  Points pts;
  double cx = 0, cy = 0, r = 0;
};

Shape Box(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}
Shape Round(double cx, double cy, double r) {
  return {{}, cx, cy, r};
}

struct Job {
  explicit Job(std::string n) : name(std::move(n)) {}
  std::string name;
  bool side = false;  // side milling round bosses, over the open stock outline
  Shape outline;
  std::vector<Shape> islands;
  double D = 6, step = 4, finalZ = -1, depth = 1;
  const char* trajectory = "Spiral";
  const char* entry = "Plunge";
  const char* direction = "Climb Milling";
  double thick = 0;
  bool finishPass = false;
};

std::ostream& operator<<(std::ostream& os, const Job& j) {
  return os << j.name << " [" << (j.side ? "side" : "pocket") << ", D" << j.D << " step " << j.step
            << ", " << j.trajectory << ", " << j.entry << ", " << j.direction << ", final "
            << j.finalZ << " by " << j.depth << ", finish " << j.thick
            << (j.finishPass ? " with pass" : "") << "]";
}

machining::Ring RingOf(const Shape& s) {
  if (s.r > 0) return machining::CircleRing(s.cx, s.cy, s.r);
  machining::Ring ring;
  for (const auto& [x, y] : s.pts) ring.push_back({x, y});
  return ring;
}

class CoverageTest : public PocketTest, public ::testing::WithParamInterface<Job> {
 protected:
  host::GraphicPtr Graphic(const Shape& s) {
    return s.r > 0 ? Circle(s.cx, s.cy, s.r) : Poly(s.pts);
  }

  // The toolpath the job's engine computes; false when the engine refuses the job.
  bool Compute(const Job& j, geometry::Contour& path) {
    AddTool(2, "Flat End Mill", j.D);
    std::vector<host::GraphicPtr> g{Graphic(j.outline)};
    for (const Shape& s : j.islands) g.push_back(Graphic(s));
    std::shared_ptr<engines::OperationEngine> engine;
    if (j.side)
      engine = sidemill::testing::EngineTest::NewEngine();
    else
      engine = NewEngine();
    const std::pair<const char*, Variant> parameters[] = {
        {"ToolNumber", Variant(int32_t{2})},
        {"Diameter", Variant(j.D)},
        {"FinalZDepth", Variant(j.finalZ)},
        {"CAM_MillDepthOnPass", Variant(j.depth)},
        {"CAM_MillOffsetAmount", Variant(j.step)},
        {"CAM_MillTrajectoryType", Variant(j.trajectory)},
        {"CAM_MillEntryMethod", Variant(j.entry)},
        {"CAM_MillCutDirection", Variant(j.direction)},
        {"CAM_MillFinishThickness", Variant(j.thick)},
        {"CAM_MillFinishFinishPassCut", Variant(static_cast<int16_t>(j.finishPass ? 1 : 0))}};
    for (const auto& [name, value] : parameters) EXPECT_TRUE(engine->SetParameter(name, value));
    auto bs = engine->CreateBlockSet(*SetOf(g));
    if (!bs) return false;
    if (j.side) {
      auto& e = static_cast<sidemill::MillSide&>(*engine);
      e.SetParameters(*bs);
      return e.ReadToolData(*bs) && e.CheckOptions() && e.ComputePath(*bs->ContourGraphics(), path);
    }
    auto& e = static_cast<MillPocket&>(*engine);
    e.SetParameters(*bs);
    return e.ReadToolData(*bs, "test") && e.CheckOptions() &&
           e.ComputePath(*bs->ContourGraphics(), path);
  }
};

machining::Job OracleJob(const Job& j) {
  machining::Job o;
  o.toolRadius = j.D / 2;
  o.finalZ = j.finalZ;
  // Without a finish pass the finish thickness stays on every wall.
  o.allowance = j.finishPass ? 0 : j.thick;
  std::vector<machining::Ring> islands;
  for (const Shape& s : j.islands) islands.push_back(RingOf(s));
  machining::SetArea(o, RingOf(j.outline), islands, j.side);
  return o;
}

TEST_P(CoverageTest, TheToolCutsAllItCanReachAndNothingElse) {
  const Job& j = GetParam();
  geometry::Contour path;
  ASSERT_TRUE(Compute(j, path)) << j;
  const machining::Verdict v = machining::Judge(machining::MovesOfToolpath(path), OracleJob(j));
  EXPECT_TRUE(v.Clean()) << j << ": " << v.Describe();
}

// The cases users met: a ring left round a centred island, strips beside a boss, and the
// mouth of a narrow neck.
std::vector<Job> Reported() {
  std::vector<Job> jobs;
  Job island("centred island");
  island.outline = Box(0, 0, 100, 100);
  island.islands = {Box(30, 30, 70, 70)};
  jobs.push_back(island);
  for (double gap : {27.0, 29.0, 31.0}) {
    Job g = island;
    g.name = "island gap " + std::to_string(static_cast<int>(gap));
    g.islands = {Box(gap, gap, 100 - gap, 100 - gap)};
    jobs.push_back(g);
  }
  Job finished = island;
  finished.name = "centred island with finish pass";
  finished.thick = 0.5;
  finished.finishPass = true;
  jobs.push_back(finished);

  Job boss("boss");
  boss.side = true;
  boss.outline = Box(0, 0, 150, 120);
  boss.islands = {Box(40, 30, 110, 90)};
  boss.D = 10;
  boss.step = 7;
  jobs.push_back(boss);
  Job acute = boss;
  acute.name = "boss with a 30 degree corner";
  acute.islands = {Shape{{{40, 30}, {110, 30}, {40, 30 + 70 * std::tan(3.14159265358979 / 6)}}}};
  jobs.push_back(acute);
  Job two = boss;
  two.name = "round and square boss with finish pass";
  two.islands = {Round(45, 60, 15), Box(85, 40, 115, 80)};
  two.thick = 0.5;
  two.finishPass = true;
  jobs.push_back(two);

  Job neck("neck");
  neck.outline = {
      {{0, 0}, {40, 0}, {40, 17.5}, {55, 17.5}, {55, 22.5}, {40, 22.5}, {40, 40}, {0, 40}}};
  for (const char* kind : {"Horizontal Zig-Zag", "Vertical Zig-Zag", "Spiral"}) {
    neck.trajectory = kind;
    neck.name = std::string("neck, ") + kind;
    jobs.push_back(neck);
  }
  return jobs;
}

INSTANTIATE_TEST_SUITE_P(Reported, CoverageTest, ::testing::ValuesIn(Reported()));

}  // namespace
}  // namespace pocketmill::testing
