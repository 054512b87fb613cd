// The text milling command under the scripted driver: its table and rows, the pick of the
// last flat text, Finish with its checks, the engraved copy in one undo step, a failing
// engine that leaves nothing, and the ways out.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AreaExpectations.h"
#include "MillText.h"
#include "RecordingEngine.h"
#include "RecordingSetup.h"
#include "TextMillCmd.h"
#include "TextPicks.h"

namespace textmillcmd {
namespace {

using cmdkit::testing::AnyLineContains;
using cmdkit::testing::HasLine;
using cmdkit::testing::TopLevel;
using com::Variant;
using host::Point3;

// Written out here instead of read from the command's texts, so a changed menu path in the English
// table makes these tests fail.
inline constexpr const char* kTextPath = "&CAM|&Functions|Te&xt Milling";
// The pixel of the job's view (800 x 600 pixels of 0.1 around the origin).
inline constexpr double kPixel = 0.1;
inline constexpr Point3 kMenuPoint{38, 28, 0};

// Adds to the area driver what this command needs: the registration of text engine and command,
// typed access to the running tool, and a text to click on.
class TextDriver : public cmdkit::testing::AreaDriver {
 public:
  // Engine and command are both registered by the driver, so a test that wants another engine
  // registers it after building the driver.
  explicit TextDriver(cmdkit::testing::AreaJobOptions o = {})
      : AreaDriver({kTextPath, kProgId, textmill::RegisterNcTextMill, RegisterNcTextMillCmd}, std::move(o)) {}
  WFMillTextTool& Text() { return CommandAs<WFMillTextTool>(); }
  // The text "KC" at (-20, -5), 10 high, and a point on its first letter.
  host::GraphicPtr AddKc(Point3& on) {
    // The caller gets the text back and, through the reference, a point that hits it. A click at
    // the insertion point might miss the strokes, so the point is taken on a letter.
    auto text = host::testing::AddText(drawing->Graphics(), "KC", -20, -5, 10);
    on = cmdkit::testing::OnLetter(text, kPixel);
    return text;
  }
};

TEST(TextMillingStart, TheToolInfoAndTheRowsInTheirOrder) {
  // The recorder has to be in place before Run, because the modeless setup is opened when the
  // command starts and is expected as the first recorded call.
  const auto setup = cmdkit::testing::RecordingSetup::Register();
  TextDriver run;
  cmdkit::testing::ExpectToolInfo(run.Text(), kTextPath, "Te&xt Milling", 700, "Start Text Milling function", " 1049");
  EXPECT_EQ(run.Text().Description(), "CAM Milling Text Tool");
  // Read before Run for the comparison after it; the command's table has modeWord switched off.
  const int32_t mode = run.app->AppMode();
  ASSERT_TRUE(run.host.Run(kTextPath));
  EXPECT_EQ(run.app->AppMode(), mode) << "the text command leaves the mode word alone";
  // With the engine registered, Feed and Speed stand ahead of RapidZPlane, the order that
  // feedBeforeRapid = true gives in TextTraits.
  cmdkit::testing::ExpectRows(
      run.Properties(),
      {{"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"Feed", -10}, {"Speed", -9},
       {"RapidZPlane", -5}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15}, {"Depth/Pass", 230},
       {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243}, {"CAM_MillOffsetAmount", -233},
       {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244}, {"CAM_MillFinishFeed", -235},
       {"CAM_MillFinishSpeed", -236}, {"CAM_MillTrajectoryType", -237}, {"CAM_MillEntryMethod", -238},
       {"CAM_MillCutDirection", -239}, {"CAM_MillFinishPass", -240}, {"CAM_MillBoundaryType", -241},
       {"CAM_MillLineLineFillet", -242}, {"CAM_UnitsSystem", -246}, {"OperationGroupName", -3},
       {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}});
  cmdkit::testing::ExpectPendingBeforeRunning(run);
  EXPECT_EQ(cmdkit::testing::RecordingSetup::Calls().front(), "DoModelessTextMillingSetup(tool, true)");
}

TEST(TextMillingStart, WithoutAnEngineTheZFeedFactorIsTwoAndTheRapidPlaneComesFourth) {
  TextDriver run;
  // Registered after the driver, this factory replaces the real engine's and yields null, so the
  // command finds no engine. It lasts until the end of the test.
  const com::ObjectFactory::ScopedRegistration noEngine(kEngineProgId, "", [] { return nullptr; });
  ASSERT_TRUE(run.host.Run(kTextPath));
  // With no engine to ask, the value can only be the zFeedFactor of 2 given in TextTraits.
  EXPECT_EQ(run.Properties().Item("CAM_MillZFeedFactor")->Value().ToI4(), 2);
  // The same rows as with an engine, except that RapidZPlane moves from sixth to fourth place,
  // ahead of Feed and Speed.
  cmdkit::testing::ExpectRows(
      run.Properties(),
      {{"Clear Z Plane", 6}, {"Top Of Material", 7}, {"Depth", 8}, {"RapidZPlane", -5}, {"Feed", -10},
       {"Speed", -9}, {"CAM_SpeedFactor", -14}, {"CAM_FeedFactor", -15}, {"Depth/Pass", 230},
       {"CAM_MillFinishThickness", -231}, {"CAM_MillFinishFinishPassCut", -243}, {"CAM_MillOffsetAmount", -233},
       {"CAM_ToolSecondFeed", -234}, {"CAM_MillZFeedFactor", -244}, {"CAM_MillFinishFeed", -235},
       {"CAM_MillFinishSpeed", -236}, {"CAM_MillTrajectoryType", -237}, {"CAM_MillEntryMethod", -238},
       {"CAM_MillCutDirection", -239}, {"CAM_MillFinishPass", -240}, {"CAM_MillBoundaryType", -241},
       {"CAM_MillLineLineFillet", -242}, {"CAM_UnitsSystem", -246}, {"OperationGroupName", -3},
       {"CAM_OperationWorkCoordOffset", -4}, {"ToolNumber", -100}});
}

TEST(TextMillingStart, AUnitChangeRereadsTheEightLengthAndFeedRowsButNotTheStepover) {
  TextDriver run;
  // The first list holds the eight rows of the test's name. CAM_MillOffsetAmount is shown in the
  // table but missing from it, and Feed is in it because the rows are built with feedFollowsUnits.
  cmdkit::testing::ExpectUnitRefresh(run,
                                     {"RapidZPlane", "Clear Z Plane", "Depth", "Feed", "Depth/Pass",
                                      "CAM_MillFinishThickness", "CAM_ToolSecondFeed", "CAM_MillFinishFeed"},
                                     {"Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor"});
}

TEST(TextMillingPicks, TheLastFlatTextIsTakenAndShownInMagenta) {
  // Declared before the driver, so it is destroyed after it and stays in force for the whole run.
  // The other tests that click on texts keep this order too.
  const cmdkit::testing::TextLayout layout;
  TextDriver run;
  Point3 on;
  auto first = run.AddKc(on);
  // The second text covers the first exactly, so one click hits both, and only the rule that the
  // last qualifying entry wins can tell them apart.
  auto second = host::testing::AddText(run.drawing->Graphics(), "KC", -20, -5, 10);
  cmdkit::testing::OnLetter(second, kPixel);
  ASSERT_TRUE(run.host.Run(kTextPath));
  run.host.Click(on);
  EXPECT_EQ(run.Text().Picked(), second);
  // 16711935 is 0xFF00FF, full red and blue without green, the magenta of the test's name.
  EXPECT_EQ(second->PenColor(), 16711935);
  EXPECT_NE(run.host.StatusLine().find("Select Finish or Cancel"), std::string::npos);
  (void)first;
}

TEST(TextMillingPicks, AThickTextOrNothingBeeps) {
  const cmdkit::testing::TextLayout layout;
  TextDriver run;
  Point3 on;
  auto text = run.AddKc(on);
  // The thickness is the only thing that disqualifies this text: the click does hit it, but
  // IsFlatText turns it down.
  host::testing::SetThickness(text, 1);
  ASSERT_TRUE(run.host.Run(kTextPath));
  const std::string before = host::testing::Snapshot(*run.drawing);
  run.host.Click(on);
  // The second click goes to an empty place, so the two beeps below stand for two causes: a text
  // that does not qualify and no text at all.
  run.host.Click(Point3{25, 25, 0});
  EXPECT_FALSE(run.Text().Picked());
  EXPECT_EQ(run.host.Messages().Beeps().size(), 2u);
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
}

TEST(TextMillingFinish, ACopyBeforeTheTextIsEngravedInOneUndoStep) {
  const cmdkit::testing::TextLayout layout;
  TextDriver run;
  Point3 on;
  auto text = run.AddKc(on);
  // Taken before the run, so the undo at the end is compared with a drawing that the command has
  // not touched.
  const auto beforeRun = TopLevel(*run.drawing);
  // Layer and pen are noted before the click, since the pick recolours the text until Finish gives
  // its own pen back.
  const std::string textBefore = text->Layer() + " " + std::to_string(text->PenColor());
  ASSERT_TRUE(run.host.Run(kTextPath));
  run.host.Click(on);
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_TRUE(run.host.Entries("box").empty()) << run.host.Entries("box").front();
  ASSERT_EQ(run.Operations(), 1);
  // The copy took over the text's index and pushed the text up by one, so it is found one place
  // before it.
  auto copy = run.drawing->Graphics().Item(text->Index() - 1);
  EXPECT_EQ(copy->TypeName(), "TEXT");
  EXPECT_EQ(copy->Layer(), "CAMContours");
  EXPECT_EQ(text->Layer() + " " + std::to_string(text->PenColor()), textBefore) << "the original is unchanged";
  EXPECT_EQ(run.drawing->UndoName(), "CAM Text Milling");
  EXPECT_FALSE(run.Text().Picked());
  // The command is ended first, so the single Undo that follows acts on the finished operation. It
  // must take back operation and copy together.
  ASSERT_TRUE(run.Menu("Cancel"));
  ASSERT_TRUE(run.drawing->Undo());
  EXPECT_EQ(run.Operations(), 0);
  EXPECT_EQ(TopLevel(*run.drawing), beforeRun);
}

// The two Clear Z Plane cases mark the limit: -1 lies under the top at 0 and is refused, while 0
// equals it and passes. For the rapid plane and the depth, equality is already refused.
TEST(TextMillingFinish, FailedChecksShowTheirTextAndMakeNothing) {
  struct Case {
    const char* property;
    Variant value;
    const char* text;  // null: passes
  } cases[] = {
      {"Speed", Variant(0.0), "Speed value must be more than Zero."},
      {"Feed", Variant(0.0), "Feed value must be more than Zero."},
      {"RapidZPlane", Variant(0.0), "Rapid Z Plane must be more than Material Z Top."},
      {"Clear Z Plane", Variant(-1.0), "Clear Z Plane must be more than Material Z Top."},
      {"Clear Z Plane", Variant(0.0), nullptr},
      {"Depth", Variant(0.0), "Material Z Top must be more than Depth."},
  };
  const cmdkit::testing::TextLayout layout;
  for (const auto& c : cases) {
    TextDriver run;
    Point3 on;
    run.AddKc(on);
    ASSERT_TRUE(run.host.Run(kTextPath));
    run.host.Click(on);
    run.Set(c.property, c.value);
    // Taken after the click and the edit, so the comparison below covers Finish alone.
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.Menu("Finish"));
    if (!c.text) {
      EXPECT_EQ(run.Operations(), 1) << c.property;
      continue;
    }
    // The expected box line is built from three texts: the check title, the text of the failed
    // check and, after a blank line, the common footer.
    EXPECT_TRUE(HasLine(run.host.Entries("box"), std::string("CAM Text Milling function cannot be performed.: ") +
                                                     c.text + "\r\n\r\nPlease, check parameters."))
        << c.property;
    EXPECT_EQ(run.Operations(), 0) << c.property;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << c.property;
    // The checks come before the text leaves the collection, so a refusal keeps the pick and the
    // user can correct the value and finish again.
    EXPECT_TRUE(run.Text().Picked()) << c.property;
  }
}

TEST(TextMillingFinish, AFailingEngineLeavesNoCopyAndNoRecord) {
  const cmdkit::testing::TextLayout layout;
  TextDriver run;
  Point3 on;
  run.AddKc(on);
  auto script = std::make_shared<cmdkit::testing::EngineScript>();
  // The engine takes its parameters and fails only in Do, after the copy has been made, so this
  // exercises the way back and not a refused check.
  script->failDo = true;
  const auto engine = cmdkit::testing::RecordingEngine::Register(
      kEngineProgId, [] { return std::make_shared<textmill::MillText>(); }, script);
  ASSERT_TRUE(run.host.Run(kTextPath));
  run.host.Click(on);
  const std::string before = host::testing::Snapshot(*run.drawing);
  const auto undoBefore = run.drawing->LastUndoRecord();
  ASSERT_TRUE(run.Menu("Finish"));
  EXPECT_EQ(script->Count("Do"), 1u);
  // The tool number is the first thing the engine gets, as one of the two rows written ahead of
  // the checks.
  EXPECT_EQ(script->calls[0], "SetParameter ToolNumber");
  EXPECT_EQ(run.Operations(), 0);
  // The snapshot was taken with the text picked, so Finish has to remove the copy and also put the
  // text back into the collection.
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before);
  EXPECT_EQ(run.drawing->LastUndoRecord(), undoBefore);
  EXPECT_TRUE(AnyLineContains(run.host.Entries("box"), "Can't perform operation"));
}

TEST(TextMillingWaysOut, EveryWayOutLeavesTheDrawingAsBeforeTheRun) {
  const cmdkit::testing::TextLayout layout;
  // Each way out gets a fresh driver with a text already picked, so it also has to undo the pick.
  // The snapshot dates from before Run, not from after the click.
  for (const auto& way : cmdkit::testing::CommonWaysOut()) {
    TextDriver run;
    Point3 on;
    run.AddKc(on);
    const std::string before = host::testing::Snapshot(*run.drawing);
    const int32_t mode = run.app->AppMode();
    ASSERT_TRUE(run.host.Run(kTextPath));
    run.host.Click(on);
    cmdkit::testing::ExpectEndedAsBefore(run, way, before, mode);
  }
}

}  // namespace
}  // namespace textmillcmd
