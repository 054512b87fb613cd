// The machining check itself: it passes a known-good pocket path and catches a path pushed
// into a wall, a path with one pass left out, and a program that stops one level short.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "MachiningOracle.h"

namespace machining {
namespace {

namespace fs = std::filesystem;

struct Rect {
  double x0, y0, x1, y1;
};

// A 40 x 30 pocket, tool radius 3, stepover 4: rectangles at 3, 7 and 11 from the walls
// and the last pass along y 15, each depth level plunged at its start.
std::vector<Rect> PocketPasses(double shift = 0) {
  std::vector<Rect> passes;
  for (double d : {3.0, 7.0, 11.0}) passes.push_back({d - shift, d, 40 - d, 30 - d});
  passes.push_back({15, 15, 25, 15});
  return passes;
}

std::vector<Move> PathOf(const std::vector<Rect>& passes, const std::vector<double>& levels) {
  std::vector<Move> moves;
  double x = 0, y = 0, z = 10;
  auto to = [&](double nx, double ny, double nz, bool rapid) {
    Move m{x, y, z, nx, ny, nz};
    m.rapid = rapid;
    moves.push_back(m);
    x = nx, y = ny, z = nz;
  };
  for (double level : levels)
    for (const Rect& r : passes) {
      to(r.x0, r.y0, 10, true);
      to(r.x0, r.y0, level, false);
      to(r.x1, r.y0, level, false);
      to(r.x1, r.y1, level, false);
      to(r.x0, r.y1, level, false);
      to(r.x0, r.y0, level, false);
      to(r.x0, r.y0, 10, true);
    }
  return moves;
}

Job PocketJob() {
  Job job;
  job.allowed.rings = {RectRing(0, 0, 40, 30)};
  job.toolRadius = 3;
  job.finalZ = -2;
  return job;
}

TEST(MachiningOracle, AKnownGoodPocketPathIsClean) {
  const Verdict v = Judge(PathOf(PocketPasses(), {-1, -2}), PocketJob());
  EXPECT_TRUE(v.Clean()) << v.Describe();
  EXPECT_EQ(v.levels, 2);
}

TEST(MachiningOracle, APathPushedIntoAWallGouges) {
  const Verdict v = Judge(PathOf(PocketPasses(0.05), {-1, -2}), PocketJob());
  EXPECT_TRUE(v.gouge) << v.Describe();
  EXPECT_NEAR(v.gougeDepth, 0.05, 1e-6);
  EXPECT_NEAR(v.gougeAt.x, 2.95, 1e-6);
  EXPECT_FALSE(v.missed) << v.Describe();
}

TEST(MachiningOracle, APathWithOnePassLeftOutMissesMaterial) {
  for (size_t drop = 1; drop < 4; ++drop) {
    std::vector<Rect> passes = PocketPasses();
    passes.erase(passes.begin() + static_cast<std::ptrdiff_t>(drop));
    const Verdict v = Judge(PathOf(passes, {-1, -2}), PocketJob());
    EXPECT_TRUE(v.missed) << "without pass " << drop << ": " << v.Describe();
    EXPECT_FALSE(v.gouge) << v.Describe();
    EXPECT_TRUE(v.depthReached);
  }
}

TEST(MachiningOracle, IslandsAndOpenSides) {
  // The tool may run over the open sides of a stock outline; a boss in the middle is kept.
  Job job;
  job.allowed.rings = {RectRing(-100, -100, 200, 200), RectRing(10, 10, 30, 20)};
  job.material = Region{{RectRing(0, 0, 40, 30)}};
  job.toolRadius = 3;
  job.finalZ = -1;
  std::vector<Rect> passes = {{7, 7, 33, 23}, {3.5, 3.5, 36.5, 26.5}, {0, 0, 40, 30}};
  Verdict v = Judge(PathOf(passes, {-1}), job);
  EXPECT_TRUE(v.Clean()) << v.Describe();
  passes[0] = {7.05, 7, 33, 23};
  v = Judge(PathOf(passes, {-1}), job);
  EXPECT_TRUE(v.gouge) << v.Describe();
  passes = {{7, 7, 33, 23}, {0, 0, 40, 30}};
  v = Judge(PathOf(passes, {-1}), job);
  EXPECT_TRUE(v.missed) << v.Describe();
  EXPECT_FALSE(v.gouge) << v.Describe();
}

TEST(MachiningOracle, ArcsAreSweptAlongTheirWay) {
  // A circular pocket of radius 10 cut by two full circles; the same circles run the wrong
  // way round are the same cut, and the centre left out is missed.
  Job job;
  job.allowed.rings = {CircleRing(0, 0, 10)};
  job.toolRadius = 3;
  job.finalZ = -1;
  for (int rot : {1, -1}) {
    std::vector<Move> moves;
    auto circle = [&](double r) {
      Move plunge{r, 0, 5, r, 0, -1};
      Move m{r, 0, -1, r, 0, -1};
      m.arc = true, m.rot = rot;
      moves.push_back(plunge);
      moves.push_back(m);
    };
    circle(7);
    circle(2);
    Verdict v = Judge(moves, job);
    EXPECT_TRUE(v.Clean()) << v.Describe();
    moves.resize(2);
    v = Judge(moves, job);
    EXPECT_TRUE(v.missed) << v.Describe();
    EXPECT_NEAR(v.missedAt.x, 0, 0.5);
  }
}

// A program read back by the interpreter, each depth level its own block.
std::string Program(int levels) {
  std::string p = "%\nG21 G90 G17\nT1 M06\nS5000 M03\n";
  char line[128];
  for (int k = 1; k <= levels; ++k) {
    p += "G00 Z5.\nG00 X3. Y3.\n";
    std::snprintf(line, sizeof line, "G01 Z%.3f F200.\n", -1.0 * k);
    p += line;
    for (const Rect& r : PocketPasses()) {
      std::snprintf(line, sizeof line,
                    "G01 X%.3f Y%.3f\nG01 X%.3f\nG01 Y%.3f\nG01 X%.3f\nG01 Y%.3f\n", r.x0, r.y0,
                    r.x1, r.y1, r.x0, r.y0);
      p += line;
    }
  }
  // An arc at the last level, through the rs274 ARC_FEED form.
  p += "G03 X15. Y15. I2. J0.\nG00 Z5.\nM05\nM30\n%\n";
  return p;
}

TEST(MachiningOracle, ProgramsReadBackByTheInterpreter) {
  const fs::path dir = fs::path(::testing::TempDir()) / "oracle-program";
  fs::create_directories(dir);
  for (int levels : {2, 1}) {
    const fs::path program = dir / ("pocket" + std::to_string(levels) + ".ngc");
    std::ofstream(program) << Program(levels);
    const Rs274Run run = RunRs274(program, {{1, 6.0}});
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::vector<Move> moves = MovesOfTool(MovesOfCanon(run.canon), 1);
    ASSERT_FALSE(moves.empty()) << run.canon;
    Job job = PocketJob();
    job.gougeTolerance = 1e-3;
    const Verdict v = Judge(moves, job);
    EXPECT_FALSE(v.gouge) << v.Describe();
    EXPECT_FALSE(v.missed) << v.Describe();
    // The program that stops one level short does not reach the final depth.
    EXPECT_EQ(v.depthReached, levels == 2) << v.Describe();
    EXPECT_NEAR(v.deepest, -levels, 1e-9);
  }
}

// How far a program strays from a drawn path: nothing where it goes the same way cut up
// otherwise, or goes on beyond the path's end; the stray distance where it does not.
TEST(MachiningOracle, PathGapMeasuresHowFarAProgramStraysFromTheDrawnPath) {
  auto line = [](double x0, double y0, double z0, double x1, double y1, double z1, bool rapid) {
    Move m{x0, y0, z0, x1, y1, z1};
    m.rapid = rapid;
    return m;
  };
  auto arc = [](double x0, double y0, double x1, double y1, double cx, double cy, int rot,
                double z = 0) {
    Move m{x0, y0, z, x1, y1, z};
    m.arc = true, m.cx = cx, m.cy = cy, m.rot = rot;
    return m;
  };
  // A hole and a half circle: down at rapid, down at feed, up, then across on the arc.
  const std::vector<Move> drawn = {line(0, 0, 5, 0, 0, 1, true), line(0, 0, 1, 0, 0, -4, false),
                                   line(0, 0, -4, 0, 0, 5, true), line(0, 0, 5, 10, 0, 5, true),
                                   arc(10, 0, -10, 0, 0, 0, 1, 5)};
  const struct {
    const char* name;
    std::vector<Move> program;
    double gap;
  } cases[] = {
      {"the same moves", drawn, 0},
      {"cut up otherwise, the rapid run on at feed, and more beyond the end",
       {line(0, 0, 5, 0, 0, 3, true), line(0, 0, 3, 0, 0, 1, true),
        line(0, 0, 1, 0, 0, 0.75, true), line(0, 0, 0.75, 0, 0, -4, false),
        line(0, 0, -4, 0, 0, 5, true), line(0, 0, 5, 0, 0, 5, true), line(0, 0, 5, 10, 0, 5, true),
        arc(10, 0, 0, 10, 0, 0, 1, 5), arc(0, 10, -10, 0, 0, 0, 1, 5),
        line(-10, 0, 5, -10, 0, 50, true)},
       0},
      {"a hole 0.5 short", {line(0, 0, 5, 0, 0, 1, true), line(0, 0, 1, 0, 0, -3.5, false),
                            line(0, 0, -3.5, 0, 0, 5, true), line(0, 0, 5, 10, 0, 5, true),
                            arc(10, 0, -10, 0, 0, 0, 1, 5)},
       0.5},
      {"the arc as its chord", {drawn[0], drawn[1], drawn[2], drawn[3], line(10, 0, 5, -10, 0, 5, false)},
       10},
      {"the arc the other way round", {drawn[0], drawn[1], drawn[2], drawn[3], arc(10, 0, -10, 0, 0, 0, -1, 5)},
       20},
      {"the hole 0.01 aside", {line(0, 0, 5, 0.01, 0, 1, true), line(0.01, 0, 1, 0.01, 0, -4, false),
                               line(0.01, 0, -4, 0, 0, 5, true), drawn[3], drawn[4]},
       0.01},
      // Held at the bottom: the arc's points stand 10 across and 9 above it.
      {"stopping at the hole's bottom", {drawn[0], drawn[1]}, std::sqrt(181.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PathGap(c.program, drawn), c.gap, 1e-6 + 1e-3 * c.gap);
  }
}

}  // namespace
}  // namespace machining
