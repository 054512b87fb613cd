// The chain-offset milling command under the scripted driver: its registration and start,
// picks by graphic and by chain with their branches and refusals, the leads, One Step
// Back, Finish with its checks and its one undo step, and the ways out that leave the
// drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AreaExpectations.h"
#include "BorderStretch.h"
#include "ChainJob.h"
#include "InitializeContour.h"
#include "RecordingSetup.h"

namespace chainmillcmd::testing {
namespace {

using com::Variant;
using host::Point3;

// Drives the command through a scripted host: a test builds a ChainDriver, draws, runs the
// command, clicks points and chooses menu entries by caption. It then reads the outcome from the
// status line, the command's pieces, arrow names and join ids, the host's recorded entries and the
// drawing itself. Tests that expect no change compare two snapshots of the drawing. The engine's
// log is one shared object that the ChainDriver constructor resets, so refusals are set after the
// driver exists. The parameterised suites run each test on a drawing made by hand and on one read
// from DXF text.
bool HasEntry(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A part of a line is enough here, where HasEntry needs the whole line. The error checks use it to
// look for a key such as "Feed" without fixing the wording around it.
bool AnyEntryContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The prompt may stand anywhere in the status line, so other text before or after it does not fail
// a test.
bool PromptIs(ChainDriver& run, const std::string& text) { return run.host.StatusLine().find(text) != std::string::npos; }

// The rectangle (-30, -20)-(30, 20).
inline constexpr Point3 kOnRectangle{0, -20, 0};
// Its bottom side runs from (-30, -20) to (30, -20), so kOnRectangle is the middle of that side
// and lies away from the corners.
host::GraphicPtr AddRectangle(ChainDriver& run) {
  return host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
}

// Picks the rectangle by graphic with the directional point `dir`.
void PickRectangleByGraphic(ChainDriver& run, const Point3& dir) {
  // The entry's caption names the mode in force, so choosing "By Chain" leaves that mode. The
  // switch is made just when needed, because a run that has finished one chain by graphic is still
  // in that mode. The chain has to be empty here, as the mode entry is disabled once something is
  // picked.
  if (run.Command().ByChain()) { ASSERT_TRUE(run.Menu("By Chain")); }  // switches to "By Graphic"
  run.host.Click(kOnRectangle);
  // The second click is the directional point. For this rectangle (0, 0) lies inside and gives the
  // side "Internal", while (0, 40) lies outside and gives "External".
  run.host.Click(dir);
}

// ---------------------------------------------------------------- registration and start

TEST(ChainMillRegistration, TheToolInfoNamesTheCommand) {
  ChainDriver run;
  auto& c = run.Command();
  EXPECT_EQ(c.Description(), "CAM Chain Milling Tool");
  Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(c.GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kPath);
  EXPECT_EQ(captions.At(0, 0).ToString(), "&Chain-Offset Milling");
  EXPECT_EQ(captions.At(1, 0).ToString(), "CAM Functions");
  EXPECT_EQ(captions.At(2, 0).ToI4(), 600);
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Chain-Offset Milling function");
  // The command passes the same number to SetKeyboardHook when it starts, as the key hook test
  // shows.
  EXPECT_EQ(prompts.At(1, 0).ToString(), "1032");
}

TEST(ChainMillStart, RunShowsThePromptTheMenuAndTheParameters) {
  ChainDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_TRUE(run.Command().Running());
  EXPECT_TRUE(PromptIs(run, "Click Point on the Contour"));
  // The first six rows come from MillingPlaneRows, the next twelve are the command's own and the
  // last four come from OperationIdentityRows. The tags belong to the comparison too, so a row
  // with the right name and another tag fails.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
      {"Speed", -9}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15}, {"Depth/Pass", 230},
      {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243}, {"CAM_MillOffsetAmount", -233},
      {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244}, {"CAM_MillEntryMethod", -238},
      {"CAM_MillFinishPass", -240}, {"CAM_MillBoundaryType", -241}, {"CAM_MillLineLineFillet", -242},
      {"CAM_UnitsSystem", -246}, {"OperationGroupName", -3}, {"CAM_OperationWorkCoordOffset", -4},
      {"ToolNumber", -100}};
  cmdkit::testing::ExpectRows(run.Properties(), expected);
  EXPECT_DOUBLE_EQ(run.Properties().Item("Speed")->Value().ToDouble(), 3000);
  cmdkit::testing::ExpectPendingBeforeRunning(run);
}

TEST(ChainMillStart, ASecondRunEndsAndAThirdStartsAgainKeepingTheUsersValues) {
  ChainDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  // The value differs from the row's fallback of 0.5, so finding 3.5 again after the third start
  // shows that it was kept and not filled in anew.
  run.Set("CAM_MillOffsetAmount", Variant(3.5));
  const std::string id = std::to_string(run.Tool().ID());
  // Run is called on the command itself instead of through the host so that its answer can be
  // read: a call during a run ends that run and returns false.
  EXPECT_FALSE(run.Command().Run(run.host.App().Tools().Find(kPath)));
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(HasEntry(run.host.Entries("palette"), "OnChange(32, " + id + ")"));
  ASSERT_TRUE(run.host.Run(kPath));
  EXPECT_TRUE(run.Command().Running());
  EXPECT_DOUBLE_EQ(run.Properties().Item("CAM_MillOffsetAmount")->Value().ToDouble(), 3.5);
  // A start that appended its rows to those already there would give 44 here.
  EXPECT_EQ(run.Properties().Count(), 22);
}

TEST(ChainMillStart, ADrillDoesNotStartTheCommand) {
  ChainDriver run({.toolSubType = "Twist Drill"});
  // Taken before the run, so a start that is refused after it has already added something to the
  // drawing fails the comparison below.
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Run(kPath);
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(HasEntry(run.host.Entries("box"),
                       "CAM Offset Milling: Current Tool - \"Twist Drill\" can't perform Milling function"));
  // An empty palette log shows that the refusal comes before the parameters are handed to the
  // palette.
  EXPECT_TRUE(run.host.Entries("palette").empty());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(ChainMillStart, AToolSetWithoutToolsDisablesTheEntryAndStartsNothing) {
  ChainDriver run;
  // The set is emptied after the driver has built the job, so there is a tool set without a tool
  // in it, which is another case than a job that has no set.
  run.store->GetToolSet()->Clear();
  // Both flags begin as true, so the false read below must have been written by UpdateToolStatus.
  bool enabled = true, checked = true;
  run.Command().UpdateToolStatus(run.host.App().Tools().Find(kPath), enabled, checked);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
  const std::string before = host::testing::Snapshot(*run.drawing);
  // The entry is run although it is disabled: the start has to refuse by itself and may not rely
  // on the menu's state.
  run.host.Run(kPath);
  EXPECT_FALSE(run.Command().Running());
  EXPECT_TRUE(run.host.Entries("palette").empty());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(ChainMillStart, ThePanelAndTheKeyHookComeAndGoWithTheRun) {
  // Registered before the driver exists, so the calls made at the very start of the run are
  // recorded as well.
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  ChainDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Escape();
  // The calls nest: the panel opens before the hook is set, and the hook is removed before the
  // panel closes. The whole list is compared, so an extra call or another order fails.
  EXPECT_EQ(cmdkit::testing::RecordingSetup::Calls(),
            (std::vector<std::string>{"DoModelessOffsetMillingSetup(tool, true)", "SetKeyboardHook(command, 1032)",
                                      "SetKeyboardHook(nothing, 0)", "DoModelessOffsetMillingSetup(tool, false)"}));
}

TEST(ChainMillFinish, FinishReadsWhatTheSetupSheetEdited) {
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  // The answer plays the user's part in the modal sheet and writes -7 into the tool's Depth
  // property while the sheet is shown.
  cmdkit::testing::RecordingSetup::SheetAnswer() = [](host::Tool& tool) {
    tool.Properties().Item("Depth")->SetValue(Variant(-7.0));
  };
  ChainDriver run;
  AddRectangle(run);
  ASSERT_TRUE(run.host.Run(kPath));
  ASSERT_TRUE(run.Menu("Chain-Offset Milling Setup"));
  EXPECT_TRUE(HasEntry(cmdkit::testing::RecordingSetup::Calls(), "DoModalOffsetMillingSetup(tool, false)"));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations().size(), 1u);
  // The property "Depth" reaches the engine under the key "FinalZDepth". The value is looked up
  // both in what the engine received and in the operation's block set, so a loss on either way
  // shows.
  EXPECT_DOUBLE_EQ(run.EngineParameter("FinalZDepth").ToDouble(), -7);
  EXPECT_DOUBLE_EQ(run.store->GetSelectedBlockSet()->GetPropertyByName("FinalZDepth").ToDouble(), -7);
}

// ---------------------------------------------------------------- the local menu

// The local menu's nine entries as it stands: captions and enabled flags.
void ExpectMenu(ChainDriver& run, const char* state, const std::vector<std::string>& captions,
                const std::vector<bool>& enabled) {
  // An ASSERT that fails in this helper ends the helper alone and the calling test goes on, so
  // `state` is put into the messages to tell which call it was.
  const auto menu = run.Menu();
  ASSERT_TRUE(menu) << state;
  ASSERT_EQ(menu->items.size(), 9u) << state;
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(menu->items[i].caption, captions[i]) << state << " " << i;
    EXPECT_EQ(menu->items[i].enabled, enabled[i]) << state << " " << i;
  }
  // The answer -1 chooses no entry, so the menu is closed and looking at it changes nothing in the
  // run.
  run.host.ChooseLocalMenu(-1);
}

// The tests address the entries by position: index 2 shows the pick mode, 5 and 6 belong to the
// lead-in, 7 and 8 to the lead-out. A new entry in between shifts the captions and the flags of
// the expectations alike.
const std::vector<std::string> kPlainMenu = {"Chain-Offset Milling Setup", "One Step Back", "By Chain", "Finish",
                                             "Cancel", "Add LeadIn", "Mirror LeadIn", "Add LeadOut",
                                             "Mirror LeadOut"};

TEST(ChainMillMenu, EntriesFollowTheChainAndTheLeads) {
  struct Expected {
    const char* state;
    std::vector<std::string> captions;
    std::vector<bool> enabled;
  };
  ChainDriver run;
  host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
  ASSERT_TRUE(run.host.Run(kPath));
  auto check = [&](const Expected& e) { ExpectMenu(run, e.state, e.captions, e.enabled); };
  const auto& plain = kPlainMenu;
  // With nothing picked there is nothing to step back from, to finish or to give a lead, so the
  // setup, the pick mode and Cancel are left enabled.
  check({"empty chain", plain, {true, false, true, false, true, false, false, false, false}});
  run.host.Click(Point3{5, 0, 0});
  run.host.Click(Point3{10, 3, 0});
  // A pick reverses that: One Step Back, Finish and both Add entries become enabled, and the pick
  // mode is locked for this chain. The Mirror entries stay disabled because there is no lead to
  // mirror yet.
  check({"one pick by chain", plain, {true, true, false, true, true, true, false, true, false}});
  ASSERT_TRUE(run.Menu("Add LeadIn"));
  // A copy with one caption changed, since adding the lead-in must leave the other eight as they
  // were.
  auto withLead = plain;
  withLead[5] = "Delete LeadIn";
  // Mirror LeadIn at index 6 is enabled now and Mirror LeadOut at index 8 is still not: each of
  // the two depends on its own lead.
  check({"lead-in added", withLead, {true, true, false, true, true, true, true, true, false}});
  const auto menu = run.Menu();
  ASSERT_TRUE(menu);
  // The mode entry keeps its check mark while it is disabled, so the menu still shows how the
  // chain was picked.
  EXPECT_TRUE(menu->items[2].checked);
  run.host.ChooseLocalMenu(-1);
}

TEST(ChainMillMenu, ThePickModeTogglesAndIsCheckedByChain) {
  ChainDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  // Choosing "By Chain" turns the mode away from it. The caption then reads "By Graphic" without a
  // check mark, and choosing that brings back "By Chain" with one.
  ASSERT_TRUE(run.Menu("By Chain"));
  auto menu = run.Menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[2].caption, "By Graphic");
  EXPECT_FALSE(menu->items[2].checked);
  run.host.ChooseLocalMenu(-1);
  ASSERT_TRUE(run.Menu("By Graphic"));
  menu = run.Menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[2].caption, "By Chain");
  EXPECT_TRUE(menu->items[2].checked);
  run.host.ChooseLocalMenu(-1);
}

// ---------------------------------------------------------------- picking by chain

struct TJunction {
  host::GraphicPtr a, b, c;
};
// Line a runs into (10, 0), b goes up from there and c goes on to the right. With `cBackwards` c
// is drawn from (20, 0), so it meets the junction with its end and has to be walked against its
// own direction.
TJunction AddTJunction(ChainDriver& run, bool cBackwards) {
  auto& g = run.drawing->Graphics();
  TJunction t;
  t.a = host::testing::AddLine(g, {0, 0}, {10, 0});
  t.b = host::testing::AddLine(g, {10, 0}, {10, 10});
  t.c = cBackwards ? host::testing::AddLine(g, {20, 0}, {10, 0}) : host::testing::AddLine(g, {10, 0}, {20, 0});
  return t;
}

TEST(ChainMillByChain, AWalkStopsAtABranchWithAnArrowPerWayOn) {
  for (bool backwards : {false, true}) {
    ChainDriver run;
    const auto t = AddTJunction(run, backwards);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(Point3{2, 0, 0});
    EXPECT_TRUE(PromptIs(run, "Click Directional Point"));
    // The directional point lies further along +x than the pick at (2, 0), so the walk runs to
    // (10, 0) and not back to (0, 0).
    run.host.Click(Point3{8, 3, 0});
    EXPECT_EQ(run.Command().Step(), PickStep::Branch);
    EXPECT_TRUE(PromptIs(run, "Select New Direction or Finish"));
    // The number is the neighbour's place among the ways on, here 0 for b and 1 for c. A minus
    // sign says that the graphic is walked against the direction it was drawn in, so "Dir-0" is a
    // different arrow from "Dir0".
    EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", backwards ? "Dir-1" : "Dir1"}));
    auto chain = run.drawing->Graphics().Find("Chain");
    ASSERT_TRUE(chain);
    // The "Chain" group has one child for the one piece walked so far.
    ASSERT_EQ(chain->Graphics().Count(), 1);
    EXPECT_EQ(chain->Graphics().Item(0)->PenColor(), 65280);
    EXPECT_EQ(chain->Graphics().Item(0)->Properties().Get("PenStyle").ToString(), "HIDDEN");
    // The arrow of C continues the chain along it.
    run.host.Click(Point3{13, 0, 0});
    // The click at (13, 0) hits c's arrow: at a view size of 60 its shaft is 60 / 15 = 4 long and
    // runs from (10, 0) to (14, 0).
    ASSERT_EQ(run.Command().Pieces().size(), 2u) << backwards;
    EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{t.a->ID(), t.c->ID()}));
    // The piece ends at x = 20 in both passes, so a line drawn towards the junction is turned
    // round when it is added to the chain.
    EXPECT_NEAR(run.Command().Pieces().back().Segm[0].xyEnd[0], 20, 1e-9);
    EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
    EXPECT_TRUE(run.Command().ArrowNames().empty());
  }
}

TEST(ChainMillByChain, AnLShapeIsWalkedToItsEndAndFurtherClicksChangeNothing) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto a = host::testing::AddLine(g, {0, 0}, {10, 0});
  const auto b = host::testing::AddLine(g, {10, 0}, {10, 10});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  // One neighbour at the corner is no branch, so the walk goes on by itself and both lines form a
  // single piece of two segments. A new piece begins where the user has to choose, while the join
  // ids are kept per graphic.
  ASSERT_EQ(run.Command().Pieces().size(), 1u);
  EXPECT_EQ(run.Command().Pieces()[0].NumSegm, 2);
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{a->ID(), b->ID()}));
  const std::string before = host::testing::Snapshot(*run.drawing);
  // One click lies on the chain and one in empty space. After a walk that has reached its end
  // neither may begin a new pick.
  run.host.Click(Point3{10, 5, 0});
  run.host.Click(Point3{30, 30, 0});
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.Command().Pieces().size(), 1u);
}

TEST(ChainMillByChain, AGraphicMeetingAPolylineInsideStopsTheWalkWithACurrentArrow) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto polyline =
      host::testing::PolylineBuilder(g).MoveTo(0, 0).LineTo(10, 0).LineTo(20, 0).LineTo(30, 0).Graphic();
  const auto stem = host::testing::AddLine(g, {20, 0}, {20, 10});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  // The stem meets the polyline at its inner vertex (20, 0). "Current" is the way on along the
  // graphic the chain is already on, and the numbered arrow belongs to the graphic that meets it.
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir0"}));
  ASSERT_EQ(run.Command().Pieces().size(), 1u);
  // The last segment is found through NumSegm: the vertex at (10, 0) is passed without a stop, so
  // the piece has more than one segment when it ends at x = 20.
  EXPECT_NEAR(run.Command().Pieces()[0].Segm[run.Command().Pieces()[0].NumSegm - 1].xyEnd[0], 20, 1e-9);
  // "Current" goes on along the polyline to its end.
  run.host.Click(Point3{22, 0, 0});
  ASSERT_EQ(run.Command().Pieces().size(), 2u);
  EXPECT_NEAR(run.Command().Pieces()[1].Segm[0].xyEnd[0], 30, 1e-9);
  // Both pieces lie on the same polyline, so its id is listed once. Going on with "Current" adds a
  // piece and no id.
  EXPECT_EQ(run.Command().JoinIds(), std::vector<int32_t>{polyline->ID()});
  // Back at the branch, the stem is taken instead.
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir0"}));
  // The click lies on the stem's arrow, which runs 4 units up from (20, 0).
  run.host.Click(Point3{20, 3, 0});
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{polyline->ID(), stem->ID()}));
  EXPECT_NEAR(run.Command().Pieces().back().Segm[0].xyEnd[1], 10, 1e-9);
}

TEST(ChainMillByChain, AGraphicCrossingTheMiddleOfALineStopsTheWalkThereWithArrowsBothWaysAlongIt) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto a = host::testing::AddLine(g, {0, 0}, {20, 0});
  const auto x = host::testing::AddLine(g, {10, -5}, {10, 5});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  // The crossing lies inside both lines. The crossing line can be taken up or down, so the one
  // neighbour gives two arrows with the same number, "Dir0" along its direction and "Dir-0"
  // against it.
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir0", "Dir-0"}));
  ASSERT_EQ(run.Command().Pieces().size(), 1u);
  const Contour& walked = run.Command().Pieces()[0];
  // The line from 0 to 20 is cut at the crossing: the piece holds the stretch from 0 to 10, and
  // the rest is left to the "Current" arrow.
  ASSERT_EQ(walked.NumSegm, 1);
  EXPECT_NEAR(walked.Segm[0].xyBeg[0], 0, 1e-9);
  EXPECT_NEAR(walked.Segm[0].xyEnd[0], 10, 1e-9);
  EXPECT_TRUE(PromptIs(run, "Select New Direction or Finish"));
  // Up the crossing line, the way its own direction runs.
  run.host.Click(Point3{10, 2, 0});
  ASSERT_EQ(run.Command().Pieces().size(), 2u);
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{a->ID(), x->ID()}));
  EXPECT_NEAR(run.Command().Pieces()[1].Segm[0].xyEnd[1], 5, 1e-9);
  // Back at the crossing, on along the line, and against the crossing line's direction.
  ASSERT_TRUE(run.Menu("One Step Back"));
  // On the "Current" arrow, whose shaft runs from (10, 0) to (14, 0). The piece it adds ends at
  // the line's own end, x = 20.
  run.host.Click(Point3{12, 0, 0});
  EXPECT_NEAR(run.Command().Pieces().back().Segm[0].xyEnd[0], 20, 1e-9);
  ASSERT_TRUE(run.Menu("One Step Back"));
  // The "Dir-0" arrow points down, so the piece runs from (10, 0) to (10, -5), against the way the
  // crossing line was drawn.
  run.host.Click(Point3{10, -2, 0});
  EXPECT_NEAR(run.Command().Pieces().back().Segm[0].xyEnd[1], -5, 1e-9);
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
}

TEST(ChainMillByChain, TheWalkStartsAtTheNearestCrossingBehindThePickOrAtTheStartOfTheElement) {
  struct Case {
    const char* what;
    std::vector<double> crossings;  // x of the vertical lines crossing (0, 0)-(20, 0)
    double start;
  } cases[] = {
      {"nothing behind", {}, 0},
      {"one crossing behind", {10}, 10},
      {"the nearer of two", {5, 10}, 10},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    auto& g = run.drawing->Graphics();
    host::testing::AddLine(g, {0, 0}, {20, 0});
    for (double xc : c.crossings) host::testing::AddLine(g, {xc, -5}, {xc, 5});
    ASSERT_TRUE(run.host.Run(kPath));
    // The pick at x = 15 and the directional point at x = 18 make the walk run towards +x, so
    // "behind" means a smaller x. With crossings at 5 and 10 the chain starts at 10, the nearer
    // one, and it ends at 20 in all three cases.
    run.host.Click(Point3{15, 0, 0});
    run.host.Click(Point3{18, 3, 0});
    ASSERT_EQ(run.Command().Pieces().size(), 1u) << c.what;
    const Contour& walked = run.Command().Pieces()[0];
    EXPECT_NEAR(walked.Segm[0].xyBeg[0], c.start, 1e-9) << c.what;
    EXPECT_NEAR(walked.Segm[walked.NumSegm - 1].xyEnd[0], 20, 1e-9) << c.what;
    EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel")) << c.what;
  }
}

TEST(ChainMillByChain, ClosedCurvesStartAtTheCrossingBehindThePickOrWhereTheirElementBegins) {
  // The crossing points follow from the curves. The line through (0, 0) and (20, 20) meets the
  // circle of radius 10 at 45 degrees, about (7.07, 7.07). The line x = 6 meets the ellipse with
  // half axes 10 and 5 at y = 5 * sqrt(1 - 0.36) = 4.
  struct Case {
    const char* what;
    bool ellipse;
    bool crossed;  // a line crosses the curve behind the pick
    double x0, y0, within;
  } cases[] = {
      // The half circle under the pick begins at (10, 0), not at the pick (0, 10).
      {"a circle nothing meets", false, false, 10, 0, 1e-9},
      {"a circle crossed behind the pick", false, true, 10 * std::cos(geometry::kPi / 4),
       10 * std::sin(geometry::kPi / 4), 1e-6},
      {"an ellipse crossed behind the pick", true, true, 6, 4, 2e-2},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    auto& g = run.drawing->Graphics();
    if (c.ellipse) {
      host::testing::AddEllipse(g, 0, 0, 10, 0, 0.5);
      if (c.crossed) host::testing::AddLine(g, {6, -10}, {6, 10});
    } else {
      host::testing::AddCircle(g, 0, 0, 10);
      if (c.crossed) host::testing::AddLine(g, {0, 0}, {20, 20});
    }
    // The pick is the curve's highest point: the ellipse's ratio of 0.5 puts it at y = 5, the
    // circle's radius at y = 10.
    const double top = c.ellipse ? 5 : 10;
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(Point3{0, top, 0});
    run.host.Click(Point3{-3, top + 1, 0});  // on towards -x
    ASSERT_FALSE(run.Command().Pieces().empty()) << c.what;
    const Contour& walked = run.Command().Pieces()[0];
    EXPECT_NEAR(walked.Segm[0].xyBeg[0], c.x0, c.within) << c.what;
    EXPECT_NEAR(walked.Segm[0].xyBeg[1], c.y0, c.within) << c.what;
    // The ellipse is left out because the line x = 6 cuts it a second time at (6, -4), which the
    // walk reaches before it is round. The circle's line starts at the centre and meets the circle
    // once.
    if (!c.ellipse) {
      // Round once to where it began.
      EXPECT_TRUE(EndsMeet(walked)) << c.what;
      EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel")) << c.what;
    }
  }
}

TEST(ChainMillByChain, AClosedPolylineIsWalkedFromTheCrossingBehindThePickOrWhereItsElementBegins) {
  for (bool crossed : {false, true}) {
    ChainDriver run;
    AddRectangle(run);
    // The short line cuts the bottom side at (-10, -20), which lies behind the pick at (0, -20)
    // when the walk runs towards +x.
    if (crossed) host::testing::AddLine(run.drawing->Graphics(), {-10, -25}, {-10, -15});
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnRectangle);
    run.host.Click(Point3{5, -17, 0});  // on towards +x
    ASSERT_FALSE(run.Command().Pieces().empty()) << crossed;
    const Contour& walked = run.Command().Pieces()[0];
    // Without the crossing the chain starts at (-30, -20), where the side under the pick begins,
    // and not at the pick itself.
    EXPECT_NEAR(walked.Segm[0].xyBeg[0], crossed ? -10 : -30, 1e-9) << crossed;
    EXPECT_NEAR(walked.Segm[0].xyBeg[1], -20, 1e-9) << crossed;
    if (!crossed) {
      // Round once to where it began.
      EXPECT_TRUE(EndsMeet(walked));
      EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
    }
  }
}

TEST(ChainMillByChain, AnOpenCurvePickedFurtherOnWithNothingBehindStartsAtItsFirstPoint) {
  ChainDriver run;
  auto curve = host::testing::AddSpline(run.drawing->Graphics(), {{0, 0}, {10, 5}, {20, 0}, {30, 5}});
  // A point of the curve two thirds along, on the view's pixels.
  Contour read;
  // The test reads the curve with the command's own options, so the point it picks is a vertex of
  // the contour as the command sees it.
  geometry::InitializeContour(geometry::InitializeOptions::ForChainMillCmd()).RunInitialize(*curve, read, 0, 0);
  // With more than three segments the index NumSegm * 2 / 3 is at least 2, so the picked point
  // lies well away from the curve's start.
  ASSERT_GT(read.NumSegm, 3);
  const auto& at = read.Segm[read.NumSegm * 2 / 3].xyBeg;
  // A pixel is 0.1 units, so the point is rounded to tenths. The click may then miss the curve by
  // up to 0.05 in x and in y, which the pick has to bear.
  const Point3 pick{std::round(at[0] * 10) / 10, std::round(at[1] * 10) / 10, 0};
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(pick);
  run.host.Click(Point3{pick.x + 2, pick.y + 3, 0});
  ASSERT_EQ(run.Command().Pieces().size(), 1u);
  const Contour& walked = run.Command().Pieces()[0];
  EXPECT_NEAR(walked.Segm[0].xyBeg[0], 0, 1e-6);
  EXPECT_NEAR(walked.Segm[0].xyBeg[1], 0, 1e-6);
  EXPECT_NEAR(walked.Segm[walked.NumSegm - 1].xyEnd[0], 30, 1e-6);
}

TEST(ChainMillByChain, AnOpenPolylineIsWalkedFromTheElementUnderThePick) {
  // The pick at x = 25 lies on the third element. Along the polyline that element begins at 20 and
  // is the last one, which gives one segment. Against it the contour is reversed, the element
  // begins at 30 and two more follow down to 0, which gives three.
  struct Case {
    const char* what;
    Point3 dir;
    int32_t segments;
    double x0;
  } cases[] = {
      {"along the polyline", {28, 3, 0}, 1, 20},
      {"against it", {22, 3, 0}, 3, 30},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    host::testing::PolylineBuilder(run.drawing->Graphics()).MoveTo(0, 0).LineTo(10, 0).LineTo(20, 0).LineTo(30, 0);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(Point3{25, 0, 0});
    run.host.Click(c.dir);
    ASSERT_EQ(run.Command().Pieces().size(), 1u) << c.what;
    const Contour& piece = run.Command().Pieces()[0];
    EXPECT_EQ(piece.NumSegm, c.segments) << c.what;
    EXPECT_NEAR(piece.Segm[0].xyBeg[0], c.x0, 1e-9) << c.what;
    EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel")) << c.what;
  }
}

// The shaft of the branch arrow named `name`, read back as a contour, and the point
// halfway along it, where a click takes the arrow.
Contour ShaftOf(const host::GraphicPtr& arrow) {
  // An arrow that is missing or has no children leaves the contour empty. Callers therefore
  // compare NumSegm with 1 before they read the first segment.
  Contour shaft;
  if (arrow && arrow->Graphics().Count() > 0)
    geometry::InitializeContour(geometry::InitializeOptions::ForChainMillCmd())
        .RunInitialize(*arrow->Graphics().Item(0), shaft, 0, 0);
  return shaft;
}
Contour ArrowShaft(ChainDriver& run, const std::string& name) { return ShaftOf(run.drawing->Graphics().Find(name)); }
Point3 HalfwayAlong(const Contour& shaft) {
  const Segment& s = shaft.Segm[0];
  if (s.IsLine()) return {(s.xyBeg[0] + s.xyEnd[0]) / 2, (s.xyBeg[1] + s.xyEnd[1]) / 2, 0};
  // The middle of an arc is not the middle between its ends, and two points on a circle bound two
  // arcs, so the sense of rotation goes into the call to choose the right one.
  double x = 0, y = 0;
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot, x, y);
  return {x, y, 0};
}
void ClickArrow(ChainDriver& run, const std::string& name) {
  const Contour shaft = ArrowShaft(run, name);
  // Stops before HalfwayAlong reads a segment that an absent arrow does not have.
  ASSERT_EQ(shaft.NumSegm, 1) << name;
  const Point3 at = HalfwayAlong(shaft);
  run.host.Click(Point3{std::round(at.x * 10) / 10, std::round(at.y * 10) / 10, 0});  // on the view's pixels
}

// A line that ends on a circle: the chain goes round the circle and comes back to where
// it took it, and may go round again or back along the line.
TEST(ChainMillByChain, RoundAClosedNeighbourAndBackTheWayOnIsRoundAgainOrBackAlongTheChain) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto line = host::testing::AddLine(g, {0, 0}, {10, 0});
  const auto circle = host::testing::AddCircle(g, 15, 0, 5);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  auto names = run.Command().ArrowNames();
  // The order of the two arrows is not checked here. After sorting, "Dir-0" comes first because
  // the minus sign sorts before the digits.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"Dir-0", "Dir0"}));
  // The arrows along the circle follow it, each its own way round from the junction.
  for (const char* name : {"Dir0", "Dir-0"}) {
    const Contour shaft = ArrowShaft(run, name);
    ASSERT_EQ(shaft.NumSegm, 1) << name;
    const Segment& s = shaft.Segm[0];
    ASSERT_TRUE(s.IsArc()) << name;
    EXPECT_NEAR(s.xyCent[0], 15, 1e-9) << name;
    EXPECT_NEAR(s.xyCent[1], 0, 1e-9) << name;
    EXPECT_NEAR(s.R, 5, 1e-9) << name;
    EXPECT_NEAR(s.xyBeg[0], 10, 1e-9) << name;
    EXPECT_NEAR(s.xyBeg[1], 0, 1e-9) << name;
    // The shaft length is measured along the arc: the view size of 60 gives 60 / 15 = 4 units of
    // the circle's circumference.
    EXPECT_NEAR(SegmentLength(s), 60.0 / 15, 1e-9) << name;
  }
  const int16_t sense = ArrowShaft(run, "Dir0").Segm[0].Rot;
  // Both arrows start at (10, 0) on the same circle and differ in their sense of rotation alone.
  EXPECT_EQ(ArrowShaft(run, "Dir-0").Segm[0].Rot, -sense);
  // Round the circle and back at the line: on round it again, or back along the line.
  ClickArrow(run, "Dir0");
  ASSERT_EQ(run.Command().Pieces().size(), 2u);
  EXPECT_TRUE(EndsMeet(run.Command().Pieces()[1]));
  // The names are counted from the graphic the chain is on. On the line, neighbour 0 was the
  // circle; now the chain is on the circle and neighbour 0 is the line, which ends here and so is
  // taken backwards.
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir-0"}));
  EXPECT_TRUE(PromptIs(run, "Select New Direction or Finish"));
  const Contour current = ArrowShaft(run, "Current");
  ASSERT_EQ(current.NumSegm, 1);
  ASSERT_TRUE(current.Segm[0].IsArc());
  EXPECT_EQ(current.Segm[0].Rot, sense);
  EXPECT_NEAR(current.Segm[0].xyBeg[0], 10, 1e-9);
  EXPECT_TRUE(ArrowShaft(run, "Dir-0").Segm[0].IsLine());
  ClickArrow(run, "Current");
  ASSERT_EQ(run.Command().Pieces().size(), 3u);
  EXPECT_TRUE(EndsMeet(run.Command().Pieces()[2]));
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir-0"}));
  // Two rounds on the circle make two pieces and still one id, because the chain did not leave the
  // graphic in between.
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{line->ID(), circle->ID()}));
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Current", "Dir-0"}));
  ClickArrow(run, "Dir-0");
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  ASSERT_EQ(run.Command().Pieces().size(), 3u);
  EXPECT_NEAR(run.Command().Pieces()[2].Segm[0].xyEnd[0], 0, 1e-9);
  // The line is listed a second time because the chain went onto another graphic and came back. An
  // id is added when the graphic changes, even if the chain has held it before.
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{line->ID(), circle->ID(), line->ID()}));
}

// A stem into a triangle: round the triangle the chain comes back to the stem's end, where
// the stem and the triangle's first side, both walked already, are the ways on.
TEST(ChainMillByChain, GraphicsTheChainHasRunOverAreWaysOnWhereItComesBackToThem) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto stem = host::testing::AddLine(g, {-10, 0}, {0, 0});
  const auto a = host::testing::AddLine(g, {0, 0}, {10, 0});
  const auto b = host::testing::AddLine(g, {10, 0}, {5, 5});
  const auto c = host::testing::AddLine(g, {5, 5}, {0, 0});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{-8, 0, 0});
  run.host.Click(Point3{-5, 3, 0});
  // Side a starts at the stem's end, which gives "Dir0"; side c ends there, which gives "Dir-1".
  ASSERT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir-1"}));
  ClickArrow(run, "Dir0");
  // From a the walk passes (10, 0) and (5, 5) without a question, as one graphic goes on at each,
  // and it stops back at (0, 0).
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{stem->ID(), a->ID(), b->ID(), c->ID()}));
  // Seen from c, neighbour 0 is the stem, which ends here, and neighbour 1 is side a, which starts
  // here. That both are in the chain already does not take them out of the choice.
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir-0", "Dir1"}));
  EXPECT_TRUE(PromptIs(run, "Select New Direction or Finish"));
  // Back along the stem to where the chain began.
  ClickArrow(run, "Dir-0");
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  EXPECT_NEAR(run.Command().Pieces().back().Segm[0].xyEnd[0], -10, 1e-9);
}

TEST(ChainMillByChain, ALineInAnotherPlaneIsNoWayOn) {
  ChainDriver run;
  auto& g = run.drawing->Graphics();
  const auto a = host::testing::AddLine(g, {0, 0}, {10, 0});
  host::testing::SetPlane(host::testing::AddLine(g, {10, 0}, {10, 10}), 0.5);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  // The second line starts at (10, 0) as well, so by x and y alone it would be the way on and a
  // second id would be listed here.
  EXPECT_EQ(run.Command().JoinIds(), std::vector<int32_t>{a->ID()});
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
}

TEST(ChainMillByChain, OneStepBackRestoresTheBranchAndThenTheEmptyChain) {
  ChainDriver run;
  AddTJunction(run, false);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  run.host.Click(Point3{13, 0, 0});
  ASSERT_EQ(run.Command().Pieces().size(), 2u);
  // A step takes back one piece together with the choice that led to it, so the two arrows of the
  // junction are shown again.
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_EQ(run.Command().Pieces().size(), 1u);
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir1"}));
  EXPECT_TRUE(PromptIs(run, "Select New Direction or Finish"));
  ASSERT_TRUE(run.Menu("One Step Back"));
  EXPECT_TRUE(run.Command().Pieces().empty());
  EXPECT_TRUE(run.Command().ArrowNames().empty());
  EXPECT_EQ(run.Command().Step(), PickStep::Point);
  EXPECT_TRUE(PromptIs(run, "Click Point on the Contour"));
  // With the last piece the "Chain" graphic leaves the drawing, and no empty group stays behind.
  EXPECT_FALSE(run.drawing->Graphics().Find("Chain"));
}

// ---------------------------------------------------------------- what the mouse shows

TEST(ChainMillPreview, TheRubberBandArrowheadAndCircleFollowTheCursor) {
  ChainDriver run;
  host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Move(Point3{10, 10, 0});
  // With the line the drawing holds four graphics at this point, so a fifth would be a preview
  // shown too early.
  EXPECT_EQ(run.drawing->Graphics().Count(), 4);  // no preview before the first pick
  run.host.Click(Point3{5, 0, 0});
  host::GraphicPtr preview;
  // The cursor goes ahead of the pick, exactly onto it and behind it. The second place is the edge
  // case, because a rubber band of length 0 has no direction for the arrowhead.
  for (const Point3& at : {Point3{15, 5, 0}, Point3{5, 0, 0}, Point3{-10, 8, 0}}) {
    run.host.Move(at);
    // The preview is the drawing's last graphic, and the first one found is kept so that the later
    // positions are compared with the same object.
    const auto last = run.drawing->Graphics().Item(run.drawing->Graphics().Count() - 1);
    if (!preview) preview = last;
    ASSERT_EQ(last, preview) << "the preview is moved, not made again";
    ASSERT_EQ(preview->Graphics().Count(), 3);
    const auto band = preview->Graphics().Item(0), head = preview->Graphics().Item(1),
               circle = preview->Graphics().Item(2);
    EXPECT_NEAR(band->Vertices().Item(0)->X(), 5, 1e-9);
    EXPECT_NEAR(band->Vertices().Item(1)->X(), at.x, 1e-9);
    EXPECT_NEAR(band->Vertices().Item(1)->Y(), at.y, 1e-9);
    EXPECT_NEAR(head->Vertices().Item(0)->X(), at.x, 1e-9);
    // The head is a triangle with its tip repeated as the fourth vertex, which closes it.
    ASSERT_EQ(head->Vertices().Count(), 4);
    EXPECT_NEAR(head->Vertices().Item(3)->Y(), at.y, 1e-9);
    // The head is 1.5 long and 1 wide at a view size of 60; on the pick it points along +x.
    const double bx = (head->Vertices().Item(1)->X() + head->Vertices().Item(2)->X()) / 2,
                 by = (head->Vertices().Item(1)->Y() + head->Vertices().Item(2)->Y()) / 2;
    EXPECT_NEAR(std::hypot(at.x - bx, at.y - by), 1.5, 1e-9);
    // Without a direction the head falls back to +x: its tip is at 5 and the middle of its base at
    // 5 - 1.5 = 3.5.
    if (at.x == 5 && at.y == 0) { EXPECT_NEAR(bx, 3.5, 1e-9); }
    const auto box = circle->BoundingBox();
    EXPECT_NEAR((box.min.x + box.max.x) / 2, at.x, 1e-6);
    // The circle about the cursor is 2 wide, so its radius is 1.
    EXPECT_NEAR(box.max.x - box.min.x, 2, 1e-6);
    EXPECT_EQ(circle->Properties().Get("PenStyle").ToString(), "Dot");
  }
  run.host.Click(Point3{15, 3, 0});
  EXPECT_FALSE(preview->InDrawing()) << "the side marker takes the preview's place";
}

// The offset-side marker as drawn for a view of size `size`: a red arrow starting at
// (x0, y0) along a line in direction `angle` or round the circle of radius `radius` about
// the origin, 1/15 of the size long with a head of unit 1/60 of it, and a filled red dot
// of radius 1/170 of it at the chain's start (xs, ys).
void ExpectSideMark(ChainDriver& run, double size, double x0, double y0, double radius, double angle, double xs,
                    double ys, const std::string& what) {
  // The marker is read back from the command's preview, the same graphic that held the rubber band
  // before the second click. Its three children are the shaft, the head and the dot, in that
  // order.
  const auto mark = run.Command().Preview();
  ASSERT_TRUE(mark && mark->InDrawing()) << what;
  ASSERT_EQ(mark->Graphics().Count(), 3) << what;
  const Contour shaft = ShaftOf(mark);
  ASSERT_EQ(shaft.NumSegm, 1) << what;
  const Segment& s = shaft.Segm[0];
  EXPECT_NEAR(s.xyBeg[0], x0, 1e-9) << what;
  EXPECT_NEAR(s.xyBeg[1], y0, 1e-9) << what;
  // For a view size of 60 the shaft is 4 long. On an arc this is the length along the arc and not
  // the distance between its ends.
  EXPECT_NEAR(SegmentLength(s), size / 15, 1e-9) << what;
  ASSERT_EQ(s.IsArc(), radius > 0) << what;
  // A radius of 0 stands for a marker along a straight line, and then `angle` gives its direction.
  // For an arc `angle` is not read.
  if (radius > 0) {
    EXPECT_NEAR(s.xyCent[0], 0, 1e-9) << what;
    EXPECT_NEAR(s.xyCent[1], 0, 1e-9) << what;
    EXPECT_NEAR(s.R, radius, 1e-9) << what;
    EXPECT_EQ(s.Rot, 1) << what;
  } else {
    EXPECT_NEAR(s.xyEnd[0], x0 + size / 15 * std::cos(angle), 1e-9) << what;
    EXPECT_NEAR(s.xyEnd[1], y0 + size / 15 * std::sin(angle), 1e-9) << what;
  }
  const auto head = mark->Graphics().Item(1), dot = mark->Graphics().Item(2);
  EXPECT_NEAR(head->Vertices().Item(0)->X(), s.xyEnd[0], 1e-9) << what;
  EXPECT_NEAR(head->Vertices().Item(0)->Y(), s.xyEnd[1], 1e-9) << what;
  // The distance between the two base corners is the head's width, which is one unit: 60 / 60 = 1.
  EXPECT_NEAR(std::hypot(head->Vertices().Item(1)->X() - head->Vertices().Item(2)->X(),
                         head->Vertices().Item(1)->Y() - head->Vertices().Item(2)->Y()),
              size / 60, 1e-9)
      << what;
  for (const auto& part : {mark->Graphics().Item(0), head, dot}) EXPECT_EQ(part->PenColor(), 255) << what;
  EXPECT_DOUBLE_EQ(mark->Graphics().Item(0)->PenWidth(), 0.02) << what;
  const std::string fill = cmdkit::BoringCmdText(146);
  for (const auto& filled : {head, dot}) {
    EXPECT_DOUBLE_EQ(filled->PenWidth(), 0) << what;
    EXPECT_EQ(filled->Properties().Get("BrushStyle").ToString(), fill) << what;
  }
  EXPECT_EQ(dot->TypeName(), "CIRCLE") << what;
  const auto box = dot->BoundingBox();
  EXPECT_NEAR((box.min.x + box.max.x) / 2, xs, 1e-9) << what;
  EXPECT_NEAR((box.min.y + box.max.y) / 2, ys, 1e-9) << what;
  // For a view size of 60 the dot's radius is 60 / 170, about 0.35.
  EXPECT_NEAR((box.max.x - box.min.x) / 2, size / 170, 1e-9) << what;
}

TEST(ChainMillSideMark, ARedArrowAlongThePickedElementMovedTowardsTheDirectionalPoint) {
  // The shift is a fiftieth of the view size, 1.2 here. A marker for the line therefore lies at y
  // = 1.2 or -1.2, and one for the arc has a radius of 8.8 or 11.2.
  const double size = 60, shift = size / 50;
  // By graphic: the line (0, 0)-(20, 0) picked at (5, 0), or the counter-clockwise quarter
  // arc of radius 10 about the origin from (10, 0) picked at (6, 8).
  struct MarkCase {
    // The flag `offset` is false when the point is too close or its side unknown: (6, 0.5) is 0.5
    // from the line, (5.9, 8.4) is about 0.27 from the arc, and (30, 0) is far from the line's end
    // but still on its straight extension. (4, -0.5) also lies behind the pick at x = 5, so the
    // chain is reversed and starts at (20, 0). The dot at (xs, ys) stays on the unshifted chain
    // even when the arrow is moved.
    const char* what;
    bool arc;
    Point3 dir;
    bool offset;
    double x0, y0, radius, angle, xs, ys;
  } cases[] = {
      {"line, point within the side circle ahead", false, {6, 0.5, 0}, false, 0, 0, 0, 0, 0, 0},
      {"line, point within the side circle behind", false, {4, -0.5, 0}, false, 20, 0, 0, geometry::kPi, 20, 0},
      {"line, point on its line beyond its end", false, {30, 0, 0}, false, 0, 0, 0, 0, 0, 0},
      {"line, point to the left", false, {8, 3, 0}, true, 0, shift, 0, 0, 0, 0},
      {"line, point to the right", false, {8, -3, 0}, true, 0, -shift, 0, 0, 0, 0},
      {"arc, point within the side circle", true, {5.9, 8.4, 0}, false, 10, 0, 10, 0, 10, 0},
      {"arc, point inside its circle", true, {2, 4, 0}, true, 10 - shift, 0, 10 - shift, 0, 10, 0},
      {"arc, point outside its circle", true, {9, 13, 0}, true, 10 + shift, 0, 10 + shift, 0, 10, 0},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    if (c.arc)
      host::testing::AddArc(run.drawing->Graphics(), 0, 0, 10, 0, geometry::kPi / 2);
    else
      host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
    ASSERT_TRUE(run.host.Run(kPath));
    ASSERT_TRUE(run.Menu("By Chain"));  // switches to "By Graphic"
    // The pick (6, 8) lies on the arc, since 6, 8 and 10 form a right triangle. The directional
    // points used with it all lie ahead of the pick in the arc's own sense, so the chain is not
    // reversed.
    run.host.Click(c.arc ? Point3{6, 8, 0} : Point3{5, 0, 0});
    run.host.Click(c.dir);
    ASSERT_EQ(run.Command().Pieces().size(), 1u) << c.what;
    EXPECT_EQ(run.Command().Offset(), c.offset) << c.what;
    ExpectSideMark(run, size, c.x0, c.y0, c.radius, c.angle, c.xs, c.ys, c.what);
  }
}

// Sizes are taken when the marker is drawn: a zoom leaves it as it is, and the marker of
// the next chain has the new sizes.
TEST(ChainMillSideMark, AfterAZoomTheNextMarkerHasTheNewSizes) {
  ChainDriver run;
  host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{5, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  ExpectSideMark(run, 60, 0, 60.0 / 50, 0, 0, 0, 0, "before the zoom");
  const auto first = run.Command().Preview();
  // The view is 600 pixels high, so 0.125 units per pixel make its size 75 instead of 60.
  run.host.SetView(800, 600, 0.125, {0, 0, 0});
  // The move gives the command an occasion to redraw the marker after the zoom, which it must not
  // use.
  run.host.Move(Point3{30, 30, 0});
  EXPECT_EQ(run.Command().Preview(), first);
  ExpectSideMark(run, 60, 0, 60.0 / 50, 0, 0, 0, 0, "zoomed, the same marker");
  ASSERT_TRUE(run.Menu("One Step Back"));
  run.host.Click(Point3{5, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  // At a size of 75 the shift is 1.5 and the shaft is 5 long.
  ExpectSideMark(run, 75, 0, 75.0 / 50, 0, 0, 0, 0, "the next chain");
}

// By chain the marker runs along the picked graphic from where the walk starts, the
// junction behind the pick, and the dot stands there.
TEST(ChainMillSideMark, ByChainTheDotStandsWhereTheChainStarts) {
  ChainDriver run;
  host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
  host::testing::AddLine(run.drawing->Graphics(), {4, -5}, {4, 5});
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{10, 0, 0});
  run.host.Click(Point3{12, 3, 0});
  EXPECT_TRUE(run.Command().Offset());
  // The walk starts at the crossing at x = 4 and not at the line's start. The arrow begins at (4,
  // 1.2), moved to the left, while the dot stays on the line at (4, 0).
  ExpectSideMark(run, 60, 4, 60.0 / 50, 0, 0, 4, 0, "by chain");
}

TEST(ChainMillPreview, BranchArrowsAreDrawnAgainOnlyWhenTheViewChangedByMoreThanAFifth) {
  // The two scales lie on either side of the limit. 0.115 makes the view size 69, which is 15
  // percent more, and the arrow keeps its shaft of 4. 0.125 makes it 75, which is 25 percent more,
  // and the new shaft is 5 long.
  struct Case {
    double scale;
    bool redrawn;
    double shaft;
  } cases[] = {{0.1 * 1.15, false, 4}, {0.1 * 1.25, true, 75.0 / 15}};
  for (const auto& c : cases) {
    ChainDriver run;
    AddTJunction(run, false);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(Point3{2, 0, 0});
    run.host.Click(Point3{8, 3, 0});
    const auto first = run.drawing->Graphics().Find("Dir0");
    ASSERT_TRUE(first);
    run.host.SetView(800, 600, c.scale, {0, 0, 0});
    run.host.Move(Point3{30, 30, 0}, 0, true);
    const auto now = run.drawing->Graphics().Find("Dir0");
    ASSERT_TRUE(now);
    // Whether the arrow was drawn again is told by the identity of the graphic, since the name
    // stays the same either way.
    EXPECT_EQ(now != first, c.redrawn) << c.scale;
    EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir1"})) << c.scale;
    const auto shaft = now->Graphics().Item(0);
    // "Dir0" belongs to line b, which goes straight up, so the difference in y is the whole shaft
    // length.
    EXPECT_NEAR(shaft->Vertices().Item(1)->Y() - shaft->Vertices().Item(0)->Y(), c.shaft, 1e-9) << c.scale;
    EXPECT_EQ(shaft->PenColor(), 16711680);
    EXPECT_DOUBLE_EQ(shaft->PenWidth(), 0.02);
  }
}

// ---------------------------------------------------------------- joined chains

using LineTable = std::vector<std::array<double, 4>>;  // each (x0, y0, x1, y1)

// Vertex `aEnd` of line `a` and vertex `bEnd` of line `b` of a table, bound coincident.
struct Binding {
  size_t a;
  int32_t aEnd;
  size_t b;
  int32_t bEnd;
};

// The lines of the table and their bound ends: drawn and bound by hand, or found in the
// drawing read from the table's DXF, where "Auto Add Constraints" bound every pair of
// touching ends (so each binding asked for must hold there too).
std::vector<host::GraphicPtr> BoundLines(ChainDriver& run, bool imported, const LineTable& lines,
                                         const std::vector<Binding>& bindings) {
  auto& d = *run.drawing;
  std::vector<host::GraphicPtr> out;
  // Imported lines are looked up by their end points and the others are drawn now. In both cases
  // the result follows the table's order, so the indexes in the bindings fit.
  for (const auto& l : lines)
    out.push_back(imported ? host::testing::GraphicFromTo(d, l[0], l[1], l[2], l[3])
                           : host::testing::AddLine(d.Graphics(), {l[0], l[1]}, {l[2], l[3]}));
  // A line that was not found has to be caught before the bindings use it. The empty result lets
  // callers notice it by comparing the size.
  for (const auto& g : out)
    if (!g) {
      ADD_FAILURE() << "a line of the table is not in the drawing";
      return {};
    }
  for (const auto& b : bindings) {
    if (imported) {
      EXPECT_TRUE(d.Constraints().Coincident(out[b.a]->Vertices().ID(b.aEnd), out[b.b]->Vertices().ID(b.bEnd)))
          << "line " << b.a << " vertex " << b.aEnd << " and line " << b.b << " vertex " << b.bEnd;
    } else {
      host::testing::Coincide(d, out[b.a], b.aEnd, out[b.b], b.bEnd);
    }
  }
  return out;
}

// Three lines joined end to start by coincidence constraints, and a fourth that touches the
// last one's end without a constraint: bound by hand, or read from a user's DXF file with
// "Auto Add Constraints" on (the fourth drawn after it was opened).
struct JoinedLines {
  host::GraphicPtr a, b, c, loose;
};
// Three sides of a 60 by 40 rectangle, drawn in one direction and open on the left.
const LineTable kJoinedLines{{0, 0, 60, 0}, {60, 0, 60, 40}, {60, 40, 0, 40}};
JoinedLines AddJoinedLines(ChainDriver& run, bool imported = false) {
  auto& d = *run.drawing;
  JoinedLines j;
  const auto lines = BoundLines(run, imported, kJoinedLines, {{0, 1, 1, 0}, {1, 1, 2, 0}});
  // When a line is missing the three members stay null, which the tests check before they use
  // them.
  if (lines.size() == 3) {
    j.a = lines[0];
    j.b = lines[1];
    j.c = lines[2];
  }
  if (imported) {
    // Two constraints for three lines show that the import bound the two touching corners and
    // nothing else. This is counted before the loose line is drawn.
    EXPECT_EQ(d.Constraints().Count(), 2);
  }
  j.loose = host::testing::AddLine(d.Graphics(), {0, 40}, {-10, 40});
  return j;
}

// A test's drawing made two ways: by hand, and read from a user's DXF file with "Auto Add
// Constraints" on.
class DrawingSource : public ::testing::TestWithParam<bool> {
 protected:
  // `before`: DXF entities read ahead of the lines, so that they come first in the drawing.
  ChainJobOptions Options(const LineTable& lines, const std::string& before = {}) const {
    ChainJobOptions o;
    // For a drawing made by hand the options keep an empty DXF text, so the driver starts with a
    // new drawing and the test has to draw the lines itself.
    if (GetParam()) o.dxf = host::testing::LinesDxf(lines, before);
    return o;
  }
  bool Imported() const { return GetParam(); }
};

std::string DrawingSourceName(const ::testing::TestParamInfo<bool>& info) {
  // The name becomes the end of the test's name, where GoogleTest takes letters, digits and
  // underscores and no spaces.
  return info.param ? "ImportedFromDxf" : "BoundByHand";
}
std::string UnboundDrawingSourceName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ImportedFromDxf" : "DrawnByHand";
}

// The constrained drawings of a test: bound by hand, and imported.
class ChainMillJoinedDrawing : public DrawingSource {};

TEST_P(ChainMillJoinedDrawing, TheWalkFollowsTheConstraintsAndFinishTiesEverySource) {
  ChainDriver run(Options(kJoinedLines));
  const auto j = AddJoinedLines(run, GetParam());
  ASSERT_TRUE(j.a && j.b && j.c);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{5, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  EXPECT_TRUE(run.Command().Joined());
  // The loose line touches the end of c at (0, 40) without a constraint. A joined chain goes on
  // through constraints, so the walk ends there with three ids.
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{j.a->ID(), j.b->ID(), j.c->ID()}));
  const auto menu = run.Menu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->items[kLeadInItem].enabled);
  EXPECT_FALSE(menu->items[kLeadOutItem].enabled);
  run.host.ChooseLocalMenu(-1);
  ASSERT_TRUE(run.Menu("Finish"));
  const auto hidden = run.drawing->Graphics().Query("Layer=CAMHideContours")->Live();
  ASSERT_EQ(hidden.size(), 1u);
  // Each id is followed by a space, the last one included, so the expected text ends with one.
  const std::string ids = std::to_string(j.a->ID()) + " " + std::to_string(j.b->ID()) + " " +
                          std::to_string(j.c->ID()) + " ";
  EXPECT_EQ(cmdkit::JoinIdsText(*hidden[0]), ids);
  // One tie per source graphic leads to the single hidden contour, and the TieSets checks show
  // that each of the three has its own.
  EXPECT_EQ(run.joinTies.Count("AddTie"), 3);
  for (const auto& source : {j.a, j.b, j.c}) EXPECT_TRUE(run.drawing->TieSets().Item(source->ID(), hidden[0]->ID()));
  EXPECT_TRUE(run.Named("CAM.PointEntry").empty());
  EXPECT_EQ(run.Operations().size(), 1u);
  EXPECT_FALSE(run.Command().Joined());  // the next chain starts afresh
}

TEST_P(ChainMillJoinedDrawing, ABranchShowsOneArrowPerCoincidentNeighbour) {
  // a runs into the branch point, b leaves it, c runs into it from the other side.
  const LineTable table{{0, 0, 10, 0}, {10, 0, 10, 10}, {20, 0, 10, 0}};
  ChainDriver run(Options(table));
  auto& d = *run.drawing;
  ASSERT_EQ(BoundLines(run, Imported(), table, {{0, 1, 1, 0}, {0, 1, 2, 1}}).size(), 3u);
  // Drawn after the file has been opened, so the imported drawing has no constraint for it either.
  // An arrow for it would appear as a third name.
  host::testing::AddLine(d.Graphics(), {10, 0}, {10, -10});  // touches, not constrained
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{2, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  EXPECT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir-1"}));
}

// Each piece of the chain begins where the one before it ends.
void ExpectUnbroken(ChainDriver& run, const std::string& what) {
  // The pointer is carried from one piece into the next, so the joints between pieces are checked
  // as well as those inside a piece. The first segment has nothing before it to be compared with.
  const Segment* before = nullptr;
  for (const Contour& piece : run.Command().Pieces())
    for (int32_t i = 0; i < piece.NumSegm; ++i) {
      const Segment& s = piece.Segm[i];
      if (before) {
        EXPECT_NEAR(s.xyBeg[0], before->xyEnd[0], 1e-9) << what;
        EXPECT_NEAR(s.xyBeg[1], before->xyEnd[1], 1e-9) << what;
      }
      before = &s;
    }
}

// A line into a joined circle whose point is at its top, and a line on from there: the
// circle is a way on either way round from its point, and round it the chain goes on at
// the point, where the other line is joined.
TEST(ChainMillJoined, ACircleIsJoinedAtItsPointAndWalkedRoundFromThereEitherWay) {
  struct RoundCase {
    const char* arrow;
    int16_t sense;
  } cases[] = {{"Dir0", 1}, {"Dir-0", -1}};
  for (const auto& c : cases) {
    ChainDriver run;
    auto& d = *run.drawing;
    const auto into = host::testing::AddLine(d.Graphics(), {0, 30}, {0, 10});
    const auto circle = d.Graphics().AddCircle(0, 0, 0, 0, 10, 0);
    const auto on = host::testing::AddLine(d.Graphics(), {0, 10}, {15, 25});
    // Vertex 1 of the circle is its point at the top, (0, 10), and vertex 0 is its centre. Both
    // lines are bound to the point, which makes it the place where the chain enters and leaves.
    host::testing::Coincide(d, into, 1, circle, 1);
    host::testing::Coincide(d, circle, 1, on, 0);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(Point3{0, 25, 0});
    run.host.Click(Point3{3, 20, 0});
    ASSERT_TRUE(run.Command().Joined()) << c.arrow;
    // The circle is neighbour 0 and can be walked in either sense, so it has two arrows. The
    // second line starts at the point and is neighbour 1.
    ASSERT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir-0", "Dir1"})) << c.arrow;
    const Contour shaft = ArrowShaft(run, c.arrow);
    ASSERT_EQ(shaft.NumSegm, 1) << c.arrow;
    ASSERT_TRUE(shaft.Segm[0].IsArc()) << c.arrow;
    EXPECT_EQ(shaft.Segm[0].Rot, c.sense) << c.arrow;
    EXPECT_NEAR(shaft.Segm[0].xyBeg[0], 0, 1e-9) << c.arrow;
    EXPECT_NEAR(shaft.Segm[0].xyBeg[1], 10, 1e-9) << c.arrow;
    ClickArrow(run, c.arrow);
    // Round the circle and back at its point: round again, back along the first line, or
    // on along the other.
    ASSERT_EQ(run.Command().Pieces().size(), 2u) << c.arrow;
    EXPECT_TRUE(EndsMeet(run.Command().Pieces()[1])) << c.arrow;
    EXPECT_EQ(run.Command().Pieces()[1].Segm[0].Rot, c.sense) << c.arrow;
    ExpectUnbroken(run, c.arrow);
    const auto names = run.Command().ArrowNames();
    // Just this one name is asked for, since it alone is needed to go on along the second line.
    ASSERT_TRUE(HasEntry(names, "Dir1")) << c.arrow;
    ClickArrow(run, "Dir1");
    EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{into->ID(), circle->ID(), on->ID()})) << c.arrow;
    EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel")) << c.arrow;
    ExpectUnbroken(run, c.arrow);
    if (c.sense < 0) {
      // Clockwise round it the tool, left of the chain, runs outside the circle.
      ASSERT_TRUE(run.Menu("Finish")) << c.arrow;
      EXPECT_EQ(run.Operations().size(), 1u) << c.arrow;
      EXPECT_EQ(run.joinTies.Count("AddTie"), 3) << c.arrow;
    }
  }
}

// A line whose end is held at a circle's centre does not lead onto the circle.
// Imported, the circle is read from the file with the lines; its centre is no end, so
// nothing binds it.
TEST_P(ChainMillJoinedDrawing, ALineHeldAtACirclesCentreDoesNotLeadOntoTheCircle) {
  const LineTable table{{20, 0, 0, 0}, {0, 0, 0, -20}};
  ChainDriver run(Options(table, "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n"));
  auto& d = *run.drawing;
  const auto lines = BoundLines(run, Imported(), table, {{0, 1, 1, 0}});
  ASSERT_EQ(lines.size(), 2u);
  const auto line = lines[0], on = lines[1];
  if (Imported()) {
    const auto live = d.Graphics().Live();
    EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const auto& g) { return g->TypeName() == "CIRCLE"; }), 1);
    // The one constraint is the corner between the two lines, which shows that the import left the
    // circle's centre unbound.
    EXPECT_EQ(d.Constraints().Count(), 1);
  } else {
    // Vertex 0 is the centre, so the line's end is held there by a real constraint and the walk
    // has to tell that it is no point of the circle.
    host::testing::Coincide(d, line, 1, host::testing::AddCircle(d.Graphics(), 0, 0, 5), 0);
  }
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{15, 0, 0});
  run.host.Click(Point3{12, 3, 0});
  ASSERT_TRUE(run.Command().Joined());
  // The line also crosses the circle at (5, 0). In a joined chain such a crossing is no branch, so
  // no arrow appears and the walk runs on to the second line.
  EXPECT_TRUE(run.Command().ArrowNames().empty());
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{line->ID(), on->ID()}));
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
}

// A joined stem into a joined triangle, round the triangle and back along the stem: the
// stem is in the chain twice, and tied to the contour once.
TEST_P(ChainMillJoinedDrawing, AGraphicWalkedTwiceIsListedTwiceAndTiedOnce) {
  const LineTable table{{-10, 0, 0, 0}, {0, 0, 10, 0}, {10, 0, 5, 5}, {5, 5, 0, 0}};
  ChainDriver run(Options(table));
  auto& d = *run.drawing;
  // The last binding puts the end of c on the start of a, which the stem's end is bound to as
  // well. Stem and c have no binding of their own and are still neighbours, through a.
  const auto lines = BoundLines(run, Imported(), table, {{0, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}, {3, 1, 1, 0}});
  ASSERT_EQ(lines.size(), 4u);
  const auto stem = lines[0], a = lines[1], b = lines[2], c = lines[3];
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{-8, 0, 0});
  run.host.Click(Point3{-5, 3, 0});
  ASSERT_TRUE(run.Command().Joined());
  ASSERT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir0", "Dir-1"}));
  ClickArrow(run, "Dir0");
  // Back at the stem's end: the stem and the triangle's first side, both walked already.
  ASSERT_EQ(run.Command().ArrowNames(), (std::vector<std::string>{"Dir-0", "Dir1"}));
  ClickArrow(run, "Dir-0");
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  EXPECT_EQ(run.Command().JoinIds(), (std::vector<int32_t>{stem->ID(), a->ID(), b->ID(), c->ID(), stem->ID()}));
  ASSERT_TRUE(run.Menu("Finish"));
  const auto hidden = run.drawing->Graphics().Query("Layer=CAMHideContours")->Live();
  ASSERT_EQ(hidden.size(), 1u);
  std::string ids;
  // The text keeps the order of the walk with the stem first and last, five ids for four graphics.
  for (const auto& g : {stem, a, b, c, stem}) ids += std::to_string(g->ID()) + " ";
  EXPECT_EQ(cmdkit::JoinIdsText(*hidden[0]), ids);
  // A tie links a pair of graphics, so the repeated stem adds none: five ids and four ties.
  EXPECT_EQ(run.joinTies.Count("AddTie"), 4);
  for (const auto& source : {stem, a, b, c}) EXPECT_TRUE(d.TieSets().Item(source->ID(), hidden[0]->ID()));
}

TEST_P(ChainMillJoinedDrawing, AJoinedChainDisablesTheLeadEntries) {
  ChainDriver run(Options(kJoinedLines));
  ASSERT_TRUE(AddJoinedLines(run, Imported()).a);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click(Point3{5, 0, 0});
  run.host.Click(Point3{8, 3, 0});
  ASSERT_TRUE(run.Command().Joined());
  // With an unjoined pick the entries at index 5 and 7 are enabled. Here they are not, and the
  // other entries stand as they do after an ordinary pick.
  ExpectMenu(run, "one joined pick", kPlainMenu, {true, true, false, true, true, false, false, false, false});
}

TEST_P(ChainMillJoinedDrawing, ASingleSourceLineDrawnAgainstTheChainIsTurnedWithinTheOperationsStep) {
  const LineTable table{{10, 0, 0, 0}, {10, 0, 10, 10}};
  ChainDriver run(Options(table));
  auto& d = *run.drawing;
  const auto lines = BoundLines(run, Imported(), table, {{0, 0, 1, 0}});
  ASSERT_EQ(lines.size(), 2u);
  const auto line = lines[0];
  // Reads the line's first vertex anew at each call, so one lambda serves before Finish, after it
  // and after Undo.
  auto startX = [&] { return line->Vertices().Point(0).x; };
  // By graphic the chain is this one line, although another is bound to its start. The constraint
  // still makes it a joined chain, which is the case where Finish turns the source line.
  auto pick = [&] {
    if (run.Command().ByChain()) {
      ASSERT_TRUE(run.Menu("By Chain"));  // switches to "By Graphic"
    }
    run.host.Click(Point3{5, 0, 0});
    run.host.Click(Point3{8, 3, 0});  // the chain runs towards +x, against the line
    ASSERT_TRUE(run.Command().Joined());
  };
  ASSERT_TRUE(run.host.Run(kPath));
  // A computation the engine refuses leaves the line as it was drawn.
  pick();
  Engine().refuseComputation = true;
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(run.Operations().empty());
  EXPECT_DOUBLE_EQ(startX(), 10);
  Engine().refuseComputation = false;
  const int32_t ties = d.TieSets().Count();
  // The refused computation has dropped the chain, so the picks are made again. The tie count was
  // taken just before, to be compared after Undo.
  pick();
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations().size(), 1u);
  EXPECT_DOUBLE_EQ(startX(), 0) << "the source runs with the chain";
  EXPECT_EQ(run.drawing->LastUndoRecord()->Name(), "CAM Offset Milling");
  // Ends the run first, so that Undo acts on the finished operation with no graphics of a running
  // command in the drawing.
  run.host.Escape();
  ASSERT_TRUE(d.Undo());
  EXPECT_TRUE(run.Operations().empty());
  EXPECT_DOUBLE_EQ(startX(), 10) << "one Undo turns the line back with the operation";
  EXPECT_EQ(d.TieSets().Count(), ties);
  ASSERT_TRUE(d.Redo());
  EXPECT_EQ(run.Operations().size(), 1u);
  // The line is looked up by its ID after Redo, so the check does not depend on the pointer kept
  // from before.
  EXPECT_DOUBLE_EQ(d.Graphics().GraphicByID(line->ID())->Vertices().Point(0).x, 0);
}

// Imported, the polyline is read ahead of the lines, and the binding of its touching end is
// taken off as a user takes it off.
TEST_P(ChainMillJoinedDrawing, AnUnconstrainedPolylineIsNoCandidateOnceAClickMetAConstraint) {
  ChainDriver run(Options(kJoinedLines, "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n"
                                        "10\n0\n20\n40\n10\n-10\n20\n40\n10\n-10\n20\n30\n"));
  // Drawn first, so that it comes first among hits at the same distance.
  if (Imported()) {
    const auto polyline = host::testing::GraphicFromTo(*run.drawing, 0, 40, -10, 30);
    ASSERT_TRUE(polyline);
    ASSERT_EQ(run.drawing->Graphics().Live().front(), polyline);
    auto& constraints = run.drawing->Constraints();
    // The polyline's start touches the end of the third line at (0, 40), which the import has
    // bound. That one binding has to go, or the polyline would be a joined candidate too.
    ASSERT_EQ(constraints.CountFor(polyline->ID(), host::kCoincidenceKind), 1);
    for (const auto& e : constraints.Naming({polyline->ID()})) ASSERT_TRUE(constraints.Remove(e.id));
  } else {
    host::testing::PolylineBuilder(run.drawing->Graphics()).MoveTo(0, 40).LineTo(-10, 40).LineTo(-10, 30);
  }
  const auto j = AddJoinedLines(run, Imported());
  ASSERT_TRUE(j.c);
  ASSERT_TRUE(run.host.Run(kPath));
  // The click falls on the point that the polyline, the third line and the loose line share. The
  // polyline comes first in the drawing, so without the preference for constrained graphics it
  // would be taken.
  run.host.Click(Point3{0, 40, 0});
  EXPECT_TRUE(run.Command().Joined());
  // One id after the first click: the graphic is chosen here, and the directional point is still
  // to come.
  ASSERT_EQ(run.Command().JoinIds().size(), 1u);
  EXPECT_EQ(run.Command().JoinIds()[0], j.c->ID());
}

// Each test of the suite runs twice: false draws and binds by hand, true reads the DXF text.
INSTANTIATE_TEST_SUITE_P(ChainMillJoined, ChainMillJoinedDrawing, ::testing::Values(false, true), DrawingSourceName);

// ---------------------------------------------------------------- refused picks

// A click at (5, 0) on what the run's drawing has there takes nothing and changes nothing.
void ExpectTheClickRefused(ChainDriver& run, const std::string& what) {
  ASSERT_TRUE(run.host.Run(kPath)) << what;
  // Taken after the start, so the comparison shows what the click alone did and not what starting
  // the command did.
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Click(Point3{5, 0, 0});
  // The command still waits for its first point, so a refused click leaves no half-made pick
  // behind.
  EXPECT_EQ(run.Command().Step(), PickStep::Point) << what;
  EXPECT_TRUE(PromptIs(run, "Click Point on the Contour")) << what;
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << what;
}

TEST(ChainMillPicks, RefusedCandidatesChangeNothing) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to this plain function pointer. Each adds one
    // graphic in reach of the click at (5, 0), and the last adds nothing.
    void (*add)(host::Drawing&);
  } cases[] = {
      {"a thick line", [](host::Drawing& d) { host::testing::SetThickness(host::testing::AddLine(d.Graphics(), {0, 0}, {20, 0}), 2); }},
      {"a line with a child that is not data",
       [](host::Drawing& d) {
         auto g = host::testing::AddLine(d.Graphics(), {0, 0}, {20, 0});
         g->Graphics().Add(11);
       }},
      {"an excluded line", [](host::Drawing& d) { host::testing::AddLine(d.Graphics(), {0, 0}, {20, 0})->SetExcluded(true); }},
      {"a width polyline", [](host::Drawing& d) { host::testing::AddWidthPolyline(d.Graphics(), {{0, 0}, {20, 0}}); }},
      {"a lead of an earlier chain",
       [](host::Drawing& d) { host::testing::AddLine(d.Graphics(), {0, 0}, {20, 0})->SetName("LeadIn"); }},
      {"a text", [](host::Drawing& d) { host::testing::AddText(d.Graphics(), "I", 0, 0, 10); }},
      {"a graphic of one vertex",
       [](host::Drawing& d) { host::testing::PolylineBuilder(d.Graphics()).MoveTo(5, 0); }},
      {"empty space", [](host::Drawing&) {}},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    c.add(*run.drawing);
    ExpectTheClickRefused(run, c.what);
  }
}

// What a user's DXF file gives, with "Auto Add Constraints" on, is refused the same way.
TEST(ChainMillPicks, RefusedCandidatesReadFromADxfFileChangeNothing) {
  struct Case {
    const char* what;
    const char* entities;
    size_t texts;  // how many texts the file gives the drawing
  } cases[] = {
      {"a text", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n10\n1\nI\n", 1},
      {"a polyline of one vertex", "0\nLWPOLYLINE\n8\n0\n90\n1\n70\n0\n10\n5\n20\n0\n", 0},
      {"a closed polyline of one point",
       "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n5\n20\n0\n10\n5\n20\n0\n", 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) {
    ChainDriver run({.dxf = host::testing::LinesDxf({}, c.entities)});
    const auto live = run.drawing->Graphics().Live();
    // Counting the texts shows that the text really came out of the file. Had the import dropped
    // it, the click would meet empty space and the case would pass for the wrong reason.
    EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const auto& g) { return g->TypeName() == "TEXT"; }),
              static_cast<std::ptrdiff_t>(c.texts))
        << c.what;
    ExpectTheClickRefused(run, c.what);
  }
}

// ---------------------------------------------------------------- Finish

TEST(ChainMillFinish, AClosedRectangleByGraphicMakesTheOperation) {
  ChainDriver run;
  const auto rectangle = AddRectangle(run);
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  ASSERT_TRUE(run.Menu("Finish"));
  // The names are collected in the order in which the engine received them, so the comparison
  // covers the order and the number as well as the set.
  std::vector<std::string> order;
  for (const auto& [name, value] : Engine().parameters) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "ToolNumber", "Diameter", "ClearPlaneHeight", "RapidZPlane", "MaterialZTop", "FinalZDepth",
                       "Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_MillDepthOnPass",
                       "CAM_MillFinishThickness", "CAM_MillFinishFinishPassCut", "CAM_MillOffsetAmount",
                       "CAM_ToolSecondFeed", "CAM_MillZFeedFactor", "CAM_MillEntryMethod", "CAM_MillFinishPass",
                       "CAM_MillBoundaryType", "CAM_MillLineLineFillet", "CAM_MillOffsetDirection"}));
  // The directional point (0, 0) lies inside the closed chain.
  EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), "Internal");
  ASSERT_EQ(run.Operations().size(), 1u);
  const auto contours = run.drawing->Graphics().Query("Layer=CAMContours")->Live();
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0]->PenColor(), 255);
  EXPECT_DOUBLE_EQ(contours[0]->PenWidth(), 0.02);
  const auto entries = run.Named("CAM.PointEntry");
  ASSERT_EQ(entries.size(), 1u);
  // A closed chain is started at the pick, so the entry point stands at (0, -20) and not at a
  // corner.
  EXPECT_NEAR(entries[0]->Vertices().Item(0)->X(), 0, 1e-9);
  EXPECT_NEAR(entries[0]->Vertices().Item(0)->Y(), -20, 1e-9);
  EXPECT_EQ(run.entryTies.Count("AddTie"), 1);
  EXPECT_TRUE(run.drawing->TieSets().Item(contours[0]->ID(), entries[0]->ID()));
  EXPECT_EQ(run.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  EXPECT_EQ(run.store->GetSelectedBlockSet()->GetPropertyByName("OperationNumber").ToI4(), 1);
  // The first operation of the job reaches the palette as one after none.
  const int32_t firstId = run.store->GetSelectedBlockSet()->ID();
  EXPECT_TRUE(HasEntry(run.host.Entries("palette"), "OnAddBlockSet(" + std::to_string(firstId) + ", 0)"));
  // After a successful Finish the run goes on with an empty chain, ready for the next pick.
  EXPECT_TRUE(PromptIs(run, "Click Point on the Contour"));
  EXPECT_TRUE(run.Command().Pieces().empty());
  EXPECT_FALSE(run.drawing->Graphics().Find("Chain"));
  EXPECT_TRUE(rectangle->InDrawing());
  EXPECT_EQ(run.drawing->LastUndoRecord()->Name(), "CAM Offset Milling");

  // The next chain's operation is the second.
  PickRectangleByGraphic(run, Point3{0, 40, 0});
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.store->GetPropertyByName("CAM_OperationsCount").ToI4(), 2);
  EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), "External");
  // The second argument is the block set the new one follows, here the first operation's.
  EXPECT_TRUE(HasEntry(run.host.Entries("palette"), "OnAddBlockSet(" +
                                                        std::to_string(run.store->GetSelectedBlockSet()->ID()) + ", " +
                                                        std::to_string(firstId) + ")"));
}

TEST(ChainMillByGraphic, FurtherClicksAfterTheChainIsTakenChangeNothing) {
  ChainDriver run;
  AddRectangle(run);
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Click(kOnRectangle);
  run.host.Click(Point3{0, 5, 0});
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.Command().Pieces().size(), 1u);
  // A second chain taken by these clicks would show as a second child of "Chain".
  EXPECT_EQ(run.drawing->Graphics().Find("Chain")->Graphics().Count(), 1);
}

TEST(ChainMillFinish, TheOffsetSideFollowsTheDirectionalPoint) {
  // For an open chain the side is read from the travel: the line runs towards +x, so y = 3 is left
  // of it. A closed chain goes by inside and outside instead. A point on the chain itself gives
  // "None", and the operation is still made.
  struct Case {
    const char* what;
    bool closed;
    Point3 dir;
    const char* side;
  } cases[] = {
      {"open, left of the travel", false, {5, 3, 0}, "Internal"},
      {"open, right of the travel", false, {5, -3, 0}, "External"},
      {"open, on the chain", false, {8, 0, 0}, "None"},
      {"closed, inside", true, {0, 0, 0}, "Internal"},
      {"closed, outside", true, {0, 30, 0}, "External"},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    if (c.closed) AddRectangle(run);
    else host::testing::AddLine(run.drawing->Graphics(), {0, 0}, {20, 0});
    ASSERT_TRUE(run.host.Run(kPath));
    ASSERT_TRUE(run.Menu("By Chain"));
    run.host.Click(c.closed ? kOnRectangle : Point3{3, 0, 0});
    run.host.Click(c.dir);
    ASSERT_TRUE(run.Menu("Finish")) << c.what;
    EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), c.side) << c.what;
    EXPECT_EQ(run.Operations().size(), 1u) << c.what;
    // Just the closed chain gets an entry point. The open line already has an end to start from.
    EXPECT_EQ(run.Named("CAM.PointEntry").size(), c.closed ? 1u : 0u) << c.what;
  }
}

// The rectangle (-30, -20)-(30, 20) clockwise from (-30, -15), with corners of radius
// `r` (none at 0): a joined contour may start anywhere and run either way.
host::GraphicPtr AddClockwiseOutline(host::Graphics& g, double r) {
  host::testing::PolylineBuilder b(g);
  // The start lies on the left side, 5 above the corner, so it differs from that of the other
  // outlines. A corner radius above 5 would end beyond the start, because the last corner ends at
  // y = -20 + r.
  b.MoveTo(-30, -15).LineTo(-30, 20 - r);
  if (r > 0) b.ArcTo(-30 + r, 20, -30 + r, 20 - r, false);
  b.LineTo(30 - r, 20);
  if (r > 0) b.ArcTo(30, 20 - r, 30 - r, 20 - r, false);
  b.LineTo(30, -20 + r);
  if (r > 0) b.ArcTo(30 - r, -20, 30 - r, -20 + r, false);
  b.LineTo(-30 + r, -20);
  if (r > 0) b.ArcTo(-30, -20 + r, -30 + r, -20 + r, false);
  return b.LineTo(-30, -15).Graphic();
}

// A plate's outline and its CAM contour joined on it lie on one another: the chain walks
// the loop once, whichever of the two the click takes, and the side click outside makes
// the outside profile in one operation.
TEST(ChainMillByChain, OutsideProfileInOneOperation) {
  struct Case {
    const char* what;
    double r;
    bool contourFirst, contourTurned;
  } cases[] = {
      {"rounded, drawn first", 5, false, false}, {"rounded, contour first", 5, true, false},
      {"rounded, contour turned", 5, false, true}, {"sharp, contour turned", 0, false, true},
      {"sharp, contour first and turned", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChainDriver run;
    auto& g = run.drawing->Graphics();
    // A lambda, so that the same contour can be drawn before or after the outline. The order
    // decides which of the two comes first in the drawing where both lie under the click.
    auto addContour = [&] {
      auto contour = c.contourTurned ? AddClockwiseOutline(g, c.r)
                                     : host::testing::AddRoundedRectangle(g, -30, -20, 30, 20, c.r);
      contour->SetLayer("CAMContours");
      contour->SetPenColor(255);
    };
    if (c.contourFirst) addContour();
    if (c.r > 0) host::testing::AddRoundedRectangle(g, -30, -20, 30, 20, c.r);
    else AddRectangle(run);
    if (!c.contourFirst) addContour();
    ASSERT_TRUE(run.host.Run(kPath));
    if (!run.Command().ByChain()) { ASSERT_TRUE(run.Menu("By Graphic")); }
    run.host.Click(kOnRectangle);
    run.host.Click(Point3{5, -26, 0});  // outside
    EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel")) << run.host.StatusLine();
    // Two graphics on top of each other touch all along. Had the second one counted as a
    // neighbour, the walk would have stopped at a branch instead of closing in one piece.
    ASSERT_EQ(run.Command().Pieces().size(), 1u);
    Contour walked = run.Command().Pieces()[0];
    EXPECT_TRUE(EndsMeet(walked));
    // The sharp rectangle measures 2 * (60 + 40) = 200. Each rounded corner replaces 2r of
    // straight line by an arc of pi * r / 2, so four of them take off (8 - 2 * pi) * r, about 8.58
    // for r = 5.
    EXPECT_NEAR(geometry::ContourLength(walked), 200 - (c.r > 0 ? (8 - 2 * 3.14159265358979) * c.r : 0), 1e-6);
    ASSERT_TRUE(run.Menu("Finish"));
    EXPECT_EQ(run.EngineParameter("CAM_MillOffsetDirection").ToString(), "External");
    EXPECT_EQ(run.Operations().size(), 1u);
  }
}

// The rectangle of the refused Finishes: drawn by hand, or read from a user's DXF file as a
// closed polyline, which has no ends to bind.
class ChainMillFinishDrawing : public DrawingSource {
 protected:
  ChainJobOptions RectangleOptions() const {
    return Options({}, "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                       "10\n-30\n20\n-20\n10\n30\n20\n-20\n10\n30\n20\n20\n10\n-30\n20\n20\n");
  }
  // The run's rectangle: drawn now, or the one the file gave.
  host::GraphicPtr Rectangle(ChainDriver& run) const {
    if (!Imported()) return AddRectangle(run);
    EXPECT_TRUE(run.drawing->Constraints().Empty());
    // A closed polyline ends where it begins, so it is looked up with (-30, -20) as both its first
    // and its last point.
    const auto g = host::testing::GraphicFromTo(*run.drawing, -30, -20, -30, -20);
    return g && g->Closed() ? g : nullptr;
  }
};

TEST_P(ChainMillFinishDrawing, AFailedCheckShowsOneBoxAndMakesNothing) {
  struct Case {
    const char* property;
    Variant value;
    const char* text;
  } cases[] = {
      {"Speed", Variant(0.0), "Speed value must be more than Zero."},
      {"Feed", Variant(0.0), "Feed value must be more than Zero."},
      {"RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"Clear Z Plane", Variant(-1.0), "Clear Z Plane must be more than Material Z Top."},
      {"Depth", Variant(0.0), "Material Z Top must be more than Depth."},
  };
  for (const auto& c : cases) {
    ChainDriver run(RectangleOptions());
    ASSERT_TRUE(Rectangle(run));
    ASSERT_TRUE(run.host.Run(kPath));
    // The top is set to 0 first, so the values in the table stand in a known relation to it. Where
    // the case sets another property, the rest keep the values of the started run.
    run.Set("Top Of Material", Variant(0.0));
    run.Set(c.property, c.value);
    PickRectangleByGraphic(run, Point3{0, 0, 0});
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.Menu("Finish"));
    // The whole list is compared, so a second box, for example from a later check, would fail the
    // test.
    EXPECT_EQ(run.host.Entries("box"),
              std::vector<std::string>{std::string("CAMOffsetMilling function cannot be performed.: ") + c.text +
                                       "\r\n\r\nPlease, check parameters."})
        << c.property;
    EXPECT_TRUE(run.Operations().empty()) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    EXPECT_EQ(run.Command().Pieces().size(), 1u) << c.property;  // the chain stays for another try
  }
}

TEST_P(ChainMillFinishDrawing, NonFiniteValuesFailTheCheckThatReadsThemOrAreRefusedByTheEngine) {
  // NaN compares false with everything, so the checks for Speed and Depth have to refuse whatever
  // is not shown to be greater. An infinite feed is greater than zero and passes its check, so it
  // is the engine that refuses it and the other box appears.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* property;
    double value;
    const char* box;
    const char* errorNames;  // the key the error line names; "" for a failed check
  } cases[] = {
      {"Speed", kNaN, "CAMOffsetMilling function cannot be performed.: Speed value must be more than Zero.\r\n\r\nPlease, check parameters.", ""},
      {"Depth", kNaN, "CAMOffsetMilling function cannot be performed.: Material Z Top must be more than Depth.\r\n\r\nPlease, check parameters.", ""},
      {"Clear Z Plane", -kInf, "CAMOffsetMilling function cannot be performed.: Clear Z Plane must be more than Material Z Top.\r\n\r\nPlease, check parameters.", ""},
      {"Feed", kInf, "Kelvor CAM: Can't perform operaton. Please check parameters in the Inspector Bar", "Feed"},
  };
  for (const auto& c : cases) {
    ChainDriver run(RectangleOptions());
    ASSERT_TRUE(Rectangle(run));
    ASSERT_TRUE(run.host.Run(kPath));
    run.Set(c.property, Variant(c.value));
    PickRectangleByGraphic(run, Point3{0, 0, 0});
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.Menu("Finish"));
    EXPECT_EQ(run.host.Entries("box"), std::vector<std::string>{c.box}) << c.property;
    // An empty name means that a check failed, for which no error line is asked.
    if (*c.errorNames) {
      EXPECT_TRUE(AnyEntryContains(run.host.Entries("error"), c.errorNames)) << c.property;
    }
    EXPECT_TRUE(run.Operations().empty()) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    // The engine refuses in the middle of Finish, so an undo record that was opened by then must
    // have been closed again.
    EXPECT_FALSE(run.drawing->IsUndoRecordOpen()) << c.property;
    EXPECT_EQ(run.Command().Pieces().size(), 1u) << c.property << ": the chain stays for another try";
  }
}

TEST_P(ChainMillFinishDrawing, AClearPlaneEqualToTheTopPasses) {
  ChainDriver run(RectangleOptions());
  ASSERT_TRUE(Rectangle(run));
  ASSERT_TRUE(run.host.Run(kPath));
  run.Set("Top Of Material", Variant(0.0));
  // Equal to the top is enough for this plane, whereas a RapidZPlane equal to the top is refused
  // in the test of the failed checks.
  run.Set("Clear Z Plane", Variant(0.0));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations().size(), 1u);
}

TEST_P(ChainMillFinishDrawing, ARefusedComputationLeavesTheDrawingAsBeforeFinish) {
  ChainDriver run(RectangleOptions());
  ASSERT_TRUE(Rectangle(run));
  // Taken before the run, because it is compared after Escape, when the run's own graphics are
  // gone as well.
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  // The lead gives the failed step one more graphic to clear away.
  ASSERT_TRUE(run.Menu("Add LeadIn"));
  Engine().refuseComputation = true;
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.host.Entries("box"), std::vector<std::string>{"CAMOffsetMilling function cannot be performed.: Please, check Tool parameters."});
  EXPECT_TRUE(run.Operations().empty());
  EXPECT_TRUE(run.Named("CAM.PointEntry").empty());
  EXPECT_EQ(run.drawing->TieSets().Count(), 0);
  // A refused computation drops the chain and waits for a new first point. A refused parameter or
  // a failed check keeps the chain for another try.
  EXPECT_TRUE(PromptIs(run, "Click Point on the Contour"));
  EXPECT_TRUE(run.Command().Running());
  // Nothing of the failed step is left once the run's own graphics have gone with it.
  run.host.Escape();
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST_P(ChainMillFinishDrawing, AToolGoneFromTheSetShowsTheFailureBoxAndLeavesNoRecordOpen) {
  ChainDriver run(RectangleOptions());
  ASSERT_TRUE(Rectangle(run));
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  // Set after the pick, so the chain is complete and the missing tool is met when Finish looks it
  // up.
  run.Set("ToolNumber", Variant(int32_t{7}));  // no tool there
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(HasEntry(run.host.Entries("box"),
                       "Kelvor CAM: Can't perform operaton. Please check parameters in the Inspector Bar"));
  EXPECT_FALSE(run.drawing->IsUndoRecordOpen());
  EXPECT_TRUE(run.Operations().empty());
  EXPECT_TRUE(AnyEntryContains(run.host.Entries("error"), "\"ToolNumber\" 7"));
}

TEST_P(ChainMillFinishDrawing, AValueTheEngineRefusesStopsFinishAndKeepsTheChain) {
  ChainDriver run(RectangleOptions());
  ASSERT_TRUE(Rectangle(run));
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  Engine().refusedParameter = "CAM_MillEntryMethod";
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_TRUE(HasEntry(run.host.Entries("box"),
                       "Kelvor CAM: Can't perform operaton. Please check parameters in the Inspector Bar"));
  EXPECT_TRUE(AnyEntryContains(run.host.Entries("error"), "CAM_MillEntryMethod"));
  EXPECT_TRUE(run.Operations().empty());
  EXPECT_EQ(run.Command().Pieces().size(), 1u);
  EXPECT_TRUE(PromptIs(run, "Click Finish or Cancel"));
  // Accepted again, the same chain makes the operation.
  Engine().refusedParameter.clear();
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(run.Operations().size(), 1u);
  EXPECT_EQ(run.Named("CAM.PointEntry").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ChainMillFinish, ChainMillFinishDrawing, ::testing::Values(false, true),
                         UnboundDrawingSourceName);

TEST(ChainMillFinish, FinishWithAnEmptyChainDoesNothing) {
  ChainDriver run;
  ASSERT_TRUE(run.host.Run(kPath));
  const std::string before = host::testing::Snapshot(*run.drawing);
  const auto record = run.drawing->LastUndoRecord();
  // The menu's Finish is disabled while the chain is empty, so Finish is asked for by a double
  // click, on a point where nothing is drawn.
  run.host.DoubleClick(Point3{5, 5, 0});
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  // The last undo record is the same object as before, so not even an empty step was added for the
  // user to undo.
  EXPECT_EQ(run.drawing->LastUndoRecord(), record);
  EXPECT_TRUE(run.Command().Running());
}

TEST(ChainMillFinish, UndoTakesTheWholeOperationBackInOneStepAndRedoBringsItBack) {
  ChainDriver run;
  AddRectangle(run);
  // A first operation, so that the job's set of operations exists before the step.
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 0, 0});
  ASSERT_TRUE(run.Menu("Finish"));
  // The snapshots are taken with no run active, so they hold the finished operations and none of
  // the command's own graphics.
  run.host.Escape();
  const std::string before = host::testing::Snapshot(*run.drawing);
  const int32_t ties = run.drawing->TieSets().Count();
  ASSERT_TRUE(run.host.Run(kPath));
  PickRectangleByGraphic(run, Point3{0, 40, 0});
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations().size(), 2u);
  run.host.Escape();
  ASSERT_FALSE(run.Command().Running());
  const std::string after = host::testing::Snapshot(*run.drawing);
  // A single Undo has to restore the whole snapshot, ties included. Anything Finish had done
  // outside its one record would remain and show in the comparison.
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.drawing->TieSets().Count(), ties);
  ASSERT_TRUE(run.drawing->Redo());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), after);
}

// ---------------------------------------------------------------- the ways out

TEST(ChainMillEnd, EveryWayOutLeavesTheDrawingAsBeforeTheRun) {
  // The ways out are functions called at the same point of the run, with a chain, its branch
  // arrows and a lead asked for, so each has the same things to clear away.
  struct Case {
    const char* what;
    void (*leave)(ChainDriver&);
  } cases[] = {
      {"Escape", [](ChainDriver& run) { run.host.Escape(); }},
      {"the menu's Cancel", [](ChainDriver& run) { run.Menu("Cancel"); }},
      {"a second run", [](ChainDriver& run) { run.host.Run(kPath); }},
      {"a selection change", [](ChainDriver& run) { run.host.SelectByUser(run.drawing->Graphics().Item(3)); }},
      {"another drawing activated", [](ChainDriver& run) { run.host.ActivateDrawing(run.host.NewDrawing()); }},
  };
  for (const auto& c : cases) {
    ChainDriver run;
    AddTJunction(run, false);
    const host::Matrix4 ucs = host::Matrix4::Translation(5, 7, 0);
    // A coordinate system moved by (5, 7) stands for the user's own, so a run that left another
    // one behind would be noticed at the end of the loop.
    run.drawing->SetUcs(ucs);
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    const std::string id = std::to_string(run.Tool().ID());
    run.host.Click(Point3{2, 0, 0});
    run.host.Click(Point3{8, 3, 0});
    run.Menu("Add LeadIn");
    // Makes sure that the run has something in the drawing to remove, so that the checks after
    // leaving mean something.
    ASSERT_FALSE(run.Command().ArrowNames().empty()) << c.what;
    c.leave(run);
    EXPECT_FALSE(run.Command().Running()) << c.what;
    EXPECT_TRUE(HasEntry(run.host.Entries("palette"), "OnChange(32, " + id + ")")) << c.what;
    // A selection change is not held to an equal snapshot. For it the checks on the chain, the
    // lead and the coordinate system have to do.
    if (std::string(c.what) != "a selection change") {
      EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.what;
    }
    EXPECT_FALSE(run.drawing->Graphics().Find("Chain")) << c.what;
    EXPECT_FALSE(run.drawing->Graphics().Find("LeadIn")) << c.what;
    EXPECT_TRUE(run.drawing->Ucs() == ucs) << c.what;
  }
}

}  // namespace
}  // namespace chainmillcmd::testing
