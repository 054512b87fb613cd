// The tapping-head command under the scripted driver, with the tapping-head engine behind
// a recording stand-in: its rows with and without an engine, the seventeen parameters with
// the tool's own data, the feed for the tap's pitch in both unit systems, and One Step
// Back that takes Finish away with the last centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <string>
#include <vector>

#include "HoleJob.h"
#include "RecordingHoleEngine.h"
#include "TapHead.h"
#include "TapHeadCmd.h"

namespace tapheadcmd {
namespace {

using cmdkit::testing::HoleDriver;
using cmdkit::testing::HoleJobOptions;
using cmdkit::testing::HoleTool;
using cmdkit::testing::RecordingHoleEngine;
using com::Variant;

// Runs the command from its menu path as a user would: start, click a centre, choose Finish or One
// Step Back, then look at the boxes, the recorded engine calls and the drawing. HeadRun sets up
// each run with a driver, a tool and either a recording engine or none. The recorded calls are
// shared by all runs, so tests that inspect them clear the list just before Finish. The case
// tables pair the settings of a run with the result it must give.
constexpr const char* kHeadPath = "&CAM|&Functions|Tapping &Head";
constexpr host::Point3 kTapCentre{15, 20, 0};

void RegisterTapHead() {
  taphead::RegisterNcTapHead(com::ObjectFactory::Instance());
  RegisterNcTapHeadCmd();
}

// A tapping head with an M12 x 1.5 tap, its speed and feed in step.
HoleTool Head(double pitch = 1.5, const char* measure = "mm", double speed = 100, double feed = 150) {
  // The defaults pass the feed check: 100 turns at a pitch of 1.5 mm need a feed of 150. Tests
  // that want a refusal change one of these values.
  HoleTool t{.subType = "Tapping Head", .diameter = 12, .measure = measure, .speed = speed, .feed = feed};
  // These are the values the engine must receive from the tool, whatever the rows of the same
  // names show.
  t.extra = {{"CAM_ToolPitch", Variant(pitch)},
             {"CAM_ToolTapHeadExtraDepth", Variant(6.5)},
             {"CAM_ToolTHName", Variant("TH-12")}};
  return t;
}

// With engine set, the recorder wraps the real taphead::TapHead under the engine's ProgID. Without
// it, a factory that answers a null object is registered there, so the command finds the ProgID
// but gets no engine.
struct HeadRun {
  explicit HeadRun(const HoleJobOptions& o = {.tools = {Head()}}, bool engine = true)
      : run(kHeadPath, kProgId, RegisterTapHead, o),
        stand(engine ? RecordingHoleEngine::Register(kEngineProgId, [] { return std::make_shared<taphead::TapHead>(); })
                     : std::make_unique<com::ObjectFactory::ScopedRegistration>(
                           kEngineProgId, "", [] { return std::shared_ptr<com::Object>(); })) {}
  // Members are built in the order declared here, so the driver exists before the engine's
  // registration is put in place, and that registration is dropped before the driver goes.
  HoleDriver run;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> stand;
};

// Compares whole lines, so a box has to match in title, separator and text, not just contain the
// message.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Without an engine the approach plane shows 1, the row's own fallback; with one it shows 2.5.
struct RowTags {
  bool engine;
  std::vector<int32_t> firstFour;
  double approach;
};

TEST(TapHeadCommand, RowTagsFollowWhetherThereIsAnEngine) {
  const RowTags cases[] = {{true, {250, 251, 7, 8}, 2.5}, {false, {-250, -251, -7, -8}, 1}};
  for (const auto& c : cases) {
    HeadRun h({.tools = {Head()}}, c.engine);
    HoleDriver& run = h.run;
    ASSERT_TRUE(run.host.Run(kHeadPath)) << c.engine;
    const auto& props = run.Properties().All();
    // Fifteen rows from the command's own list and three from AppendOperationRows.
    ASSERT_EQ(props.size(), 18u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(props[i]->Tag(), c.firstFour[i]) << c.engine << " row " << i;
    EXPECT_EQ(props[0]->Name(), "Approach Z Plane");
    EXPECT_EQ(props[1]->Name(), "Retract Z Plane");
    EXPECT_EQ(props[13]->Name(), "CAM_UnitsSystem");
    EXPECT_EQ(props[13]->Tag(), -256);
    EXPECT_EQ(props[14]->Name(), "CAM_ToolTHName");
    EXPECT_DOUBLE_EQ(run.Number("Approach Z Plane"), c.approach) << c.engine;
    // The tool's extra depth and head name follow the selected tool.
    EXPECT_EQ(run.Properties().Item("CAM_ToolTHName")->Value().ToString(), "TH-12");
    const auto palette = run.host.Entries("palette");
    // The palette gets this entry for the tool when there is an engine and must not get it
    // otherwise, hence the comparison with c.engine.
    EXPECT_EQ(Has(palette, "OnChange(64, " + run.ToolId() + ")"), c.engine);
  }
}

TEST(TapHeadCommand, FinishHandsSeventeenParametersWithTheToolsOwnData) {
  HeadRun h;
  HoleDriver& run = h.run;
  ASSERT_TRUE(run.host.Run(kHeadPath));
  // Makes the row differ from the tool, so the TH-12 found below can only have come from the tool.
  run.Set("CAM_ToolTHName", Variant("typed, not handed"));
  // Matches the tool's feed, 100 x 1.5 = 150, in place of the row's fallback of 2.1.
  run.Set("CAM_TapHeadInsertionFeed", Variant(150.0));
  run.host.Click(kTapCentre, host::kButtonLeft, 0, true);
  // Drops what was recorded while the command started, leaving just the calls made by Finish.
  RecordingHoleEngine::Calls().clear();
  ASSERT_TRUE(run.Choose("Finish"));
  const auto boxes = run.host.Entries("box");
  // The streamed front() is evaluated only when the check fails, and then there is at least one
  // box.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::vector<std::string> order = {
      "ToolNumber", "Diameter", "CAM_ToolPitch", "CAM_ToolTapHeadExtraDepth", "CAM_ToolTHName",
      "ClearPlaneHeight", "CAM_TapHeadRetractZPlane", "RapidZPlane", "MaterialZTop", "FinalZDepth", "Speed",
      "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_TapHeadInsertionFeed", "CAM_TapHeadRetractionFeed",
      "CAM_TapHeadDirection"};
  EXPECT_EQ(RecordingHoleEngine::ParameterNames(), order);
  EXPECT_TRUE(Has(RecordingHoleEngine::Calls(), "CAM_ToolTHName=TH-12"));
  EXPECT_TRUE(Has(RecordingHoleEngine::Calls(), "CAM_ToolPitch=1.5"));
  EXPECT_EQ(run.Operations(), 1);
  EXPECT_EQ(run.drawing->UndoName(), "CAM Tapping Head");
}

// The unit belongs to the drawing and the measure to the tool; they differ in each case, so the
// check has to convert between inches and millimetres.
struct FeedCase {
  const char* unit;
  double pitch;
  const char* measure;
  double speed, feed;
  bool passes;
};

// The proposed depth stays within the stock: in a plate thinner than it, half the plate.
TEST(TapHeadCommand, TheProposedDepthLiesWithinTheStock) {
  // The proposed depth is 20: a plate of 30 leaves it at -20, while a plate of 10 is thinner and
  // gives half, -5.
  for (const auto& [stockHeight, depth] : {std::pair{-30.0, -20.0}, std::pair{-10.0, -5.0}}) {
    SCOPED_TRACE(stockHeight);
    HeadRun h;
    HoleDriver& run = h.run;
    // Set before the command starts, because the depth read right after Run is already the
    // proposed one.
    run.store->GetSelectedPart()->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(stockHeight));
    ASSERT_TRUE(run.host.Run(kHeadPath));
    EXPECT_NEAR(run.Number("Depth"), depth, 1e-9);
    ASSERT_TRUE(run.Choose("Cancel"));
  }
}

TEST(TapHeadCommand, FeedMustMatchTheTapsLeadAtTheSpeed) {
  // In inches, 300 x 1.5 / 25.4 is about 17.72; 16.9 and 18.6 lie within 5% of it, 16.8 and 18.7
  // just outside. For the inch tap, 20 counts threads per inch: 25.4 / 20 = 1.27 mm, times 500 is
  // 635, so 610 is within 5% and 600 is not.
  const FeedCase cases[] = {
      {"in", 1.5, "mm", 300, 16.9, true},  {"in", 1.5, "mm", 300, 18.6, true},
      {"in", 1.5, "mm", 300, 16.8, false}, {"in", 1.5, "mm", 300, 18.7, false},
      {"mm", 20, "in", 500, 610, true},    {"mm", 20, "in", 500, 600, false},
  };
  for (const auto& c : cases) {
    HeadRun h({.unit = c.unit, .tools = {Head(c.pitch, c.measure, c.speed, c.feed)}});
    HoleDriver& run = h.run;
    ASSERT_TRUE(run.host.Run(kHeadPath));
    run.Set("CAM_TapHeadInsertionFeed", Variant(c.feed));
    run.host.Click(kTapCentre, host::kButtonLeft, 0, true);
    RecordingHoleEngine::Calls().clear();
    ASSERT_TRUE(run.Choose("Finish"));
    const bool refused =
        Has(run.host.Entries("box"), "NcTapHead function cannot be performed.: Please, correct Feed or Speed for current Tap Pitch");
    EXPECT_EQ(refused, !c.passes) << c.unit << " " << c.feed;
    if (refused) {
      // A refused check must stop before the engine is given a single parameter.
      EXPECT_TRUE(RecordingHoleEngine::ParameterNames().empty()) << c.feed;
    }
  }
}

// A locale whose decimal sign is a comma.
class CommaDecimals : public std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(TapHeadCommand, AZeroDiameterNamesTheLimitInTheUsersLocale) {
  struct LocaleCase {
    std::locale locale;
    const char* limit;
  };
  // The new locale takes ownership of the facet and deletes it with its last copy, so nothing here
  // frees it.
  const LocaleCase cases[] = {{std::locale::classic(), "0.000001"},
                              {std::locale(std::locale::classic(), new CommaDecimals), "0,000001"}};
  for (const auto& c : cases) {
    HoleTool head = Head();
    head.diameter = 0;
    HeadRun h({.tools = {head}});
    HoleDriver& run = h.run;
    ASSERT_TRUE(run.host.Run(kHeadPath));
    run.host.Click(kTapCentre, host::kButtonLeft, 0, true);
    // The comma locale is global only while Finish writes its box; the old one returns before the
    // comparison, so the later cases and tests are not affected.
    const std::locale before = std::locale::global(c.locale);
    run.Choose("Finish");
    std::locale::global(before);
    EXPECT_TRUE(Has(run.host.Entries("box"), std::string("NcTapHead function cannot be performed.: Tool Diameter "
                                                         "0value must be more than ") +
                                                 c.limit + ".\r\n\r\nPlease, check parameters."))
        << ::testing::PrintToString(run.host.Entries("box"));
  }
}

// A centre placed and taken back must leave the command as if none had been picked, both in the
// menu and for a double click.
TEST(TapHeadCommand, StepBackToNoCentresTakesFinishAway) {
  HeadRun h;
  HoleDriver& run = h.run;
  ASSERT_TRUE(run.host.Run(kHeadPath));
  run.host.Click(kTapCentre, host::kButtonLeft, 0, true);
  ASSERT_TRUE(run.Choose("One Step Back"));
  const auto menu = run.Menu();
  ASSERT_TRUE(menu);
  // Index 2 is the Finish entry, which must be disabled once the last centre is gone.
  EXPECT_FALSE(menu->items[2].enabled);
  run.host.ChooseLocalMenu(-1);
  const auto undoBefore = run.drawing->LastUndoRecord();
  bool cancel = false;
  // Calls the handler directly to show that a double click does not get round the disabled entry:
  // no undo record, no operation and no box may follow. The cast to a reference throws if the
  // running command is of another class.
  dynamic_cast<WFTappingHeadTool&>(*run.Tool().Command()).BeforeDoubleClick(nullptr, nullptr, nullptr, nullptr, cancel);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_TRUE(run.host.Entries("box").empty());
}

}  // namespace
}  // namespace tapheadcmd
