// The pocket and path milling commands end to end: a scripted run picks an 80 x 50
// rectangle and a circle island of radius 8 (pocket), or the rectangle with a lead-in (path
// milling), finishes and saves; `kcam gcode --control LINUXCNC` writes the program and
// LinuxCNC's interpreter reads it back; the pocket's moves are judged by the machining
// check: inside the rectangle, outside the island, down to the final depth, nothing left.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EntryPoint.h"
#include "KcamRun.h"
#include "Mill.h"
#include "MillingCmd.h"
#include "PocketJob.h"
#include "PocketProgram.h"
#include "RecordingTieServer.h"

// Named: the program compiles this source in one unit with others that have helpers of
// the same names.
namespace kcammillingcommands {

using namespace kcamtest;

inline constexpr double kFinalZ = -4;
inline constexpr double kIslandRadius = 8;

fs::path SavePocket() {
  pocketmillcmd::testing::PocketDriver run;
  host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, 80, 50);
  host::testing::AddCircle(run.drawing->Graphics(), 40, 25, kIslandRadius);
  EXPECT_TRUE(run.host.Run(pocketmillcmd::testing::kPath));
  run.host.Click(host::Point3{0, 25, 0});
  run.host.Click(host::Point3{40 + kIslandRadius, 25, 0});
  run.Set("Depth", com::Variant(kFinalZ));
  run.Set("Depth/Pass", com::Variant(2.0));
  run.Set("CAM_MillOffsetAmount", com::Variant(4.0));
  EXPECT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations(), 1);
  run.host.Escape();
  fs::path path = Scratch() / "pocket-mill.kcd";
  run.drawing->Save(path);
  return path;
}

TEST(KcamPocketMill, ThePocketAroundTheIslandIsClearedAndTheProgramRunsInTheInterpreter) {
  const fs::path drawing = SavePocket();
  ExpectAreaProgramCuts(drawing, {.outline = machining::RectRing(0, 0, 80, 50),
                                  .islands = {machining::CircleRing(40, 25, kIslandRadius)},
                                  .toolDiameter = cmdkit::testing::kOperationToolDiameter,
                                  .finalZ = kFinalZ,
                                  .programName = "pocket-out.ngc"});
}

TEST(KcamPathMill, APathWithALeadInRunsInTheInterpreter) {
  host::testing::RecordingTieServer entryTies(cmdkit::kEntryTieProgId);
  cmdkit::testing::AreaDriver run({"&CAM|&Functions|Path &Milling", millingcmd::kProgId,
                                   profilemill::RegisterNcMilling, millingcmd::RegisterNcMillingCmd},
                                  {});
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  ASSERT_TRUE(run.host.Run("&CAM|&Functions|Path &Milling"));
  run.Set("CAM_ToolSecondFeed", com::Variant(100.0));
  run.Set("Depth", com::Variant(-2.0));
  run.host.Click(host::Point3{-30, 0, 0});
  ASSERT_TRUE(run.Menu("Add LeadIn"));
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations(), 1);
  run.host.Escape();
  const fs::path drawing = Scratch() / "path-mill.kcd";
  run.drawing->Save(drawing);
  const fs::path program = Scratch() / "path-out.ngc";
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run read = machining::RunRs274(program, {{1, cmdkit::testing::kOperationToolDiameter}});
  if (!read.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  EXPECT_EQ(read.status, 0) << read.messages;
  EXPECT_EQ(read.messages.find("rror"), std::string::npos) << read.messages;
}

}  // namespace
