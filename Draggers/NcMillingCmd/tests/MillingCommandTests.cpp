// The path milling command under the scripted driver on the rectangle (-30, -20)-(30, 20):
// its table and start, the pick with its preview and refusals, the lead entries, Finish
// with its tool and parameter checks, its contour, entry point and one undo step, and the
// ways out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AreaExpectations.h"
#include "EntryPoint.h"
#include "JoinTies.h"
#include "Mill.h"
#include "MillingCmd.h"
#include "Picking.h"
#include "RecordingEngine.h"
#include "RecordingSetup.h"
#include "RecordingTieServer.h"

namespace millingcmd {
namespace {

using cmdkit::testing::AnyLineContains;
using cmdkit::testing::HasLine;
using cmdkit::testing::TopLevel;
using com::Variant;
using host::Point3;

// Written out here and not taken from the command's texts, so a change to text 107 makes the runs
// below fail until it is repeated here.
inline constexpr const char* kMillingPath = "&CAM|&Functions|Path &Milling";
// The middle of the rectangle's left side, away from its corners, so the click falls on a single
// segment.
inline constexpr Point3 kOnRectangle{-30, 0, 0};
// Outside the rectangle, whose corner is (30, 20), so the right click does not land on the
// contour.
inline constexpr Point3 kMenuPoint{38, 28, 0};

// Gives the shared driver the menu path, the command's id and two registrations, since a run needs
// the milling engine as well as the command itself.
class MillingDriver : public cmdkit::testing::AreaDriver {
 public:
  explicit MillingDriver(cmdkit::testing::AreaJobOptions o = {})
      : AreaDriver({kMillingPath, kProgId, profilemill::RegisterNcMilling, RegisterNcMillingCmd}, std::move(o)) {}
  WFMillingTool& Milling() { return CommandAs<WFMillingTool>(); }
  // Finish runs with valid values: a second feed the tool lacks is set.
  void ValidValues() {
    Set("CAM_ToolSecondFeed", Variant(100.0));
    // The depth has to lie below the material top, which is 0 in these jobs; a depth equal to the
    // top is refused, as the failing cases below show.
    Set("Depth", Variant(-2.0));
  }
};

// The ties of the entry points and join graphics, recorded.
struct Ties {
  // The tests declare this before the driver, so the recorders exist before the command can add a
  // tie and are destroyed after the driver.
  host::testing::RecordingTieServer entry{cmdkit::kEntryTieProgId};
  host::testing::RecordingTieServer join{cmdkit::kJoinTieProgId};
};

// Looks for the text anywhere in the status line, so other words around the prompt do not matter.
bool Prompted(MillingDriver& run, const std::string& text) { return run.host.StatusLine().find(text) != std::string::npos; }

TEST(PathMillingStart, TheToolInfoAndTheRowsOfTheFirstRun) {
  // Held in a variable for the whole test, because the recorded setup calls are read after the
  // command has started.
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  MillingDriver run;
  cmdkit::testing::ExpectToolInfo(run.Milling(), kMillingPath, "Path &Milling", 800, "Start Path Milling function", " 1005");
  EXPECT_EQ(run.Milling().Description(), "CAM Milling Tool");
  ASSERT_TRUE(run.host.Run(kMillingPath));
  EXPECT_TRUE(Prompted(run, "Click contour for milling"));
  // Each pair is a row's name and its number. Both are compared, so renumbering a row in the
  // command has to be repeated here.
  cmdkit::testing::ExpectRows(
      run.Properties(),
      {{"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
       {"Speed", -9}, {"Depth/Pass", 230}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15},
       {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243}, {"CAM_MillOffsetAmount", -233},
       {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244}, {"CAM_MillFinishFeed", -235},
       {"CAM_MillFinishSpeed", -236}, {"CAM_MillTrajectoryType", -237}, {"CAM_MillEntryMethod", -238},
       {"CAM_MillCutDirection", -239}, {"CAM_MillFinishPass", -240}, {"CAM_MillBoundaryType", -241},
       {"CAM_MillLineLineFillet", -242}, {"CAM_UnitsSystem", -246}, {"OperationGroupName", -3},
       {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}});
  // The second feed comes from the tool.
  EXPECT_DOUBLE_EQ(run.Properties().Item("CAM_ToolSecondFeed")->Value().ToDouble(), 100);
  cmdkit::testing::ExpectPendingBeforeRunning(run);
  EXPECT_EQ(cmdkit::testing::RecordingSetup::Calls().front(), "DoModelessMillingSetup(tool, true)");
  const auto menu = run.host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 9u);
  // Before a pick only Setup (0) and Cancel (8) can be used; the other entries need a contour to
  // work on.
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(menu->items[i].enabled, i == 0 || i == 8) << i;
  // The entries count from 0, so -1 picks none of them and the menu closes without a command.
  run.host.ChooseLocalMenu(-1);
}

TEST(PathMillingStart, AUnitChangeRereadsTheNineLengthAndFeedRows) {
  MillingDriver run;
  cmdkit::testing::ExpectUnitRefresh(run,
                                     {"RapidZPlane", "Clear Z Plane", "Depth", "Feed", "Depth/Pass",
                                      "CAM_MillFinishThickness", "CAM_MillOffsetAmount", "CAM_ToolSecondFeed",
                                      "CAM_MillFinishFeed"},
                                     {"Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_ToolSecondFeed"});
}

TEST(PathMillingPicks, APickShowsTheArrowAndEnablesTheMenu) {
  MillingDriver run;
  auto rectangle = host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.host.Click(kOnRectangle);
  ASSERT_EQ(run.Milling().Picked(), rectangle);
  EXPECT_TRUE(Prompted(run, "Click Finish or Cancel"));
  auto preview = run.Milling().PathPreview();
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->Graphics().Count(), 2);
  // The same colour value as the pen of a picked join graphic in the constrained-line test.
  EXPECT_EQ(preview->Graphics().Item(0)->GetProperty("BrushColor").ToI4(), 16711935);
  const auto menu = run.host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[3].caption, "Add LeadIn");
  for (size_t i : {1, 2, 3, 5, 7}) EXPECT_TRUE(menu->items[i].enabled) << i;
  // The mirror entries stay off until their lead has been added; a bare pick has nothing to
  // mirror.
  for (size_t i : {4, 6}) EXPECT_FALSE(menu->items[i].enabled) << i;
  run.host.ChooseLocalMenu(-1);
  // A second click while a contour is picked changes nothing.
  host::testing::AddCircle(run.drawing->Graphics(), 0, 0, 5);
  // (5, 0) lies on the new circle of radius 5, so the click does hit a graphic and is ignored only
  // because a contour is already picked.
  run.host.Click(Point3{5, 0, 0});
  EXPECT_EQ(run.Milling().Picked(), rectangle);
}

TEST(PathMillingPicks, RefusedPicksBeepAndAddNothing) {
  struct Case {
    const char* what;
    Point3 (*add)(host::Drawing&);
  } cases[] = {
      {"a text", [](host::Drawing& d) {
         host::testing::AddText(d.Graphics(), "O", -5, -5, 10);
         return Point3{-5, -5, 0};
       }},
      {"a thick circle", [](host::Drawing& d) {
         host::testing::SetThickness(host::testing::AddCircle(d.Graphics(), 0, 0, 5), 1);
         return Point3{5, 0, 0};
       }},
      {"a polyline drawn with width", [](host::Drawing& d) {
         // (0, -10) is the middle of the polyline's first segment, so the refusal comes from the
         // width and not from a missed click.
         host::testing::AddWidthPolyline(d.Graphics(), {{-10, -10}, {10, -10}, {10, 10}});
         return Point3{0, -10, 0};
       }},
      {"nothing", [](host::Drawing&) { return Point3{7, 7, 0}; }},
  };
  for (const auto& c : cases) {
    // A new driver for each case keeps one case's beeps and graphics out of the next.
    MillingDriver run;
    const Point3 at = c.add(*run.drawing);
    ASSERT_TRUE(run.host.Run(kMillingPath));
    // Taken after the start of the command, so the comparison covers what the click alone does to
    // the drawing.
    const std::string before = host::testing::Snapshot(*run.drawing);
    run.host.Click(at);
    EXPECT_FALSE(run.Milling().Picked()) << c.what;
    EXPECT_FALSE(run.host.Messages().Beeps().empty()) << c.what;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.what;
  }
}

TEST(PathMillingPicks, OfTwoGraphicsUnderTheClickTheHighestHitIsTaken) {
  MillingDriver run;
  auto first = host::testing::AddLine(run.drawing->Graphics(), {-10, 0}, {10, 0});
  // Both lines cover the same points, so distance from the click cannot decide between them; the
  // one added last is expected.
  auto second = host::testing::AddLine(run.drawing->Graphics(), {-10, 0}, {10, 0});
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.host.Click(Point3{0, 0, 0});
  EXPECT_EQ(run.Milling().Picked(), second);
  (void)first;
}

TEST(PathMillingPicks, AConstrainedLineIsMilledThroughItsJoinGraphic) {
  Ties ties;
  MillingDriver run;
  auto line = host::testing::AddLine(run.drawing->Graphics(), {-10, 0}, {10, 0});
  auto other = host::testing::AddLine(run.drawing->Graphics(), {10, 0}, {10, 10});
  // Ties the end of the first line to the start of the second, both at (10, 0). This constraint is
  // what makes the pick go through a join graphic instead of the line.
  host::testing::Coincide(*run.drawing, line, 1, other, 0);
  // Taken before the command starts, because the join graphic made by the pick must be gone again
  // after Escape.
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.host.Click(Point3{0, 0, 0});
  auto join = run.Milling().Picked();
  ASSERT_TRUE(join);
  EXPECT_NE(join, line);
  // The join graphic records the ids of its sources as text, each followed by a blank; here there
  // is one source, the clicked line.
  EXPECT_EQ(cmdkit::JoinIdsText(*join), std::to_string(line->ID()) + " ");
  EXPECT_EQ(join->PenColor(), 16711935) << "highlighted while picked";
  EXPECT_EQ(ties.join.Count("AddTie"), 1);
  // Back and again: the same join graphic, none made.
  int32_t back = kOneStepBackItem;
  // Steps back by calling the command with the entry's number, without opening the local menu.
  run.Milling().DoLMCommand(back);
  run.host.Click(Point3{0, 0, 0});
  EXPECT_EQ(run.Milling().Picked(), join);
  // The count is still 1, so the second pick found the existing join graphic and did not tie a new
  // one.
  EXPECT_EQ(ties.join.Count("AddTie"), 1);
  const auto menu = run.host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->items[2].enabled) << "no redirect of a joined contour";
  EXPECT_FALSE(menu->items[3].enabled) << "no leads on a joined contour";
  run.host.ChooseLocalMenu(-1);
  run.host.Escape();
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

// A circle or an arc is elliptic when its axis ratio differs from 1 by more than 1e-6: its
// join graphic is then traced as a polyline, else it is a duplicate of the same kind.
TEST(PathMillingPicks, AnEllipticCurveIsJoinedAsATracedPolylineAndTheThresholdIsOneMillionth) {
  struct EllipticCase {
    const char* what;
    host::GraphicPtr (*add)(host::Graphics&);
    Point3 on;
    bool elliptic;
  } cases[] = {
      {"circle of ratio 1.0000005", [](host::Graphics& g) { return host::testing::AddEllipse(g, 0, 0, 10, 0, 1.0000005); },
       {0, 10, 0}, false},
      {"circle of ratio 1.00001", [](host::Graphics& g) { return host::testing::AddEllipse(g, 0, 0, 10, 0, 1.00001); },
       {0, 10, 0}, true},
      {"circular arc", [](host::Graphics& g) { return host::testing::AddArc(g, 0, 0, 10, 0, 1.5); },
       {7.3, 6.8, 0}, false},
      {"elliptic arc of ratio 0.5",
       [](host::Graphics& g) { return host::testing::AddEllipticArc(g, 0, 0, 10, 0, 0.5, 0, 1.5); },
       {7.3, 3.4, 0}, true},
      {"polyline", [](host::Graphics& g) { return host::testing::AddLine(g, {0, 10}, {10, 0}); }, {5, 5, 0}, false},
  };
  for (const auto& c : cases) {
    Ties ties;
    MillingDriver run;
    auto source = c.add(run.drawing->Graphics());
    // Checks the threshold on the source itself: 1.0000005 is off by 5e-7 and counts as a circle,
    // 1.00001 is off by 1e-5 and counts as elliptic.
    EXPECT_EQ(cmdkit::Picking::IsElliptic(*source), c.elliptic) << c.what;
    auto neighbour = host::testing::AddLine(run.drawing->Graphics(), {10, 0}, {20, 0});
    // Vertex 1 is (10, 0) on each: the circle's point, the arc's start, the line's end.
    host::testing::Coincide(*run.drawing, source, 1, neighbour, 0);
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.host.Run(kMillingPath));
    // The points need only be near the curve: (7.3, 6.8) is about 9.98 from the centre of an arc
    // of radius 10. Half its y gives (7.3, 3.4) for the ratio 0.5.
    run.host.Click(c.on);
    auto join = run.Milling().Picked();
    ASSERT_TRUE(join) << c.what;
    ASSERT_NE(join, source) << c.what;
    EXPECT_EQ(cmdkit::JoinIdsText(*join), std::to_string(source->ID()) + " ") << c.what;
    // Shows which way the join was made: a traced curve changes its type to a polyline, while a
    // duplicate keeps the type of its source.
    EXPECT_EQ(join->TypeName(), c.elliptic ? std::string("WFW50Polyline") : source->TypeName()) << c.what;
    // Holds for elliptic sources too, since what is picked then is the traced polyline and not the
    // curve.
    EXPECT_FALSE(cmdkit::Picking::IsElliptic(*join)) << c.what;
    run.host.Escape();
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.what;
  }
}

TEST(PathMillingMenu, LeadEntriesToggleMirrorAndBlockTheRedirect) {
  MillingDriver run;
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.host.Click(kOnRectangle);
  ASSERT_TRUE(run.Menu("Add LeadIn"));
  // Kept beyond the mirroring below, so that the fate of this first preview can be checked.
  auto lead = run.Milling().LeadPreview(true);
  ASSERT_TRUE(lead);
  // A tool of diameter 10 gives 10 * 1.1 / 2 = 5.5.
  EXPECT_NEAR(run.Milling().LeadRadiusNow(), 5.5, 1e-12);
  auto menu = run.host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[3].caption, "Delete LeadIn");
  // Redirect is off while a lead stands, because the lead was built for the present direction and
  // end of the path.
  EXPECT_FALSE(menu->items[2].enabled);
  EXPECT_TRUE(menu->items[4].enabled);
  run.host.ChooseLocalMenu(-1);
  ASSERT_TRUE(run.Menu("Mirror LeadIn"));
  // Mirroring does not change the preview in place: the old graphic leaves the drawing.
  EXPECT_FALSE(lead->InDrawing());
  ASSERT_TRUE(run.Menu("Delete LeadIn"));
  EXPECT_FALSE(run.Milling().LeadPreview(true));
  menu = run.host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[3].caption, "Add LeadIn");
  // Deleting the only lead opens Redirect again.
  EXPECT_TRUE(menu->items[2].enabled);
  run.host.ChooseLocalMenu(-1);
}

TEST(PathMillingFinish, APlainClosedContourGetsARedCopyBeforeItAndAnEntryPoint) {
  Ties ties;
  MillingDriver run;
  auto rectangle = host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  // Taken before the command starts and compared after Undo, so anything the run left behind would
  // show as well.
  const auto beforeRun = TopLevel(*run.drawing);
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.ValidValues();
  run.host.Click(Point3{-30, -20, 0});  // at the rectangle's start: not re-started there
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  // Read after Finish, because the copy inserted before the rectangle moves its index up.
  const int32_t at = rectangle->Index();
  // Guards the lookup of at - 1 below: with index 0 there would be no graphic before the
  // rectangle.
  ASSERT_GT(at, 0);
  auto copy = run.drawing->Graphics().Item(at - 1);
  EXPECT_EQ(copy->TypeName(), rectangle->TypeName());
  EXPECT_EQ(copy->PenColor(), 255);
  EXPECT_DOUBLE_EQ(copy->PenWidth(), 0.02);
  EXPECT_EQ(copy->Layer(), "CAMContours");
  EXPECT_NE(rectangle->PenColor(), 255) << "the picked graphic keeps its pen";
  EXPECT_EQ(ties.entry.Count("AddTie"), 1);
  // Checks the entry point as a graphic in the drawing; the tie count above only shows that it was
  // tied once.
  EXPECT_EQ(run.drawing->Graphics().Query("RegenMethod=CAM.PointEntry")->Count(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Path Milling");
  EXPECT_TRUE(Prompted(run, "Click contour for milling"));
  // The finished contour is released, so the next click can pick another one.
  EXPECT_FALSE(run.Milling().Picked());
  // Ends the run first, so that the Undo below acts on the finished operation alone.
  ASSERT_TRUE(run.Menu("Cancel"));
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  // A single Undo has to remove the operation, the copy and the entry point together; separate
  // steps would leave some of them here.
  EXPECT_EQ(TopLevel(*run.drawing), beforeRun);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.drawing->Graphics().Query("RegenMethod=CAM.PointEntry")->Count(), 1);
}

TEST(PathMillingFinish, WithALeadInThePathStartsWithTheLeadArc) {
  Ties ties;
  MillingDriver run;
  host::testing::AddLine(run.drawing->Graphics(), {-10, 0}, {10, 0});
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.ValidValues();
  run.host.Click(Point3{0, 0, 0});
  ASSERT_TRUE(run.Menu("Add LeadIn"));
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  auto paths = run.drawing->Graphics().Query("Layer=CAMContours")->Live();
  // The lead arc and the line form one graphic, so a second path on the layer would mean that they
  // were made separately.
  ASSERT_EQ(paths.size(), 1u);
  auto& v = paths.front()->Vertices();
  // The lead-in of radius 5.5 starts 5.5 behind and 5.5 left of (-10, 0).
  EXPECT_NEAR(v.Item(0)->X(), -15.5, 1e-9);
  EXPECT_NEAR(v.Item(0)->Y(), 5.5, 1e-9);
  // Without a lead-out the path ends at the line's own end.
  EXPECT_NEAR(v.Item(v.Count() - 1)->X(), 10, 1e-9);
  EXPECT_EQ(ties.entry.Count("AddTie"), 0) << "an open path has no entry point";
}

TEST(PathMillingFinish, FailedChecksShowTheirTextAndMakeNothing) {
  struct Case {
    const char* property;
    Variant value;
    const char* text;  // null: passes
  } cases[] = {
      {"Speed", Variant(0.0), "Speed value must be more than Zero."},
      {"Feed", Variant(0.0), "Feed value must be more than Zero."},
      {"CAM_ToolSecondFeed", Variant(0.0), "Z Feed value must be more than Zero."},
      {"RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"Clear Z Plane", Variant(0.0), nullptr},
      {"Depth", Variant(0.0), "Material Z Top must be more than Depth."},
  };
  // The material top is 0 in each case, so a 0 puts the plane or depth exactly on it. Rapid plane
  // and depth then fail, while the clear plane passes.
  for (const auto& c : cases) {
    Ties ties;
    MillingDriver run;
    host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
    ASSERT_TRUE(run.host.Run(kMillingPath));
    run.ValidValues();
    run.host.Click(kOnRectangle);
    // Set after the valid values, so exactly one value is at fault and its own text must appear.
    run.Set(c.property, c.value);
    // Taken with the contour already picked, so a refused Finish must leave the pick's preview in
    // place as well.
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.Menu("Finish"));
    if (!c.text) {
      EXPECT_EQ(run.Operations(), 1) << c.property;
      continue;
    }
    // The title comes first, then the text of the failed check, an empty line and the common
    // closing line.
    EXPECT_TRUE(HasLine(run.host.Entries("box"), std::string("NcMilling function cannot be performed.: ") + c.text +
                                                     "\r\n\r\nPlease, check parameters."))
        << c.property;
    EXPECT_EQ(run.Operations(), 0) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    // The pick is kept, so the user can correct the value and choose Finish again.
    EXPECT_TRUE(run.Milling().Picked()) << c.property;
  }
}

TEST(PathMillingFinish, ARefusedToolCreatesNothing) {
  Ties ties;
  MillingDriver run;
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  ASSERT_TRUE(run.host.Run(kMillingPath));
  run.ValidValues();
  run.host.Click(kOnRectangle);
  auto tool = run.store->GetToolSet()->GetToolByPosition(1);
  // The tool is changed only after the pick, so the refusal must come from the check that Finish
  // makes. Type and subtype are changed together, so the two agree.
  tool->SetPropByName("CAM_ToolSubType", Variant("Drill"));
  tool->SetPropByName("CAM_ToolType", Variant("Drill"));
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.Menu("Finish"));
  // Only the end of the message is compared, because the tool is named in the middle of it.
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "can't perform Milling function"));
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(ties.entry.Count("AddTie"), 0);
  EXPECT_TRUE(run.Milling().Picked());
}

TEST(PathMillingFinish, TheEngineGetsTwentyFourParametersAndItsFailureLeavesTheDrawing) {
  // The first pass shows the normal sequence of calls, the second the same sequence with an engine
  // that fails.
  for (bool failDo : {false, true}) {
    Ties ties;
    MillingDriver run;
    host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
    auto script = std::make_shared<cmdkit::testing::EngineScript>();
    script->failDo = failDo;
    // Puts a recorder around a real milling engine, under the id the command uses. It is in place
    // before the command starts and is held until the pass ends.
    const auto engine = cmdkit::testing::RecordingEngine::Register(
        kEngineProgId, [] { return std::make_shared<profilemill::Mill>(); }, script);
    ASSERT_TRUE(run.host.Run(kMillingPath));
    run.ValidValues();
    run.host.Click(kOnRectangle);
    const std::string before = host::testing::Snapshot(*run.drawing);
    const auto undoBefore = run.drawing->LastUndoRecord();
    ASSERT_TRUE(run.Menu("Finish"));
    // The count is 24 in the failing pass too, so the failure comes after the parameters were
    // handed over.
    ASSERT_EQ(script->Count("SetParameter "), 24u) << failDo;
    EXPECT_EQ(script->calls[0], "SetParameter ToolNumber");
    // The order counts here as well: the tool number goes first and the diameter second.
    EXPECT_EQ(script->calls[1], "SetParameter Diameter");
    EXPECT_EQ(run.Operations(), failDo ? 0 : 1);
    if (!failDo) continue;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
    // A failed operation must not leave an undo record either, not even an empty one that the user
    // would have to step over.
    EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
    EXPECT_TRUE(run.Milling().Picked()) << "the pick stays";
  }
}

TEST(PathMillingWaysOut, EveryWayOutLeavesTheDrawingAsBeforeTheRun) {
  for (const auto& way : cmdkit::testing::CommonWaysOut()) {
    // Each way out gets its own driver, since it ends the run it is tried on.
    MillingDriver run;
    host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
    // Taken before the command starts, so the preview and both leads have to be gone at the end.
    const std::string before = host::testing::Snapshot(*run.drawing);
    // The application's mode is read before the run as well, because each way out must bring it
    // back.
    const int32_t mode = run.app->AppMode();
    ASSERT_TRUE(run.host.Run(kMillingPath));
    run.host.Click(kOnRectangle);
    run.Menu("Add LeadIn");
    // With both leads added, each kind of preview the command draws is present when the run is
    // ended.
    run.Menu("Add LeadOut");
    cmdkit::testing::ExpectEndedAsBefore(run, way, before, mode);
  }
}

}  // namespace
}  // namespace millingcmd
