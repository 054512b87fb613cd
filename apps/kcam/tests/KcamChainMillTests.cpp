// The chain-offset milling command end to end: a scripted run makes two operations, a
// 60 x 40 rectangle taken by graphic and milled outside, then an open chain of three lines
// walked by chain and milled on its right with a mirrored lead-in; the drawing is saved;
// `kcam gcode --control LINUXCNC` writes the program, LinuxCNC's interpreter reads it back,
// and the band check judges each operation's moves against its chain: never nearer than
// the tool radius, on the chosen side, no rapid in the material, the final depth reached.
#include <gtest/gtest.h>

#include <algorithm>

#include "ChainBand.h"
#include "ChainJob.h"
#include "ContourGeometry.h"
#include "KcamRun.h"
#include "PocketProgram.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcamchainmill {

using namespace kcamtest;
using chainmillcmd::testing::ChainDriver;
using host::Point3;

inline constexpr double kFinalZ = -4;
inline constexpr double kToolRadius = cmdkit::testing::kOperationToolDiameter / 2;
// The two operations lie apart: the rectangle left of this x, the chain right of it.
inline constexpr double kApart = 45;

// A chain of lines through the points.
geometry::Contour Lines(std::initializer_list<std::pair<double, double>> points) {
  geometry::Contour c;
  const std::pair<double, double>* prev = nullptr;
  for (const auto& p : points) {
    if (prev) {
      geometry::Segment s;
      s.SegType = geometry::segtype::kLine;
      s.xyBeg = {prev->first, prev->second, 0};
      s.xyEnd = {p.first, p.second, 0};
      geometry::LineLengthAngle(prev->first, prev->second, p.first, p.second, s.L, s.Alp[0]);
      s.Alp[1] = s.Alp[0];
      c.AddSegment(s);
    }
    prev = &p;
  }
  return c;
}

fs::path SaveChainMilling() {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  host::testing::AddRectangle(g, -30, -20, 30, 20);
  host::testing::AddLine(g, {60, 0}, {80, 0});
  host::testing::AddLine(g, {80, 0}, {80, 20});
  host::testing::AddLine(g, {80, 20}, {100, 20});
  EXPECT_TRUE(run.host.Run(chainmillcmd::testing::kPath));
  run.Set("Depth", com::Variant(kFinalZ));
  run.Set("Depth/Pass", com::Variant(2.0));
  // The rectangle, by graphic, milled outside.
  EXPECT_TRUE(run.Menu("By Chain"));
  run.host.Click(Point3{0, -20, 0});
  run.host.Click(Point3{0, -30, 0});
  EXPECT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), "External");
  // The chain, by chain, milled on the right of its travel with the lead-in on that side.
  EXPECT_TRUE(run.Menu("By Graphic"));
  run.host.Click(Point3{65, 0, 0});
  run.host.Click(Point3{70, -3, 0});
  EXPECT_TRUE(run.Menu("Add LeadIn"));
  EXPECT_TRUE(run.Menu("Mirror LeadIn"));
  EXPECT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), "External");
  EXPECT_EQ(run.Operations().size(), 2u);
  run.host.Escape();
  fs::path path = Scratch() / "chain-mill.kcd";
  run.drawing->Save(path);
  return path;
}

void ExpectBand(const std::vector<machining::Move>& moves, const geometry::Contour& chain, const char* what) {
  machining::BandJob job;
  job.chain = chain;
  job.side = -1;
  job.distance = kToolRadius;
  job.finalZ = kFinalZ;
  // The program's coordinates have three decimals.
  job.tolerance = 1e-3;
  job.depthTolerance = 1e-4;
  const auto v = machining::JudgeBand(moves, job);
  EXPECT_TRUE(v.Clean()) << what << ": " << v.Describe();
}

TEST(KcamChainMill, BothOperationsAreMilledInOrderAndTheProgramRunsInTheInterpreter) {
  const fs::path drawing = SaveChainMilling();
  ASSERT_FALSE(drawing.empty());
  const std::string before = files::ReadFile(drawing);
  std::vector<machining::Move> moves;
  ReadProgramMovesOfT1(drawing, "chain-mill.ngc", cmdkit::testing::kOperationToolDiameter, moves);
  if (moves.empty()) return;
  // The rectangle's moves come first, then the chain's.
  const auto right = [](const machining::Move& m) { return !m.rapid && std::min(m.x0, m.x1) > kApart; };
  const auto split = std::find_if(moves.begin(), moves.end(), right);
  ASSERT_NE(split, moves.end());
  ASSERT_NE(split, moves.begin());
  EXPECT_TRUE(std::none_of(split, moves.end(), [](const machining::Move& m) {
    return !m.rapid && std::max(m.x0, m.x1) < kApart;
  })) << "the rectangle's moves do not all come before the chain's";
  const std::vector<machining::Move> rectangle(moves.begin(), split), chain(split, moves.end());
  ExpectBand(rectangle, Lines({{-30, -20}, {30, -20}, {30, 20}, {-30, 20}, {-30, -20}}), "rectangle");
  ExpectBand(chain, Lines({{60, 0}, {80, 0}, {80, 20}, {100, 20}}), "chain");
  EXPECT_EQ(files::ReadFile(drawing), before) << "writing the program changed the drawing";
}

}  // namespace
