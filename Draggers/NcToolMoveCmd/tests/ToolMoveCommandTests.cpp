// The tool-move command under the scripted driver, with the tool-move engine behind a
// recording stand-in: the moving-plane entry, the preview's colour and vertices, Finish
// with its twelve parameters and the next chain, and the tool check on the values as they
// stand at Finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HoleJob.h"
#include "RecordingHoleEngine.h"
#include "ToolMove.h"
#include "ToolMoveCmd.h"
#include "ToolMoveTexts.h"

namespace toolmovecmd {
namespace {

using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleJobOptions;
using cmdkit::testing::RecordingHoleEngine;
using com::Variant;
using host::Point3;

// Drives the tool-move command by menu choices, clicks and property edits, then compares the
// preview, the engine's parameters and the drawing. The driver tests build a MoveRun, which sets
// up the host, the command and the recording engine, and start the command by this path before
// picking from kStops. PreviewColour and FirstFailedMoveCheck are also called directly with tables
// of values. The engine's record is reached through static functions, so a test that reads it
// clears it just before the action it looks at.
constexpr const char* kMovePath = "&CAM|&Functions|Tool Mo&ving";
// The last stop differs from both others, so a next chain started at the wrong stop would show.
const Point3 kStops[] = {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}};

void RegisterToolMoving() {
  toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
  RegisterNcToolMoveCmd();
}

// Members are built in the order they are declared: the driver first, with RegisterToolMoving,
// then the recording engine under kEngineProgId. They go in reverse, so the scoped registration
// ends while the driver still stands. Swapping the two declarations would swap both orders.
struct MoveRun {
  explicit MoveRun(const HoleJobOptions& o = {.tools = {{.subType = "Flat End Mill", .diameter = 10}}})
      : run(kMovePath, kProgId, RegisterToolMoving, o),
        engine(RecordingHoleEngine::Register(kEngineProgId, [] { return std::make_shared<toolmove::ToolMove>(); })) {}
  // The cast is to a reference, so a command of another class throws std::bad_cast rather than
  // giving a null pointer.
  WFToolMoveTool& Command() { return dynamic_cast<WFToolMoveTool&>(*run.Tool().Command()); }
  HoleDriver run;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> engine;
};

// Count may be at most 3, the size of kStops; nothing checks it here.
void Pick(HoleDriver& run, size_t count) {
  for (size_t i = 0; i < count; ++i) run.host.Click(kStops[i], host::kButtonLeft, 0, true);
}

TEST(ToolMoveCommand, TheMovingPlaneEntryOffersRapidThenClear) {
  MoveRun m;
  HoleDriver& run = m.run;
  ASSERT_TRUE(run.host.Run(kMovePath));
  run.Set("RapidZPlane", Variant(30.0));
  // The two heights differ, so "Move Z Plane" tells which plane an entry copied: 30 for rapid, 4
  // for clear.
  run.Set("Clear Z Plane", Variant(4.0));
  auto menu = run.Menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 5u);
  EXPECT_EQ(menu->items[1].caption, "Rapid Plane");
  EXPECT_EQ(menu->items[1].text, "Set Rapid Plane as Moving Plane");
  EXPECT_FALSE(menu->items[1].checked);
  ASSERT_TRUE(run.host.ChooseLocalMenu(1));
  EXPECT_DOUBLE_EQ(run.Number("Move Z Plane"), 30);
  // The menu is fetched again because choosing the entry changes what it offers next: Clear Z
  // Plane, now checked.
  menu = run.Menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[1].caption, "Clear Z Plane");
  EXPECT_EQ(menu->items[1].text, "Set Clear Z Plane as Moving Plane");
  EXPECT_TRUE(menu->items[1].checked);
  ASSERT_TRUE(run.host.ChooseLocalMenu(1));
  EXPECT_DOUBLE_EQ(run.Number("Move Z Plane"), 4);
}

struct ColourCase {
  double move, rapid, top;
  int32_t colour;
};

TEST(ToolMoveCommand, PreviewColourSaysWhereTheMovingPlaneLies) {
  // With rapid 20 and top 0, a plane at 5 lies between them and is cyan, while 0, level with the
  // top, is already red like -3. The second row has the plane at rapid height but below a top of
  // 30 and still expects yellow, so the rapid comparison decides before the top does.
  const ColourCase cases[] = {{20, 20, 0, kPreviewYellow},  {20, 20, 30, kPreviewYellow},
                              {5, 20, 0, kPreviewLightCyan}, {0, 20, 0, kPreviewLightRed},
                              {-3, 20, 0, kPreviewLightRed}};
  for (const auto& c : cases) EXPECT_EQ(PreviewColour(c.move, c.rapid, c.top), c.colour) << c.move;

  // The live preview takes the colour from the properties at the next pointer move.
  MoveRun m;
  HoleDriver& run = m.run;
  ASSERT_TRUE(run.host.Run(kMovePath));
  Pick(run, 1);
  ASSERT_TRUE(m.Command().Preview().Exists());
  EXPECT_EQ(m.Command().Preview().Line()->PenColor(), kPreviewYellow);
  run.Set("Move Z Plane", Variant(-2.0));
  run.host.Move(Point3{10, 10, 0}, 0, true);
  EXPECT_EQ(m.Command().Preview().Line()->PenColor(), kPreviewLightRed);
  // Item 0 is the picked stop; item 1 is the end that follows the pointer.
  const auto end = m.Command().Preview().Line()->Vertices().Item(1);
  EXPECT_NEAR(end->X(), 10, 1e-9);
  EXPECT_NEAR(end->Y(), 10, 1e-9);
}

TEST(ToolMoveCommand, PreviewVerticesFollowPicksAndStepBack) {
  MoveRun m;
  HoleDriver& run = m.run;
  ASSERT_TRUE(run.host.Run(kMovePath));
  const MovePreview& preview = m.Command().Preview();
  // After n picks the preview has n + 1 vertices, the stops and the moving end: the first click
  // gives 2, the third 4.
  for (size_t n = 1; n <= 3; ++n) {
    run.host.Click(kStops[n - 1], host::kButtonLeft, 0, true);
    EXPECT_EQ(preview.VertexCount(), static_cast<int32_t>(n + 1)) << n;
  }
  ASSERT_TRUE(run.Choose("One Step Back"));
  EXPECT_EQ(preview.VertexCount(), 3);
  ASSERT_TRUE(run.Choose("One Step Back"));
  EXPECT_EQ(preview.VertexCount(), 2);
  // Taking back the only stop left removes the whole preview instead of leaving a line with one
  // vertex.
  ASSERT_TRUE(run.Choose("One Step Back"));
  EXPECT_FALSE(preview.Exists());
  EXPECT_EQ(run.Points(), 0);
  // Escape leaves no preview behind.
  Pick(run, 2);
  // The line is held from before Escape, so its state can still be asked for once the command has
  // let go of the preview.
  const auto line = preview.Line();
  run.host.Escape();
  EXPECT_FALSE(line->InDrawing() && !line->Deleted());
  EXPECT_EQ(run.Points(), 0);
}

TEST(ToolMoveCommand, FinishMakesTheMoveAndStartsTheNextChainAtTheLastStop) {
  // A drill cannot mill, but a move above the material top only positions it.
  MoveRun m({.tools = {{.subType = "Twist Drill"}}});
  HoleDriver& run = m.run;
  ASSERT_TRUE(run.host.Run(kMovePath));
  run.Set("Move Z Plane", Variant(10.0));
  Pick(run, 3);
  // Drops whatever was recorded during the start and the picks, so the order compared below is
  // that of Finish alone.
  RecordingHoleEngine::Calls().clear();
  ASSERT_TRUE(run.Choose("Finish"));
  const auto boxes = run.host.Entries("box");
  // The streamed text is evaluated only when the expectation fails, so front() is not reached on
  // an empty list.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::vector<std::string> order = {"ToolNumber", "ClearPlaneHeight", "RapidZPlane", "MaterialZTop",
                                          "FinalZDepth", "CAM_MillEntryMethod", "Speed", "Feed",
                                          "CAM_ToolSecondFeed", "CAM_SpeedFactor", "CAM_FeedFactor",
                                          "CAM_MillZFeedFactor"};
  EXPECT_EQ(RecordingHoleEngine::ParameterNames(), order);
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Tool Moving");
  // The next chain: one position, a copy of the last stop, with a new preview.
  const auto next = m.Command().Centres();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(next[0]->Vertices().Item(0)->X(), kStops[2].x, 1e-9);
  EXPECT_NEAR(next[0]->Vertices().Item(0)->Y(), kStops[2].y, 1e-9);
  EXPECT_TRUE(next[0]->Properties().Get("CAM_BlockSets").IsEmpty());
  EXPECT_EQ(m.Command().Preview().VertexCount(), 2);
  // Three stops picked plus the copy that opens the next chain.
  EXPECT_EQ(run.Points(), 4);
  // Ending now deletes only the copy that no operation uses.
  run.host.Escape();
  EXPECT_EQ(run.Points(), 3);
  EXPECT_EQ(run.Operations(), 1);
}

TEST(ToolMoveCommand, AMovingPlaneLoweredWithoutAPointerMoveStillChecksTheTool) {
  MoveRun m({.tools = {{.subType = "Twist Drill"}}});
  // The drill is acceptable while the plane is at 10, and the last pointer move happens at that
  // height. A tool check that relied on what the pointer move had seen would let Finish through at
  // -3.
  HoleDriver& run = m.run;
  ASSERT_TRUE(run.host.Run(kMovePath));
  run.Set("Move Z Plane", Variant(10.0));
  Pick(run, 2);
  run.host.Move(Point3{5, 5, 0}, 0, true);
  // Edited into the material; no pointer move follows.
  run.Set("Move Z Plane", Variant(-3.0));
  // An equal record afterwards shows that the refused Finish left no undo step.
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Choose("Finish"));
  const auto boxes = run.host.Entries("box");
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "CAM Tool Move Tool: Current Tool - \"Twist Drill\" can't perfom Milling function"),
            boxes.end());
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
}

TEST(ToolMoveCommand, MoveCheckRefusesInItsOrder) {
  // Each failing row names the check that must answer. A speed of 0.0000009 counts as zero, so the
  // comparison has a tolerance. Planes level with the top pass, as the second row shows. With both
  // planes at -1 the rapid one is reported, so it is tested before the clear one; raising rapid to
  // 1 lets the clear plane's text through.
  const std::pair<MoveValues, std::optional<int32_t>> cases[] = {
      {{.rapid = 20, .clear = 2, .top = 0, .speed = 1, .feed = 1, .zFeed = 1}, std::nullopt},
      {{.rapid = 0, .clear = 0, .top = 0, .speed = 1, .feed = 1, .zFeed = 1}, std::nullopt},
      {{.rapid = 20, .clear = 2, .top = 0, .speed = 0.0000009, .feed = 1, .zFeed = 1}, text::kSpeedZero},
      {{.rapid = 20, .clear = 2, .top = 0, .speed = 1, .feed = 1, .zFeed = 0}, text::kZFeedZero},
      {{.rapid = -1, .clear = -1, .top = 0, .speed = 1, .feed = 1, .zFeed = 1}, text::kRapidBelowTop},
      {{.rapid = 1, .clear = -1, .top = 0, .speed = 1, .feed = 1, .zFeed = 1}, text::kClearBelowTop},
  };
  for (const auto& [values, expected] : cases) EXPECT_EQ(FirstFailedMoveCheck(values), expected);
}

}  // namespace
}  // namespace toolmovecmd
