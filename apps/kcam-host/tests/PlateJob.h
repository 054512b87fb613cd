#pragma once
// The DXF plate a new user machines (a 120 x 80 outline, an R5-cornered pocket round an
// island, four holes), its tools, and the judgement of its program: `kcam gcode` of the
// saved drawing for LINUXCNC read back by rs274, the pocket, the outside profile and the
// holes judged by the machining checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Drawing.h"
#include "ExampleJob.h"
#include "HoleProgram.h"
#include "InitializeContour.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "NcJobStore.h"
#include "ProgramJudge.h"
#include "TravelOracle.h"

namespace platejob {

using namespace kcamtest;
using host::Point3;

constexpr double kMill = 6, kDrill = 6, kHoleRadius = 3, kIslandRadius = 6;
constexpr double kPocketDepth = -3, kProfileDepth = -5, kDrillDepth = -8;
const Point3 kHoles[] = {{10, 10, 0}, {110, 10, 0}, {110, 70, 0}, {10, 70, 0}};

// The plate: a 120 x 80 outline, a 60 x 40 pocket with corners of radius 5 round an island
// of radius 6, and four holes of radius 3.
// Numbers at full precision make the arcs' ends meet their lines as drawn; a file written
// with six decimals turns every corner by a little more than its lines do.
inline std::string Num(double v, int digits = 17) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

inline std::string PlateDxf(int digits) {
  const double b = std::tan(3.14159265358979 / 8);  // a quarter circle's bulge
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  auto lw = [&](const std::vector<std::array<double, 3>>& v) {
    s += "0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(v.size()) + "\n70\n1\n";
    for (const auto& p : v)
      s += "10\n" + Num(p[0], digits) + "\n20\n" + Num(p[1], digits) + "\n42\n" + Num(p[2], digits) + "\n";
  };
  lw({{0, 0, 0}, {120, 0, 0}, {120, 80, 0}, {0, 80, 0}});
  lw({{35, 20, 0}, {85, 20, b}, {90, 25, 0}, {90, 55, b}, {85, 60, 0}, {35, 60, b}, {30, 55, 0}, {30, 25, b}});
  auto circle = [&](double x, double y, double r) {
    s += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n40\n" + std::to_string(r) + "\n";
  };
  circle(60, 40, kIslandRadius);
  for (const auto& h : kHoles) circle(h.x, h.y, kHoleRadius);
  return s + "0\nENDSEC\n0\nEOF\n";
}

// T1, a flat end mill, and T2, a twist drill, in the job's tool set; T1 selected.
inline void AddPlateTools(jobstore::NcJobStore& store) {
  using com::Variant;
  auto tools = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  auto tool = [&](int32_t n, const char* subType, double d) {
    examples::AddTool(*tools, n,
                      {{"Name", Variant("T" + std::to_string(n))}, {"ToolNumber", Variant(n)},
                       {"CAM_ToolSubType", Variant(subType)}, {"Diameter", Variant(d)}, {"Measure", Variant("mm")},
                       {"Speed", Variant(1000.0)}, {"Feed", Variant(100.0)}, {"CAM_SpeedFactor", Variant(1.0)},
                       {"CAM_FeedFactor", Variant(1.0)}});
  };
  tool(1, "Flat End Mill", kMill);
  tool(2, "Twist Drill", kDrill);
  store.AddToolSet(tools);
  tools->SelectToolByPosition(1);
}

// The saved drawing's pocket, outside profile and four holes as the interpreter runs them:
// no gouge and no pocket material left, the profile round the outline whole at the tool's
// radius and depth, the holes at the circle centres.
inline void JudgePlateProgram(const fs::path& saved, host::Drawing& drawing, const std::string& name) {
  const fs::path program = Scratch() / (name + ".ngc");
  const Result r = Kcam("gcode " + Quote(saved) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, kMill}, {2, kDrill}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;

  const machining::TravelProgram travel = machining::TravelOfCanon(run.canon);
  ASSERT_EQ(travel.starts.size(), 3u) << run.canon;
  auto movesOf = [&](size_t op) { return hosttest::MovesOfOperation(travel, op); };
  geometry::Contour pocket;
  for (const auto& g : drawing.Graphics().Live())
    if (g->TypeName() == "WFW50Polyline" && g->BoundingBox().min.x > 29 && g->BoundingBox().min.x < 31)
      geometry::InitializeContour().RunInitialize(*g, pocket, 0, 0);
  ASSERT_GT(pocket.NumSegm, 0);
  {
    SCOPED_TRACE("pocket");
    machining::Job job = hosttest::ProgramJob(kMill / 2, kPocketDepth);
    machining::SetArea(job, machining::RingOf(pocket), {machining::CircleRing(60, 40, kIslandRadius)}, false);
    const machining::Verdict v = machining::Judge(movesOf(0), job);
    EXPECT_TRUE(v.Clean()) << v.Describe();
  }
  {
    SCOPED_TRACE("outside profile");
    // The tool runs round the outline whole, never inside it, to its depth.
    machining::Job job = hosttest::ProgramJob(kMill / 2, kProfileDepth);
    machining::SetArea(job, machining::RectRing(-50, -50, 170, 130), {machining::RectRing(0, 0, 120, 80)}, false);
    const machining::Verdict v = machining::Judge(movesOf(1), job);
    EXPECT_FALSE(v.gouge) << v.Describe();
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9, deepest = 0;
    for (const auto& m : movesOf(1)) {
      if (m.rapid) continue;
      xMin = std::min(xMin, m.x1), xMax = std::max(xMax, m.x1);
      yMin = std::min(yMin, m.y1), yMax = std::max(yMax, m.y1);
      deepest = std::min(deepest, m.z1);
    }
    EXPECT_NEAR(xMin, -kMill / 2, 1e-3);
    EXPECT_NEAR(xMax, 120 + kMill / 2, 1e-3);
    EXPECT_NEAR(yMin, -kMill / 2, 1e-3);
    EXPECT_NEAR(yMax, 80 + kMill / 2, 1e-3);
    EXPECT_NEAR(deepest, kProfileDepth, 1e-4);
  }
  std::vector<WantedHole> holes;
  for (const auto& h : kHoles) holes.push_back({h.x, h.y, kDrillDepth, 2});
  ExpectHoles(run.canon, holes);
}

}  // namespace platejob
