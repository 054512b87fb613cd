// The side milling command end to end: a scripted run picks a 60 x 40 rectangle and a
// circle of radius 8 inside it, sets the depth, depth per pass and stepover, finishes and
// saves; `kcam gcode --control LINUXCNC` writes the program, LinuxCNC's interpreter reads
// it back, and the machining check judges the moves: the rectangle an open outline, the
// circle an island, no gouge, the final depth reached.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KcamRun.h"
#include "PocketProgram.h"
#include "SideJob.h"

namespace {

using namespace kcamtest;
using sidemillcmd::testing::SideDriver;

inline constexpr double kFinalZ = -4;
inline constexpr double kIslandRadius = 8;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path SaveSideMilling() {
  SideDriver run;
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  host::testing::AddCircle(run.drawing->Graphics(), 0, 0, kIslandRadius);
  EXPECT_TRUE(run.host.Run(sidemillcmd::testing::kPath));
  run.host.Click(host::Point3{-30, 0, 0});
  run.host.Click(host::Point3{kIslandRadius, 0, 0});
  run.Set("Depth", com::Variant(kFinalZ));
  run.Set("Depth/Pass", com::Variant(2.0));
  run.Set("CAM_MillOffsetAmount", com::Variant(4.0));
  EXPECT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations(), 1);
  run.host.Escape();
  auto bs = run.store->GetSelectedBlockSet();
  if (!bs) return {};
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("FinalZDepth").ToDouble(), kFinalZ);
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 4);
  fs::path path = Scratch() / "side-mill.kcd";
  run.drawing->Save(path);
  return path;
}

TEST(KcamSideMill, TheBossAroundTheIslandIsMilledAndTheProgramRunsInTheInterpreter) {
  const fs::path drawing = SaveSideMilling();
  ASSERT_FALSE(drawing.empty());
  const std::string before = ReadText(drawing);
  ExpectAreaProgramCuts(drawing, {.outline = machining::RectRing(-30, -20, 30, 20),
                                  .islands = {machining::CircleRing(0, 0, kIslandRadius)},
                                  .openOutline = true,
                                  .toolDiameter = sidemillcmd::testing::kToolDiameter,
                                  .finalZ = kFinalZ,
                                  .programName = "side-out.ngc",
                                  .clean = false});
  EXPECT_EQ(ReadText(drawing), before) << "writing the program changed the drawing";
}

}  // namespace
