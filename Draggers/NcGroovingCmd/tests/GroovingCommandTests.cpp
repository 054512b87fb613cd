// The grooving command under the scripted driver: registration, the start and its entries,
// the groove road (pick, preview, side, Finish), the picking refusals, One Step Back, the
// ways out that leave the drawing as it was, and the mended faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GrooveDriver.h"
#include "JoinTies.h"
#include "RecordingTieServer.h"

namespace groovecmd::testing {
namespace {

using com::Variant;
using host::Point3;
using cmdkit::testing::RecordingSetup;

// The whole line has to match, not a part of it, so an expected text must be the complete log line
// with its title, brackets and ids. Checks that know only a part of a line search it with find
// instead.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// ---------------------------------------------------------------- registration and start

TEST_F(GrooveTest, RegistersItsMenuEntryPromptAndHelp) {
  // GetToolInfo answers through these six variants. The prompts are indexed in two dimensions:
  // column 0 is the prompt and column 1 the help number, which is kHelpId (1056) here.
  Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kPath);
  EXPECT_EQ(captions.At(0).ToString(), "&Lathe Groove");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Lathe Groove function");
  EXPECT_EQ(std::stoi(prompts.At(0, 1).ToString()), 1056);
  EXPECT_EQ(tips.At(0).ToString(), "Start Lathe Groove function");
  EXPECT_TRUE(updates.At(0).ToBool());
}

// Each case takes one condition away from a job that is otherwise complete, so a wrong answer
// points at that one condition. The first case changes nothing and shows that the untouched
// fixture does enable the command.
TEST_F(GrooveTest, EnabledOnlyOnALatheJobWithToolsAndAPartInModelSpace) {
  struct Case {
    const char* what;
    void (*change)(GrooveTest&);
    bool enabled;
  } cases[] = {
      {"all present", [](GrooveTest&) {}, true},
      {"a milling control", [](GrooveTest& t) { t.Store().SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{0})); },
       false},
      {"paper space", [](GrooveTest& t) { t.Dwg().Properties().Set("TileMode", Variant(int32_t{0})); }, false},
      {"no tools", [](GrooveTest& t) { t.Store().GetToolSet()->Clear(); }, false},
      {"no part",
       [](GrooveTest& t) {
         // Goes from the last part to the first, so a deletion that shortens the list cannot shift
         // the indexes still to be visited.
         for (int32_t i = t.Store().GetPartsCount() - 1; i >= 0; --i) t.Store().GetPartByInd(i)->GetGraphic()->Delete();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the job by hand for each round, because the changes are destructive and would add
    // up. The pair must stay in this order: the framework has already run SetUp before the first
    // round and runs TearDown after the last.
    TearDown();
    SetUp();
    c.change(*this);
    // Both flags start at the opposite of what is expected, so a call that leaves either of them
    // unwritten fails the test.
    bool enabled = !c.enabled, checked = true;
    Command().UpdateToolStatus(host.App().Tools().Find(kPath), enabled, checked);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_FALSE(checked);
  }
}

TEST_F(GrooveTest, OutsideModelSpaceNothingStartsAndNoBoxShows) {
  // With TileMode 0 the start is refused silently, so the result of Run is not looked at. What
  // counts is that the command is not running and that no box was logged.
  d_->Properties().Set("TileMode", Variant(int32_t{0}));
  host.Run(kPath);
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(host.Entries("box").empty());
}

TEST_F(GrooveTest, ADoubleClickOnEmptySpaceAtTheFirstStepOnlyBeeps) {
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = host::testing::Snapshot(*d_);
  // Drops what the start itself logged, so the cursor check below covers the double click alone.
  // The snapshot is taken after Run for a like reason: what the start draws is then in both
  // snapshots.
  host.ClearLog();
  host.DoubleClick(Point3{50, 55, 0});
  EXPECT_FALSE(host.Messages().Beeps().empty());
  EXPECT_TRUE(host.Entries("cursor").empty());
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

TEST_F(GrooveTest, TileModeZeroEndsARunningCommand) {
  ASSERT_TRUE(host.Run(kPath));
  bool enabled = false, checked = false;
  // The checked flag follows the running state: true here while the command runs, false after the
  // second call. Both flags start false, so the two true answers must come from the call.
  Command().UpdateToolStatus(host.App().Tools().Find(kPath), enabled, checked);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(checked);
  d_->Properties().Set("TileMode", Variant(int32_t{0}));
  // The status update is more than a query: after the change to TileMode 0 the command is expected
  // to have ended once this call returns.
  Command().UpdateToolStatus(host.App().Tools().Find(kPath), enabled, checked);
  EXPECT_FALSE(Command().Running());
  EXPECT_FALSE(checked);
}

TEST_F(GrooveTest, StartDrawsTheBlankFillsTheEntriesAndShowsPromptMenuAndPanel) {
  ASSERT_TRUE(host.Run(kPath));
  ASSERT_TRUE(Command().Running());
  EXPECT_TRUE(Command().Region().BlankOutlineGr);
  ASSERT_FALSE(host.Entries("connect").empty());
  EXPECT_NE(host.Entries("connect").back().find("mask 0x3004B610"), std::string::npos) << host.Entries("connect").back();
  EXPECT_NE(host.StatusLine().find("Define Groove Contour"), std::string::npos);
  // Before a pick only the outer two of the four menu flags are on. The second joins at step 1 and
  // the third at step 2, which fits One Step Back and Finish.
  EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, false, false, true}));

  // The names must come in the order of kEntries, since the loop compares position by position.
  // CAM_TurningDirection and CAM_UnitsSystem share the tag -289, so a tag alone does not identify
  // an entry; the name does.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"StartPointX", 280}, {"StartPointZ", 281}, {"Depth/Pass", 288}, {"CAM_TurningTrajectoryType", -287},
      {"CAM_TurningFinishThickness", -286}, {"CAM_TurningFinishFeed", -283}, {"CAM_TurningFinishSpeed", -284},
      {"Feed", -10}, {"Speed", -9}, {"CAM_FeedFactor", -15}, {"CAM_SpeedFactor", -14},
      {"CAM_TurningDirection", -289}, {"CAM_UnitsSystem", -289}, {"OperationGroupName", -3},
      {"ToolNumber", -100}, {"CAM_OperationWorkCoordOffset", -4}};
  const auto& props = Properties().All();
  // An assertion that stops the test, because the loop below indexes props up to the expected size
  // and would read past its end if entries were missing.
  ASSERT_EQ(props.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(props[i]->Name(), expected[i].first) << i;
    EXPECT_EQ(props[i]->Tag(), expected[i].second) << expected[i].first;
  }
  // The engine's answers for this blank, then T2's cutting data; T2 has no factors, so
  // theirs stay the engine's.
  grooving::Groove engine;
  for (const char* key : {"CAM_TurningStartPointX", "CAM_TurningStartPointZ", "CAM_TurningDepthOnPass",
                          "CAM_TurningFinishThickness"}) {
    // Three entries have a shorter name in the panel than the engine's key, so the key is
    // translated before the lookup; the finish thickness has one name for both. Wrapping the
    // literal in std::string makes == compare the characters and not two addresses.
    const std::string entry = key == std::string("CAM_TurningStartPointX")   ? "StartPointX"
                              : key == std::string("CAM_TurningStartPointZ") ? "StartPointZ"
                              : key == std::string("CAM_TurningDepthOnPass") ? "Depth/Pass"
                                                                              : key;
    EXPECT_DOUBLE_EQ(Entry(entry).ToDouble(), engine.GetParameter(key).ToDouble()) << key;
  }
  // Fixed numbers, because the loop above only compares entry with engine and would still pass if
  // both moved together. For the blank (0, 0)-(100, 25) they are 100 + 1 = 101 in Z and 2 * 25 + 1
  // = 51 in X.
  EXPECT_DOUBLE_EQ(Entry("StartPointZ").ToDouble(), 101);
  EXPECT_DOUBLE_EQ(Entry("StartPointX").ToDouble(), 51);
  EXPECT_EQ(Entry("CAM_TurningTrajectoryType").ToString(), engine.GetParameter("CAM_TurningTrajectoryType").ToString());
  // T2 gives one feed (100) and one speed (800), and each fills two entries: the finishing one and
  // the general one.
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishFeed").ToDouble(), 100);
  EXPECT_DOUBLE_EQ(Entry("Feed").ToDouble(), 100);
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishSpeed").ToDouble(), 800);
  EXPECT_DOUBLE_EQ(Entry("Speed").ToDouble(), 800);
  for (const char* factor : {"CAM_FeedFactor", "CAM_SpeedFactor"})
    EXPECT_DOUBLE_EQ(Entry(factor).ToDouble(), engine.GetParameter(factor).ToDouble()) << factor;
  EXPECT_EQ(Entry("ToolNumber").ToI4(), 2);
  // The type is checked apart from the value, as ToI4 alone would not show what type is stored.
  // The engine later receives this entry as "(i4)2".
  EXPECT_EQ(Entry("ToolNumber").Type(), com::VarType::I4);

  const std::string id = std::to_string(Tool().ID());
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "DoModelessGroovingSetup(tool, true)"));
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "SetKeyboardHook(command, " + id + ")"));
  EXPECT_TRUE(Has(host.Entries("palette"), "OnChange(16, " + id + ")"));
  // OnChange with 16 belongs to the start and with 32 to leaving the command, as the test of the
  // ways out checks. A line with 64 must not appear for this tool at the start.
  EXPECT_FALSE(Has(host.Entries("palette"), "OnChange(64, " + id + ")"));
}

TEST_F(GrooveTest, WithoutAnEngineTheEntriesTakeTheirOwnValues) {
  // Has to happen before Run, since the entries are filled at the start. SetUp registers the
  // engine again for the next test.
  com::ObjectFactory::Instance().Unregister(kEngineProgId);
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_DOUBLE_EQ(Entry("StartPointX").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(Entry("StartPointZ").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(Entry("Depth/Pass").ToDouble(), 1.0);
  EXPECT_EQ(Entry("CAM_TurningTrajectoryType").ToString(), "Turn");
  EXPECT_DOUBLE_EQ(Entry("CAM_TurningFinishThickness").ToDouble(), 0.0);
  EXPECT_EQ(Entry("CAM_TurningDirection").ToString(), "External");
  // The feed does not depend on the engine: it comes from T2, so it is 100 here as in a normal
  // start.
  EXPECT_DOUBLE_EQ(Entry("Feed").ToDouble(), 100);
}

// A tool without cutting data leaves the entries at the engine's values, which are the
// values the operation is then written with: an empty entry would show nothing while the
// engine kept its own.
TEST_F(GrooveTest, ToolsWithoutCuttingDataLeaveTheEntriesTheValuesTheOperationIsWrittenWith) {
  // The cutting data are properties of the tool's graphic. They are removed before PickGroove,
  // because PickGroove runs the command and the start is what copies them into the entries.
  auto t2 = toolSet_->GetToolByPosition(2);
  t2->GetGraphic()->Properties().Remove("Feed");
  t2->GetGraphic()->Properties().Remove("Speed");
  PickGroove();
  grooving::Groove engine;
  const char* entries[] = {"CAM_TurningFinishFeed", "CAM_TurningFinishSpeed", "Feed", "Speed", "CAM_FeedFactor",
                           "CAM_SpeedFactor"};
  for (const char* entry : entries) {
    // Stops at an entry that is empty or no number, so that the comparison below never works on a
    // converted stand-by value.
    ASSERT_TRUE(Entry(entry).IsNumeric()) << entry;
    EXPECT_DOUBLE_EQ(Entry(entry).ToDouble(), engine.GetParameter(entry).ToDouble()) << entry;
  }
  ASSERT_TRUE(Menu("Finish"));
  auto op = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op);
  // Closes the chain: the engine's value equals the entry, and the entry equals what the finished
  // operation stores.
  for (const char* entry : entries)
    EXPECT_DOUBLE_EQ(op->GetPropertyByName(entry).ToDouble(), Entry(entry).ToDouble()) << entry;
}

TEST_F(GrooveTest, LengthsEnteredInInchesAreConvertedWhenTheJobTurnsMetric) {
  d_->Properties().Set("LinearUnitName", Variant("in"));
  ASSERT_TRUE(host.Run(kPath));
  // The units entry is 1 for a drawing in inches and 2 for one in millimetres, as the last check
  // shows. The difference between the two runs is what triggers the conversion.
  ASSERT_EQ(Entry("CAM_UnitsSystem").ToI4(), 1);
  SetEntry("StartPointX", Variant(2.0));
  // Leaving the command does not clear its entries. The 2.0 typed here is still there at the next
  // start, which is why it can be converted then.
  host.Escape();
  d_->Properties().Set("LinearUnitName", Variant("mm"));
  ASSERT_TRUE(host.Run(kPath));
  // 2.0 in becomes 50.8 mm. The entries listed in kUnitEntries are the lengths to convert; the
  // feed is not among them.
  EXPECT_DOUBLE_EQ(Entry("StartPointX").ToDouble(), 2.0 * 25.4);
  EXPECT_DOUBLE_EQ(Entry("Feed").ToDouble(), 100);  // the tool's, unconverted
  EXPECT_EQ(Entry("CAM_UnitsSystem").ToI4(), 2);
}

TEST_F(GrooveTest, ATurningToolIsRefusedWithItsNameAndNothingStarts) {
  // Position 1 holds T1, a turning tool, while the description asks for the "Groove" kind. The
  // text in the box is built from the command's title, the prefix, the tool's name in quotes and
  // the suffix.
  toolSet_->SelectToolByPosition(1);
  const std::string before = host::testing::Snapshot(*d_);
  host.Run(kPath);
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Has(host.Entries("box"), "CAM Groove: Current Tool - \"Turning\" can't perform Groove function"));
  // An empty palette log shows that the refusal comes before the panel hears of a start, so
  // nothing has to be taken back.
  EXPECT_TRUE(host.Entries("palette").empty());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// ---------------------------------------------------------------- the groove road

TEST_F(GrooveTest, PickPreviewAndSideLeadToFinish) {
  auto g = AddG();
  ASSERT_TRUE(host.Run(kPath));
  // (40, 22) lies on G's left leg, which runs from y = 30 down to y = 20. A pick needs a point on
  // the contour, not one inside the groove.
  host.Click(Point3{40, 22, 0});
  EXPECT_EQ(Command().Step(), 1);
  EXPECT_EQ(g->Name(), "WorkContour");
  EXPECT_NE(host.StatusLine().find("Click side of Groove"), std::string::npos);
  EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, true, false, true}));

  // Only a move, so the step stays at 1. The point is inside G and below the blank's top at y =
  // 25, hence in the region the groove cuts out.
  host.Move(Point3{45, 22.5, 0});
  const auto& r = Command().Region();
  ASSERT_TRUE(r.RegionGr1 && r.RegionGr2);
  // The groove region is the one inside G.
  const bool firstIsGroove = r.RegionGr1->GetProperty("BrushStyle").ToString() == "ANSI36";
  // Nothing here fixes which of the two regions is the groove, so the test tells them apart by the
  // hatch the move has just set. Code that takes RegionGr1 for the groove would rely on an order
  // this test leaves open.
  auto groove = firstIsGroove ? r.RegionGr1 : r.RegionGr2;
  auto other = firstIsGroove ? r.RegionGr2 : r.RegionGr1;
  EXPECT_EQ(groove->GetProperty("BrushStyle").ToString(), "ANSI36");
  EXPECT_DOUBLE_EQ(groove->GetProperty("BrushScale").ToDouble(), 25);
  EXPECT_EQ(groove->GetProperty("BrushColor").ToI4(), 16711680);
  // A region that was never hatched may have no BrushStyle at all, so an empty property and an
  // empty text both count as no hatch.
  EXPECT_EQ(other->GetProperty("BrushStyle").IsEmpty() ? "" : other->GetProperty("BrushStyle").ToString(), "");

  // The click in a region hatched by the preview keeps that hatch; a move there after a
  // move into the other region swaps the preview.
  host.Move(Point3{20, 10, 0});
  // (20, 10) is in the blank but outside G. The hatch has to leave the groove region when it
  // enters this one, so that one region at a time shows as chosen.
  EXPECT_EQ(other->GetProperty("BrushStyle").ToString(), "ANSI36");
  EXPECT_EQ(groove->GetProperty("BrushStyle").ToString(), "");
  host.Move(Point3{45, 22.5, 0});
  host.Click(Point3{45, 22.5, 0});
  EXPECT_EQ(Command().Step(), 2);
  EXPECT_NE(host.StatusLine().find("Select Finish or Cancel"), std::string::npos);
  EXPECT_EQ(MenuEnabled(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(GrooveTest, FinishHandsTheEntriesOverInOrderAndCommitsOneNumberedOperation) {
  // The returned object holds the recording engine's registration and must be kept in a named
  // variable: it ends when the object is destroyed, and an unnamed result would be gone before
  // Finish.
  const auto engine = RecordEngine();
  auto g = PickGroove();
  ASSERT_EQ(Command().Step(), 2);
  const auto undoBefore = d_->LastUndoRecord();
  ASSERT_TRUE(Menu("Finish"));
  // This is kHandOver in the engine's own keys: 13 of the 16 entries. The units system, the group
  // name and the work offset are not handed over through SetParameter. A change to kHandOver has
  // to be repeated here.
  EXPECT_EQ(RecordingGroove::Names(), (std::vector<std::string>{"CAM_TurningStartPointX", "CAM_TurningStartPointZ",
                                             "CAM_TurningDepthOnPass", "CAM_TurningTrajectoryType",
                                             "CAM_TurningFinishThickness", "CAM_TurningFinishFeed",
                                             "CAM_TurningFinishSpeed", "CAM_TurningDirection", "ToolNumber", "Speed",
                                             "Feed", "CAM_SpeedFactor", "CAM_FeedFactor"}));
  EXPECT_TRUE(Has(RecordingGroove::Calls(), "CAM_TurningDirection=External"));
  EXPECT_TRUE(Has(RecordingGroove::Calls(), "ToolNumber=(i4)2"));
  EXPECT_EQ(Operations(), 1);
  EXPECT_NE(d_->LastUndoRecord(), undoBefore);
  EXPECT_EQ(d_->UndoName(), "CAM Groove");
  auto op = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_EQ(store_->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
  // The second number is the operation the new one follows: 0 for the first operation, and the
  // first one's id when the second is added further down.
  EXPECT_TRUE(Has(host.Entries("palette"), "OnAddBlockSet(" + std::to_string(op->ID()) + ", 0)"));
  EXPECT_EQ(g->Name(), "WorkContour");
  // After a successful Finish the command stays active at step 0: the two regions are gone, the
  // blank outline remains and the first prompt is back. The contour keeps its new name, unlike
  // after a cancelled run.
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_FALSE(Command().Region().RegionGr1);
  EXPECT_TRUE(Command().Region().BlankOutlineGr);
  EXPECT_NE(host.StatusLine().find("Define Groove Contour"), std::string::npos);

  // A second groove follows the first.
  auto g2 = host::testing::PolylineBuilder(d_->Graphics()).MoveTo(70, 30).LineTo(70, 20).LineTo(80, 20).LineTo(80, 30).Graphic();
  // No second Run is needed. The new contour spans x = 70 to 80, clear of the first groove, and
  // the side is clicked without a move before it, so the preview is not a precondition for
  // choosing.
  host.Click(Point3{70, 22, 0});
  host.Click(Point3{75, 22.5, 0});
  ASSERT_TRUE(Menu("Finish"));
  auto op2 = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op2);
  EXPECT_EQ(op2->GetPropertyByName("OperationNumber").ToI4(), 2);
  EXPECT_TRUE(Has(host.Entries("palette"),
                  "OnAddBlockSet(" + std::to_string(op2->ID()) + ", " + std::to_string(op->ID()) + ")"));
}

TEST_F(GrooveTest, ADoubleClickAtTheLastStepFinishes) {
  const auto engine = RecordEngine();
  PickGroove();
  // The same gesture only beeps at step 0; at step 2 it stands for Finish, and the command returns
  // to the first step.
  host.DoubleClick(kMenuPoint);
  EXPECT_EQ(Operations(), 1);
  EXPECT_EQ(Command().Step(), 0);
}

TEST_F(GrooveTest, GrooveSetupChangesReachTheEngine) {
  const auto engine = RecordEngine();
  // Plays the user's part in the setup sheet by changing an entry on the tool. It has to be in
  // place before Groove Setup is chosen from the menu.
  RecordingSetup::SheetAnswer() = [](host::Tool& tool) {
    tool.Properties().Item("CAM_TurningFinishFeed")->SetValue(Variant(12.5));
  };
  PickGroove();
  ASSERT_TRUE(Menu("Groove Setup"));
  // The sheet opened from the menu is the modal one, logged with false; the start logs the
  // modeless one with true.
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "DoModalGroovingSetup(tool, false)"));
  ASSERT_TRUE(Menu("Finish"));
  // The value handed over is read at Finish, not at the start, so 12.5 replaces the 100 that T2
  // had given.
  EXPECT_TRUE(Has(RecordingGroove::Calls(), "CAM_TurningFinishFeed=12.5"));
}

// ---------------------------------------------------------------- picking refusals

TEST_F(GrooveTest, WrongPicksBeepAndChangeNothing) {
  // Each case adds one graphic and returns the point to click. The points lie on the graphics, so
  // the refusal is due to the kind of graphic and not to a missed pick; the last case is the
  // missed pick.
  struct Case {
    const char* what;
    Point3 (*add)(host::Drawing&);
  } cases[] = {
      {"a circle",
       [](host::Drawing& d) {
         // Centre (45, 25) and radius 5 put (50, 25) exactly on the circle.
         host::testing::AddCircle(d.Graphics(), 45, 25, 5);
         return Point3{50, 25, 0};
       }},
      {"a closed polyline",
       [](host::Drawing& d) {
         host::testing::AddRectangle(d.Graphics(), 40, 20, 50, 30);
         return Point3{40, 22, 0};
       }},
      {"ends 0.0000005 apart",
       [](host::Drawing& d) {
         // The last vertex misses the first by 0.0000005 in X and in Y, which still counts as
         // closed. The test after this one has the other side of the limit.
         host::testing::PolylineBuilder(d.Graphics()).MoveTo(40, 30).LineTo(40, 20).LineTo(50, 20).LineTo(40.0000005, 30.0000005);
         return Point3{40, 22, 0};
       }},
      {"a width polyline",
       [](host::Drawing& d) {
         host::testing::AddWidthPolyline(d.Graphics(), {{40, 30}, {40, 20}, {50, 20}, {50, 30}});
         return Point3{40, 22, 0};
       }},
      {"an excluded line",
       [](host::Drawing& d) {
         auto g = host::testing::PolylineBuilder(d.Graphics()).MoveTo(40, 30).LineTo(40, 20).Graphic();
         g->SetExcluded(true);
         return Point3{40, 22, 0};
       }},
      {"a line that does not cross",
       [](host::Drawing& d) {
         // The line runs at y = 40, above the blank's top at 25, so it is a valid open line with
         // no crossing.
         host::testing::PolylineBuilder(d.Graphics()).MoveTo(40, 40).LineTo(60, 40);
         return Point3{50, 40, 0};
       }},
      {"empty space", [](host::Drawing&) { return Point3{50, 55, 0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const Point3 at = c.add(*d_);
    ASSERT_TRUE(host.Run(kPath));
    // Taken after Run, so that what the start draws is part of the comparison and only the effect
    // of the click can make a difference.
    const std::string before = host::testing::Snapshot(*d_);
    host.Click(at);
    EXPECT_EQ(Command().Step(), 0);
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
    // Either answer will do, because refusals differ in how they are told: some beep, while others
    // explain themselves in a box.
    EXPECT_TRUE(!host.Messages().Beeps().empty() || !host.Entries("box").empty());
  }
}

TEST_F(GrooveTest, EndsTwoThousandthsApartInXCountAsOpen) {
  // The end points differ by 0.000002 in X and not at all in Y. That is already open, while
  // 0.0000005 is closed, so the limit lies between the two.
  auto g = host::testing::PolylineBuilder(d_->Graphics()).MoveTo(40, 30).LineTo(40, 20).LineTo(50, 20).LineTo(40.000002, 30).Graphic();
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 22, 0});
  // Accepted as open; whether it crosses twice is the region's test.
  EXPECT_TRUE(host.Messages().Beeps().empty());
}

TEST_F(GrooveTest, AClickAtTheLastStepChangesNothing) {
  PickGroove();
  const std::string before = host::testing::Snapshot(*d_);
  // At step 1 a click here would choose the region outside the groove. At step 2 the side is
  // settled, and changing it takes One Step Back.
  host.Click(Point3{20, 10, 0});
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_EQ(Command().Step(), 2);
}

TEST_F(GrooveTest, ASideClickOutsideBothRegionsMovesOnWithoutAHatch) {
  AddG();
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 22, 0});
  // (50, 55) is above the blank and so in neither region. No move came before it, so there is no
  // preview hatch that could remain.
  host.Click(Point3{50, 55, 0});
  EXPECT_EQ(Command().Step(), 2);
  const auto& r = Command().Region();
  EXPECT_TRUE(r.RegionGr1->GetProperty("BrushStyle").IsEmpty());
  EXPECT_TRUE(r.RegionGr2->GetProperty("BrushStyle").IsEmpty());
}

// ---------------------------------------------------------------- One Step Back

TEST_F(GrooveTest, OneStepBackFromTheSideKeepsTheRegionsAndFromThePickGivesTheNameBack) {
  auto g = PickGroove();
  // The steps are undone one at a time. The first goes back to choosing the side and needs the
  // regions, so they stay; the second drops them and returns the contour's name.
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Command().Step(), 1);
  EXPECT_TRUE(Command().Region().RegionGr1);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_FALSE(Command().Region().RegionGr1);
  EXPECT_EQ(g->Name(), "G");
  EXPECT_TRUE(g->InDrawing());
  EXPECT_NE(host.StatusLine().find("Define Groove Contour"), std::string::npos);
}

// ---------------------------------------------------------------- ways out

TEST_F(GrooveTest, EveryWayOutAtEveryStepLeavesTheDrawingAsItWas) {
  struct WayOut {
    const char* what;
    void (*leave)(GrooveTest&);
  } ways[] = {
      {"Cancel", [](GrooveTest& t) { t.Menu("Cancel"); }},
      {"Escape", [](GrooveTest& t) { t.host.Escape(); }},
      {"Run again", [](GrooveTest& t) { t.host.Run(kPath); }},
      {"SelectionChange",
       [](GrooveTest& t) {
         // From step 1 on the contour is called "WorkContour", so it is looked up under both
         // names: "G" at step 0, the other one later.
         auto g = t.Dwg().Graphics().Find("G");
         t.host.SelectByUser(g ? g : t.Dwg().Graphics().Find("WorkContour"));
         t.Dwg().Selection().Clear();
       }},
  };
  // Three steps and four ways out make twelve rounds, each on a fresh job, so what one way leaves
  // behind cannot hide a fault in the next.
  for (int steps = 0; steps <= 2; ++steps)
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(w.what) + " at step " + std::to_string(steps));
      TearDown();
      SetUp();
      auto g = AddG();
      g->SetPenColor(4);
      // Taken before Run, unlike in the refusal tests: leaving the command must also remove what
      // the start drew and give the contour its name back.
      const std::string before = host::testing::Snapshot(*d_);
      const int32_t mode = host.App().AppMode();
      ASSERT_TRUE(host.Run(kPath));
      if (steps >= 1) host.Click(Point3{40, 22, 0});
      if (steps >= 2) host.Click(Point3{45, 22.5, 0});
      // Makes sure the round really stands at the intended step; otherwise a failed pick would
      // test the way out from step 0 again.
      ASSERT_EQ(Command().Step(), steps);
      w.leave(*this);
      EXPECT_FALSE(Command().Running());
      EXPECT_EQ(host.App().AppMode(), mode);
      EXPECT_EQ(host::testing::Snapshot(*d_), before);
      EXPECT_TRUE(Has(host.Entries("palette"), "OnChange(32, " + std::to_string(Tool().ID()) + ")"));
      EXPECT_TRUE(Has(RecordingSetup::Calls(), "SetKeyboardHook(nothing, 0)"));
    }
}

TEST_F(GrooveTest, CancelWithoutDoItPleaseOnlyAnswersThatItCan) {
  ASSERT_TRUE(host.Run(kPath));
  // With doIt false the call is a question: it sets can and leaves the command running.
  bool doIt = false, can = false;
  Command().Cancel(doIt, can);
  EXPECT_TRUE(can);
  EXPECT_TRUE(Command().Running());
}

// ---------------------------------------------------------------- mended faults

TEST_F(GrooveTest, FinishWithoutASelectedToolSaysSoAndKeepsThePicks) {
  const auto engine = RecordEngine();
  PickGroove();
  // The tool goes away after the picks, so it is Finish that has to notice. It looks at the job's
  // current tool instead of relying on the check made at the start.
  toolSet_->Clear();
  // Menu answers true even though no operation comes of it. Success has to be read from the
  // operation count and the step.
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_TRUE(Has(host.Entries("box"), "CAM Groove: No tool is selected in the job's tool set."));
  EXPECT_EQ(Operations(), 0);
  EXPECT_EQ(Command().Step(), 2);
}

TEST_F(GrooveTest, ARefusedComputationLeavesTheGraphicsAndTheUndoHistory) {
  const auto engine = RecordEngine();
  RecordingGroove::Refuse() = true;
  auto g = AddG();
  const std::string before = host::testing::Snapshot(*d_);
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 22, 0});
  host.Click(Point3{45, 22.5, 0});
  const auto undoBefore = d_->LastUndoRecord();
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 0);
  // A refused Finish must not leave an undo record, or the user's next Undo would take back a step
  // that changed nothing.
  EXPECT_EQ(d_->LastUndoRecord(), undoBefore);
  EXPECT_EQ(Command().Step(), 2) << "the picks are kept for the next Finish";
  // Escape after a failed Finish still has everything it needs to restore the contour's name and
  // the drawing.
  host.Escape();
  EXPECT_EQ(g->Name(), "G");
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// A Finish the engine refuses keeps the picks: once the cause is mended, Finish again
// makes the operation without picking the groove anew.
TEST_F(GrooveTest, BladeWideGrooveRefusedFinishKeepsThePicksForTheNextFinish) {
  const auto engine = RecordEngine();
  RecordingGroove::Refuse() = true;
  AddG();
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{40, 22, 0});
  host.Click(Point3{45, 22.5, 0});
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 0);
  ASSERT_EQ(Command().Step(), 2);
  EXPECT_EQ(host.StatusLine().empty(), false);
  // Only the engine's answer changes between the two calls of Finish; there is no new click, so
  // the second must work from the picks that were kept.
  RecordingGroove::Refuse() = false;
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 1) << ::testing::PrintToString(host.Entries("box"));
  EXPECT_EQ(Command().Step(), 0);
}

TEST_F(GrooveTest, AnEntryThatIsNoUsableNumberIsNamedAndNothingIsMade) {
  // Three ways to be unusable: a text that is no number, a NaN, and a text that reads as a number
  // but is too large for a double, whose limit is about 1.8e308.
  const Variant bad[] = {Variant("abc"), Variant(std::numeric_limits<double>::quiet_NaN()), Variant("1e999")};
  for (const auto& value : bad) {
    TearDown();
    SetUp();
    const auto engine = RecordEngine();
    PickGroove();
    SetEntry("Depth/Pass", value);
    ASSERT_TRUE(Menu("Finish"));
    EXPECT_TRUE(Has(host.Entries("box"), "CAM Groove: The value of \"Depth/Pass\" is not a number this operation can use."));
    EXPECT_EQ(Operations(), 0);
    EXPECT_EQ(Command().Step(), 2);
    // Depth/Pass is third in the hand-over order, yet not even the two start points have reached
    // the engine. All values must therefore be checked before the first SetParameter call.
    EXPECT_TRUE(RecordingGroove::Calls().empty());
  }
}


// ---------------------------------------------------------------- more crossings, constraints, undo

// Two dips across the blank's top: four crossings.
const lathecmd::testing::Points kTwoDips{{10, 30}, {10, 20}, {20, 20}, {20, 30},
                                         {30, 30}, {30, 20}, {40, 20}, {40, 30}};

TEST_F(GrooveTest, FourCrossingsTakeTheRedPortionAroundTheClickIntoTheOperation) {
  const auto engine = RecordEngine();
  auto dips = AddPolyline(kTwoDips, "Dips");
  ASSERT_TRUE(host.Run(kPath));
  // (35, 20) is on the floor of the second dip, x = 30 to 40. With four crossings the clicked
  // point decides which dip is used.
  host.Click(Point3{35, 20, 0});
  ASSERT_EQ(Command().Step(), 1);
  // The work graphic is a separate portion in colour 255 and not the picked polyline, which keeps
  // its own name.
  auto portion = Command().WorkGraphic();
  ASSERT_TRUE(portion);
  EXPECT_NE(portion, dips);
  EXPECT_EQ(portion->PenColor(), 255);
  EXPECT_EQ(dips->Name(), "Dips");
  host.Click(Point3{35, 22.5, 0});
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1);
  EXPECT_TRUE(portion->InDrawing());
  EXPECT_EQ(portion->Name(), "WorkContour");
  // The portion goes with the operation's undo step and comes back with its redo.
  ASSERT_TRUE(Menu("Cancel"));
  // The command is ended first, then a single Undo has to remove both the operation and the
  // portion: they belong to one undo step.
  ASSERT_TRUE(d_->Undo());
  EXPECT_FALSE(portion->InDrawing());
  EXPECT_EQ(Operations(), 0);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Operations(), 1);
}

TEST_F(GrooveTest, FourCrossingsClickedAwayFromEveryDipSayWhy) {
  AddPolyline(kTwoDips, "Dips");
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = host::testing::Snapshot(*d_);
  // (25, 30) is on the polyline, on the stretch that joins the two dips above the blank. The pick
  // finds the graphic but no dip around the point.
  host.Click(Point3{25, 30, 0});
  EXPECT_EQ(Command().Step(), 0);
  // The title text ends with a full stop of its own and the log adds a colon, hence the ".:" in
  // the expected line.
  EXPECT_TRUE(Has(host.Entries("box"), "NcGrooving function cannot be performed.: "
                                       "Work Contour intersects current Blank contour at more than two points"));
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

TEST_F(GrooveTest, ALineThatDoesNotCrossTwiceSaysWhyAndChangesNothing) {
  // Runs from y = 40 down to y = 10, so it enters through the top at 25 and ends inside the blank.
  // One crossing cannot divide the blank and gets the same message as none.
  host::testing::AddLine(d_->Graphics(), {50, 40}, {50, 10});
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = host::testing::Snapshot(*d_);
  host.Click(Point3{50, 20, 0});
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_TRUE(Has(host.Entries("box"),
                  "NcGrooving function cannot be performed.: Work contour doesn't intersect current blank contour"));
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

// A line L across the whole blank, bound by a coincidence with another line.
struct Constrained {
  // The first line is the one to pick; the other is there to carry the constraint.
  host::GraphicPtr line, other;
};
// Both lines start at (-10, 10), where the coincidence ties them. The first runs from x = -10 to
// 110 and so crosses the blank's sides at (0, 10) and (100, 10), the two crossings a pick needs.
Constrained AddConstrainedLine(host::Drawing& d) {
  Constrained c{host::testing::AddLine(d.Graphics(), {-10, 10}, {110, 10}),
                host::testing::AddLine(d.Graphics(), {-10, 10}, {-10, 40})};
  host::testing::Coincide(d, c.line, 0, c.other, 0);
  return c;
}

TEST_F(GrooveTest, AConstrainedLineIsPickedThroughOneRedTiedCopy) {
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  const auto engine = RecordEngine();
  RecordingGroove::Pretend() = true;  // a full-length region: the command side is tested
  const auto c = AddConstrainedLine(*d_);
  ASSERT_TRUE(host.Run(kPath));
  host.Click(Point3{50, 10, 0});
  ASSERT_EQ(Command().Step(), 1) << LogText();
  EXPECT_TRUE(Command().HasConstraints());
  auto copy = Command().WorkGraphic();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, c.line);
  EXPECT_EQ(copy->PenColor(), 255);
  EXPECT_DOUBLE_EQ(copy->PenWidth(), 0.02);
  EXPECT_EQ(copy->Layer(), "CAMContours");
  // The copy records the ids of the lines it was made from, each followed by a space, so one
  // source line gives one id and a trailing space.
  EXPECT_EQ(cmdkit::JoinIdsText(*copy), std::to_string(c.line->ID()) + " ");
  EXPECT_EQ(ties.Count("AddTie"), 1);

  // Back to the pick: the copy goes; a second pick at the same place makes one copy again.
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_FALSE(copy->InDrawing());
  host.Click(Point3{50, 10, 0});
  // The count runs on from the first pick: one tie then and one now. A third would mean that the
  // second pick had made more than one copy.
  EXPECT_EQ(ties.Count("AddTie"), 2);
  ASSERT_EQ(Command().Step(), 1);
  // Has to be fetched again, since the earlier graphic left the drawing with One Step Back.
  copy = Command().WorkGraphic();
  host.Click(Point3{50, 5, 0});
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1);
  EXPECT_TRUE(copy->InDrawing());
  // Finish moves the copy from "CAMContours" to "CAMHideContours" and clears the constraint state.
  // Without that reset the plain groove picked next would be treated as a constrained one and
  // would not stay on layer "0".
  EXPECT_EQ(copy->Layer(), "CAMHideContours");
  EXPECT_FALSE(Command().HasConstraints());

  // The next, unconstrained groove keeps its layer.
  auto g = AddG();
  host.Click(Point3{40, 22, 0});
  ASSERT_EQ(Command().Step(), 1);
  host.Click(Point3{45, 22.5, 0});
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 2);
  EXPECT_EQ(g->Layer(), "0");
}

TEST_F(GrooveTest, WithConstraintsAPolylineThatIsNoCopyIsRefusedWithTheMessage) {
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  AddConstrainedLine(*d_);
  ASSERT_TRUE(host.Run(kPath));
  // This pick puts the command into its constrained state, and One Step Back does not end that
  // state. G, which a fresh run accepts, is therefore refused below.
  host.Click(Point3{50, 10, 0});
  ASSERT_TRUE(Menu("One Step Back"));
  AddG();
  host.Click(Point3{40, 22, 0});
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_FALSE(host.Messages().Beeps().empty());
  const auto boxes = host.Entries("box");
  // Only the beginning is compared; the full message is long and contains a line break.
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
    return b.starts_with("NcGrooving function cannot be performed.: The operation cannot be performed for this contour");
  }));
}

TEST_F(GrooveTest, WithoutATieServerTheConstrainedPickFailsAndLeavesNoCopy) {
  // Without the server the copy cannot be tied to its line, so the pick has to fail as a whole and
  // stay at step 0.
  com::ObjectFactory::Instance().Unregister(cmdkit::kJoinTieProgId);
  AddConstrainedLine(*d_);
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = host::testing::Snapshot(*d_);
  host.Click(Point3{50, 10, 0});
  EXPECT_EQ(Command().Step(), 0);
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

TEST_F(GrooveTest, UndoTakesTheOperationBackAndRedoBringsItAgain) {
  PickGroove();
  ASSERT_TRUE(Menu("Finish"));
  ASSERT_EQ(Operations(), 1);
  // Ends the command first, because it waits for the next groove after Finish; Undo then meets the
  // finished operation alone.
  ASSERT_TRUE(Menu("Cancel"));
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Operations(), 0);
  EXPECT_FALSE(store_->GetSelectedBlockSet());
  const Variant count = store_->GetPropertyByName("CAM_OperationsCount");
  // Undo may take the count back to not being there at all or to 0; both mean no operations. After
  // Redo it has to be exactly 1.
  EXPECT_TRUE(count.IsEmpty() || count.ToI4() == 0);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Operations(), 1);
  EXPECT_EQ(store_->GetPropertyByName("CAM_OperationsCount").ToI4(), 1);
}

TEST_F(GrooveTest, ASelectedOperationGivesItsGroupNameAndTheUsersEntriesStay) {
  PickGroove();
  SetEntry("Depth/Pass", Variant(2.5));
  ASSERT_TRUE(Menu("Finish"));
  auto first = store_->GetSelectedBlockSet();
  ASSERT_TRUE(first);
  first->SetPropertyByName("OperationGroupName", Variant("Grooves"));
  ASSERT_TRUE(Menu("Cancel"));
  // Entries the user set stay; the group name is the selected operation.s.
  SetEntry("Depth/Pass", Variant(9.0));
  // At this start the two entries part ways: the depth keeps the 9.0 set while the command was not
  // running, and the group name is filled from the selected operation.
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_DOUBLE_EQ(Entry("Depth/Pass").ToDouble(), 9.0);  // the user's entry stays
  EXPECT_EQ(Entry("OperationGroupName").ToString(), "Grooves");
}

TEST_F(GrooveTest, ATextThatIsNoNumberIsRefusedBeforeTheEngineSeesIt) {
  const auto engine = RecordEngine();
  PickGroove();
  // Replaces the 100 that T2 had put there. The box names the entry as the panel does, so the user
  // can find it.
  SetEntry("CAM_TurningFinishFeed", Variant("fast"));
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_TRUE(Has(host.Entries("box"),
                  "CAM Groove: The value of \"CAM_TurningFinishFeed\" is not a number this operation can use."));
  // The factors the tool does not give are the engine's own, and go over as they show.
  SetEntry("CAM_TurningFinishFeed", Variant(4.0));
  // The same picks serve again once the entry is a number.
  ASSERT_TRUE(Menu("Finish"));
  EXPECT_EQ(Operations(), 1);
  EXPECT_TRUE(Has(RecordingGroove::Calls(), "CAM_FeedFactor=1"));
}

TEST_F(GrooveTest, ADrawingClosedWhileTheCommandRunsEndsIt) {
  for (int steps = 0; steps <= 2; ++steps) {
    SCOPED_TRACE(steps);
    TearDown();
    SetUp();
    AddG();
    ASSERT_TRUE(host.Run(kPath));
    if (steps >= 1) host.Click(Point3{40, 22, 0});
    if (steps >= 2) host.Click(Point3{45, 22.5, 0});
    // Tried at each step, because the command holds different graphics at each: the blank outline,
    // then the renamed contour and its regions. It must let go of them when the drawing closes.
    host.CloseDrawing(d_);
    EXPECT_FALSE(Command().Running());
  }
}

TEST_F(GrooveTest, NoSelectedToolStartsNothingAndSaysNothing) {
  toolSet_->Clear();  // the store selects a tool whenever the set has one
  host.Run(kPath);
  EXPECT_FALSE(Command().Running());
  // Silent, unlike a tool of the wrong kind at the start or a tool that is missing at Finish,
  // which both show a box.
  EXPECT_TRUE(host.Entries("box").empty());
}

}  // namespace
}  // namespace groovecmd::testing
