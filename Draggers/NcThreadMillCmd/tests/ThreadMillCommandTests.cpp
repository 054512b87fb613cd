// The thread-milling command under the scripted driver, with the thread-milling engine
// behind a recording stand-in: the fifteen parameters of Finish in their order, a refused
// thread that makes nothing, and the rows a change of units reads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HoleJob.h"
#include "HostBuilders.h"
#include "MillThread.h"
#include "RecordingHoleEngine.h"
#include "ThreadMillCmd.h"

namespace threadmillcmd {
namespace {

using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleJobOptions;
using cmdkit::testing::HoleTool;
using cmdkit::testing::RecordingHoleEngine;
using com::Variant;

// Drives the command through a scripted host: run the menu path, set rows, click a hole centre,
// choose Finish. Each test builds a ThreadRun, which joins the driver to a recording engine
// wrapped round the real one. Results are read from the message boxes, the recorded engine
// parameters, and the drawing's operations and undo state. The recorded calls are reached through
// a static function, so the tests that read them clear them just before Finish.
constexpr const char* kThreadPath = "&CAM|&Functions|Th&read Milling";
constexpr host::Point3 kHoleCentre{10, 10, 0};

void RegisterThreadMilling() {
  threadmill::RegisterNcThreadMill(com::ObjectFactory::Instance());
  RegisterNcThreadMillCmd();
}

// An 8 mm thread mill of one pitch, 1.5 mm.
HoleJobOptions ThreadJob() {
  HoleTool mill{.subType = "Thread Mill", .diameter = 8};
  // Equal largest and smallest pitches make a tool of one pitch, so the pitch SetM20 types must be
  // exactly 1.5 to pass.
  mill.extra = {{"CAM_ToolPitchMax", Variant(1.5)}, {"CAM_ToolPitchMin", Variant(1.5)}};
  return {.tools = {mill}};
}

struct ThreadRun {
  explicit ThreadRun(const HoleJobOptions& o = ThreadJob())
      : run(kThreadPath, kProgId, RegisterThreadMilling, o),
        engine(RecordingHoleEngine::Register(kEngineProgId, [] { return std::make_shared<threadmill::MillThread>(); })) {}
  // Member order matters: the driver is built first and the recording engine registered after it,
  // and on destruction that registration ends before the driver goes.
  HoleDriver run;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> engine;
};

// An internal M20 x 1.5 thread 10 deep.
void SetM20(HoleDriver& run) {
  // The check compares the tool with 20 - 2 x 1.5 x 0.8660 = 17.40: the 8 mm mill of ThreadJob
  // fits, a 19 mm one does not. Depth is negative because the thread runs down from the top.
  run.Set("CAM_MillThreadDiameter", Variant(20.0));
  run.Set("CAM_MillThreadPitch", Variant(1.5));
  run.Set("CAM_MillThreadDirection", Variant("Internal"));
  run.Set("Depth", Variant(-10.0));
}

TEST(ThreadMillCommand, FinishHandsFifteenParametersInOrder) {
  ThreadRun t;
  HoleDriver& run = t.run;
  ASSERT_TRUE(run.host.Run(kThreadPath));
  SetM20(run);
  run.host.Click(kHoleCentre, host::kButtonLeft, 0, true);
  // Drops whatever was recorded earlier, so the names compared below come from this Finish alone.
  RecordingHoleEngine::Calls().clear();
  ASSERT_TRUE(run.Choose("Finish"));
  const auto boxes = run.host.Entries("box");
  // The streamed front() is evaluated only when the expectation fails, that is when there is a
  // box, so an empty list is never dereferenced.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::vector<std::string> order = {
      "ToolNumber", "Diameter", "ClearPlaneHeight", "RapidZPlane", "MaterialZTop", "FinalZDepth", "Speed", "Feed",
      "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_MillThreadDiameter", "CAM_MillThreadHand",
      "CAM_MillThreadDirection", "CAM_MillThreadPitch", "CAM_MillThreadSpindleRotation"};
  // Comparing whole vectors catches a missing, an extra and a swapped parameter alike.
  EXPECT_EQ(RecordingHoleEngine::ParameterNames(), order);
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Thread Milling");
}

// A new thread mill proposes its own pitch (the one Finish takes), and a depth within its
// flutes.
TEST(ThreadMillCommand, ANewThreadMillProposesItsPitchAndADepthWithinItsFlutes) {
  // A fluteLength of 0 means the tool states none, and the proposed depth is then -20; 12 mm of
  // flutes limits it to -12. For a range of pitches the smallest is proposed, so 1 to 2 mm gives
  // 1.
  struct Case {
    const char* what;
    double least, most, fluteLength;
    double pitch, depth;
  } cases[] = {
      {"one pitch, 1.5 mm", 1.5, 1.5, 0, 1.5, -20},
      {"pitches from 1 to 2 mm", 1, 2, 0, 1, -20},
      {"12 mm of flutes", 1.25, 1.25, 12, 1.25, -12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HoleTool mill{.subType = "Thread Mill", .diameter = 8};
    mill.extra = {{"CAM_ToolPitchMax", Variant(c.most)}, {"CAM_ToolPitchMin", Variant(c.least)}};
    if (c.fluteLength > 0) mill.extra.push_back({"Flute_Length", Variant(c.fluteLength)});
    // Each case gets its own driver and tool, so the values proposed for one mill are not carried
    // into the next case.
    ThreadRun t({.tools = {mill}});
    HoleDriver& run = t.run;
    ASSERT_TRUE(run.host.Run(kThreadPath));
    EXPECT_NEAR(run.Number("CAM_MillThreadPitch"), c.pitch, 1e-12);
    EXPECT_NEAR(run.Number("Depth"), c.depth, 1e-9);
    // Accepted as proposed, the thread passes the command's checks.
    run.host.Click(kHoleCentre, host::kButtonLeft, 0, true);
    ASSERT_TRUE(run.Choose("Finish"));
    EXPECT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
    EXPECT_EQ(run.Operations(), 1);
    ASSERT_TRUE(run.Choose("Cancel"));
  }
}

TEST(ThreadMillCommand, ARefusedThreadMakesNothing) {
  // The pitch matches SetM20's 1.5, so the pitch check passes and the refusal comes from the
  // diameter: 19 is above 17.40.
  ThreadRun t({.tools = {{.subType = "Thread Mill",
                          .diameter = 19,
                          .extra = {{"CAM_ToolPitchMax", Variant(1.5)}, {"CAM_ToolPitchMin", Variant(1.5)}}}}});
  HoleDriver& run = t.run;
  ASSERT_TRUE(run.host.Run(kThreadPath));
  SetM20(run);
  run.host.Click(kHoleCentre, host::kButtonLeft, 0, true);
  // Taken after the click, so anything the pick itself adds to the undo list does not count; only
  // Finish is measured.
  const auto undoBefore = run.drawing->LastUndoRecord();
  RecordingHoleEngine::Calls().clear();
  ASSERT_TRUE(run.Choose("Finish"));
  const auto boxes = run.host.Entries("box");
  // This refusal carries the command's own title, text 102, and not the check title 121 that the
  // other thread faults use.
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "CAM Thread Milling: Tool Diameter is very large for milling internal thread. Change Tool."),
            boxes.end());
  EXPECT_TRUE(RecordingHoleEngine::ParameterNames().empty());
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(run.Operations(), 0);
}

// Types two rows that a change of units must reset (pitch and rapid plane) and two that must
// survive it (material top and thread hand), then runs the command again in the other unit system.
TEST(ThreadMillCommand, AChangeOfUnitsReadsTheUnitRowsAgain) {
  ThreadRun t;
  HoleDriver& run = t.run;
  ASSERT_TRUE(run.host.Run(kThreadPath));
  run.Set("Top Of Material", Variant(3.0));
  run.Set("CAM_MillThreadPitch", Variant(1.0));
  run.Set("RapidZPlane", Variant(55.0));
  run.Set("CAM_MillThreadHand", Variant("Left Hand"));
  ASSERT_TRUE(run.Choose("Cancel"));
  // The job's units follow the drawing's.
  run.drawing->Properties().Set("$LUNITSYS", int16_t{1});
  ASSERT_TRUE(run.host.Run(kThreadPath));
  // Only the loss of the typed value is tested, so the test does not depend on which default
  // replaces it.
  EXPECT_NE(run.Number("RapidZPlane"), 55.0);
  EXPECT_NE(run.Number("CAM_MillThreadPitch"), 1.0);
  EXPECT_DOUBLE_EQ(run.Number("Top Of Material"), 3.0) << "the material top is not a unit row here";
  EXPECT_EQ(run.Properties().Item("CAM_MillThreadHand")->Value().ToString(), "Left Hand");
  EXPECT_EQ(run.Properties().Item("CAM_UnitsSystem")->Value().ToI4(), 1);
}

}  // namespace
}  // namespace threadmillcmd
