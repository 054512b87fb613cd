// Pocket and side-milling toolpaths judged by the machining check: at every depth level
// the tool cuts all it can reach inside the allowed region, never leaves it, and gets to
// the final depth. A seeded table of generated jobs: islands centred and off-centre at
// gaps around the stepover, several islands, bosses with acute corners, necks narrower
// and wider than the tool, with every trajectory kind, entry, direction and finish.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <random>

#include "DrawingDefects.h"
#include "GCGenerator.h"
#include "MachiningOracle.h"
#include "OperationProgram.h"
#include "PickedShapes.h"
#include "PocketFixture.h"
#include "PocketValues.h"
#include "Rs274Test.h"
#include "TravelOracle.h"

namespace pocketmill::testing {
namespace {

namespace fs = std::filesystem;
using com::Variant;
using Points = std::vector<std::pair<double, double>>;

// The way from one point of an outline to the next: an arc about (cx, cy) when r > 0,
// else a line.
struct Arc {
  double cx = 0, cy = 0, r = 0;
  bool ccw = true;
};

// A closed outline: a polygon (its edges arcs where `arcs` says so), or a circle when r > 0.
struct Shape {
  Points pts;
  double cx = 0, cy = 0, r = 0;
  std::vector<Arc> arcs = {};  // empty: every edge a line; else one for each edge but the closing one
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
  for (size_t i = 0; i < s.pts.size(); ++i) {
    ring.push_back({s.pts[i].first, s.pts[i].second});
    if (i + 1 >= s.pts.size() || i >= s.arcs.size() || s.arcs[i].r <= 0) continue;
    // The arc's own points between its ends, on the circle.
    const Arc& a = s.arcs[i];
    const double a0 = std::atan2(s.pts[i].second - a.cy, s.pts[i].first - a.cx);
    double sweep = std::atan2(s.pts[i + 1].second - a.cy, s.pts[i + 1].first - a.cx) - a0;
    const double kTurn = 2 * 3.14159265358979;
    if (a.ccw && sweep < 0) sweep += kTurn;
    if (!a.ccw && sweep > 0) sweep -= kTurn;
    for (int k = 1; k < 8; ++k)
      ring.push_back(
          {a.cx + a.r * std::cos(a0 + sweep * k / 8), a.cy + a.r * std::sin(a0 + sweep * k / 8)});
  }
  return ring;
}

// Jobs judged in one test: each takes its own tool position in the drawing's tool set.
struct JobSet {
  std::string name;
  std::vector<Job> jobs;
};

std::ostream& operator<<(std::ostream& os, const JobSet& set) {
  return os << set.name;
}

class PocketJobs : public PocketTest {
 protected:
  host::GraphicPtr Graphic(const Shape& s) {
    if (s.r > 0) return Circle(s.cx, s.cy, s.r);
    if (s.arcs.empty()) return Poly(s.pts);
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(s.pts[0].first, s.pts[0].second);
    for (size_t i = 1; i < s.pts.size(); ++i) {
      // Edges beyond the list are lines, as RingOf takes them.
      const Arc a = i - 1 < s.arcs.size() ? s.arcs[i - 1] : Arc{};
      if (a.r > 0)
        b.ArcTo(s.pts[i].first, s.pts[i].second, a.cx, a.cy, a.ccw);
      else
        b.LineTo(s.pts[i].first, s.pts[i].second);
    }
    b.LineTo(s.pts[0].first, s.pts[0].second).Close();
    return b.Graphic();
  }

  // The block set the job's engine makes of the drawn job with tool `tool`, and that
  // engine; none when the engine refuses the job.
  std::pair<std::shared_ptr<engines::OperationEngine>, jobstore::CAMBlockSetPtr> Operation(
      const Job& j, int32_t tool) {
    AddTool(tool, "Flat End Mill", j.D);
    std::vector<host::GraphicPtr> g{Graphic(j.outline)};
    for (const Shape& s : j.islands) g.push_back(Graphic(s));
    std::shared_ptr<engines::OperationEngine> engine;
    if (j.side)
      engine = sidemill::testing::EngineTest::NewEngine();
    else
      engine = NewEngine();
    const std::pair<const char*, Variant> parameters[] = {
        {"ToolNumber", Variant(tool)},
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
    if (!bs) return {};
    return {engine, bs};
  }

  // The pocket job its engine reads of the drawn job.
  std::optional<PocketJob> ReadPocket(const Job& j, int32_t tool) {
    auto [engine, bs] = Operation(j, tool);
    if (!bs) return std::nullopt;
    auto& e = static_cast<MillPocket&>(*engine);
    e.SetParameters(*bs);
    return e.ReadJob(*bs, "test");
  }

  // What the job's engine reads of the drawn job: the job the planner is given, as text;
  // empty when the engine refuses it.
  std::string ReadJob(const Job& j, int32_t tool) {
    if (!j.side) {
      const auto job = ReadPocket(j, tool);
      return job ? values::DumpJob(*job) : std::string();
    }
    auto [engine, bs] = Operation(j, tool);
    if (!bs) return {};
    auto& e = static_cast<sidemill::MillSide&>(*engine);
    e.SetParameters(*bs);
    std::optional<sidemill::SideJob> job = e.ReadJob(*bs);
    if (!job) return {};
    e.ReadContours(*bs->ContourGraphics(), *job);
    return sidemill::testing::DumpJob(*job);
  }

  // The job's area values: the parameters' defaults with the job's values.
  static PocketArea AreaOf(const Job& j) {
    return values::MetricDefaults(j.D, [&](PocketArea& a) {
      values::SetDepth(a, j.finalZ, j.depth);
      a.stepover = j.step;
      a.trajectory = TrajectoryOf(j.trajectory);
      a.entry = std::string(j.entry) == "Plunge" ? PocketEntry::Plunge : PocketEntry::ZigZag;
      a.direction = std::string(j.direction) == "Conventional" ? CutDirection::Conventional
                                                               : CutDirection::Climb;
      a.finishThickness = j.thick;
      a.finishPass = j.finishPass && j.thick > 0;
      // The side engine's toolpath graphic keeps the arc limit; its planner takes none.
      if (j.side) a.maxArcAngle = 0;
    });
  }
  // The shapes as read: an outline with arc edges is planned from its drawing.
  static values::Shape PocketShape(const Shape& s) {
    EXPECT_TRUE(s.arcs.empty()) << "an outline with arc edges is planned from its drawing";
    if (s.r > 0) return values::Circle(s.cx, s.cy, s.r);
    return values::Poly(s.pts);
  }
  static sidemill::PickedShape SideShape(const Shape& s) {
    EXPECT_TRUE(s.arcs.empty()) << "an outline with arc edges is planned from its drawing";
    if (s.r > 0) return sidemill::testing::Circle(s.cx, s.cy, s.r);
    return sidemill::testing::Outline(s.pts);
  }
  static PocketJob PocketJobOf(const Job& j) {
    std::vector<values::Shape> shapes{PocketShape(j.outline)};
    for (const Shape& s : j.islands) shapes.push_back(PocketShape(s));
    return values::Job(AreaOf(j), shapes);
  }
  static sidemill::SideJob SideJobOf(const Job& j) {
    std::vector<sidemill::PickedShape> shapes{SideShape(j.outline)};
    for (const Shape& s : j.islands) shapes.push_back(SideShape(s));
    sidemill::SideJob job =
        sidemill::testing::JobFor(j.D, j.step, sidemill::testing::Picked(shapes));
    job.area = AreaOf(j);
    return job;
  }
  // The job as its planner is given it, as text.
  static std::string ValueOf(const Job& j) {
    return j.side ? sidemill::testing::DumpJob(SideJobOf(j)) : values::DumpJob(PocketJobOf(j));
  }

  // The planner's toolpath of the job; false when it refuses the job.
  static bool Compute(const Job& j, geometry::Contour& path) {
    if (j.side) {
      auto plan = sidemill::PlanSide(SideJobOf(j));
      if (plan) path = plan->path;
      return plan.HasValue();
    }
    auto plan = PlanPocket(PocketJobOf(j));
    if (plan) path = plan->path;
    return plan.HasValue();
  }
};

class CoverageTest : public PocketJobs, public ::testing::WithParamInterface<JobSet> {};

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
  for (const Job& j : GetParam().jobs) {
    geometry::Contour path;
    if (!Compute(j, path)) {
      ADD_FAILURE() << j << ": no toolpath";
      continue;
    }
    const machining::Verdict v = machining::Judge(machining::MovesOfToolpath(path), OracleJob(j));
    EXPECT_TRUE(v.Clean()) << j << ": " << v.Describe();
  }
}

// The cases users met: a ring left round a centred island, strips beside a boss, and the
// mouth of a narrow neck.
std::vector<JobSet> Reported() {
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
  std::vector<JobSet> sets;
  for (const Job& j : jobs) {
    std::string name;
    for (char c : j.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    sets.push_back({name, {j}});
  }
  return sets;
}

std::string SetName(const ::testing::TestParamInfo<JobSet>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Reported, CoverageTest, ::testing::ValuesIn(Reported()), SetName);

// A 45 x 40 pocket whose top edge is a curve drawn as a spline is, a hundred arcs of
// ever larger radius towards its ends (nearly flat ones beside the corners), milled by a
// 6 mm end mill at a stepover of 3: as a pocket of its line-drawn twin, with a handful of
// passes, not refused as work of millions of moves, and judged by the machining check.
// The pocket's two outlines: the line-drawn twin and the spline-edged one.
std::pair<Shape, Shape> SplineOutlines() {
  constexpr int kArcs = 100;
  constexpr double kW = 45, kH = 40, kRise = 1.5, kPi = 3.14159265358979;
  const auto top = [&](double x) { return kH + kRise * std::sin(kPi * x / kW); };
  Shape curved{{{0, 0}, {kW, 0}}}, lines{{{0, 0}, {kW, 0}}};
  curved.arcs = {Arc{}};  // the bottom edge, then the right one
  for (int i = 0; i <= kArcs; ++i) {
    const double x = kW * (kArcs - i) / kArcs;
    curved.pts.push_back({x, top(x)});
    lines.pts.push_back({x, top(x)});
    if (i == 0) {
      curved.arcs.push_back(Arc{});
      continue;
    }
    // The arc through the two points with the curve's radius at its middle, its centre below.
    const double px = kW * (kArcs - i + 1) / kArcs, mx = (px + x) / 2, k = kPi / kW;
    const double slope = kRise * k * std::cos(k * mx), bend = kRise * k * k * std::sin(k * mx);
    const double radius = std::pow(1 + slope * slope, 1.5) / bend;
    const double cx = (px + x) / 2, cy = (top(px) + top(x)) / 2, dx = x - px, dy = top(x) - top(px);
    const double chord = std::hypot(dx, dy), h = std::sqrt(radius * radius - chord * chord / 4);
    curved.arcs.push_back({cx - dy / chord * h, cy + dx / chord * h, radius, true});
  }
  // The closing edge, from the curve's end down to the start, is a line: the list holds
  // the edges before it.
  return {lines, curved};
}

// The spline-edged pocket, or its twin, for the 6 mm end mill at a stepover of 3.
Job SplineJob(bool curved) {
  const auto [lines, arcs] = SplineOutlines();
  Job j(curved ? "spline" : "twin");
  j.outline = curved ? arcs : lines;
  j.D = 6;
  j.step = 3;
  j.finalZ = -2;
  j.depth = 1;
  return j;
}

// The drawn curve is planned as the engine reads it: its reader joins the arcs that
// continue one another, and the pocket is milled from what it makes of the drawing.
TEST_F(PocketJobs, ASplineEdgedPocketIsMilledAsItsLineDrawnTwin) {
  int32_t tool = 2;
  size_t twinMoves = 0;
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "spline edge" : "line-drawn twin");
    const Job j = SplineJob(curved);
    sink_->Clear();
    const auto job = ReadPocket(j, tool++);
    ASSERT_TRUE(job) << ::testing::PrintToString(Texts());
    const auto plan = PlanPocket(*job);
    ASSERT_TRUE(plan);
    const geometry::Contour& path = plan->path;
    const auto moves = machining::MovesOfToolpath(path);
    const machining::Verdict v = machining::Judge(moves, OracleJob(j));
    EXPECT_TRUE(v.Clean()) << v.Describe();
    if (!curved)
      twinMoves = moves.size();
    else
      EXPECT_LE(moves.size(), 2 * twinMoves) << "the twin makes " << twinMoves;
  }
}

// Jobs of every family, each option drawn from a fixed seed so that a failure comes back
// on every run; the options cycle so that each value of each meets every family.
std::vector<JobSet> Generated() {
  std::mt19937 rng(20261217);
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
  };
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  constexpr int kFamilies = 9, kRounds = 16;
  std::vector<JobSet> sets(kFamilies);
  for (int k = 0; k < kFamilies * kRounds; ++k) {
    const int family = k % kFamilies, round = k / kFamilies;
    Job j("job " + std::to_string(round));
    j.D = round % 3 == 2 ? 10 : 6;
    const double D = j.D;
    // Steps at most the tool radius cannot lose a band; larger ones must mend it.
    j.step = round % 2 == 0 ? uniform(0.3, 0.5) * D : uniform(0.55, 1.0) * D;
    static const char* const kinds[] = {"Spiral", "Horizontal Zig-Zag", "Vertical Zig-Zag"};
    j.trajectory = kinds[(round + family) % 3];
    j.direction = pick(2) ? "Climb Milling" : "Conventional";
    j.entry = pick(2) ? "Plunge" : "Zig-Zag";
    switch ((round + family / 3) % 3) {
      case 1:
        j.thick = 0.5;
        break;
      case 2:
        j.thick = 0.5, j.finishPass = true;
        break;
      default:
        break;
    }
    const int levels = 1 + pick(3);
    j.finalZ = -levels, j.depth = 1;
    auto gap = [&] { return uniform(1.2, 6) * D; };
    switch (family) {
      case 0: {  // a centred square island
        const double g = 1.2 * D + round * uniform(0.5, 0.9) * j.step;
        j.outline = Box(0, 0, 40 + 2 * g, 40 + 2 * g);
        j.islands = {Box(g, g, g + 40, g + 40)};
        break;
      }
      case 1: {  // an island off the centre
        const double x0 = gap(), y0 = gap(), w = uniform(10, 40), h = uniform(10, 40);
        j.outline = Box(0, 0, x0 + w + gap(), y0 + h + gap());
        j.islands = {Box(x0, y0, x0 + w, y0 + h)};
        break;
      }
      case 2: {  // a round island off the centre
        const double r = uniform(5, 20), x = r + gap(), y = r + gap();
        j.outline = Box(0, 0, x + r + gap(), y + r + gap());
        j.islands = {Round(x, y, r)};
        break;
      }
      case 3:    // two islands in a row
      case 4: {  // three
        double x = gap();
        const double h = uniform(10, 30), y0 = gap();
        for (int n = 0; n < family - 1; ++n) {
          const double w = uniform(8, 25);
          j.islands.push_back(pick(2) ? Box(x, y0, x + w, y0 + h)
                                      : Round(x + w / 2, y0 + h / 2, std::min(w, h) / 2));
          x += w + gap();
        }
        j.outline = Box(0, 0, x, y0 + h + gap());
        break;
      }
      case 5: {  // a boss with an acute corner, side milled
        j.side = true;
        const double a = uniform(20, 45) * 3.14159265358979 / 180, L = uniform(30, 60);
        const double x0 = gap(), y0 = gap();
        j.islands = {Shape{{{x0, y0}, {x0 + L, y0}, {x0, y0 + L * std::tan(a)}}}};
        j.outline = Box(0, 0, x0 + L + gap(), y0 + L * std::tan(a) + gap());
        break;
      }
      case 6: {  // two bosses, square and round, side milled
        j.side = true;
        const double y0 = gap(), s = uniform(15, 30), x0 = gap(), x1 = x0 + s + gap();
        const double r = uniform(6, 15);
        j.islands = {Box(x0, y0, x0 + s, y0 + s), Round(x1 + r, y0 + r, r)};
        j.outline = Box(0, 0, x1 + 2 * r + gap(), y0 + std::max(s, 2 * r) + gap());
        break;
      }
      case 8: {  // true circles, for the circle builders and their step rules
        const double c = 60, R2 = uniform(3, 15), R1 = R2 + uniform(1.2, 6) * D;
        if (round % 3 == 0) {
          j.outline = Round(c, c, uniform(0.6, 8) * D);
        } else {
          j.side = round % 3 == 2;
          j.outline = Round(c, c, R1);
          j.islands = {Round(c, c, R2)};
        }
        break;
      }
      default: {  // a neck narrower or wider than the tool off a square pocket
        const double w = uniform(0.6, 2.5) * D, L = uniform(10, 30), W = uniform(30, 60);
        const double y = W / 2;
        j.outline = {{{0, 0},
                      {W, 0},
                      {W, y - w / 2},
                      {W + L, y - w / 2},
                      {W + L, y + w / 2},
                      {W, y + w / 2},
                      {W, W},
                      {0, W}}};
        break;
      }
    }
    static const char* const names[kFamilies] = {
        "centred_island", "island_off_centre", "round_island", "two_islands", "three_islands",
        "acute_boss",     "two_bosses",        "neck",         "circles"};
    sets[family].name = names[family];
    sets[family].jobs.push_back(j);
  }
  return sets;
}

INSTANTIATE_TEST_SUITE_P(Generated, CoverageTest, ::testing::ValuesIn(Generated()), SetName);

// The jobs above are planned as values: each is what its engine reads of the block set it
// makes of the same drawn job, picked contours, area and tool alike.
TEST_F(PocketJobs, EveryJobIsWhatItsEngineReadsOfItsDrawing) {
  std::vector<Job> jobs = {SplineJob(false)};
  for (const auto& sets : {Reported(), Generated()})
    for (const JobSet& set : sets) jobs.insert(jobs.end(), set.jobs.begin(), set.jobs.end());
  int32_t tool = 2;
  for (const Job& j : jobs) {
    SCOPED_TRACE(::testing::PrintToString(j));
    sink_->Clear();
    const std::string read = ReadJob(j, tool++);
    ASSERT_FALSE(read.empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(read, ValueOf(j));
  }
}

// A pocket of convex and concave stretches round two islands, drawn as polylines, with
// every defect below the drawing's accuracy at random vertices of the outline or of an
// island, at sizes from 1e-9 to half the accuracy. Each LINUXCNC program, read back by
// rs274, cuts all the tool can reach of the pocket as drawn without the defect and nothing
// else, travels clear of the material, and goes where the sound pocket's program goes,
// within the accuracy and the program's three decimals.
class HealedCoverageTest : public PocketJobs {
 protected:
  HealedCoverageTest() {
    ncpostgen::RegisterNcPostGen();
    d_->Properties().Set("$LUNITSYS", int16_t{2});
    toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
    part_->SetPropertyByName("MaterialZTop", Variant(0.0));
    store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
    // The program needs no removed-material body, which for these outlines costs seconds:
    // without a blank to cut it from, none is built.
    if (auto g = part_->GetGraphic())
      while (auto blank = g->Graphics().Find("PartBlank")) blank->Delete();
  }
  ~HealedCoverageTest() override {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_, ec);
  }

  // The job's operation made and stored by the engine with tool `tool`, its program written
  // for LINUXCNC and read back; not `available` without the interpreter.
  machining::Rs274Run Program(const Job& j, int32_t tool, const std::string& name) {
    auto t = AddTool(tool, "Flat End Mill", j.D);
    t->SetPropByName("CAM_ToolType", Variant("Mill"));
    t->SetPropByName("Speed", Variant(int32_t{8000}));
    t->SetPropByName("Feed", Variant(400.0));
    std::vector<host::GraphicPtr> g{Graphic(j.outline)};
    for (const Shape& s : j.islands) g.push_back(Graphic(s));
    auto e = NewEngine();
    const std::pair<const char*, Variant> parameters[] = {
        {"ToolNumber", Variant(tool)},
        {"Diameter", Variant(j.D)},
        {"RapidZPlane", Variant(kRapidZ)},
        {"ClearPlaneHeight", Variant(kClearZ)},
        {"MaterialZTop", Variant(0.0)},
        {"FinalZDepth", Variant(j.finalZ)},
        {"CAM_MillDepthOnPass", Variant(j.depth)},
        {"CAM_MillOffsetAmount", Variant(j.step)},
        {"CAM_MillTrajectoryType", Variant(j.trajectory)},
        {"CAM_MillEntryMethod", Variant(j.entry)},
        {"CAM_MillCutDirection", Variant(j.direction)}};
    for (const auto& [key, value] : parameters) EXPECT_TRUE(e->SetParameter(key, value)) << key;
    auto bs = e->CreateBlockSet(*SetOf(g));
    if (!bs) {
      ADD_FAILURE() << j << ": no operation";
      return {};
    }
    sink_->Clear();
    if (!e->DoMillPocket(*bs)) {
      ADD_FAILURE() << j << ": refused " << ::testing::PrintToString(Texts());
      return {};
    }
    fs::create_directories(dir_);
    const auto program =
        machining::RunOperationProgram(store_, bs, "LINUXCNC", dir_ / name, {{tool, j.D}});
    EXPECT_TRUE(program.error.empty()) << j << ": " << program.error;
    EXPECT_TRUE(!program.run.available || program.run.status == 0)
        << j << ": " << program.run.messages;
    return program.run;
  }

  static constexpr double kRapidZ = 10, kClearZ = 2;
  fs::path dir_ = fs::temp_directory_path() / ("kcam-pocketheal-" + std::to_string(::getpid()));
};

TEST_F(HealedCoverageTest, DefectsBelowTheAccuracyCutWhatTheSoundPocketCuts) {
  namespace defects = geometry::testing;
  // The polyline's vertices; the drawing closes it back to its first (a last vertex beside
  // the first gives the closing piece of the gap).
  auto shape = [](const defects::DrawnPolyline& p) {
    Shape s;
    for (const auto& v : p) s.pts.push_back({v.x, v.y});
    if (p.back().x == p.front().x && p.back().y == p.front().y) s.pts.pop_back();
    return s;
  };
  const std::vector<defects::DrawnPolyline> sound = {defects::Flower(160, 50, 40, 34, 3, 4),
                                                     defects::Oval(90, 33, 40, 8),
                                                     defects::Oval(90, 67, 40, 8)};
  Job clean("sound pocket");
  clean.outline = shape(sound[0]);
  clean.islands = {shape(sound[1]), shape(sound[2])};
  clean.finalZ = -2;  // two levels: the entry between them as well as the first one
  machining::Job oracle = OracleJob(clean);
  oracle.gougeTolerance = 1e-3;  // the program's coordinates have three decimals
  oracle.depthTolerance = 1e-4;
  machining::TravelJob travel;
  travel.blocks = {{machining::RectRing(-1e4, -1e4, 1e4, 1e4), 0}};
  travel.operations = {{kRapidZ, kClearZ, 0}};
  travel.tolerance = 2e-3;

  // The sound pocket's programs, entered by plunging and by a zig-zag ramp; each meets the
  // check, or the comparisons below prove nothing.
  int32_t tool = 2;
  std::vector<machining::Move> reference[2];
  for (int entry = 0; entry < 2; ++entry) {
    Job j = clean;
    j.entry = entry == 0 ? "Plunge" : "Zig-Zag";
    const machining::Rs274Run run = Program(j, tool, "sound.ngc");
    KCAM_REQUIRE_RS274(run);
    ASSERT_FALSE(::testing::Test::HasFailure());
    reference[entry] = machining::MovesOfTool(machining::MovesOfCanon(run.canon), tool++);
    const machining::Verdict v = machining::Judge(reference[entry], oracle);
    ASSERT_TRUE(v.Clean()) << j << ": " << v.Describe();
  }

  std::mt19937 rng(1162);
  std::uniform_int_distribution<size_t> which(0, sound.size() - 1);
  std::uniform_real_distribution<double> exponent(-9, std::log10(0.0005)), unit(0, 1);
  for (int round = 0; round < 2; ++round)
    for (defects::Defect defect : defects::kAllDefects) {
      const size_t c = which(rng);
      const size_t k =
          2 + static_cast<size_t>(unit(rng) * static_cast<double>(sound[c].size() - 5));
      const double size = std::pow(10.0, exponent(rng));
      Job j = clean;
      j.name = std::string(defects::DefectName(defect)) + " of " + std::to_string(size) +
               " at vertex " + std::to_string(k) + " of contour " + std::to_string(c);
      j.entry = round == 0 ? "Plunge" : "Zig-Zag";
      (c == 0 ? j.outline : j.islands[c - 1]) =
          shape(defects::WithDefect(sound[c], defect, k, size));
      const machining::Rs274Run run = Program(j, tool, "defect.ngc");
      const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), tool++);
      if (moves.empty()) {
        ADD_FAILURE() << j << ": the program cuts nothing";
        continue;
      }
      const machining::Verdict v = machining::Judge(moves, oracle);
      EXPECT_TRUE(v.Clean()) << j << ": " << v.Describe();
      const auto t = machining::JudgeTravel(machining::TravelOfCanon(run.canon), travel);
      EXPECT_TRUE(t.Clean()) << j << ": " << t.Describe();
      EXPECT_LT(machining::PathGap(moves, reference[round]), 3e-3) << j;
    }
}

}  // namespace
}  // namespace pocketmill::testing
