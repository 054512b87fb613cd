// The pocket milling command under the scripted driver on the external rectangle
// (0, 0)-(100, 50): its table and start, the picks of the external contour, the islands and
// a text pocket with their refusals, One Step Back, Finish with its tool and parameter
// checks, its one undo step with the real pocket engine, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JoinTies.h"
#include "PocketJob.h"
#include "PocketTexts.h"
#include "AreaExpectations.h"
#include "RecordingEngine.h"
#include "RecordingSetup.h"
#include "RecordingTieServer.h"
#include "TextPicks.h"

namespace pocketmillcmd::testing {
namespace {

using com::Variant;
using host::Point3;
using cmdkit::testing::AnyLineContains;
using cmdkit::testing::HasLine;
using cmdkit::testing::TopLevel;

// The middle of the rectangle's left edge.
inline constexpr Point3 kOnRectangle{0, 25, 0};
// The rightmost point of the island: centre x 50 plus radius 8.
inline constexpr Point3 kOnIsland{58, 25, 0};
// A point inside the pocket but on no contour: about 12.4 from the island's centre, so 4.4 outside
// its circle, and 22 below the top edge.
inline constexpr Point3 kMenuAt{38, 28, 0};
// The size of a pixel of the pocket view.
inline constexpr double kPixel = 0.2;

// Both graphics as they were added, so a test can compare picked ids with theirs.
struct PocketContours {
  host::GraphicPtr rectangle, island;
};

// The rectangle and a circle island of radius 8 at its middle.
PocketContours AddPocket(host::Drawing& d) {
  // A braced list is evaluated from left to right, so the rectangle always comes before the island
  // in the drawing.
  return {host::testing::AddRectangle(d.Graphics(), 0, 0, 100, 50), host::testing::AddCircle(d.Graphics(), 50, 25, 8)};
}

// The pocket engine behind a recording stand-in, from the run's start on.
struct RecordedEngine {
  // Shared with the registered engine, so a test can change failDo or refusedParameter after
  // registration and between two Finishes. It is declared before the registration because that
  // member's initializer uses it.
  std::shared_ptr<cmdkit::testing::EngineScript> script = std::make_shared<cmdkit::testing::EngineScript>();
  // Lasts as long as this struct. The factory still makes the real MillPocket, so a Finish that
  // the script does not make fail produces a real operation. The tests create it after the driver,
  // which is given the real engine's registration.
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> registration = cmdkit::testing::RecordingEngine::Register(
      kEngineProgId, [] { return std::make_shared<pocketmill::MillPocket>(); }, script);
};

// The moves of the operation's "Trajectory" child.
int32_t TrajectoryMoves(host::Graphic& operation) {
  // Takes the first child of that name and counts its own children.
  for (int32_t i = 0; i < operation.Graphics().Count(); ++i)
    if (operation.Graphics().Item(i)->Name() == "Trajectory") return operation.Graphics().Item(i)->Graphics().Count();
  // An operation without a trajectory counts as having no moves, so a check for more than 0 fails
  // for it too.
  return 0;
}

// The tie sets of a drawing's snapshot.
std::string TiesOf(const std::string& snapshot) {
  // Cuts the snapshot from the "ties" key up to the "version" key, which relies on the ties being
  // written first.
  const size_t from = snapshot.find("\"ties\""), to = snapshot.find("\"version\"");
  return from == std::string::npos || to == std::string::npos ? std::string() : snapshot.substr(from, to - from);
}

// Looks for a part of the status line, so the prompt may have other text around it.
bool Prompted(PocketDriver& run, const std::string& text) { return run.host.StatusLine().find(text) != std::string::npos; }

TEST(PocketMillStart, TheToolInfoNamesTheEntryItsGroupOrderAndHelp) {
  PocketDriver run;
  // The expected values are spelled out instead of taken from the text constants, so a changed
  // entry in PocketToolTable or in the English table fails here.
  cmdkit::testing::ExpectToolInfo(run.Command(), "&CAM|&Functions|&Pocket Milling", "&Pocket Milling", 600, "Start Pocket Milling function", " 1006");
  EXPECT_EQ(run.Command().Description(), "CAM MillingPocket Tool");
}

TEST(PocketMillStart, RunFillsTheRowsOncePanelsAndTellsThePalette) {
  // Registered before the run starts, so that the opening of the setup sheet is recorded as well.
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  PocketDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_TRUE(Prompted(run, "Click External Contour"));
  // Each pair is a row's name and its number. The rows come from AreaParameterRows with the
  // pocket's own options in PocketTraits.
  cmdkit::testing::ExpectRows(run.Properties(), {
      {"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
      {"Speed", -9}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15}, {"Depth/Pass", 230},
      {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243},
      {"CAM_MillOffsetAmount", -233}, {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244},
      {"CAM_MillFinishFeed", -235}, {"CAM_MillFinishSpeed", -236}, {"CAM_MillTrajectoryType", -237},
      {"CAM_MillEntryMethod", -238}, {"CAM_MillCutDirection", -239}, {"CAM_MillFinishPass", -240},
      {"CAM_MillBoundaryType", -241}, {"CAM_MillLineLineFillet", -242}, {"CAM_UnitsSystem", -246},
      {"OperationGroupName", -3}, {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}});
  // This value comes from boundaryType in PocketTraits and not from the tool.
  EXPECT_EQ(run.Properties().Item("CAM_MillBoundaryType")->Value().ToString(), "Pocket");
  // The stepover, speed and feed come from the selected tool.
  EXPECT_DOUBLE_EQ(run.Properties().Item("CAM_MillOffsetAmount")->Value().ToDouble(), 4);
  EXPECT_DOUBLE_EQ(run.Properties().Item("Speed")->Value().ToDouble(), 3000);
  EXPECT_EQ(run.Properties().Item("ToolNumber")->Value().ToI4(), 1);

  cmdkit::testing::ExpectPendingBeforeRunning(run);
  const std::string id = std::to_string(run.Tool().ID());
  // Ends the run, so the calls below hold both its start and its end.
  run.host.Escape();
  // The way out mirrors the way in: the sheet opens and then the keyboard hook is set with help id
  // 1006; at the end the hook is released first and the sheet closes after it.
  EXPECT_EQ(cmdkit::testing::RecordingSetup::Calls(),
            (std::vector<std::string>{"DoModelessPocketMillingSetup(tool, true)", "SetKeyboardHook(command, 1006)",
                                      "SetKeyboardHook(nothing, 0)", "DoModelessPocketMillingSetup(tool, false)"}));
}

TEST(PocketMillStart, AUnitChangeRereadsTheSixLengthRowsOnly) {
  PocketDriver run;
  // The first list must be read again in the new unit, the second must keep its values. The finish
  // thickness is missing from the first because PocketTraits sets finishThicknessFollowsUnits to
  // false.
  cmdkit::testing::ExpectUnitRefresh(
      run, {"RapidZPlane", "Clear Z Plane", "Depth", "Depth/Pass", "CAM_ToolSecondFeed", "CAM_MillFinishFeed"},
      {"Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_MillOffsetAmount"});
}

// The proposed depth lies within the part's stock, each pass takes no more than the tool
// can (half its diameter, a quarter for a tool under 3 mm) and the step-over is at most
// half the diameter.
TEST(PocketMillStart, TheProposedDepthsLieWithinTheStockAndWhatTheToolTakes) {
  // Stock height and tool diameter are given in different units, so the inch cases also test the
  // conversion of the diameter by 25.4.
  struct Case {
    const char* unit;
    double stockHeight, diameter;  // the stock in the job's units, the tool in mm
    double depth, depthPerPass;
  } cases[] = {
      {"mm", -10, 6, -5, 3},            // the plate: the -20 default would pass the stock
      {"mm", -30, 10, -20, 5},          // a thick stock keeps the depth
      {"mm", -20, 2, -10, 0.5},         // reaching the underside is not within it
      {"in", -0.5, 10, -0.25, 10 / 25.4 / 2},
      {"in", -2, 2, -1, 2 / 25.4 / 4},
  };
  // Where the default depth does not fit, the expected depth is half the stock: -10 gives -5, -20
  // gives -10 and -0.5 gives -0.25. Only the stock of -30 leaves room for -20.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.stockHeight) + " D" + std::to_string(c.diameter));
    PocketDriver run({.unit = c.unit});
    // Stock and diameter are set before Run, because the start of the run fills the rows from
    // them.
    run.store->GetSelectedPart()->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(c.stockHeight));
    run.store->GetToolSet()->GetSelectedTool()->SetPropByName("Diameter", Variant(c.diameter));
    ASSERT_TRUE(run.host.Run(kPath));
    EXPECT_NEAR(run.Properties().Item("Depth")->Value().ToDouble(), c.depth, 1e-9);
    // The 6 mm tool takes half its diameter, 3; the 2 mm tool is under 3 mm and takes a quarter,
    // 0.5. In inches the 10 mm tool takes about 0.197.
    EXPECT_NEAR(run.Properties().Item("Depth/Pass")->Value().ToDouble(), c.depthPerPass, 1e-9);
    // The tool's step-over of 4 (in the job's units), at most half its diameter.
    const double diameter = c.diameter / (std::string(c.unit) == "in" ? 25.4 : 1);
    // For the 6 mm tool this is min(4, 3) = 3, for the 10 mm tool min(4, 5) = 4. In an inch job
    // the 10 mm tool is about 0.394 wide, so half of that is the limit.
    EXPECT_NEAR(run.Properties().Item("CAM_MillOffsetAmount")->Value().ToDouble(), std::min(4.0, diameter / 2), 1e-9);
    run.host.Escape();
  }
}

TEST(PocketMillStart, ADrillDoesNotStartTheCommand) {
  PocketDriver run({.toolSubType = "Drill"});
  const std::string before = host::testing::Snapshot(*run.drawing);
  // The result of Run is not tested here; what counts is that the command is not running
  // afterwards.
  run.host.Run(kPath);
  EXPECT_FALSE(run.Command().Running());
  // The box line is the command's title, a colon, and then the prefix and suffix texts with the
  // quoted tool name between them.
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                  "CAM Pocket Milling: Current Tool - \"Drill\" can't perform Pocket Milling function"));
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(PocketMillPicks, ACircleInsideIsAnIsland) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  EXPECT_TRUE(Prompted(run, "Click Internal Contour"));
  run.host.Click(kOnIsland);
  // The external contour comes first in the list and the islands follow in the order of the
  // clicks.
  EXPECT_EQ(run.Command().PickedIds(), (std::vector<int32_t>{c.rectangle->ID(), c.island->ID()}));
  // The prompt stays the same after an island because further islands may follow.
  EXPECT_TRUE(Prompted(run, "Click Internal Contour"));
  EXPECT_TRUE(run.host.Messages().Beeps().empty());
  const auto menu = run.host.RightClick(kMenuAt);
  ASSERT_TRUE(menu);
  // The items are setup, One Step Back, Finish and Cancel, in that order. Tests address them by
  // index, so the size is asserted before the items are read.
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->items[0].caption, "Pocket Milling Setup");
  // One Step Back and Finish are enabled as soon as something is picked;
  // OneStepBackFollowsThePromptRules shows them disabled with no pick.
  EXPECT_TRUE(menu->items[1].enabled);
  EXPECT_TRUE(menu->items[2].enabled);
  // Closes the menu without choosing an item.
  run.host.ChooseLocalMenu(-1);
}

// Each case adds one more graphic to the same pocket with one island and places it so that a
// single rule refuses it.
TEST(PocketMillPicks, RefusedPicksBeepAndChangeNothing) {
  struct Case {
    const char* what;
    // Adds the graphic beside the pocket; answers a point on it.
    Point3 (*add)(host::Drawing&);
    bool afterExternal;
  } cases[] = {
      {"an open polyline",
       [](host::Drawing& d) {
         // The path ends at (30, 20) and does not return to (20, 10). It lies inside the rectangle
         // and clear of the island, so being open is the only reason to refuse it.
         host::testing::PolylineBuilder(d.Graphics()).MoveTo(20, 10).LineTo(30, 10).LineTo(30, 20);
         return Point3{25, 10, 0};
       },
       true},
      {"an island crossing the boundary",
       [](host::Drawing& d) {
         // Centred on the right edge, the circle reaches from x 95 to 105. The click at 105 is 5
         // away from the rectangle, so it meets the circle and not the edge.
         host::testing::AddCircle(d.Graphics(), 100, 25, 5);
         return Point3{105, 25, 0};
       },
       true},
      {"an island outside",
       [](host::Drawing& d) {
         // The circle spans y 66 to 74, wholly above the rectangle's top edge at 50.
         host::testing::AddCircle(d.Graphics(), 50, 70, 4);
         return Point3{54, 70, 0};
       },
       true},
      {"an island inside an island",
       [](host::Drawing& d) {
         // Shares the centre of the island and has radius 3 against 8, so it lies wholly within
         // it.
         host::testing::AddCircle(d.Graphics(), 50, 25, 3);
         return Point3{53, 25, 0};
       },
       true},
      {"an island enclosing an island",
       [](host::Drawing& d) {
         // Spans y 10 to 40, so it fits inside the rectangle; what refuses it is the island of
         // radius 8 that it surrounds.
         host::testing::AddCircle(d.Graphics(), 50, 25, 15);
         return Point3{65, 25, 0};
       },
       true},
      {"a thick contour",
       [](host::Drawing& d) {
         auto g = host::testing::AddCircle(d.Graphics(), 20, 25, 4);
         // The circle would be a valid island by its position; the thickness alone has it refused,
         // through refuseThick in PocketTraits.
         host::testing::SetThickness(g, 2);
         return Point3{24, 25, 0};
       },
       true},
      {"a polyline drawn with width",
       [](host::Drawing& d) {
         // A closed square of side 10 inside the rectangle and clear of the island, so only its
         // width stands against it.
         host::testing::AddWidthPolyline(d.Graphics(), {{15, 10}, {25, 10}, {25, 20}, {15, 20}, {15, 10}});
         return Point3{20, 10, 0};
       },
       true},
  };
  for (const auto& c : cases) {
    PocketDriver run;
    const auto pocket = AddPocket(*run.drawing);
    const Point3 at = c.add(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    // The external contour and one island are picked first, so the refused click is the third and
    // meets the rules for islands.
    run.host.Click(kOnRectangle);
    run.host.Click(kOnIsland);
    ASSERT_EQ(run.Command().PickedIds().size(), 2u) << c.what;
    const auto picked = run.Command().PickedIds();
    // Taken after the two good picks, so that the comparison covers only what the refused click
    // does.
    const std::string before = host::testing::Snapshot(*run.drawing);
    run.host.Click(at);
    EXPECT_EQ(run.Command().PickedIds(), picked) << c.what;
    EXPECT_FALSE(run.host.Messages().Beeps().empty()) << c.what;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.what;
    // These refusals only beep. An island in another plane is refused with a message box as well.
    EXPECT_TRUE(run.host.Entries("box").empty()) << c.what;
  }
}

TEST(PocketMillPicks, OfTwoContoursUnderTheClickTheNearerIsTaken) {
  PocketDriver run;
  auto outer = host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, 100, 50);
  // Inset by 0.6 on each side. At 0.2 per pixel the click below is one pixel from this rectangle
  // and two from the outer one.
  auto inner = host::testing::AddRectangle(run.drawing->Graphics(), 0.6, 0.6, 99.4, 49.4);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{0.4, 25, 0});  // 0.2 from the inner rectangle, 0.4 from the outer
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{inner->ID()});
  (void)outer;
}

TEST(PocketMillPicks, AnIslandInAnotherPlaneIsRefusedWithItsMessage) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  // Tilted about the line through its centre and the click point, so the click still hits it.
  c.island->SetMatrix(host::Matrix4::Rotation(0.5, {1, 0, 0}, {50, 25, 0}));
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  // Taken once the external contour is picked, so the changes of that pick do not count against
  // the refused one.
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Click(kOnIsland);
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{c.rectangle->ID()});
  // The title is the one for failed checks and not the command's own title; the message follows
  // after a colon.
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                  "CAMPocketMilling function cannot be performed.: Current Contour belongs on different workplane to "
                  "first selected."));
  EXPECT_FALSE(run.host.Messages().Beeps().empty());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << "a graphic was rewritten";
}

TEST(PocketMillPicks, ATextIsAPocketOfItsOwnAndTakesNoIsland) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  const cmdkit::testing::TextLayout layout;
  // Placed at y 60, above the rectangle's top edge at 50, so that a click on a letter does not
  // meet the rectangle.
  auto text = host::testing::AddText(run.drawing->Graphics(), "KC", 10, 60, 10);
  const Point3 onText = cmdkit::testing::OnLetter(text, kPixel);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(onText);
  ASSERT_EQ(run.Command().PickedIds(), std::vector<int32_t>{text->ID()});
  // A text takes no islands, so the prompt goes straight to Finish instead of asking for an
  // internal contour.
  EXPECT_TRUE(Prompted(run, "Select Finish"));
  // The rectangle is a valid external contour by itself; it is refused here only because a text is
  // already picked.
  run.host.Click(kOnRectangle);
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{text->ID()});
  EXPECT_FALSE(run.host.Messages().Beeps().empty());
  (void)c;
}

TEST(PocketMillPicks, OneStepBackFollowsThePromptRules) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  // Taken before the run, since the Cancel at the end must bring back this very state.
  const std::string withContours = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnIsland);
  // Each step takes back the latest pick, and the prompt follows what is left: with the rectangle
  // it asks for an internal contour, with nothing for the external one.
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{c.rectangle->ID()});
  EXPECT_TRUE(Prompted(run, "Click Internal Contour"));
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_TRUE(run.Command().PickedIds().empty());
  EXPECT_TRUE(Prompted(run, "Click External Contour"));
  const auto menu = run.host.RightClick(kMenuAt);
  ASSERT_TRUE(menu);
  // With no pick there is nothing to take back and nothing to finish.
  EXPECT_FALSE(menu->items[1].enabled);
  EXPECT_FALSE(menu->items[2].enabled);
  run.host.ChooseLocalMenu(-1);
  // Nothing left to take back: only prompt and menu.
  int32_t stepBack = cmdkit::kAreaOneStepBackItem;
  // Called on the command itself, because the menu item is disabled at this point and could not be
  // chosen.
  run.Command().DoLMCommand(stepBack);
  EXPECT_TRUE(Prompted(run, "Click External Contour"));
  ASSERT_TRUE(run.Menu("Cancel"));
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), withContours);
}

TEST(PocketMillPicks, AConstrainedCircleGetsOneRedJoinedCopy) {
  // Stands in for the tie server before the drawing is used, so the ties of the joined contours
  // are counted.
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  // Ties the two graphics together, which makes both of them constrained and so picked through a
  // joined contour.
  host::testing::Coincide(*run.drawing, c.rectangle, 0, c.island, 1);
  // The rectangle already has its joined contour before the run, while the island has none; the
  // test covers both finding one and making one.
  const auto rectangleContour = cmdkit::MakeJoinGraphic(*run.drawing, c.rectangle);
  const std::string before = host::testing::Snapshot(*run.drawing);
  // Drops the calls made while preparing the rectangle's contour, so the counts below belong to
  // the run alone.
  ties.ClearCalls();
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  // The click lands on the rectangle, but the existing joined contour is what gets picked.
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{rectangleContour->ID()});
  run.host.Click(kOnIsland);
  ASSERT_EQ(run.Command().PickedIds().size(), 2u);
  auto copy = run.drawing->Graphics().GraphicByID(run.Command().PickedIds()[1]);
  ASSERT_TRUE(copy);
  // The text lists the ids of the source graphics with a space after each, so the single id also
  // ends in one.
  EXPECT_EQ(cmdkit::JoinIdsText(*copy), std::to_string(c.island->ID()) + " ");
  EXPECT_EQ(copy->Layer(), "CAMContours");
  // One tie for the island's copy and none for the rectangle, whose contour was used again.
  EXPECT_EQ(ties.Count("AddTie"), 1);
  run.host.Click(kOnIsland);
  // A second click on the same island is refused and makes no second copy.
  EXPECT_EQ(ties.Count("AddTie"), 1);
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "The operation cannot be performed for non-closed contour."));
  run.host.Escape();
  // The copy belonged to the run, so leaving without a Finish removes it, while the rectangle's
  // older contour stays.
  EXPECT_FALSE(copy->InDrawing());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(PocketMillFinish, ThePocketWithAnIslandIsOneUndoStep) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  // Taken before the run and its picks, because Undo has to lead back to this list.
  const auto beforeRun = TopLevel(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  // Both values are set before the picks, and the -4 must come back as FinalZDepth of the finished
  // operation.
  run.Set("Depth", Variant(-4.0));
  run.Set("Depth/Pass", Variant(2.0));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnIsland);
  ASSERT_TRUE(run.Menu("Finish"));
  // The first box line is read only if the assertion fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  auto bs = run.store->GetSelectedBlockSet();
  ASSERT_TRUE(bs);
  EXPECT_GT(TrajectoryMoves(*bs->GetGraphic()), 0);
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("FinalZDepth").ToDouble(), -4);
  EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_TRUE(HasLine(run.host.Entries("palette"), "OnAddBlockSet(" + std::to_string(bs->ID()) + ", 0)"));
  // The undo step carries the command's title.
  EXPECT_EQ(run.drawing->UndoName(), "CAM Pocket Milling");
  // Finish does not end the command: the picks are cleared and the first prompt returns for the
  // next pocket.
  EXPECT_TRUE(run.Command().Running());
  EXPECT_TRUE(run.Command().PickedIds().empty());
  EXPECT_TRUE(Prompted(run, "Click External Contour"));
  ASSERT_TRUE(run.Menu("Cancel"));
  // A single Undo must remove the operation and all that the picks left in the drawing.
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(TopLevel(*run.drawing), beforeRun);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
  (void)c;
}

TEST(PocketMillFinish, JoinedContoursAreHiddenWithinTheOperationsUndoStep) {
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  host::testing::Coincide(*run.drawing, c.rectangle, 0, c.island, 1);
  const auto rectangleContour = cmdkit::MakeJoinGraphic(*run.drawing, c.rectangle);
  ASSERT_EQ(rectangleContour->Layer(), "CAMContours");
  const auto before = TopLevel(*run.drawing);
  const std::string tiesBefore = TiesOf(host::testing::Snapshot(*run.drawing));
  RecordedEngine engine;
  // The first Finish is made to fail, and the same run then finishes with the same picks.
  engine.script->failDo = true;
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnIsland);
  ASSERT_EQ(run.Command().PickedIds().size(), 2u);
  // Kept now, because the list of picks is emptied by a successful Finish.
  auto islandContour = run.drawing->Graphics().GraphicByID(run.Command().PickedIds()[1]);
  // A Finish the engine cannot compute leaves the picks as they were, highlighted.
  const std::string picked = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations(), 0);
  // The snapshot was taken with the contours picked, so equality means that their highlighting is
  // still there too.
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), picked);
  // The failed Finish left its message in the log, which would break the check for an empty box
  // below.
  run.host.ClearLog();
  engine.script->failDo = false;
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  // Both contours move from the layer CAMContours to CAMHideContours, as hideJoinedContours in
  // PocketTraits asks.
  EXPECT_EQ(rectangleContour->Layer(), "CAMHideContours");
  EXPECT_EQ(islandContour->Layer(), "CAMHideContours");
  EXPECT_EQ(run.drawing->UndoName(), "CAM Pocket Milling");
  run.host.Escape();
  // One Undo shows the joined contour the run found again and takes the copy it made away.
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  // This list was taken before the run: it holds the rectangle's joined contour but not the
  // island's copy.
  EXPECT_EQ(TopLevel(*run.drawing), before);
  EXPECT_EQ(rectangleContour->Name(), "") << "the name of its role is taken back";
  EXPECT_EQ(TiesOf(host::testing::Snapshot(*run.drawing)), tiesBefore);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
  // Looked up by id, so the check is on the graphics that are in the drawing after Redo and not on
  // pointers held from before.
  EXPECT_EQ(run.drawing->Graphics().GraphicByID(rectangleContour->ID())->Layer(), "CAMHideContours");
  EXPECT_EQ(run.drawing->Graphics().GraphicByID(islandContour->ID())->Layer(), "CAMHideContours");
}

TEST(PocketMillFinish, AnExternalContourFirstInTheDrawingKeepsTheDrawingOrder) {
  PocketDriver run;
  const auto c = AddPocket(*run.drawing);
  // Moves the rectangle to index 0, ahead of the island and of what the drawing already held.
  run.drawing->Graphics().AddGraphic(c.rectangle, 0);
  ASSERT_EQ(run.drawing->Graphics().Item(0), c.rectangle);
  const auto before = TopLevel(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  EXPECT_EQ(run.Operations(), 1);
  // The graphics that were there keep their order; the operation's are added.
  std::vector<std::string> kept;
  // Keeps only the entries that were there before, in their present order. Comparing whole lists
  // would fail because of the new operation.
  for (const auto& g : TopLevel(*run.drawing))
    if (std::find(before.begin(), before.end(), g) != before.end()) kept.push_back(g);
  EXPECT_EQ(kept, before);
  EXPECT_EQ(run.drawing->Graphics().Item(0), c.rectangle);
}

// Each case changes one property of a pocket that would otherwise pass. The step-over of 10 passes
// and 12 does not, so the pair marks the limit set by the diameter.
TEST(PocketMillFinish, FailedChecksShowTheirTextAndMakeNothing) {
  struct Case {
    const char* property;
    Variant value;
    const char* text;  // null: the check passes
  } cases[] = {
      {"CAM_MillOffsetAmount", Variant(10.0), nullptr},
      {"CAM_MillOffsetAmount", Variant(12.0), "Stepover Amount must be less than Tool Diameter."},
      {"CAM_MillOffsetAmount", Variant(0.0), "Stepover Amount must be more than Zero."},
      {"CAM_MillFinishThickness", Variant(11.0), "Final Amount must be less than Tool Diameter."},
      {"Speed", Variant(0.0), "Speed value must be more than Zero."},
      {"Feed", Variant(0.0), "Feed value must be more than Zero."},
      {"RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"Clear Z Plane", Variant(-1.0), "Clear Z Plane must be more than Material Z Top."},
      {"Depth", Variant(0.0), "Material Z Top must be more than Depth."},
  };
  for (const auto& c : cases) {
    PocketDriver run;
    AddPocket(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.Set(c.property, c.value);
    // Taken after the property is set, so that only the effect of Finish is compared.
    const std::string before = host::testing::Snapshot(*run.drawing);
    const auto undoBefore = run.drawing->LastUndoRecord();
    ASSERT_TRUE(run.Menu("Finish"));
    // The passing case must make its operation and then skips the checks for a refusal.
    if (!c.text) {
      EXPECT_EQ(run.Operations(), 1) << c.property;
      continue;
    }
    // The message is the check's text, an empty line and the footer, under the title for failed
    // checks.
    EXPECT_TRUE(HasLine(run.host.Entries("box"), std::string("CAMPocketMilling function cannot be performed.: ") + c.text +
                                                 "\r\n\r\nPlease, check parameters."))
        << c.property;
    EXPECT_EQ(run.Operations(), 0) << c.property;
    EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    EXPECT_EQ(run.Command().PickedIds().size(), 1u) << "the picks stay: " << c.property;
  }
}

TEST(PocketMillFinish, AToolThatCannotPocketCreatesNothing) {
  PocketDriver run;
  AddPocket(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  // The tool becomes a drill after the start and the first pick, so it is Finish and not the start
  // that has to notice.
  run.store->GetToolSet()->GetToolByPosition(1)->SetPropByName("CAM_ToolSubType", Variant("Drill"));
  run.store->GetToolSet()->GetToolByPosition(1)->SetPropByName("CAM_ToolType", Variant("Drill"));
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "can't perform Pocket Milling function"));
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.Command().PickedIds().size(), 1u);
  (void)before;
}

TEST(PocketMillFinish, AToolDeletedWhileRunningIsNamedAndNothingIsMade) {
  PocketDriver run;
  AddPocket(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.Set("ToolNumber", Variant(int32_t{7}));  // no tool there
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  // A missing tool brings the general message under another title, not the text that names a tool
  // as unable to pocket.
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                  "Kelvor CAM: Can't perform operation. Please check parameters in the Inspector Bar"));
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(run.Command().PickedIds().size(), 1u);
}

TEST(PocketMillFinish, ADoubleClickFinishesAndWithNothingPickedDoesNothing) {
  PocketDriver run;
  AddPocket(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  const auto undoBefore = run.drawing->LastUndoRecord();
  // The point is 10 above the rectangle's top edge, so the double click picks nothing by itself.
  run.host.DoubleClick(Point3{50, 60, 0});
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  run.host.Click(kOnRectangle);
  // The same double click now acts as Finish, since a contour is picked.
  run.host.DoubleClick(Point3{50, 60, 0});
  EXPECT_EQ(run.Operations(), 1);
}

// The parameter check needs the diameter, so the tool's number and diameter are sent first and the
// other values only once the check has passed.
TEST(PocketMillFinish, ToolNumberAndDiameterReachTheEngineBeforeTheCheckTheRestAfter) {
  struct Case {
    double stepover;
    size_t parameters;  // SetParameter calls of the Finish
  } cases[] = {{0.0, 2}, {4.0, 24}};
  // A step-over of 0 fails the check after 2 parameters; with 4 the check passes and the remaining
  // 22 follow.
  for (const auto& c : cases) {
    PocketDriver run;
    AddPocket(*run.drawing);
    RecordedEngine engine;
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.Set("CAM_MillOffsetAmount", Variant(c.stepover));
    ASSERT_TRUE(run.Menu("Finish"));
    const auto& calls = engine.script->calls;
    // Stops the test on a wrong count, so the fixed indices below, up to 23, stay within the list.
    ASSERT_EQ(engine.script->Count("SetParameter "), c.parameters) << c.stepover;
    EXPECT_EQ(calls[0], "SetParameter ToolNumber");
    EXPECT_EQ(calls[1], "SetParameter Diameter");
    if (c.parameters > 2) {
      EXPECT_EQ(calls[2], "SetParameter ClearPlaneHeight");
      EXPECT_EQ(calls[23], "SetParameter CAM_MillLineLineFillet");
    }
    EXPECT_EQ(run.Operations(), c.parameters > 2 ? 1 : 0);
  }
}

TEST(PocketMillFinish, AValueTheEngineRefusesStopsFinishNamingItsKey) {
  PocketDriver run;
  AddPocket(*run.drawing);
  RecordedEngine engine;
  // The engine turns down one value, after the command's own checks have passed.
  engine.script->refusedParameter = "CAM_MillCutDirection";
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  const std::string before = host::testing::Snapshot(*run.drawing);
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                      "Kelvor CAM: Can't perform operation. Please check parameters in the Inspector Bar"));
  // The user's box keeps to the general message; the name of the refused parameter goes to the
  // error log.
  EXPECT_TRUE(AnyLineContains(run.host.Entries("error"), "CAM_MillCutDirection"));
  EXPECT_EQ(run.Operations(), 0);
  // A refused parameter ends the Finish before the engine computes anything.
  EXPECT_EQ(engine.script->Count("Do"), 0u);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.Command().PickedIds().size(), 1u);
}

TEST(PocketMillFinish, AnEngineThatCannotComputeLeavesTheDrawingAsBeforeFinish) {
  PocketDriver run;
  AddPocket(*run.drawing);
  RecordedEngine engine;
  engine.script->failDo = true;
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnIsland);
  const std::string before = host::testing::Snapshot(*run.drawing);
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  // Unlike a refused parameter, this failure comes after the engine was asked to compute, and it
  // is asked only once.
  EXPECT_EQ(engine.script->Count("Do"), 1u);
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  // Whatever Finish had begun to change is taken back, up to the state with both contours picked.
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.Command().PickedIds().size(), 2u) << "the picks stay for another try";
  EXPECT_FALSE(run.host.Entries("box").empty());
}

TEST(PocketMillWaysOut, EveryWayOutLeavesTheDrawingAsBeforeTheRun) {
  // Each way out gets its own driver and drawing, so nothing left by one can hide a fault in the
  // next.
  for (const auto& way : cmdkit::testing::CommonWaysOut()) {
    PocketDriver run;
    AddPocket(*run.drawing);
    const std::string before = host::testing::Snapshot(*run.drawing);
    // Read before the run, because the way out must restore the application's mode as well as the
    // drawing.
    const int32_t mode = run.app->AppMode();
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.host.Click(kOnIsland);
    cmdkit::testing::ExpectEndedAsBefore(run, way, before, mode);
  }
}

TEST(PocketMillChecks, AHalfInchToolIsTwelvePointSevenMillimetresAndBack) {
  PocketDriver run({.unit = "in"});
  auto tool = run.store->GetToolSet()->GetToolByPosition(1);
  // A tool keeps its diameter in millimetres even in an inch job, so 12.7 / 25.4 = 0.5 is
  // expected.
  tool->SetPropByName("Diameter", Variant(12.7));
  const auto d = cmdkit::DiameterInDrawingUnits(*tool, "in");
  // The result holds either the diameter or something else; asserting its type first keeps
  // std::get from throwing.
  ASSERT_TRUE(std::holds_alternative<double>(d));
  EXPECT_NEAR(std::get<double>(d), 0.5, 1e-12);
}

}  // namespace
}  // namespace pocketmillcmd::testing
