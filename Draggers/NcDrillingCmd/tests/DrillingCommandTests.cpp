// The drilling command under the scripted driver, with the drilling engine behind a
// recording stand-in: its menu entry, the centre picks, One Step Back, Finish with its
// sixteen parameters and its one undo step, the tool kinds, and the ways out that leave
// the drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Drill.h"
#include "DrillingCmd.h"
#include "HoleJob.h"
#include "HostBuilders.h"
#include "RecordingHoleEngine.h"

namespace drillingcmd {
namespace {

using cmdkit::testing::DoAnswer;
using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleJobOptions;
using cmdkit::testing::HoleTool;
using cmdkit::testing::RecordingHoleEngine;
using cmdkit::testing::RecordingSetup;
using com::Variant;
using host::Point3;

// Drives the command the way a user would and checks what it leaves behind. Each test builds its
// own DrillRun, starts the command by this menu path or by calling Run, then clicks centres and
// chooses menu entries. Results are read from the drawing, the job store and the lines recorded by
// the host, the setup panel and the engine. The engine and setup recorders are reached through
// static functions, so a test that needs only the calls of one step clears them just before it.
// Tests of a way out compare a snapshot of the drawing with one taken earlier.
constexpr const char* kDrillPath = "&CAM|&Functions|&Drilling";
// The three X values differ, so a test can tell from X alone which centre is left. The middle one
// lies on the origin.
const Point3 kCentres[] = {{-20, 10, 0}, {0, 0, 0}, {25, -5, 0}};

// Passed to HoleDriver as the function that does the registering. It puts the real drilling engine
// in the factory; DrillRun then registers the recording one under the same engine id.
void RegisterDrilling() {
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  RegisterNcDrillingCmd();
}

// The job and the command registered, then the drilling engine put behind the recording
// stand-in.
struct DrillRun {
  // Takes the job's unit and tools from the options; the default gives the job most tests use. The
  // recording engine gets a function that makes a real Drill.
  explicit DrillRun(const HoleJobOptions& o = {})
      : run(kDrillPath, kProgId, RegisterDrilling, o),
        engine(RecordingHoleEngine::Register(kEngineProgId, [] { return std::make_shared<drilling::Drill>(); })) {}
  // Members are built in the order they are declared, so the driver has to stand before the
  // engine: its registrations must exist before the recording engine goes over them. Destruction
  // runs the other way, and the scoped registration ends while the driver is still alive.
  HoleDriver run;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> engine;
};

// Compares whole lines, so an expected line must be complete; part of one doesn't match.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Clicks the first centres in table order. The count may be at most 3, the size of kCentres,
// because the index isn't checked.
void ClickCentres(HoleDriver& run, size_t count) {
  for (size_t i = 0; i < count; ++i) run.host.Click(kCentres[i], host::kButtonLeft, 0, true);
}

// Checks the start of a run from the rows to the setup panel, then the second start that ends it.
TEST(DrillingCommand, RunMakesTheRowsTellsThePaletteAndASecondRunEndsIt) {
  DrillRun d;
  HoleDriver& run = d.run;
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  ASSERT_TRUE(run.host.Run(kDrillPath));
  EXPECT_TRUE(command.Running());
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
      {"Speed", -9}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15}, {"CAM_DrillCicle", -200},
      {"CAM_DrillFirstPeck", -201}, {"CAM_DrillSecondPeck", -202}, {"CAM_DrillDwellAtBottom", -203},
      {"CAM_DrillLastPeck", -205}, {"CAM_DrillDwellAtTop", -204}, {"CAM_UnitsSystem", -206},
      {"OperationGroupName", -3}, {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}};
  const auto& props = run.Properties().All();
  // A wrong count stops the test here, before the loop uses the expected positions as indexes.
  ASSERT_EQ(props.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(props[i]->Name(), expected[i].first) << i;
    EXPECT_EQ(props[i]->Tag(), expected[i].second) << expected[i].first;
  }
  // The engine's millimetre values, the tool's cutting data.
  EXPECT_DOUBLE_EQ(run.Number("Depth"), -20);
  EXPECT_DOUBLE_EQ(run.Number("Speed"), 1000);
  EXPECT_EQ(run.Properties().Item("CAM_DrillCicle")->Value().ToString(), "G73");
  // The palette must hear 64 before 16. If 64 is missing, pending is the end of the list and lies
  // after runs, so the comparison fails in that case too.
  const auto palette = run.host.Entries("palette");
  const auto pending = std::find(palette.begin(), palette.end(), "OnChange(64, " + run.ToolId() + ")");
  const auto runs = std::find(palette.begin(), palette.end(), "OnChange(16, " + run.ToolId() + ")");
  ASSERT_NE(runs, palette.end());
  EXPECT_LT(pending, runs);
  EXPECT_NE(run.host.StatusLine().find("Define hole center"), std::string::npos);
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "DoModelessDrillingSetup(tool, true)"));
  // Choosing the command again ends it, and the answer says it does not run.
  EXPECT_FALSE(command.Run(run.ToolPtr()));
  EXPECT_FALSE(command.Running());
}

// A new drill's pecks and depth: each peck at most the drill's diameter (half of it under
// 3 mm and in tough stock), the depth within the stock and the drill's flutes; values within
// already are the engine's own (5, 8 and 8 mm; 0.2, 0.3 and 0.3 in; 20 mm or 1 in deep).
TEST(DrillingCommand, ANewDrillsPecksAndDepthAreOnesItTakesInTheStock) {
  struct Case {
    const char* what;
    const char* unit;
    double diameter;
    const char* measure;
    const char* material;
    double fluteLength;  // 0: none given
    double stockHeight;
    double first, peck, last, depth;
  } cases[] = {
      {"3 mm drill", "mm", 3, "mm", "Carbon steels, Low carbon", 18, -30, 3, 3, 3, -18},
      {"10 mm drill", "mm", 10, "mm", "Carbon steels, Low carbon", 0, -30, 5, 8, 8, -20},
      {"2 mm drill", "mm", 2, "mm", "", 12, -30, 1, 1, 1, -12},
      {"6 mm drill in stainless", "mm", 6, "mm", "Stainless steels, Austenitic", 0, -30, 3, 3, 3, -20},
      {"6 mm drill in nickel", "mm", 6, "mm", "Nickel alloys", 0, -30, 3, 3, 3, -20},
      {"10 mm drill through a 10 mm plate", "mm", 10, "mm", "", 0, -10, 5, 8, 8, -5},
      {"1/8 in drill", "in", 0.125, "in", "", 0, -30, 0.125, 0.125, 0.125, -1},
      {"1/2 in drill", "in", 0.5, "in", "", 0, -30, 0.2, 0.3, 0.3, -1},
      {"3 mm drill in an inch job", "in", 3, "mm", "", 0, -30, 3 / 25.4, 3 / 25.4, 3 / 25.4, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HoleTool drill{.diameter = c.diameter, .measure = c.measure};
    // The property is added only when a length is given, so the 0 rows test a tool without
    // Flute_Length, not one whose length is zero.
    if (c.fluteLength > 0) drill.extra = {{"Flute_Length", Variant(c.fluteLength)}};
    DrillRun d({.unit = c.unit, .tools = {drill}});
    HoleDriver& run = d.run;
    auto part = run.store->GetSelectedPart();
    ASSERT_TRUE(part);
    // Material and stock height are set before the command starts, since the pecks and depth
    // checked below are those the start itself puts in the rows.
    part->SetPropertyByName("CAM_Material", Variant(c.material));
    part->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(c.stockHeight));
    ASSERT_TRUE(run.host.Run(kDrillPath));
    EXPECT_NEAR(run.Number("CAM_DrillFirstPeck"), c.first, 1e-9);
    EXPECT_NEAR(run.Number("CAM_DrillSecondPeck"), c.peck, 1e-9);
    EXPECT_NEAR(run.Number("CAM_DrillLastPeck"), c.last, 1e-9);
    EXPECT_NEAR(run.Number("Depth"), c.depth, 1e-9);
    // Ends this run before its DrillRun goes out of scope and the next case builds a new one.
    ASSERT_TRUE(run.Choose("Cancel"));
  }
}

// A tool that cuts with its point alone goes no deeper than its point: its radius over the
// tangent of half its angle.
TEST(DrillingCommand, APointToolsDepthIsItsPointsLength) {
  // With a diameter of 6 and an angle of 90 the point is 3 / tan 45 = 3 long; with 10 and 120 it
  // is 5 / tan 60, about 2.89. The 12 mm countersink would reach 6, but its flute length of 4 is
  // less and wins. The twist drill has an angle too, yet keeps the depth of 20, so the sub type
  // decides whether the point limits the depth.
  struct Case {
    const char* subType;
    double diameter, angle, fluteLength, depth;
  } cases[] = {{"Spot Drill", 6, 90, 0, -3},
               {"Spot Drill", 10, 120, 0, -5 / std::sqrt(3.0)},
               {"Countersink", 12, 90, 4, -4},
               {"Countersink/Chamfer", 20, 90, 0, -10},
               {"Twist Drill", 6, 118, 0, -20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subType) + " " + std::to_string(c.diameter));
    HoleTool tool{.subType = c.subType, .diameter = c.diameter};
    tool.extra = {{"Angle", Variant(c.angle)}};
    // Appended, so the angle set just above stays in the list.
    if (c.fluteLength > 0) tool.extra.push_back({"Flute_Length", Variant(c.fluteLength)});
    DrillRun d({.tools = {tool}});
    ASSERT_TRUE(d.run.host.Run(kDrillPath));
    EXPECT_NEAR(d.run.Number("Depth"), c.depth, 1e-9);
    ASSERT_TRUE(d.run.Choose("Cancel"));
  }
}

// Follows three left clicks into the drawing, then checks that the menu reacts to them and that
// the other buttons add nothing.
TEST(DrillingCommand, ClicksMakeHighlightedCentresOnTheContourLayer) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 3);
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  const auto centres = command.Centres();
  ASSERT_EQ(centres.size(), 3u);
  for (size_t i = 0; i < centres.size(); ++i) {
    const auto& g = centres[i];
    EXPECT_EQ(g->Name(), "Center");
    EXPECT_EQ(g->Layer(), "CAMContours");
    EXPECT_DOUBLE_EQ(g->Properties().Get("$POINTSIZE").ToDouble(), 6.35);
    // Centres come back in the order they were clicked, so index i is compared with click i.
    EXPECT_NEAR(g->Vertices().Item(0)->X(), kCentres[i].x, 1e-9);
    EXPECT_NEAR(g->Vertices().Item(0)->Y(), kCentres[i].y, 1e-9);
  }
  const auto menu = run.Menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->items[0].caption, "Drilling Setup");
  // The second and third entries are enabled because there are centres;
  // StepBackToNoCentresDisablesFinish sees the same two disabled once the last centre is gone.
  EXPECT_TRUE(menu->items[1].enabled);
  EXPECT_TRUE(menu->items[2].enabled);
  // Index -1 is none of the four entries, so the run goes on with its three centres for the clicks
  // below.
  run.host.ChooseLocalMenu(-1);
  // Right and middle clicks make nothing.
  run.host.Click(kCentres[0], host::kButtonRight);
  run.host.Click(kCentres[0], host::kButtonMiddle);
  EXPECT_EQ(command.CentreCount(), 3);
}

// The drawing is empty at the click, so a snap that accepts only points has nothing to find. The
// run stays open and keeps asking for a centre.
TEST(DrillingCommand, AClickThePointsSnapFindsNothingUnderBeepsAndMakesNoHole) {
  DrillRun d;
  HoleDriver& run = d.run;
  // The snap mode belongs to the application, so the old one is kept and put back at the end.
  const int32_t snap = run.host.App().SnapMode();
  run.host.App().SetSnapMode(2);  // Points
  ASSERT_TRUE(run.host.Run(kDrillPath));
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  // Counted just before the click, so the check is for exactly one more beep whatever was recorded
  // earlier.
  const size_t beeps = run.host.Entries("beep").size();
  run.host.Click(kCentres[0], host::kButtonLeft, 0, true);
  EXPECT_EQ(command.CentreCount(), 0);
  EXPECT_EQ(run.Points(), 0);
  EXPECT_EQ(run.host.Entries("beep").size(), beeps + 1);
  EXPECT_NE(run.host.StatusLine().find("Define hole center"), std::string::npos);
  run.host.App().SetSnapMode(snap);
}

// Finishes two operations in one run, then undoes them one at a time.
TEST(DrillingCommand, FinishHandsSixteenParametersAndCommitsOneStep) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  // Differs from the row's starting value, so finding 1.5 on the operation later proves that the
  // edited row was used.
  run.Set("CAM_DrillFirstPeck", Variant(1.5));
  ClickCentres(run, 3);
  // Drops what the start and the clicks recorded, so the names compared below come from Finish
  // alone.
  RecordingHoleEngine::Calls().clear();
  ASSERT_TRUE(run.Choose("Finish"));
  EXPECT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  // The order matters as well as the names: ten common parameters, then the six from
  // DrillingEngineOrder, with the last peck between the two dwells.
  const std::vector<std::string> order = {
      "ToolNumber", "Diameter", "ClearPlaneHeight", "RapidZPlane", "MaterialZTop", "FinalZDepth",
      "Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_DrillCicle", "CAM_DrillFirstPeck",
      "CAM_DrillSecondPeck", "CAM_DrillDwellAtBottom", "CAM_DrillLastPeck", "CAM_DrillDwellAtTop"};
  EXPECT_EQ(RecordingHoleEngine::ParameterNames(), order);
  EXPECT_TRUE(Has(RecordingHoleEngine::Calls(), "Diameter=6"));
  EXPECT_EQ(run.Operations(), 1);
  auto first = run.store->GetSelectedBlockSet();
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->GetPropertyByName("CAM_DrillFirstPeck").ToDouble(), 1.5);
  EXPECT_EQ(first->GetPropertyByName("OperationNumber").ToI4(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Drilling");
  // No operation was selected: the palette hears of the first one (new, 0).
  EXPECT_TRUE(Has(run.host.Entries("palette"), "OnAddBlockSet(" + std::to_string(first->ID()) + ", 0)"));
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  // Finish empties the command's own list while the three points stay in the drawing, so the next
  // operation starts with no picks.
  EXPECT_EQ(command.CentreCount(), 0);
  EXPECT_EQ(run.Points(), 3) << "the centres stay as the operation's";
  EXPECT_TRUE(command.Running());

  // The next operation follows the first.
  ClickCentres(run, 1);
  ASSERT_TRUE(run.Choose("Finish"));
  auto second = run.store->GetSelectedBlockSet();
  ASSERT_TRUE(second);
  EXPECT_NE(second->ID(), first->ID());
  // The second number is the operation that was selected before, now the first one, where the
  // first Finish reported 0.
  EXPECT_TRUE(Has(run.host.Entries("palette"),
                  "OnAddBlockSet(" + std::to_string(second->ID()) + ", " + std::to_string(first->ID()) + ")"));
  // The run is ended before Undo is tried, so the undo steps are those of the two Finish calls.
  ASSERT_TRUE(run.Choose("Cancel"));
  // One Undo takes one operation with its centres.
  ASSERT_TRUE(run.drawing->Undo());
  // Four points were made in all. The first Undo removes the second operation with its one centre
  // and leaves 3; the next removes the rest.
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.Points(), 3);
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(run.Points(), 0);
}

// Nothing may happen at all: no message, no engine call, no undo record and no operation.
TEST(DrillingCommand, FinishWithoutCentresDoesNothing) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  const auto undoBefore = run.drawing->LastUndoRecord();
  bool cancel = false;
  // Finishes by double click, since the menu's Finish is disabled without centres. The call needs
  // a variable for its last argument, but its value isn't checked.
  dynamic_cast<WFDrillingTool&>(*run.Tool().Command()).BeforeDoubleClick(nullptr, nullptr, nullptr, nullptr, cancel);
  EXPECT_TRUE(run.host.Entries("box").empty());
  EXPECT_TRUE(RecordingHoleEngine::ParameterNames().empty());
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(run.Operations(), 0);
}

// The flag is the expected answer of Run and also the expected running state after it.
struct ToolKindCase {
  const char* subType;
  bool starts;
};

// A refused tool must show its message and leave both the palette and the drawing untouched. The
// empty sub type is refused as well, with empty quotes in the message.
TEST(DrillingCommand, OnlyToolsThatDrillStartTheCommand) {
  const ToolKindCase cases[] = {{"Twist Drill", true}, {"Counterbore", true}, {"Spot Drill", true},
                                {"Flat End Mill", false}, {"", false}};
  for (const auto& c : cases) {
    DrillRun d({.tools = {{.subType = c.subType}}});
    HoleDriver& run = d.run;
    const std::string before = host::testing::Snapshot(*run.drawing);
    auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
    // Calls Run directly rather than through the menu, because its answer is part of what is
    // checked.
    EXPECT_EQ(command.Run(run.ToolPtr()), c.starts) << c.subType;
    EXPECT_EQ(command.Running(), c.starts) << c.subType;
    const bool boxed = Has(run.host.Entries("box"), std::string("CAM Drilling: Current Tool - \"") + c.subType +
                                                        "\" can't perform Drilling function");
    EXPECT_EQ(boxed, !c.starts) << c.subType;
    if (!c.starts) {
      EXPECT_TRUE(run.host.Entries("palette").empty());
      EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
    }
    // Called for refused tools too, so each case ends with the command stopped whether or not it
    // started.
    command.EndCommand();
  }
}

TEST(DrillingCommand, StepBackAndEscapeGiveTheDrawingBack) {
  DrillRun d;
  HoleDriver& run = d.run;
  // Taken before the start, so the comparison after Escape covers whatever the run itself put in
  // the drawing as well as the picks.
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 3);
  ASSERT_TRUE(run.Choose("One Step Back"));
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  ASSERT_EQ(command.CentreCount(), 2);
  EXPECT_EQ(run.Points(), 2);
  // Step back removes the newest pick: the centre at X 25 is gone and the one at X 0 is now last.
  EXPECT_NEAR(command.Centres()[1]->Vertices().Item(0)->X(), kCentres[1].x, 1e-9);
  // Cleared so that the panel calls found below were made by Escape, not by the start.
  RecordingSetup::Calls().clear();
  run.host.Escape();
  EXPECT_FALSE(command.Running());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_TRUE(Has(run.host.Entries("palette"), "OnChange(32, " + run.ToolId() + ")"));
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "DoModelessDrillingSetup(tool, false)"));
  EXPECT_TRUE(Has(RecordingSetup::Calls(), "SetKeyboardHook(nothing, 0)"));
}

// With the only centre removed there is nothing to step back from or to finish, so both entries
// turn off again.
TEST(DrillingCommand, StepBackToNoCentresDisablesFinish) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 1);
  ASSERT_TRUE(run.Choose("One Step Back"));
  const auto menu = run.Menu();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->items[1].enabled);
  EXPECT_FALSE(menu->items[2].enabled);
}

TEST(DrillingCommand, ARefusedComputationMakesNothingAndKeepsThePicks) {
  // An engine that answers false and one that throws must end in the same state, so both go
  // through the same checks.
  const DoAnswer answers[] = {DoAnswer::False, DoAnswer::Throw};
  for (const DoAnswer answer : answers) {
    DrillRun d;
    HoleDriver& run = d.run;
    ASSERT_TRUE(run.host.Run(kDrillPath));
    ClickCentres(run, 2);
    // The values to compare with are taken after the two clicks, so an unchanged snapshot means
    // that the picks are still there and nothing else was added.
    const auto countBefore = run.store->GetPropertyByName("CAM_OperationsCount");
    const std::string before = host::testing::Snapshot(*run.drawing);
    const auto undoBefore = run.drawing->LastUndoRecord();
    const auto cursor = run.app->Windows().CurrentCursor();
    // Answer gives a reference, and assigning to it sets how the recording engine replies to the
    // Finish below.
    RecordingHoleEngine::Answer() = answer;
    ASSERT_TRUE(run.Choose("Finish"));
    EXPECT_TRUE(Has(run.host.Entries("box"),
                    "Kelvor CAM: Can't perform operation. Please check parameters in the Inspector Bar"));
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
    EXPECT_EQ(run.Operations(), 0);
    // A failed Finish must leave no record open, or later changes would be gathered into it; the
    // next check shows that it added no finished record either.
    EXPECT_FALSE(run.drawing->IsUndoRecordOpen());
    EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
    EXPECT_EQ(run.store->GetPropertyByName("CAM_OperationsCount").ToI4(), countBefore.ToI4());
    // Finish may change the cursor while it works, so the shape from before must be back after a
    // failure too.
    EXPECT_EQ(run.app->Windows().CurrentCursor().shape, cursor.shape);
    auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
    EXPECT_EQ(command.CentreCount(), 2) << "the points stay the user's picks";
  }
}

TEST(DrillingCommand, ARefusedCheckShowsItsBoxAndMakesNothing) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 1);
  // A depth level with the material top is refused, as in the check table, because it has to lie
  // below.
  run.Set("Depth", Variant(0.0));
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Choose("Finish"));
  // The box joins text 120 as its title, the text of the failed check, a blank line and the footer
  // 119.
  EXPECT_TRUE(Has(run.host.Entries("box"), "NcDrilling function cannot be performed.: Material Z Top must be more "
                                           "than Depth.\r\n\r\nPlease, check parameters."));
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(run.Operations(), 0);
}

// Choosing Finish still succeeds as a menu action; the failure shows only in the missing operation
// and the recorded error.
TEST(DrillingCommand, AToolNumberWithoutAToolMakesNothingAndSaysWhy) {
  DrillRun d;
  HoleDriver& run = d.run;
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 1);
  // Set after the start, so the run begins with a tool that can drill and the number is wrong only
  // at Finish.
  run.Set("ToolNumber", Variant(int32_t{7}));
  ASSERT_TRUE(run.Choose("Finish"));
  EXPECT_EQ(run.Operations(), 0);
  const auto errors = run.host.Entries("error");
  // Looks for part of the line only, so the rest of the error's wording is free to change.
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                          [](const std::string& l) { return l.find("\"ToolNumber\" 7") != std::string::npos; }))
      << ::testing::PrintToString(run.host.Lines());
}

TEST(DrillingCommand, TheRunWorksInWorldCoordinatesAndGivesTheUcsBack) {
  DrillRun d;
  HoleDriver& run = d.run;
  // A shift of 5 and 7 differs from the identity, so both the change to world coordinates and the
  // return can be seen.
  const host::Matrix4 ucs = host::Matrix4::Translation(5, 7, 0);
  run.drawing->SetUcs(ucs);
  ASSERT_TRUE(run.host.Run(kDrillPath));
  EXPECT_TRUE(run.drawing->Ucs().IsIdentity());
  ClickCentres(run, 1);
  run.host.Escape();
  EXPECT_TRUE(run.drawing->Ucs() == ucs);
}

// Leaving the drawing ends the run as Escape does: the two picks go from the first drawing and
// nothing is written to the second.
TEST(DrillingCommand, AnotherDrawingActivatedEndsTheRunAndIsLeftAlone) {
  DrillRun d;
  HoleDriver& run = d.run;
  const std::string before = host::testing::Snapshot(*run.drawing);
  ASSERT_TRUE(run.host.Run(kDrillPath));
  ClickCentres(run, 2);
  auto other = run.host.NewDrawing();
  // Taken before the switch, so anything the ending run wrote to the wrong drawing would show.
  const std::string otherBefore = host::testing::Snapshot(*other);
  run.host.ActivateDrawing(other);
  auto& command = dynamic_cast<WFDrillingTool&>(*run.Tool().Command());
  EXPECT_FALSE(command.Running());
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << "the picks no operation uses are gone";
  EXPECT_EQ(host::testing::Snapshot(*other), otherBefore);
  run.app->CloseDrawing(other);
}

}  // namespace
}  // namespace drillingcmd
