// The side milling command under the scripted driver: its start, the picks of the external
// contour and the islands with their refusals, One Step Back, Finish with its checks and
// its one undo step, and the ways out that leave the drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JoinTies.h"
#include "ObjectFactory.h"
#include "AreaExpectations.h"
#include "RecordingSetup.h"
#include "RecordingTieServer.h"
#include "SideJob.h"
#include "SideTexts.h"
#include "TextPicks.h"

namespace sidemillcmd::testing {
namespace {

using com::Variant;
using host::Point3;
using cmdkit::testing::AnyLineContains;
using cmdkit::testing::HasLine;

// The rectangle (-30, -20)-(30, 20) and a circle of radius 5 at the origin, with a point on
// each.
struct Contours {
  host::GraphicPtr rectangle, circle;
};
// The middle of the left edge, well away from the corners, so the click is on one segment only.
inline constexpr Point3 kOnRectangle{-30, 0, 0};
inline constexpr Point3 kOnCircle{5, 0, 0};

// Braced initialisers are evaluated from left to right, so the rectangle is added to the drawing
// before the circle.
Contours AddContours(host::Drawing& d) {
  return {host::testing::AddRectangle(d.Graphics(), -30, -20, 30, 20),
          host::testing::AddCircle(d.Graphics(), 0, 0, 5)};
}

// Covers the state right after the start, with nothing picked: One Step Back and Finish have
// nothing to work on and are disabled, while the setup and Cancel are available.
TEST(SideMillStart, RunShowsThePromptTheMenuAndTheParameters) {
  SideDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_TRUE(run.Command().Running());
  EXPECT_NE(run.host.StatusLine().find("Define External Contour"), std::string::npos);
  const auto menu = run.host.RightClick(Point3{38, 28, 0});
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->items[0].caption, "Side Milling Setup");
  EXPECT_EQ(menu->items[1].caption, "One Step Back");
  EXPECT_EQ(menu->items[2].caption, "Finish");
  EXPECT_EQ(menu->items[3].caption, "Cancel");
  EXPECT_TRUE(menu->items[0].enabled);
  EXPECT_FALSE(menu->items[1].enabled);
  EXPECT_FALSE(menu->items[2].enabled);
  EXPECT_TRUE(menu->items[3].enabled);

  // These are 26 rows, the same number ASecondStartKeepsTheUsersValues expects after a restart.
  // Adding or removing a parameter means changing both places.
  cmdkit::testing::ExpectRows(run.Properties(), {
      {"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
      {"Speed", -9}, {"Depth/Pass", 230}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15},
      {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243},
      {"CAM_MillOffsetAmount", -233}, {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244},
      {"CAM_MillFinishFeed", -235}, {"CAM_MillFinishSpeed", -236}, {"CAM_MillTrajectoryType", -237},
      {"CAM_MillEntryMethod", -238}, {"CAM_MillCutDirection", -239}, {"CAM_MillFinishPass", -240},
      {"CAM_MillBoundaryType", -241}, {"CAM_MillLineLineFillet", -242}, {"CAM_UnitsSystem", -246},
      {"OperationGroupName", -3}, {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}});
  EXPECT_EQ(run.Properties().Item("CAM_MillBoundaryType")->Value().ToString(), "Side");
  // The speed and feed come from the selected tool.
  EXPECT_DOUBLE_EQ(run.Properties().Item("Speed")->Value().ToDouble(), 3000);
  EXPECT_DOUBLE_EQ(run.Properties().Item("Feed")->Value().ToDouble(), 300);

  cmdkit::testing::ExpectPendingBeforeRunning(run);
  // The id is read while the command is still running, because the palette entry expected after
  // the Cancel contains it.
  const std::string id = std::to_string(run.Tool().ID());
  EXPECT_TRUE(run.Menu("Cancel"));
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(HasLine(run.host.Entries("palette"), "OnChange(32, " + id + ")"));
}

// The properties outlive the run: 3.5 is entered, the run is ended with Escape, and the next start
// must find 3.5 and not write its default over it. The count of 26 shows that the second start
// does not add the rows again.
TEST(SideMillStart, ASecondStartKeepsTheUsersValues) {
  SideDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("CAM_MillOffsetAmount", Variant(3.5));
  run.host.Escape();
  ASSERT_FALSE(run.Command().Running());
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_DOUBLE_EQ(run.Properties().Item("CAM_MillOffsetAmount")->Value().ToDouble(), 3.5);
  EXPECT_EQ(run.Properties().Count(), 26);
}

// The error lines of the run naming the side-milling engine.
int EngineLines(SideDriver& run) {
  // Only lines that carry the engine's quoted id after the command's name are counted, so
  // unrelated error entries do not disturb the tests that expect exactly one line or none.
  const auto errors = run.host.Entries("error");
  return static_cast<int>(std::count_if(errors.begin(), errors.end(), [](const std::string& l) {
    return l.find(std::string("Side Milling: the engine \"") + kEngineProgId + "\"") !=
           std::string::npos;
  }));
}

// Without its engine the command starts with the fixed rows and says at once that it
// cannot mill; its Finish then makes nothing.
TEST(SideMillStart, WithoutAnEngineTheStartSaysSoAndTheRowsTakeTheirFixedValues) {
  SideDriver run;
  // Replaces the engine's factory with one that yields nothing, for as long as this object lives.
  // It has to follow the driver, whose constructor is handed the engine's registration; declared
  // earlier, it could be overridden by it.
  const com::ObjectFactory::ScopedRegistration noEngine(kEngineProgId, "", [] { return nullptr; });
  AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_TRUE(run.Command().Running());
  EXPECT_EQ(EngineLines(run), 1) << ::testing::PrintToString(run.host.Entries("error"));
  // With the engine present the same row reads "Side", so "Boss" shows that the fixed values were
  // used.
  EXPECT_EQ(run.Properties().Item("CAM_MillBoundaryType")->Value().ToString(), "Boss");
  EXPECT_EQ(run.Properties().Item("CAM_MillZFeedFactor")->Value().ToI4(), 2);
  // The missing engine is reported as an error entry only; a message box appears no earlier than
  // at Finish.
  EXPECT_TRUE(run.host.Entries("box").empty());
  // The pick still works without the engine, which gives Finish a contour and lets the test reach
  // the failure in the making of the operation itself.
  run.host.Click(kOnRectangle);
  // Comparing the last undo record around Finish shows that the failed attempt leaves no empty
  // step for the user to undo.
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                      "Kelvor CAM: Can't perform operation. Please check parameters in the Inspector Bar"));
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
}

// With the engine there, a start reports nothing.
TEST(SideMillStart, WithItsEngineTheStartReportsNothing) {
  SideDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_EQ(EngineLines(run), 0) << ::testing::PrintToString(run.host.Entries("error"));
}

// The refusal has to come before the command touches anything: one message box, no palette entry,
// and a drawing identical to the snapshot taken before the run.
TEST(SideMillStart, ADrillDoesNotStartTheCommand) {
  SideDriver run({.toolSubType = "Drill"});
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Run(kPath);
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(HasLine(run.host.Entries("box"), "CAM Side Milling: Current Tool - \"Drill\" can't perform Side Milling function"));
  EXPECT_TRUE(run.host.Entries("palette").empty());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(SideMillStart, WithoutToolsTheEntryIsDisabledAndARunSaysWhy) {
  SideDriver run({.toolSet = false});
  // Both flags start as true, so the false expected below can only come from UpdateToolStatus
  // having written it.
  bool enabled = true, checked = true;
  auto tool = run.host.App().Tools().Find(kPath);
  run.Command().UpdateToolStatus(tool, enabled, checked);
  EXPECT_FALSE(enabled);
  // The job lost its tools after the poll.
  EXPECT_FALSE(run.Command().Run(tool));
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "Side Milling needs a tool"));
  EXPECT_TRUE(run.host.Entries("palette").empty());
}

// The outline picked as the external contour clears the whole plate: the prompts say
// from the start that the external contour is the stock's edge and the outline its boss.
TEST(SideMillPicks, OutsideProfileInOneOperationIsExplainedByThePrompts) {
  SideDriver run;
  AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  // The phrases are looked up one by one, so the wording around them can change as long as each
  // idea stays in the prompt.
  for (const char* part : {"stock's edge", "outside profile", "boss"})
    EXPECT_NE(run.host.StatusLine().find(part), std::string::npos) << run.host.StatusLine();
  run.host.Click(kOnRectangle);
  for (const char* part : {"outline", "boss of an outside profile"})
    EXPECT_NE(run.host.StatusLine().find(part), std::string::npos) << run.host.StatusLine();
}

// The first accepted click sets the external contour and the next one adds an island. The prompt
// changes between the two, and the picked ids keep the order of the clicks.
TEST(SideMillPicks, TheRectangleIsExternalAndTheCircleAnIsland) {
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{c.rectangle->ID()});
  EXPECT_NE(run.host.StatusLine().find("Click Internal contour or Start point of out segment"), std::string::npos);
  const auto menu = run.host.RightClick(Point3{38, 28, 0});
  ASSERT_TRUE(menu);
  // One pick is enough to enable One Step Back and Finish, since an external contour alone can be
  // milled.
  EXPECT_TRUE(menu->items[1].enabled);
  EXPECT_TRUE(menu->items[2].enabled);
  // Answers the open menu with -1, which is none of its four positions, so that the next click
  // goes to the drawing and not to a pending menu.
  run.host.ChooseLocalMenu(-1);
  run.host.Click(kOnCircle);
  EXPECT_EQ(run.Command().PickedIds(), (std::vector<int32_t>{c.rectangle->ID(), c.circle->ID()}));
  EXPECT_EQ(run.Command().ContourCount(), 2);
  EXPECT_TRUE(run.host.Messages().Beeps().empty());

}

TEST(SideMillPicks, WrongPicksBeepAndAddNothing) {
  struct Case {
    const char* what;
    // Adds the graphic after the rectangle; answers a point on it.
    Point3 (*add)(host::Drawing&);
    // False makes the wrong graphic the very first click, tried as the external contour; true
    // clicks the rectangle first, so the graphic is tried as an island.
    bool afterExternal;
  } cases[] = {
      {"a first click on a text",
       [](host::Drawing& d) {
         // The text is refused here as an external contour. As an island a text can be accepted,
         // which ATextsLettersBecomeIslandsOrTheTextIsRefusedWhole covers.
         host::testing::AddText(d.Graphics(), "O", -5, -5, 10);
         return Point3{-5, -5, 0};
       },
       false},
      {"an open polyline",
       [](host::Drawing& d) {
         // Three points give two segments and no way back to (-10, -10), so the polyline encloses
         // nothing.
         host::testing::PolylineBuilder(d.Graphics()).MoveTo(-10, -10).LineTo(10, -10).LineTo(10, 10);
         return Point3{0, -10, 0};
       },
       true},
      {"an island crossing the external contour",
       [](host::Drawing& d) {
         // The circle reaches from x = 25 to x = 35 and so straddles the rectangle's right edge at
         // 30. The click at (35, 0) is on its outer side.
         host::testing::AddCircle(d.Graphics(), 30, 0, 5);
         return Point3{35, 0, 0};
       },
       true},
      {"an island outside the external contour",
       [](host::Drawing& d) {
         // The circle spans y = 24 to 28, wholly above the rectangle's top edge at 20: it crosses
         // nothing and still cannot be an island.
         host::testing::AddCircle(d.Graphics(), 0, 26, 2);
         return Point3{0, 28, 0};
       },
       true},
      {"a polyline drawn with width",
       [](host::Drawing& d) {
         // The last point repeats the first and the square lies inside the rectangle, so the width
         // is what sets this polyline apart from an acceptable island.
         host::testing::AddWidthPolyline(d.Graphics(), {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}});
         return Point3{0, -10, 0};
       },
       true},
  };
  for (const auto& c : cases) {
    SideDriver run;
    host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
    const Point3 at = c.add(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    if (c.afterExternal) run.host.Click(kOnRectangle);
    // Taken after the optional external pick, so one comparison serves both kinds of case: the
    // list stays empty, or it stays at the rectangle alone.
    const auto picked = run.Command().PickedIds();
    const std::string before = host::testing::Snapshot(*run.drawing);
    run.host.Click(at);
    EXPECT_EQ(run.Command().PickedIds(), picked) << c.what;
    EXPECT_FALSE(run.host.Messages().Beeps().empty()) << c.what;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.what;
  }
}

// A text inside the external contour: a click on it takes each letter's outline as an
// island (the letters are laid out by the host's text service), and Finish mills around
// them. A text whose second letter crosses the external contour is refused whole at the
// pick, with nothing of it left taken, since the engine would mill around every letter;
// Finish then mills the external contour alone.
TEST(SideMillPicks, ATextsLettersBecomeIslandsOrTheTextIsRefusedWhole) {
  // The rectangle's right edge is at x = 30. From x = -20 both letters fit inside; from x = 18 the
  // second one crosses the edge. At y = 8 the text starts above the circle, whose top is at y = 5,
  // so the circle plays no part.
  struct Case {
    double x;
    bool taken;
  } cases[] = {{-20, true}, {18, false}};
  for (const auto& c : cases) {
    SideDriver run;
    const auto contours = AddContours(*run.drawing);
    // Not used by name again, but it has to live to the end of the pass: the pick and the Finish
    // below both work with the letters' outlines.
    const cmdkit::testing::TextLayout layout;
    auto text = host::testing::AddText(run.drawing->Graphics(), "KC", c.x, 8, 8);
    const Point3 onText = cmdkit::testing::OnLetter(text, 0.1);
    ASSERT_TRUE(run.host.Run(kPath));
    run.Set("CAM_MillOffsetAmount", Variant(4.0));
    run.host.Click(kOnRectangle);
    // The beeps are counted before the click, so the comparison below judges this one click and
    // not what happened earlier in the run.
    const auto beeps = run.host.Messages().Beeps().size();
    const std::string before = host::testing::Snapshot(*run.drawing);
    run.host.Click(onText);
    EXPECT_EQ(run.host.Messages().Beeps().size() > beeps, !c.taken) << c.x;
    // A taken text is one entry in the picked ids, under its own id, although it adds a record for
    // each letter: 1 for the rectangle + 2 for "KC" = 3 records. The circle is in the drawing but
    // was never clicked, so it is not expected.
    const std::vector<int32_t> picked =
        c.taken ? std::vector<int32_t>{contours.rectangle->ID(), text->ID()} : std::vector<int32_t>{contours.rectangle->ID()};
    EXPECT_EQ(run.Command().PickedIds(), picked) << c.x;
    // The external contour's record and one per letter, or the external contour's alone.
    EXPECT_EQ(run.Command().RecordCount(), c.taken ? 3u : 1u) << c.x;
    if (!c.taken) {
      EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << "a refused text changed the drawing";
    }
    // Finish succeeds in both cases. A record left over from the refused text would send the
    // engine a letter that crosses the external contour.
    ASSERT_TRUE(run.Menu("Finish"));
    EXPECT_TRUE(run.host.Entries("box").empty()) << ::testing::PrintToString(run.host.Entries("box"));
    EXPECT_EQ(run.Operations(), 1) << c.x;
  }
}

TEST(SideMillPicks, AContourOnAnotherPlaneIsRefusedWithItsMessageAndNothingIsRewritten) {
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  // The circle is moved off the rectangle's plane after it was drawn. Seen from above it still
  // lies inside the rectangle, so the plane alone is the reason for the refusal.
  host::testing::SetPlane(c.circle, 0.5);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  // Taken after the external pick, so a difference at the end can only come from the refused
  // click, for instance from moving the circle onto the first contour's plane.
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Click(kOnCircle);
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{c.rectangle->ID()});
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                  "CAMSideMilling function cannot be performed.: Current Contour belongs on different workplane to first selected."));
  EXPECT_FALSE(run.host.Messages().Beeps().empty());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << "a graphic was rewritten";
}

TEST(SideMillPicks, AnIslandHoldingAnotherIslandIsRefused) {
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  // Radius 10 around the circle of radius 5, which is picked first. The containment therefore has
  // to be checked against the islands already taken, not only against the external contour.
  host::testing::AddCircle(run.drawing->Graphics(), 0, 0, 10);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnCircle);
  run.host.Click(Point3{10, 0, 0});
  EXPECT_EQ(run.Command().PickedIds(), (std::vector<int32_t>{c.rectangle->ID(), c.circle->ID()}));
  EXPECT_FALSE(run.host.Messages().Beeps().empty());
}

TEST(SideMillPicks, OneStepBackTakesThePicksBackOneByOne) {
  SideDriver run;
  const std::string before = host::testing::Snapshot(*run.drawing);
  AddContours(*run.drawing);
  const std::string withContours = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnCircle);
  ASSERT_TRUE(run.Menu("One Step Back"));
  // The step back removes only the last pick: the island goes, the external contour stays, and the
  // prompt asks for an internal contour again. The second step empties the list and returns to the
  // external prompt.
  EXPECT_EQ(run.Command().ContourCount(), 1);
  EXPECT_NE(run.host.StatusLine().find("Click Internal Contour"), std::string::npos);
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_EQ(run.Command().ContourCount(), 0);
  EXPECT_TRUE(run.Command().PickedIds().empty());
  EXPECT_NE(run.host.StatusLine().find("Click External Contour"), std::string::npos);
  // The same contours can be picked again.
  run.host.Click(kOnRectangle);
  EXPECT_EQ(run.Command().ContourCount(), 1);
  ASSERT_TRUE(run.Menu("Cancel"));
  // Picking, stepping back, picking again and cancelling together leave no trace in the drawing.
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), withContours);
  (void)before;
}

// A joined run: the rectangle is bound by a coincidence and has a CAM contour of its own.
TEST(SideMillPicks, AConstrainedCircleGetsItsOwnCamContourOnlyOnce) {
  // Records the calls made for join ties, which is how the test tells a newly bound contour from
  // one that was found again.
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  host::testing::Coincide(*run.drawing, c.rectangle, 0, c.circle, 1);
  // Gives the rectangle its CAM contour before the run, so that the run has one to find and must
  // not make a second.
  const auto rectangleContour = cmdkit::MakeJoinGraphic(*run.drawing, c.rectangle);
  const std::string before = host::testing::Snapshot(*run.drawing);
  // Drops the calls made by the preparation, so the counts below belong to the run alone.
  ties.ClearCalls();
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  EXPECT_TRUE(run.Command().Joined());
  // In a joined run the picked id is that of the CAM contour and not that of the rectangle the
  // user clicked.
  EXPECT_EQ(run.Command().PickedIds(), std::vector<int32_t>{rectangleContour->ID()});

  run.host.Click(kOnCircle);
  ASSERT_EQ(run.Command().PickedIds().size(), 2u);
  auto circleContour = run.drawing->Graphics().GraphicByID(run.Command().PickedIds()[1]);
  ASSERT_TRUE(circleContour);
  // The joined ids are written with a space after each one, the last included, so a single id of
  // 57 reads "57 ".
  EXPECT_EQ(cmdkit::JoinIdsText(*circleContour), std::to_string(c.circle->ID()) + " ");
  EXPECT_EQ(circleContour->Layer(), "CAMContours");
  // One tie for two picks: the circle's contour is new, while the rectangle's existing contour was
  // reused.
  EXPECT_EQ(ties.Count("AddTie"), 1);
  EXPECT_TRUE(run.host.Entries("box").empty());

  // The same place again: nothing new, and the message of a joined run.
  run.host.Click(kOnCircle);
  EXPECT_EQ(ties.Count("AddTie"), 1);
  EXPECT_EQ(run.Command().PickedIds().size(), 2u);
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "The operation cannot be performed for non-closed contour."));

  // Escape removes the circle's contour, which the run made, and keeps the rectangle's, which was
  // there before. The equal snapshots confirm both.
  run.host.Escape();
  EXPECT_FALSE(circleContour->InDrawing());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

// The tie sets of a drawing's snapshot.
std::string SideTiesOf(const std::string& snapshot) {
  // Cuts out the text from the "ties" key up to the "version" key, and gives an empty string if
  // either is missing. It relies on the ties being written before the version in the snapshot.
  const size_t from = snapshot.find("\"ties\""), to = snapshot.find("\"version\"");
  return from == std::string::npos || to == std::string::npos ? std::string() : snapshot.substr(from, to - from);
}

// A joined run with a circle's CAM contour and an out segment's border: Finish hides every
// contour of the operation within its one undo step; Undo shows the joined contour the run
// found again and takes away what the run made, with its ties; Redo brings all of it back.
TEST(SideMillFinish, JoinedContoursAreHiddenWithinTheOperationsUndoStep) {
  host::testing::RecordingTieServer joinTies(cmdkit::kJoinTieProgId);
  host::testing::RecordingTieServer sideTies(kSideTieProgId);
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  host::testing::Coincide(*run.drawing, c.rectangle, 0, c.circle, 1);
  const auto rectangleContour = cmdkit::MakeJoinGraphic(*run.drawing, c.rectangle);
  ASSERT_EQ(rectangleContour->Layer(), "CAMContours");
  // The top-level content and the ties are kept separately, and both are compared again after
  // Undo.
  const auto before = cmdkit::testing::TopLevel(*run.drawing);
  const std::string tiesBefore = SideTiesOf(host::testing::Snapshot(*run.drawing));
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("CAM_MillOffsetAmount", Variant(4.0));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnCircle);
  ASSERT_EQ(run.Command().PickedIds().size(), 2u);
  const auto circleContour = run.drawing->Graphics().GraphicByID(run.Command().PickedIds()[1]);
  // Three clicks on the rectangle's outline, on its bottom, right and top edges, complete one out
  // segment. The segment counts as the third contour after the rectangle and the circle.
  run.host.Click(Point3{-10, -20, 0});
  run.host.Click(Point3{30, 0, 0});
  run.host.Click(Point3{10, 20, 0});
  host::GraphicPtr border;
  // The run does not hand out the border it draws, so it is looked up among the live graphics by
  // its name.
  for (const auto& g : run.drawing->Graphics().Live())
    if (g->Name() == "OutBorder") border = g;
  ASSERT_TRUE(border);
  ASSERT_EQ(run.Command().ContourCount(), 3);

  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  // The three contours have different origins: one existed before the run, one was made by a pick
  // and one by the out segment. Finish has to hide each of them.
  for (const auto& g : {rectangleContour, circleContour, border}) EXPECT_EQ(g->Layer(), "CAMHideContours") << g->ID();
  EXPECT_EQ(run.drawing->UndoName(), "CAM Side Milling");
  // Ends the run first, so that the Undo below meets the committed operation with no run still
  // open.
  run.host.Escape();

  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(cmdkit::testing::TopLevel(*run.drawing), before);
  // The rectangle's contour is older than the run, so Undo must put it back on its visible layer
  // and not remove it.
  EXPECT_EQ(rectangleContour->Layer(), "CAMContours");
  EXPECT_EQ(SideTiesOf(host::testing::Snapshot(*run.drawing)), tiesBefore);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
  for (const auto& g : {rectangleContour, circleContour, border}) {
    // Looked up again by id, since Undo took some of these graphics out of the drawing and the
    // pointers held from before need not be what Redo put back.
    auto back = run.drawing->Graphics().GraphicByID(g->ID());
    ASSERT_TRUE(back) << g->ID();
    EXPECT_EQ(back->Layer(), "CAMHideContours") << g->ID();
  }
}

// A run without constraints leaves the operation's contours where they were.
TEST(SideMillFinish, ContoursOfAPlainRunStayOnTheirLayer) {
  SideDriver run;
  const auto c = AddContours(*run.drawing);
  // A copy of the name taken before the run, to compare with after Finish; the joined run in the
  // test above moves its contours to the hidden layer instead.
  const std::string layer = c.rectangle->Layer();
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("CAM_MillOffsetAmount", Variant(4.0));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnCircle);
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations(), 1);
  EXPECT_EQ(c.rectangle->Layer(), layer);
  EXPECT_EQ(c.circle->Layer(), layer);
}

// Follows two operations through one run. Finish stores the values, selects the new operation,
// tells the palette and clears the picks, but the command goes on with the next external contour.
// Each Finish must be its own undo step.
TEST(SideMillFinish, FinishCommitsOneOperationInOneUndoStepAndGoesOn) {
  SideDriver run;
  AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("Depth", Variant(-4.0));
  run.Set("Depth/Pass", Variant(2.0));
  run.Set("CAM_MillOffsetAmount", Variant(4.0));
  run.host.Click(kOnRectangle);
  run.host.Click(kOnCircle);
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  EXPECT_EQ(run.Operations(), 1);
  auto bs = run.store->GetSelectedBlockSet();
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_EQ(run.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("FinalZDepth").ToDouble(), -4);
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 4);
  // The second argument is the id of the operation that precedes the new one, or 0 for the first.
  // The second Finish below therefore reports the first operation's id there.
  EXPECT_TRUE(HasLine(run.host.Entries("palette"), "OnAddBlockSet(" + std::to_string(bs->ID()) + ", 0)"));
  EXPECT_EQ(run.drawing->UndoName(), "CAM Side Milling");
  EXPECT_TRUE(run.Command().Running());
  EXPECT_EQ(run.Command().ContourCount(), 0);
  EXPECT_NE(run.host.StatusLine().find("Define External Contour"), std::string::npos);

  // A second operation follows the first.
  run.host.Click(kOnRectangle);
  // The values entered before the first Finish still apply, so the second operation needs only a
  // new pick.
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations(), 2);
  auto second = run.store->GetSelectedBlockSet();
  EXPECT_EQ(second->GetPropertyByName("OperationNumber").ToI4(), 2);
  EXPECT_TRUE(HasLine(run.host.Entries("palette"),
                  "OnAddBlockSet(" + std::to_string(second->ID()) + ", " + std::to_string(bs->ID()) + ")"));
  ASSERT_TRUE(run.Menu("Cancel"));

  // One undo takes the second operation back whole; the next one the first.
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 1);
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
  (void)before;
}

TEST(SideMillStart, ThePanelAndTheKeyHookComeAndGoWithTheRun) {
  // Registered before the run starts and held to the end of the test, so that the calls of the
  // start and of the Escape are both recorded.
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  SideDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Escape();
  using cmdkit::testing::RecordingSetup;
  // The end mirrors the start: the panel opens and then the hook is set; the hook is released and
  // then the panel closes. Comparing the whole list also rules out extra calls.
  EXPECT_EQ(RecordingSetup::Calls(),
            (std::vector<std::string>{"DoModelessPocketMillingSetup(tool, true)", "SetKeyboardHook(command, 1007)",
                                      "SetKeyboardHook(nothing, 0)", "DoModelessPocketMillingSetup(tool, false)"}));
}

TEST(SideMillFinish, FinishReadsWhatTheSetupSheetEdited) {
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  // Stands in for a user who edits the stepover in the modal sheet: the recorded setup applies
  // this change to the tool's properties.
  cmdkit::testing::RecordingSetup::SheetAnswer() = [](host::Tool& tool) {
    tool.Properties().Item("CAM_MillOffsetAmount")->SetValue(Variant(3.0));
  };
  SideDriver run;
  AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  ASSERT_TRUE(run.Menu("Side Milling Setup"));
  EXPECT_TRUE(HasLine(cmdkit::testing::RecordingSetup::Calls(), "DoModalSideMillingSetup(tool, false)"));
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations(), 1);
  // The 3 from the sheet has to reach the operation, so Finish must read the properties when it is
  // chosen and not keep values from the start of the run.
  EXPECT_DOUBLE_EQ(run.store->GetSelectedBlockSet()->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 3);
}

TEST(SideMillStart, TheEntryIsDisabledWithoutAJobToMillIn) {
  struct Case {
    const char* what;
    void (*change)(SideDriver&);
  } cases[] = {
      {"a lathe control", [](SideDriver& r) { r.store->GetToolSet()->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1})); }},
      {"no part", [](SideDriver& r) {
         for (const auto& g : r.drawing->Graphics().Query("RegenMethod=CAM.PART")->Live()) g->Delete();
       }},
  };
  for (const auto& c : cases) {
    SideDriver run;
    // Starts as false, so the first poll must set it to true. That proves the job was usable
    // before the change, and the second poll then shows that the change alone disabled the entry.
    bool enabled = false, checked = false;
    auto tool = run.host.App().Tools().Find(kPath);
    run.Command().UpdateToolStatus(tool, enabled, checked);
    EXPECT_TRUE(enabled) << c.what;
    c.change(run);
    run.Command().UpdateToolStatus(tool, enabled, checked);
    EXPECT_FALSE(enabled) << c.what;
  }
}

TEST(SideMillFinish, FailedChecksShowTheirTextAndMakeNothing) {
  struct Case {
    const char* property;
    Variant value;
    const char* text;
  } cases[] = {
      {"CAM_MillOffsetAmount", Variant(12.0), "Stepover Amount must be less than Tool Diameter."},
      {"CAM_MillOffsetAmount", Variant(0.0), "Stepover Amount must be more than Zero."},
      {"Speed", Variant(0.0), "Speed value must be more than Zero."},
      {"Feed", Variant(0.0), "Feed value must be more than Zero."},
      {"RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"Depth", Variant(1.0), "Material Z Top must be more than Depth."},
  };
  for (const auto& c : cases) {
    SideDriver run;
    AddContours(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    // A valid stepover goes in first so that only the property of the case fails. In the stepover
    // rows the next line replaces it, for example with 12 for a 10 mm tool.
    run.Set("CAM_MillOffsetAmount", Variant(4.0));
    run.Set(c.property, c.value);
    const std::string before = host::testing::Snapshot(*run.drawing);
    const auto undoBefore = run.drawing->LastUndoRecord();
    ASSERT_TRUE(run.Menu("Finish"));
    // The box joins the title, the text of the failed check and the advice after a blank line. The
    // whole line is compared, so a change to any of the three shows here.
    EXPECT_TRUE(HasLine(run.host.Entries("box"), std::string("CAMSideMilling function cannot be performed.: ") + c.text +
                                                 "\r\n\r\nPlease, check parameters."))
        << c.property;
    EXPECT_EQ(run.Operations(), 0) << c.property;
    EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    // A failed check keeps the run and its picks, so the user can correct the value and choose
    // Finish again.
    EXPECT_EQ(run.Command().ContourCount(), 1) << "the picks stay: " << c.property;
  }
}

TEST(SideMillFinish, AStepoverOfHalfAnInchIsTooWideForA10MillimetreTool) {
  // In an inch drawing the 10 mm tool measures 10 / 25.4 = 0.394, so a stepover of 0.5 is too
  // wide. Without the conversion 0.5 would be compared with 10 and pass.
  SideDriver run({.unit = "in"});
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  run.Set("CAM_MillOffsetAmount", Variant(0.5));
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "Stepover Amount must be less than Tool Diameter."));
  EXPECT_EQ(run.Operations(), 0);
}

TEST(SideMillFinish, AMissingToolPropertyShowsMessage118AndLeavesNoRecord) {
  SideDriver run;
  AddContours(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(kOnRectangle);
  // The tool at position 1 keeps a valid diameter, so the failure can only come from the tool
  // number chosen next.
  run.store->GetToolSet()->GetToolByPosition(1)->SetPropByName("Diameter", Variant(10.0));
  run.Set("ToolNumber", Variant(int32_t{7}));  // no tool there
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  // The same text as for a missing engine: the operation could not be made, as opposed to a check
  // that names the value to correct.
  EXPECT_TRUE(HasLine(run.host.Entries("box"),
                  "Kelvor CAM: Can't perform operation. Please check parameters in the Inspector Bar"));
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_TRUE(run.Command().Running());
  EXPECT_EQ(run.Command().ContourCount(), 1);
}

TEST(SideMillFinish, ADoubleClickWithNothingPickedDoesNothing) {
  SideDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  // The double click finds an empty pick list, so it must neither complain nor leave an undo
  // record, and the run goes on.
  const auto undoBefore = run.drawing->LastUndoRecord();
  run.host.DoubleClick(Point3{0, 0, 0});
  EXPECT_TRUE(run.host.Entries("box").empty());
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_TRUE(run.Command().Running());
}

TEST(SideMillWaysOut, EveryWayOutLeavesTheDrawingAsBeforeTheRun) {
  for (const auto& way : cmdkit::testing::CommonWaysOut()) {
    SideDriver run;
    AddContours(*run.drawing);
    const std::string before = host::testing::Snapshot(*run.drawing);
    // The application's mode is read before the run, because a way out has to restore it along
    // with the drawing.
    const int32_t mode = run.app->AppMode();
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.host.Click(kOnCircle);
    cmdkit::testing::ExpectEndedAsBefore(run, way, before, mode);
  }
}

// A joined run at its fullest: a circle's CAM contour, an out segment's border and the
// first marker of the next segment. Every way out, another tool's run among them, takes
// all of it away with its ties.
TEST(SideMillWaysOut, EveryWayOutOfAJoinedRunTakesBackItsCircleContourBorderAndMarker) {
  auto ways = cmdkit::testing::CommonWaysOut();
  // Starting another tool is added to the common ways out. The other tool carries no command of
  // its own, so what is observed is how the running command ends.
  ways.push_back({"another tool's run", [](cmdkit::testing::AreaDriver& r) {
                    auto other = std::make_shared<host::Tool>(r.host.AppPtr(), 9999, 0, host::CommandInfo{}, nullptr);
                    r.CommandAs<cmdkit::CommandBase>().RunTool(other);
                  }});
  for (const auto& way : ways) {
    host::testing::RecordingTieServer joinTies(cmdkit::kJoinTieProgId);
    host::testing::RecordingTieServer sideTies(kSideTieProgId);
    SideDriver run;
    const auto c = AddContours(*run.drawing);
    host::testing::Coincide(*run.drawing, c.rectangle, 0, c.circle, 1);
    // Made before the snapshot, so this contour must survive the way out, while the circle's
    // contour made by the run must not.
    cmdkit::MakeJoinGraphic(*run.drawing, c.rectangle);
    const std::string before = host::testing::Snapshot(*run.drawing);
    const int32_t mode = run.app->AppMode();
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.host.Click(kOnCircle);
    run.host.Click(Point3{-10, -20, 0});
    run.host.Click(Point3{30, 0, 0});
    run.host.Click(Point3{10, 20, 0});
    // The fourth click on the outline opens the next out segment. It leaves its first marker and
    // moves the step to 1, but an incomplete segment does not count, so the contour count stays at
    // 3.
    run.host.Click(Point3{-20, 20, 0});
    ASSERT_EQ(run.Command().ContourCount(), 3) << way.what;
    ASSERT_EQ(run.Command().OutPointStep(), 1) << way.what;
    cmdkit::testing::ExpectEndedAsBefore(run, way, before, mode);
  }
}

TEST(SideMillWaysOut, AfterFinishTheWayOutKeepsTheOperationAndUndoGivesBackTheDrawing) {
  SideDriver run;
  AddContours(*run.drawing);
  // Taken before the first pick, so the final comparison covers the picks, the operation and the
  // abandoned second pick together.
  const std::string beforeRun = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("CAM_MillOffsetAmount", Variant(4.0));
  run.host.Click(kOnRectangle);
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations(), 1);
  run.host.Click(kOnRectangle);  // the next operation's pick, left unfinished
  run.host.Escape();
  EXPECT_EQ(run.Operations(), 1);
  // Escape dropped only the unfinished pick and left no undo step of its own, so this one Undo
  // reaches the operation.
  ASSERT_TRUE(run.drawing->Undo());
  // The set of operations the step made goes with it: the drawing is the drawing before.
  EXPECT_FALSE(run.drawing->GraphicSets().Item("CAMBlockSets"));
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), beforeRun);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(run.Operations(), 1);
}

}  // namespace
}  // namespace sidemillcmd::testing
