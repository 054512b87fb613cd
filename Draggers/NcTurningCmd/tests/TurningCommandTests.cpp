// The turning command under the scripted driver: registration, the start and its 19
// entries, the turning road with the trimmed side test, the semi-finish hand-over, the
// empty pick's mode write, the ways out and the mended faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "JoinTies.h"
#include "RecordingTieServer.h"
#include "TurningDriver.h"

namespace turncmd::testing {
namespace {

using cmdkit::testing::RecordingSetup;
using com::Variant;
using host::Point3;

// Runs the turning command on a scripted host and checks its entries, messages, engine calls and
// effect on the drawing. The fixture supplies the host, the drawing, the operation store and the
// tool set. A typical test installs the recording engine and holds it to the end, then takes
// Command().Step() from 0, waiting for a contour, through 1, waiting for a side, to 2, ready for
// Finish. This helper finds one line among others in a log; where order or completeness matters,
// the tests compare whole lists instead.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Put together from the title, the tool prefix, the quoted tool name and the tool suffix; the
// refusals at the start and at Finish must both read like this.
const char* const kToolMessage = "CAM Turning: Current Tool - \"Groove\" can't perform Turning function";

// ---------------------------------------------------------------- registration and start

TEST_F(TurningTest, RegistersItsMenuEntryWithTheCaptionWhereTheHelpBelongs) {
  Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kPath);
  EXPECT_EQ(captions.At(0).ToString(), "Lathe &Turning");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Lathe Turning function");
  EXPECT_EQ(prompts.At(0, 1).ToString(), "Lathe &Turning");
  EXPECT_EQ(tips.At(0).ToString(), "Start Lathe Turning function");
  // The host's own reader is run over the arrays, to show that the caption standing in the help
  // column comes out as help id 0.
  const auto info = host::ReadToolInfo(1, names, captions, prompts, tips, enabled, updates);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].helpId, 0);
  // Both flags start as the opposite of what is expected, so a call that leaves them untouched
  // fails the test.
  bool on = false, checked = true;
  Command().UpdateToolStatus(host.App().Tools().Find(kPath), on, checked);
  EXPECT_TRUE(on);
  EXPECT_FALSE(checked);
}

TEST_F(TurningTest, StartFillsTheNineteenEntriesFromTheEngineAndT1) {
  ASSERT_TRUE(host.Run(kPath));
  ASSERT_TRUE(Command().Running());
  // The pairs are entry name and tag, in the order of kEntries. The direction and the units system
  // share the tag -289, so a tag alone does not identify an entry.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"StartPointX", 280}, {"StartPointZ", 281}, {"Depth/Pass", 288}, {"CAM_TurningTrajectoryType", -287},
      {"CAM_TurningSemiFinishThickness", -285}, {"CAM_TurningFinishThickness", -286},
      {"CAM_TurningSemiFinishFeed", -281}, {"CAM_TurningSemiFinishSpeed", -282}, {"CAM_TurningFinishFeed", -283},
      {"CAM_TurningFinishSpeed", -284}, {"Feed", -10}, {"Speed", -9}, {"CAM_FeedFactor", -15},
      {"CAM_SpeedFactor", -14}, {"CAM_TurningDirection", -289}, {"CAM_UnitsSystem", -289},
      {"OperationGroupName", -3}, {"ToolNumber", -100}, {"CAM_OperationWorkCoordOffset", -4}};
  const auto& props = Properties().All();
  // The size is asserted first because the loop indexes the collection by the positions of the
  // expected list.
  ASSERT_EQ(props.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(props[i]->Name(), expected[i].first) << i;
    EXPECT_EQ(props[i]->Tag(), expected[i].second) << expected[i].first;
  }
  // A fresh engine gives the defaults to compare with. Entry names and engine keys can differ:
  // "Depth/Pass" is filled from "CAM_TurningDepthOnPass".
  turning::Turning engine;
  const std::pair<const char*, const char*> lengths[] = {
      {"StartPointX", "CAM_TurningStartPointX"}, {"StartPointZ", "CAM_TurningStartPointZ"},
      {"Depth/Pass", "CAM_TurningDepthOnPass"}, {"CAM_TurningSemiFinishThickness", "CAM_TurningSemiFinishThickness"},
      {"CAM_TurningFinishThickness", "CAM_TurningFinishThickness"}};
  for (const auto& [entry, key] : lengths)
    EXPECT_DOUBLE_EQ(Entry(entry).ToDouble(), engine.GetParameter(key).ToDouble()) << entry;
  // The start point is also pinned to numbers, since a comparison with the engine alone would pass
  // whatever default it held.
  EXPECT_DOUBLE_EQ(Entry("StartPointZ").ToDouble(), 101);
  EXPECT_DOUBLE_EQ(Entry("StartPointX").ToDouble(), 51);
  // The tool has one feed and one speed, and each fills three entries: semi-finish, finish and the
  // general one.
  for (const char* feed : {"CAM_TurningSemiFinishFeed", "CAM_TurningFinishFeed", "Feed"})
    EXPECT_DOUBLE_EQ(Entry(feed).ToDouble(), 100) << feed;
  for (const char* speed : {"CAM_TurningSemiFinishSpeed", "CAM_TurningFinishSpeed", "Speed"})
    EXPECT_DOUBLE_EQ(Entry(speed).ToDouble(), 800) << speed;
  // T1 has no factors: theirs stay the engine's, which the operation is written with.
  for (const char* factor : {"CAM_FeedFactor", "CAM_SpeedFactor"})
    EXPECT_DOUBLE_EQ(Entry(factor).ToDouble(), engine.GetParameter(factor).ToDouble()) << factor;
  EXPECT_EQ(Entry("ToolNumber").ToI4(), 1);

  EXPECT_NE(host.StatusLine().find("Click Turning Contour"), std::string::npos);
  // With no contour picked, only the first and the last of the four menu entries can be chosen.
  EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, false, false, true}));
  const auto menu = host.RightClick(kMenuPoint);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[0].caption, "Turning Setup");
  // No entry has the index -1, so the menu is left without choosing one.
  host.ChooseLocalMenu(-1);
  const std::string id = std::to_string(Tool().ID());
  EXPECT_TRUE(Contains(RecordingSetup::Calls(), "DoModelessTurningSetup(tool, true)"));
  EXPECT_TRUE(Contains(RecordingSetup::Calls(), "SetKeyboardHook(command, " + id + ")"));
  EXPECT_TRUE(Contains(host.Entries("palette"), "OnChange(16, " + id + ")"));
}

// The insert's own cutting data (as the tool database gives it, in the drawing's units)
// gives the depth per pass and the two allowances; an insert without any, or with values
// that are no positive length, gets a pass and allowances every turning insert takes.
TEST_F(TurningTest, TheInsertsCuttingDataGivesTheDepthPerPassAndTheAllowances) {
  struct Case {
    double rough, stepover, finish;  // the tool's offsets; 0: not set, -1: not applicable
    double depthPerPass, semiFinish, finishThickness;
  } cases[] = {
      {0, 0, 0, 2.0, 0.5, 0.25},
      {-1, -1, -1, 2.0, 0.5, 0.25},
      {1.27, 1.27, 0.635, 1.27, 1.27, 0.635},
  };
  // The rows share one T1 and their order matters. A 0 writes nothing, so the first row needs a
  // tool whose offsets are still unset; placed later, it would see the values of the row before.
  // Unset and -1 both lead to 2.0, 0.5 and 0.25, while the positive offsets of the last row come
  // through unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rough));
    auto t1 = toolSet_->GetToolByPosition(kTurningTool);
    for (auto [key, value] : {std::pair{"CAM_ToolRoughOffset", c.rough}, std::pair{"CAM_ToolStepoverOffset", c.stepover},
                              std::pair{"CAM_ToolFinishOffset", c.finish}})
      if (value != 0) t1->SetPropByName(key, Variant(value));
    ASSERT_TRUE(host.Run(kPath));
    EXPECT_DOUBLE_EQ(Entry("Depth/Pass").ToDouble(), c.depthPerPass);
    EXPECT_DOUBLE_EQ(Entry("CAM_TurningSemiFinishThickness").ToDouble(), c.semiFinish);
    EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishThickness").ToDouble(), c.finishThickness);
    // Ends the run, so the next row starts the command again and its entries are filled from the
    // changed tool.
    host.Escape();
  }
}

TEST_F(TurningTest, WithoutAnEngineTheEntriesTakeTheirOwnValues) {
  // This must come before the start, because that is when the entries are filled from the engine.
  com::ObjectFactory::Instance().Unregister(kEngineProgId);
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_DOUBLE_EQ(Entry("StartPointX").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(Entry("StartPointZ").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(Entry("Depth/Pass").ToDouble(), 1.0);
  EXPECT_EQ(Entry("CAM_TurningTrajectoryType").ToString(), "Turn");
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningSemiFinishThickness").ToDouble(), 0.0);
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishThickness").ToDouble(), 0.0);
  EXPECT_EQ(Entry("CAM_TurningDirection").ToString(), "External");
  // The feed is still 100 because it comes from the tool, not from the engine.
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningSemiFinishFeed").ToDouble(), 100);
}

TEST_F(TurningTest, TheSemiFinishThicknessFollowsTheUnitsAndTheFeedsKeepTheirNumbers) {
  ASSERT_TRUE(host.Run(kPath));
  // Stored while the drawing is still in millimetres; the change to inches comes between the two
  // runs, so the second start has to convert it.
  SetEntry("CAM_TurningSemiFinishThickness", Variant(2.54));
  host.Escape();
  d_->Properties().Set("LinearUnitName", Variant("in"));
  auto t1 = toolSet_->GetToolByPosition(1);
  t1->SetPropByName("Feed", Variant(0.01));
  ASSERT_TRUE(host.Run(kPath));
  // 2.54 mm / 25.4 = 0.1 in. The feeds are not divided: they show the 0.01 that was set on the
  // tool.
  EXPECT_NEAR(Entry("CAM_TurningSemiFinishThickness").ToDouble(), 0.1, 1e-12);
  for (const char* feed : {"CAM_TurningSemiFinishFeed", "CAM_TurningFinishFeed", "Feed"})
    EXPECT_DOUBLE_EQ(Entry(feed).ToDouble(), 0.01) << feed;
  for (const char* speed : {"CAM_TurningSemiFinishSpeed", "CAM_TurningFinishSpeed", "Speed"})
    EXPECT_DOUBLE_EQ(Entry(speed).ToDouble(), 800) << speed;
}

TEST_F(TurningTest, ASelectedOperationSeedsTheFirstFillingSemiFinishIncluded) {
  // The stored operation gets 0.7 and 2.5, which differ from the 0.5 and 2.0 that a tool without
  // offsets gives, so the entries show which source they were filled from.
  auto engine = com::ObjectFactory::Instance().CreateAs<turning::Turning>(kEngineProgId);
  engine->SetParameter("CAM_TurningSemiFinishThickness", Variant(0.7));
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(2.5));
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(AddT());
  auto op = engine->CreateBlockSet(*set);
  ASSERT_TRUE(op && store_->InsertBlockSet(op));
  op->SetPropertyByName("OperationGroupName", Variant("Shaft"));
  // The operation has to be selected before the start, since the first filling looks at the
  // selection.
  store_->SelectBlockSetByID(op->ID(), Variant(true));
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningSemiFinishThickness").ToDouble(), 0.7);
  EXPECT_DOUBLE_EQ(Entry("Depth/Pass").ToDouble(), 2.5);
  EXPECT_EQ(Entry("OperationGroupName").ToString(), "Shaft");
}

TEST_F(TurningTest, AGroovingToolIsRefusedAtTheStartAndAtFinish) {
  toolSet_->SelectToolByPosition(2);
  const std::string before = host::testing::Snapshot(*d_);
  host.Run(kPath);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host.Entries("box"), std::vector<std::string>{kToolMessage});
  // A refusal at the start must leave the drawing exactly as it was.
  EXPECT_EQ(host::testing::Snapshot(*d_), before);

  const auto engine = RecordEngine();
  // The second half starts with a tool that can turn and changes to the grooving one only after
  // the picks, so this time the check at Finish has to catch it.
  toolSet_->SelectToolByPosition(1);
  PickTurning();
  ASSERT_EQ(Command().Step(), 2);
  toolSet_->SelectToolByPosition(2);
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(host.Entries("box").back(), kToolMessage);
  // The step and the region outlive the refusal, so the user can select another tool and choose
  // Finish again without picking anew.
  EXPECT_EQ(Command().Step(), 2);
  EXPECT_TRUE(Command().Region().RegionGr1);
  EXPECT_EQ(Operations(), 0);
}

// ---------------------------------------------------------------- the turning road

TEST_F(TurningTest, TheProfileIsTurnedOnTheChosenSideWithTheSemiFinishHandedOver) {
  const auto engine = RecordEngine();
  auto t = AddT();
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 20, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  // The contour still has its own name after the pick; it becomes "WorkContour" only once the
  // operation is made.
  EXPECT_EQ(t->Name(), "T");
  EXPECT_NE(host.StatusLine().find("Click side of Turning"), std::string::npos);
  // The pointer move hatches the side that a click there would choose.
  host.Move(Point3{70, 20, 0});
  const auto& r = Command().Region();
  // Which of the two regions lies under the pointer depends on how the blank was split, so the
  // test reads it from the hatch instead of assuming one. The click must then keep the hatch on
  // that same region.
  const bool firstTurned = r.RegionGr1->GetProperty("BrushStyle").ToString() == "ANSI36";
  auto turned = firstTurned ? r.RegionGr1 : r.RegionGr2;
  host.Click(Point3{70, 20, 0});
  EXPECT_EQ(turned->GetProperty("BrushStyle").ToString(), "ANSI36");
  EXPECT_NE(host.StatusLine().find("Select Finish or Cancel"), std::string::npos);
  // The two feeds differ from each other and from the tool's 100, so swapped or unread entries
  // would show in the calls.
  SetEntry("CAM_TurningSemiFinishFeed", Variant(2.0));
  SetEntry("CAM_TurningFinishFeed", Variant(4.5));
  ASSERT_TRUE(Menu("Finish"));

  // Comparing the whole list fixes the number of calls as well as their order, which must be that
  // of kHandOver.
  EXPECT_EQ(RecordingTurning::Names(),
            (std::vector<std::string>{"CAM_TurningStartPointX", "CAM_TurningStartPointZ", "CAM_TurningDepthOnPass",
                                      "CAM_TurningTrajectoryType", "CAM_TurningFinishThickness",
                                      "CAM_TurningSemiFinishThickness", "CAM_TurningSemiFinishFeed",
                                      "CAM_TurningSemiFinishSpeed", "CAM_TurningFinishFeed",
                                      "CAM_TurningFinishSpeed", "CAM_TurningDirection", "ToolNumber", "Speed", "Feed",
                                      "CAM_SpeedFactor", "CAM_FeedFactor"}));
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), "CAM_TurningDirection=External"));
  // The "(i4)" mark shows that the tool number is handed over as an integer, not as a double.
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), "ToolNumber=(i4)1"));
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), "CAM_TurningSemiFinishFeed=2"));
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), "CAM_TurningFinishFeed=4.5"));
  ASSERT_EQ(Operations(), 1) << LogText();
  EXPECT_EQ(d_->UndoName(), "CAM Turning");
  // The new operation is expected to be the selected one, which is how the test gets hold of it.
  auto op = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_TRUE(Contains(host.Entries("palette"), "OnAddBlockSet(" + std::to_string(op->ID()) + ", 0)"));
  EXPECT_EQ(t->Name(), "WorkContour");
  // The command does not end here: it is back at the first step, asking for the next contour.
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_NE(host.StatusLine().find("Click Turning Contour"), std::string::npos);
}

TEST_F(TurningTest, AnEntryMissingFromTheCollectionSkipsItsCall) {
  const auto engine = RecordEngine();
  // A collection that holds entries already gets nothing added.
  for (const char* name : {"Feed", "ToolNumber", "CAM_TurningDirection"}) Properties().Add(name, Variant(1.0));
  PickTurning();
  ASSERT_TRUE(Menu("Finish"));
  // Three of the sixteen calls remain. They follow the hand-over order, not the order Feed,
  // ToolNumber, Direction in which the entries were added.
  EXPECT_EQ(RecordingTurning::Names(),
            (std::vector<std::string>{"CAM_TurningDirection", "ToolNumber", "Feed"}));
}

TEST_F(TurningTest, AnEmptyClickBeepsAndWritesTheModeWordOne) {
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = host::testing::Snapshot(*d_);
  // The start's own log lines are dropped, so the single mode entry counted below belongs to the
  // click.
  host.ClearLog();
  // No contour lies under this point.
  host.Click(Point3{50, 55, 0});
  EXPECT_FALSE(host.Messages().Beeps().empty());
  ASSERT_EQ(host.Entries("mode").size(), 1u);
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

TEST_F(TurningTest, WithConstraintsAnUnconstrainedPolylineGivesTheTurningMessage) {
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  auto line = host::testing::AddLine(d_->Graphics(), {-10, 10}, {110, 10});
  auto other = host::testing::AddLine(d_->Graphics(), {-10, 10}, {-10, 40});
  // The two lines are tied at a shared end, so the first pick is accepted with constraints on, and
  // one join tie is recorded for it.
  host::testing::Coincide(*d_, line, 0, other, 0);
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{50, 10, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  EXPECT_EQ(ties.Count("AddTie"), 1);
  // Back to step 0, so that the polyline added next, which has no constraints, can be picked in
  // the same run and be refused.
  ASSERT_TRUE(Menu("One Step Back"));
  AddT();
  host.Click(Point3{40, 20, 0});
  EXPECT_EQ(Command().Step(), 0);
  const auto boxes = host.Entries("box");
  // The text is long, so only its start is compared: the region title, a colon and the first words
  // of the constraint message.
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
    return b.starts_with("NcTurning function cannot be performed.: The operation cannot be performed");
  })) << LogText();
}

// ---------------------------------------------------------------- ways out and faults

TEST_F(TurningTest, EveryWayOutLeavesTheDrawingAndTheModeWordAsTheyWere) {
  struct WayOut {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the fixture reaches
    // them as an argument.
    void (*leave)(TurningTest&);
  } ways[] = {
      {"Cancel", [](TurningTest& t) { t.Menu("Cancel"); }},
      {"Escape", [](TurningTest& t) { t.host.Escape(); }},
      {"Run again", [](TurningTest& t) { t.host.Run(kPath); }},
  };
  // Three steps by three ways out give nine runs.
  for (int steps = 0; steps <= 2; ++steps)
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(w.what) + " at step " + std::to_string(steps));
      // The test framework sets the fixture up only once per test, so each combination rebuilds it
      // by hand. Without this, one run's contour would still be there in the next.
      TearDown();
      SetUp();
      AddT();
      // Taken after the contour is added and before the command starts, so only the command's own
      // changes could make a difference.
      const std::string before = host::testing::Snapshot(*d_);
      const int32_t mode = host.App().AppMode();
      ASSERT_TRUE(host.Run(kPath));
      // The empty click changes the mode word even at step 0, which gives each way out something
      // to put back.
      host.Click(Point3{50, 55, 0});  // an empty click's mode write first
      if (steps >= 1) host.Click(Point3{40, 20, 0});
      if (steps >= 2) host.Click(Point3{70, 20, 0});
      ASSERT_EQ(Command().Step(), steps);
      w.leave(*this);
      EXPECT_FALSE(Command().Running());
      EXPECT_EQ(host.App().AppMode(), mode);
      EXPECT_EQ(host::testing::Snapshot(*d_), before);
    }
}

TEST_F(TurningTest, TheMendedFaultsHoldForTurning) {
  struct Fault {
    const char* what;
    // The fault is applied to a command that has already reached step 2.
    void (*breakIt)(TurningTest&);
    const char* box;  // nullptr: none
  } faults[] = {
      {"no tool in the set", [](TurningTest& t) { t.Store().GetToolSet()->Clear(); },
       "CAM Turning: No tool is selected in the job's tool set."},
      {"a text in a number entry", [](TurningTest& t) { t.SetEntry("CAM_TurningSemiFinishFeed", Variant("abc")); },
       "CAM Turning: The value of \"CAM_TurningSemiFinishFeed\" is not a number this operation can use."},
      {"an infinite number", [](TurningTest& t) {
         t.SetEntry("Depth/Pass", Variant(std::numeric_limits<double>::infinity()));
       },
       "CAM Turning: The value of \"Depth/Pass\" is not a number this operation can use."},
      {"a refused computation", [](TurningTest&) { RecordingTurning::Refuse() = true; }, nullptr},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    TearDown();
    SetUp();
    // The recording engine is installed after SetUp in each round, and its holder ends with the
    // round.
    const auto engine = RecordEngine();
    auto t = PickTurning();
    ASSERT_EQ(Command().Step(), 2);
    // Both picks are done by now, so Finish is the first to meet the fault.
    f.breakIt(*this);
    const auto undoBefore = d_->LastUndoRecord();
    ASSERT_TRUE(Menu("Finish"));
    EXPECT_EQ(Operations(), 0);
    // No new undo record and the contour's unchanged name show that a failed Finish leaves no
    // trace in the drawing.
    EXPECT_EQ(d_->LastUndoRecord(), undoBefore);
    EXPECT_EQ(t->Name(), "T");
    // A row without a box checks only the operations, the undo record and the name; for the others
    // the command must also stay at step 2, ready for another Finish.
    if (f.box) {
      EXPECT_TRUE(Contains(host.Entries("box"), f.box));
      EXPECT_EQ(Command().Step(), 2);
    }
  }
}

// The outside picked reads "External" in the panel whichever way the profile was drawn;
// the engine is handed the side of the profile's run, as stored operations mean it.
struct PickedSide {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  lathecmd::testing::Points profile;
  const char* handedOver;
};
// Adds the parameter to the usual fixture, so these cases have the same host, drawing and tools as
// the other tests.
class TurningDirectionShown : public TurningTest, public ::testing::WithParamInterface<PickedSide> {};

TEST_P(TurningDirectionShown, IsTheSidePicked) {
  const auto engine = RecordEngine();
  AddPolyline(GetParam().profile, "T");
  ASSERT_TRUE(host.Run(kPath));
  // (40, 20) lies on the upright leg from (40, 15) to (40, 30), which both profiles contain. The
  // side click at (70, 20) lies above the long leg at 15, on the outside.
  host.Click(Point3{40, 20, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  host.Move(Point3{70, 20, 0});
  host.Click(Point3{70, 20, 0});
  ASSERT_TRUE(Menu("Finish"));
  // Two values are checked because they may differ: for the profile drawn from (110, 15) to (40,
  // 30) the engine is handed "Internal" while the entry goes on showing "External".
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), std::string("CAM_TurningDirection=") + GetParam().handedOver));
  EXPECT_EQ(Entry("CAM_TurningDirection").ToString(), "External");
}

// Both profiles have the same three points in opposite order, so only the direction of drawing can
// account for a different result.
INSTANTIATE_TEST_SUITE_P(Turning, TurningDirectionShown,
                         ::testing::Values(PickedSide{"FromTheFace", {{40, 30}, {40, 15}, {110, 15}}, "External"},
                                           PickedSide{"TowardsTheFace", {{110, 15}, {40, 15}, {40, 30}}, "Internal"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurningTest, AProfileOfTenThousandSegmentsIsPickedTrimmedAndSided) {
  const auto engine = RecordEngine();
  RecordingTurning::Pretend() = true;
  // These two points form the upright leg that the pick at (40, 20) hits, as in the short profile.
  lathecmd::testing::Points pts{{40, 30}, {40, 15}};
  constexpr int kSteps = 9998;
  // The long leg becomes a zigzag between 15 and 15.2, so neighbouring segments never line up. X
  // grows by about 0.007 a step, and 70.0 keeps the division in floating point. The last i, 9998,
  // is even, so the profile ends at (110, 15) like the short one. With the first two that makes
  // 10000 points.
  for (int i = 1; i <= kSteps; ++i) pts.emplace_back(40 + 70.0 * i / kSteps, i % 2 ? 15.2 : 15);
  AddPolyline(pts, "Long");
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 20, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  // At y = 20 the click is clear of the zigzag, whose highest point is 15.2, so the side is the
  // outside here too.
  host.Click(Point3{70, 20, 0});
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_TRUE(Contains(RecordingTurning::Calls(), "CAM_TurningDirection=External"));
  EXPECT_EQ(Operations(), 1);
}

}  // namespace
}  // namespace turncmd::testing
