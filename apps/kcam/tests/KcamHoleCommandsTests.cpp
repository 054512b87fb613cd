// The hole and tool-move commands end to end: a scripted run drills three centres, taps
// one of them with G84 at the feed of the tap's pitch, mills an M20 x 1.5 thread in one
// hole and moves the tool over three positions above the part, and saves; `kcam gcode --control LINUXCNC` writes the
// program, LinuxCNC's interpreter reads it back, and the holes of the canonical moves are
// the drilled and tapped ones at their depths, the thread's helices lie on its circle one
// pitch per turn, and the move passes through its positions at the moving plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Drill.h"
#include "DrillingCmd.h"
#include "HoleJob.h"
#include "HoleProgram.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "MillThread.h"
#include "Tap.h"
#include "TappingCmd.h"
#include "ThreadMillCmd.h"
#include "ToolMove.h"
#include "ToolMoveCmd.h"

namespace {

using namespace kcamtest;
using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleTool;
using com::Variant;
using host::Point3;

constexpr double kDrillDepth = -12;
constexpr double kTapDepth = -8;
constexpr double kMovePlane = 5;
constexpr double kThreadDepth = -10, kThreadPitch = 1.5, kThreadDiameter = 20, kThreadMill = 8;
constexpr Point3 kThreadHole{-20, -10, 0};
const Point3 kHoles[] = {{10, 10, 0}, {30, 10, 0}, {50, 25, 0}};
const Point3 kStops[] = {{60, 40, 0}, {80, 40, 0}, {80, 10, 0}};

void RegisterHoleCommands() {
  auto& factory = com::ObjectFactory::Instance();
  drilling::RegisterNcDrilling(factory);
  tapping::RegisterNcTapping(factory);
  toolmove::RegisterNcToolMove(factory);
  threadmill::RegisterNcThreadMill(factory);
  threadmillcmd::RegisterNcThreadMillCmd();
  drillingcmd::RegisterNcDrillingCmd();
  tappingcmd::RegisterNcTappingCmd();
  toolmovecmd::RegisterNcToolMoveCmd();
}

// T1 a 6 mm twist drill, T2 an M8 x 1.25 tap at 200 rpm and 250 mm/min, T3 a 10 mm end
// mill, T4 an 8 mm thread mill of pitch 1.5.
cmdkit::testing::HoleJobOptions Tools() {
  HoleTool tap{.subType = "Tap", .diameter = 8, .speed = 200, .feed = 250};
  tap.extra = {{"CAM_ToolPitch", Variant(1.25)}};
  HoleTool mill{.subType = "Thread Mill", .diameter = kThreadMill};
  mill.extra = {{"CAM_ToolPitchMax", Variant(kThreadPitch)}, {"CAM_ToolPitchMin", Variant(kThreadPitch)}};
  return {.tools = {HoleTool{}, tap, HoleTool{.subType = "Flat End Mill", .diameter = 10}, mill}};
}

void Click(HoleDriver& run, const Point3& at) { run.host.Click(at, host::kButtonLeft, 0, true); }

fs::path SaveHoleJob() {
  HoleDriver run("&CAM|&Functions|&Drilling", drillingcmd::kProgId, RegisterHoleCommands, Tools());
  run.host.Register(tappingcmd::kProgId);
  run.host.Register(toolmovecmd::kProgId);
  run.host.Register(threadmillcmd::kProgId);
  auto tools = run.store->GetToolSet();

  EXPECT_TRUE(run.host.Run("&CAM|&Functions|&Drilling"));
  run.Set("Depth", Variant(kDrillDepth));
  run.Set("CAM_DrillCicle", Variant("G81"));
  for (const auto& at : kHoles) Click(run, at);
  EXPECT_TRUE(run.Choose("Finish"));
  run.host.Escape();

  tools->SelectToolByPosition(2);
  EXPECT_TRUE(run.host.Run("&CAM|&Functions|&Tapping"));
  auto& props = run.host.App().Tools().Find("&CAM|&Functions|&Tapping")->Properties();
  props.Item("Depth")->SetValue(Variant(kTapDepth));
  props.Item("CAM_TapCicle")->SetValue(Variant("G84"));
  Click(run, kHoles[1]);
  EXPECT_TRUE(run.Choose("Finish"));
  run.host.Escape();

  tools->SelectToolByPosition(4);
  EXPECT_TRUE(run.host.Run("&CAM|&Functions|Th&read Milling"));
  auto& thread = run.host.App().Tools().Find("&CAM|&Functions|Th&read Milling")->Properties();
  thread.Item("Depth")->SetValue(Variant(kThreadDepth));
  thread.Item("Clear Z Plane")->SetValue(Variant(0.0));  // the helices climb to the clear plane
  thread.Item("CAM_MillThreadDiameter")->SetValue(Variant(kThreadDiameter));
  thread.Item("CAM_MillThreadPitch")->SetValue(Variant(kThreadPitch));
  thread.Item("CAM_MillThreadDirection")->SetValue(Variant("Internal"));
  Click(run, kThreadHole);
  EXPECT_TRUE(run.Choose("Finish"));
  run.host.Escape();

  tools->SelectToolByPosition(3);
  EXPECT_TRUE(run.host.Run("&CAM|&Functions|Tool Mo&ving"));
  auto& move = run.host.App().Tools().Find("&CAM|&Functions|Tool Mo&ving")->Properties();
  move.Item("Move Z Plane")->SetValue(Variant(kMovePlane));
  for (const auto& at : kStops) Click(run, at);
  EXPECT_TRUE(run.Choose("Finish"));
  run.host.Escape();

  EXPECT_TRUE(run.host.Entries("box").empty()) << ::testing::PrintToString(run.host.Entries("box"));
  EXPECT_EQ(run.Operations(), 4);
  fs::path path = Scratch() / "hole-commands.kcd";
  run.drawing->Save(path);
  return path;
}

TEST(KcamHoleCommands, DrilledTappedAndMovedAsPickedWhenTheInterpreterRunsTheProgram) {
  const fs::path drawing = SaveHoleJob();
  ASSERT_FALSE(drawing.empty());
  const fs::path program = Scratch() / "hole-commands.ngc";
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, 6}, {2, 8}, {3, 10}, {4, kThreadMill}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(run.messages.find("error"), std::string::npos) << run.messages;

  ExpectHoles(run.canon, {{kHoles[0].x, kHoles[0].y, kDrillDepth, 1},
                          {kHoles[1].x, kHoles[1].y, kDrillDepth, 1},
                          {kHoles[2].x, kHoles[2].y, kDrillDepth, 1},
                          {kHoles[1].x, kHoles[1].y, kTapDepth, 2}});
  ExpectInternalThread(run.canon, {.tool = 4, .x = kThreadHole.x, .y = kThreadHole.y, .diameter = kThreadDiameter,
                                   .millDiameter = kThreadMill, .pitch = kThreadPitch, .finalZ = kThreadDepth});
  ExpectMoveThrough(run.canon, 3, kStops, kMovePlane);
}

}  // namespace
