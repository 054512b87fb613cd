// The lathe drilling command under the scripted driver on the lathe command job: its
// registration and start, the parameter rows, the feed and speed check, Finish with its
// refusals and its undo steps, and the ways out that leave the drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CAMProps.h"
#include "DrillTexts.h"
#include "HostBuilders.h"
#include "LatheCommandFixture.h"
#include "LatheDrill.h"
#include "LatheDrillCmd.h"
#include "PendingNoticeSite.h"
#include "RecordingCycleEngine.h"
#include "RecordingSetup.h"
#include "ScriptedHost.h"

namespace lathedrillcmd {
namespace {

using com::Variant;
using host::Point3;

// Drives the command through a scripted host, from its menu path to the graphics, boxes and
// palette notices it leaves behind. The fixture registers the engine and the command, adopts the
// job's drawing and selects a drill, so each test starts with a tool the command accepts. Tests
// then run the command, change properties, choose from the local menu and read the host's recorded
// entries. Parameterized suites reuse the fixture for limit values, unreadable entries and the
// ways to leave. Drawing snapshots taken before and after show that nothing else changed.
inline constexpr const char* kDrillPath = "&CAM|&Functions|Lathe &Drilling";
inline constexpr int32_t kTwistDrill = 4;

// Matches a whole entry, not a part of it, so expected texts must include the title, the line
// breaks and the footer.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Gives each test a fresh host with the command registered but not running. Members are destroyed
// in reverse order, so the host goes before the setup registration it may have used.
class LatheDrillCmdTest : public lathecmd::testing::LatheCommandTest {
 protected:
  void SetUp() override {
    // Must come first: the drawing and the tool set used further down belong to the base fixture.
    LatheCommandTest::SetUp();
    setup_ = cmdkit::testing::RecordingSetup::Register();
    // Registers the actual drilling engine, so Finish produces operations in the drawing; tests
    // that need another engine register theirs on top.
    lathedrill::RegisterNcLatheDrilling(com::ObjectFactory::Instance());
    RegisterNcLatheDrillCmd();
    host_.RecordPaletteEvents();
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                  {lathecmd::testing::kViewCentreX, 0, 0});
    host_.Register(kProgId);
    // The command refuses to start with a tool of another kind, so a drill has to be selected
    // before any Run.
    toolSet_->SelectToolByPosition(kTwistDrill);
  }

  host::Tool& Tool() { return *host_.App().Tools().Find(kDrillPath); }
  // The cast is to a reference, so a different command class under this path throws instead of
  // giving null.
  WFLatheDrillTool& Command() { return dynamic_cast<WFLatheDrillTool&>(*Tool().Command()); }
  host::ToolProperties& Props() { return Tool().Properties(); }
  // Converts the value to the type the property already holds, so a test can't change a row's type
  // by accident. Tests that want a wrong type write to the property directly.
  void Set(const std::string& name, const Variant& v) {
    auto p = Props().Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  // An item can be chosen only from an open menu, so the right click comes first and a missing
  // menu ends it with false. The result tells whether the item could be chosen, not whether the
  // command accepted it.
  bool Menu(int32_t item) { return host_.RightClick(Point3{10, 10, 0}).has_value() && host_.ChooseLocalMenu(item); }
  bool Finish() { return Menu(kFinishItem); }
  // Counts the operation graphics in the drawing itself, so undone or never committed operations
  // don't show up.
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  std::vector<std::string> Boxes() const { return host_.Entries("box"); }
  std::string Id() { return std::to_string(Tool().ID()); }

  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
  host::testing::ScriptedHost host_;
};

TEST_F(LatheDrillCmdTest, RegistrationNamesTheMenuEntryItsGroupOrderAndHelp) {
  Variant names, captions, prompts, tips, enabled, updates;
  // The info comes back through output arrays: captions hold the caption, the group and the menu
  // order side by side, and the prompts' second row holds the help number.
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kDrillPath);
  EXPECT_EQ(captions.At(0, 0).ToString(), "Lathe &Drilling");
  EXPECT_EQ(captions.At(0, 1).ToString(), "CAM Functions");
  EXPECT_EQ(captions.At(0, 2).ToI4(), kMenuOrder);
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Lathe Drilling function");
  // The help number arrives as text with a leading space, so kHelpId 1058 reads " 1058".
  EXPECT_EQ(prompts.At(1, 0).ToString(), " 1058");
  EXPECT_EQ(Command().Description(), "CAM LatheDrilling Tool");
}

TEST_F(LatheDrillCmdTest, RunShowsPromptMenuOutlineAndConnectsWithItsMask) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(host_.StatusLine(), "Define operation parameters");
  const auto connects = host_.Entries("connect");
  ASSERT_FALSE(connects.empty());
  // Looks at the latest connection and expects kEventMask in its hexadecimal form, so a changed
  // mask must be changed here too.
  EXPECT_NE(connects.back().find("mask 0x3004A210"), std::string::npos) << connects.back();
  const auto menu = host_.RightClick(Point3{10, 10, 0});
  ASSERT_TRUE(menu);
  // Asserted before the loop, which indexes three items.
  ASSERT_EQ(menu->items.size(), 3u);
  const char* captions[] = {"Drilling Setup", "Finish", "Cancel"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menu->items[i].caption, captions[i]);
    EXPECT_TRUE(menu->items[i].enabled) << i;
  }
  // Item numbers run from 0 to 2, so -1 picks none of them and the command keeps running.
  host_.ChooseLocalMenu(-1);
  // The blank's outline in blue, and its box.
  auto outline = Command().WorkContourGraphic();
  // The pointer is kept locally so that the outline can still be asked about after the command has
  // ended and let go of it.
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->GetProperty("PenColor").ToI4(), lathecmd::kBlankPenColor);
  EXPECT_DOUBLE_EQ(Command().WorkContour().xMax, 100);
  EXPECT_DOUBLE_EQ(Command().WorkContour().yMax, 25);
  // Choosing the command again ends it.
  host_.Run(kDrillPath);
  EXPECT_FALSE(Command().Running());
  EXPECT_FALSE(outline->InDrawing());
  EXPECT_TRUE(HasLine(host_.Entries("palette"), "OnChange(32, " + Id() + ")"));
}

TEST_F(LatheDrillCmdTest, TheRowsCarryTheirNamesTagsAndTypesAndTheToolsCuttingData) {
  // Attached before Run, because the notice it counts is sent while the command starts.
  lathecmd::testing::PendingNoticeSite site(Tool());
  ASSERT_TRUE(host_.Run(kDrillPath));
  struct Row {
    std::string name;
    int32_t tag;
    com::VarType type;
  };
  // Nine engine rows come first, in the order of DrillEngineRows with the units row last, followed
  // by the three common rows. Adding or moving a row in either table means changing this list.
  const std::vector<Row> rows = {
      {camprops::DrillStartPosZName(), 301, com::VarType::R8}, {camprops::DrillDepthName(), 302, com::VarType::R8},
      {"Feed", -10, com::VarType::R8},                          {camprops::SpeedName(), -9, com::VarType::I2},
      {"CAM_SpeedFactor", -14, com::VarType::I2},               {"CAM_FeedFactor", -15, com::VarType::I2},
      {"CAM_LatheDrillCycle", -300, com::VarType::String},      {"CAM_DrillFirstPeck", -201, com::VarType::R8},
      {"CAM_UnitsSystem", -206, com::VarType::I4},              {"OperationGroupName", -3, com::VarType::String},
      {"CAM_OperationWorkCoordOffset", -4, com::VarType::String}, {"ToolNumber", -100, com::VarType::I4}};
  const auto& all = Props().All();
  // Stops on a different count, since the loop would otherwise index past the shorter list.
  ASSERT_EQ(all.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(all[i]->Name(), rows[i].name);
    EXPECT_EQ(all[i]->Tag(), rows[i].tag) << rows[i].name;
    EXPECT_EQ(all[i]->Value().Type(), rows[i].type) << rows[i].name;
  }
  EXPECT_EQ(Props().Item("CAM_LatheDrillCycle")->Value().ToString(), "G74");
  // With the engine, its values in the drawing's millimetres.
  EXPECT_DOUBLE_EQ(Props().Item("CAM_DrillFirstPeck")->Value().ToDouble(), 5);
  EXPECT_EQ(Props().Item("ToolNumber")->Value().ToI4(), kTwistDrill);
  // 800 and 100 stand in place of the fallbacks 1300 and 4.5, which shows that the fallbacks were
  // replaced at the start.
  EXPECT_DOUBLE_EQ(Props().Item(camprops::SpeedName())->Value().ToDouble(), 800);
  EXPECT_DOUBLE_EQ(Props().Item("Feed")->Value().ToDouble(), 100);
  // The pending notice came after "CAM_UnitsSystem" (row 9) and before the group (row 10).
  EXPECT_EQ(site.Counts(), std::vector<int32_t>{9});
}

// A new drill's peck is at most its diameter, half of it under 3 mm and in tough stock;
// the engine's 5 mm where that is within.
TEST_F(LatheDrillCmdTest, ANewDrillsPeckIsOneItTakesInThePartsMaterial) {
  // The limits work out as follows: 8 mm in carbon steel allows 8, so the engine's 5 stays; 8 mm
  // in titanium allows 8 / 2 = 4; 4 mm in carbon steel allows 4, which lowers 5 to 4; 2 mm is
  // under 3 mm and allows 2 / 2 = 1.
  struct Case {
    double diameter;
    const char* material;
    double peck;
  } cases[] = {{8, "Carbon steels, Low carbon", 5},
               {8, "Titanium alloys", 4},
               {4, "Carbon steels, Low carbon", 4},
               {2, "Aluminium alloys, Wrought", 1}};
  // Each start proposes again for the tool then selected; a peck the rule lowered stays
  // lowered, so the cases run from the largest peck down.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.diameter) + " mm in " + c.material);
    // Diameter and material are set before Run, because the peck is proposed at the start.
    toolSet_->GetSelectedTool()->SetPropByName("Diameter", Variant(c.diameter));
    part_->SetPropertyByName("CAM_Material", Variant(c.material));
    ASSERT_TRUE(host_.Run(kDrillPath));
    EXPECT_DOUBLE_EQ(Props().Item("CAM_DrillFirstPeck")->Value().ToDouble(), c.peck);
    // Ends this run, as a second Run on a running command would end it instead of starting the
    // next case.
    ASSERT_TRUE(Menu(kCancelItem));
  }
}

TEST_F(LatheDrillCmdTest, WithoutAnEngineTheDepthIsADoubleAndNoPendingNoticeIsSent) {
  // The creator returns null, so the command finds no engine although the id is registered. The
  // registration lasts only for this test's scope.
  com::ObjectFactory::ScopedRegistration none(kEngineProgId, "{00000000-0000-0000-0000-00000000D211}",
                                              [] { return std::shared_ptr<com::Object>(); });
  ASSERT_TRUE(host_.Run(kDrillPath));
  const Variant depth = Props().Item(camprops::DrillDepthName())->Value();
  EXPECT_EQ(depth.Type(), com::VarType::R8);
  // With no engine to supply values, the rows keep their fallbacks: depth -1.0, start 0.1 and peck
  // 0.2.
  EXPECT_DOUBLE_EQ(depth.ToDouble(), -1.0);
  EXPECT_DOUBLE_EQ(Props().Item(camprops::DrillStartPosZName())->Value().ToDouble(), 0.1);
  EXPECT_DOUBLE_EQ(Props().Item("CAM_DrillFirstPeck")->Value().ToDouble(), 0.2);
  EXPECT_EQ(Props().Item("CAM_LatheDrillCycle")->Value().ToString(), "G74");
  // A fractional depth is kept as typed.
  EXPECT_TRUE(host_.EditProperty(camprops::DrillDepthName(), "-2.5"));
  EXPECT_DOUBLE_EQ(Props().Item(camprops::DrillDepthName())->Value().ToDouble(), -2.5);
  const auto palette = host_.Entries("palette");
  // 64 is the pending notice, absent without an engine; 16 is still sent.
  EXPECT_FALSE(HasLine(palette, "OnChange(64, " + Id() + ")"));
  EXPECT_TRUE(HasLine(palette, "OnChange(16, " + Id() + ")"));
  // Finish has no engine to make anything with: nothing is made and the command stays.
  Finish();
  EXPECT_EQ(Operations(), 0);
  EXPECT_TRUE(Command().Running());
}

TEST_F(LatheDrillCmdTest, PointerMovesAndClicksChangeNothingAndLeaveCancelAsItCame) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  // Taken after Run, so the outline the command drew is part of the comparison.
  const std::string before = host::testing::Snapshot(*d_);
  // Both starting values are tried, since a handler that always wrote false, or always true, would
  // pass with just one of them.
  for (const bool given : {false, true}) {
    bool cancel = given;
    Command().MouseMove(d_, d_->ActiveView(), nullptr, 0, 100, 100, cancel);
    EXPECT_EQ(cancel, given);
    Command().MouseDown(d_, d_->ActiveView(), nullptr, host::kButtonLeft, 0, 100, 100, cancel);
    EXPECT_EQ(cancel, given);
  }
  // A click where nothing lies (one on a graphic selects it, and a selection change ends
  // every command).
  host_.Click(Point3{50, 60, 0});
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_TRUE(Command().Running());
}

// One pair of inputs and the sentence expected in the box.
struct FeedSpeedCase {
  double speed, feed;
  std::string box;  // "" when both pass
};

class CheckFeedSpeedTest : public LatheDrillCmdTest, public ::testing::WithParamInterface<FeedSpeedCase> {};

TEST_P(CheckFeedSpeedTest, RefusesTheFirstValueBelowTheLeast) {
  const auto& c = GetParam();
  // Calls the check directly, without running the command, so the result depends on the two
  // numbers alone.
  EXPECT_EQ(CheckFeedSpeed(c.speed, c.feed), c.box.empty());
  const auto boxes = Boxes();
  if (c.box.empty()) {
    EXPECT_TRUE(boxes.empty());
  } else {
    // Exactly one box, even where both values are too small.
    ASSERT_EQ(boxes.size(), 1u);
    // The box entry is the title, a colon and the sentence, then a blank line and the footer.
    EXPECT_EQ(boxes[0], "NcDrilling function cannot be performed.: " + c.box +
                            "\r\n\r\nPlease, check parameters.");
  }
}

// 1e-6 equals the least value and passes, while 9.9e-7 lies just below it and is refused. With 0
// and 0 only speed is named, because it is tested first. A negative feed falls under the same
// comparison as zero.
INSTANTIATE_TEST_SUITE_P(
    Values, CheckFeedSpeedTest,
    ::testing::Values(FeedSpeedCase{0, 100, "Speed value must be more than Zero."},
                      FeedSpeedCase{0, 0, "Speed value must be more than Zero."},
                      FeedSpeedCase{800, 0, "Feed value must be more than Zero."},
                      FeedSpeedCase{800, -1, "Feed value must be more than Zero."},
                      FeedSpeedCase{1e-6, 1e-6, ""}, FeedSpeedCase{9.9e-7, 1, "Speed value must be more than Zero."},
                      FeedSpeedCase{800, 100, ""}));

TEST_F(LatheDrillCmdTest, ARefusedSpeedLeavesTheToolOfTheAttemptInTheEngineAndMakesNothing) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  // Zero is a readable number, so it gets past the reading of the entry and is stopped by the
  // least-value check.
  Set(camprops::SpeedName(), Variant(int16_t{0}));
  Finish();
  EXPECT_TRUE(HasLine(Boxes(), "NcDrilling function cannot be performed.: Speed value must be more than Zero."
                               "\r\n\r\nPlease, check parameters."));
  EXPECT_EQ(Operations(), 0);
  ASSERT_TRUE(Command().Engine());
  // OnFinish sets the tool number and the diameter before it checks the speed, so tool 4 with its
  // 8 mm is found in the engine after the refusal.
  EXPECT_EQ(Command().Engine()->GetParameter("ToolNumber").ToI4(), kTwistDrill);
  EXPECT_DOUBLE_EQ(Command().Engine()->GetParameter("Diameter").ToDouble(), 8);
  EXPECT_TRUE(Command().Running());
  // The refusal returns before the outline is removed, so the user can correct the value with the
  // blank still shown.
  EXPECT_TRUE(Command().WorkContourGraphic());
}

TEST_F(LatheDrillCmdTest, TwoFinishesMakeTwoOperationsInOrderEachInItsUndoRecord) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  Set(camprops::DrillStartPosZName(), Variant(102.0));
  Set(camprops::DrillDepthName(), Variant(80.0));
  Set("CAM_DrillFirstPeck", Variant(8.0));
  // An empty count means that the job has no operations yet and is taken as 0. It is read before
  // the first Finish, so the expected operation numbers are before + 1 and before + 2.
  const int32_t before = store_->GetPropertyByName("CAM_OperationsCount").IsEmpty()
                             ? 0
                             : store_->GetPropertyByName("CAM_OperationsCount").ToI4();
  Finish();
  ASSERT_EQ(Operations(), 1) << testing::PrintToString(Boxes());
  // A committed operation becomes the selected block set, which is how the test gets hold of it.
  auto first = store_->GetSelectedBlockSet();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetPropertyByName("OperationNumber").ToI4(), before + 1);
  EXPECT_EQ(first->GetPropertyByName("ToolNumber").ToI4(), kTwistDrill);
  // The outline is gone and the command waits for the next operation.
  EXPECT_FALSE(Command().WorkContourGraphic());
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(host_.StatusLine(), "Define operation parameters");
  // Nothing is entered again: the second Finish uses the properties as the first one left them.
  Finish();
  ASSERT_EQ(Operations(), 2);
  auto second = store_->GetSelectedBlockSet();
  ASSERT_TRUE(second);
  EXPECT_NE(second->ID(), first->ID());
  EXPECT_EQ(second->GetPropertyByName("OperationNumber").ToI4(), before + 2);
  const auto palette = host_.Entries("palette");
  // The second argument is the operation that precedes the new one: 0 for the first, and the first
  // one's id for the second. This shows the order as well as the two additions.
  EXPECT_TRUE(HasLine(palette, "OnAddBlockSet(" + std::to_string(first->ID()) + ", 0)"));
  EXPECT_TRUE(HasLine(palette, "OnAddBlockSet(" + std::to_string(second->ID()) + ", " +
                                   std::to_string(first->ID()) + ")"));
  // Each Finish is one undo step named for the command: two Undos take both away, the
  // last first.
  Menu(kCancelItem);
  EXPECT_EQ(d_->UndoName(), kUndoName);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Operations(), 1);
  // The first operation's graphic is still there after one Undo, so it was the second that was
  // taken away.
  EXPECT_TRUE(d_->Graphics().GraphicByID(first->GetGraphic()->ID()));
  EXPECT_EQ(d_->UndoName(), kUndoName);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Operations(), 0);
}

TEST_F(LatheDrillCmdTest, FinishHandsTheEngineItsParametersInOrder) {
  using Recording = lathecmd::testing::RecordingCycleEngine<lathedrill::LatheDrill>;
  // Registered before Run under the command's own engine id, so the command creates the recording
  // engine.
  const auto engine = Recording::Register(kEngineProgId);
  ASSERT_TRUE(host_.Run(kDrillPath));
  Set(camprops::DrillStartPosZName(), Variant(102.0));
  Set(camprops::DrillDepthName(), Variant(80.0));
  Finish();
  // The tool number and diameter come from OnFinish itself, the other seven from DrillParameters
  // in its array order. CAM_LatheDrillCycle is not in the list, since Finish doesn't hand it over.
  EXPECT_EQ(Recording::Keys(),
            (std::vector<std::string>{"ToolNumber", "Diameter", "CAM_LatheDrillStartPosZ", "CAM_LatheDrillDepth",
                                      "Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_DrillFirstPeck"}));
  EXPECT_EQ(Operations(), 1);
}

// The entry is a function and not a string, so the property's name is asked for when the test runs
// and not when the table of cases is built.
struct BadEntryCase {
  const char* label;
  std::string (*entry)();
  Variant value;
};

std::string DepthEntry() { return camprops::DrillDepthName(); }
std::string StartEntry() { return camprops::DrillStartPosZName(); }
std::string PeckEntry() { return "CAM_DrillFirstPeck"; }

class BadEntryTest : public LatheDrillCmdTest, public ::testing::WithParamInterface<BadEntryCase> {};

// Writes past the Set helper, which would first convert the value to the property's type, so text
// would not arrive as text.
TEST_P(BadEntryTest, FinishNamesTheEntryAndMakesNothing) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  const auto& c = GetParam();
  // Written as it stands, as a panel that keeps texts would leave it.
  Props().Item(c.entry())->SetValue(c.value);
  Finish();
  // The box has the command's title, the general sentence and, on its own line, the name of the
  // entry that could not be read, so each case proves that the right one is named.
  EXPECT_TRUE(HasLine(Boxes(), "CAM LatheDrilling: Can't perform operation. Please check parameters in the "
                               "Inspector Bar\r\n" +
                                   c.entry()))
      << testing::PrintToString(Boxes());
  EXPECT_EQ(Operations(), 0);
  // The bad value must end in a box for the user and not in an error logged by the host.
  EXPECT_TRUE(host_.Entries("error").empty());
  EXPECT_TRUE(Command().Running());
}

// Each case spoils a different entry and leaves speed and feed valid, so Finish gets past the
// least-value check and fails while collecting the parameters. The peck is the last key read,
// which shows that the loop checks to its end. The labels become test names and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, BadEntryTest,
    ::testing::Values(BadEntryCase{"text", &DepthEntry, Variant("abc")},
                      BadEntryCase{"nan", &StartEntry, Variant(std::numeric_limits<double>::quiet_NaN())},
                      BadEntryCase{"infinite", &PeckEntry, Variant(std::numeric_limits<double>::infinity())}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LatheDrillCmdTest, AToolOfAnotherKindIsRefusedAtTheStart) {
  // Position 1 holds a turning tool, replacing the drill chosen in SetUp.
  toolSet_->SelectToolByPosition(1);
  const std::string before = host::testing::Snapshot(*d_);
  host_.Run(kDrillPath);
  EXPECT_FALSE(Command().Running());
  // The sentence is put together from the prefix text, the tool's name in quotes and the suffix
  // text, so the spaces at the edges of those two texts matter.
  EXPECT_TRUE(HasLine(Boxes(), "CAM LatheDrilling: Current Tool - \"Turning\" can't perform Drilling function"));
  // The refusal comes before the palette is told of any start, so there is no later notice to take
  // back.
  EXPECT_TRUE(host_.Entries("palette").empty());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
}

TEST_F(LatheDrillCmdTest, AToolSetEmptiedWhileRunningIsRefusedAtFinish) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  // Emptied after the start, so the tool check at the start has passed and the one made by Finish
  // has to catch it. That check returns no store, and OnFinish leaves before it touches the
  // engine.
  toolSet_->Clear();
  Finish();
  EXPECT_TRUE(HasLine(Boxes(), "CAM LatheDrilling: No tool is selected in the job's tool set."))
      << testing::PrintToString(Boxes());
  EXPECT_EQ(Operations(), 0);
  EXPECT_TRUE(Command().Running());
}

// Every way out gives the drawing back as it was before the run.
struct WayOutCase {
  const char* label;
  // A plain function pointer, so the lambdas below can't capture anything and receive the host and
  // the test as arguments.
  void (*leave)(host::testing::ScriptedHost&, LatheDrillCmdTest&);
};

// Makes the fixture's protected Tool public, because the lambdas in the table of cases stand
// outside the class and could not call it otherwise.
class WayOutTest : public LatheDrillCmdTest, public ::testing::WithParamInterface<WayOutCase> {
 public:
  using LatheDrillCmdTest::Tool;
};

TEST_P(WayOutTest, LeavesTheDrawingAsItWas) {
  // Taken before Run, unlike in the pointer test, so an outline left behind by the command would
  // show up as a difference.
  const std::string before = host::testing::Snapshot(*d_);
  ASSERT_TRUE(host_.Run(kDrillPath));
  GetParam().leave(host_, *this);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
  // The notice with 32 is the one sent when the command ends; it must come whichever way the user
  // leaves.
  EXPECT_TRUE(HasLine(host_.Entries("palette"), "OnChange(32, " + Id() + ")"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WayOutTest,
    ::testing::Values(
        WayOutCase{"Escape", [](host::testing::ScriptedHost& h, LatheDrillCmdTest&) { h.Escape(); }},
        WayOutCase{"MenuCancel",
                   [](host::testing::ScriptedHost& h, LatheDrillCmdTest&) { h.RightClick(Point3{10, 10, 0});
                     // Cancel is picked from the local menu, which the right click has to open
                     // first.
                     h.ChooseLocalMenu(int32_t{kCancelItem});
                   }},
        WayOutCase{"RunAgain", [](host::testing::ScriptedHost& h, LatheDrillCmdTest&) { h.Run(kDrillPath); }},
        WayOutCase{"Deactivate",
                   [](host::testing::ScriptedHost&, LatheDrillCmdTest& t) {
                     // The cast down to WayOutTest holds because the test body passes its own
                     // object as the argument. The deactivation is called on the command directly,
                     // with no drawing given.
                     dynamic_cast<WFLatheDrillTool&>(*static_cast<WayOutTest&>(t).Tool().Command()).DrawingDeactivate(nullptr);
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LatheDrillCmdTest, ADrawingClosedMidCommandEndsItWithoutTouchingTheDrawing) {
  ASSERT_TRUE(host_.Run(kDrillPath));
  auto outline = Command().WorkContourGraphic();
  // The outline must exist before the drawing closes, or the check on it after the close would
  // prove nothing.
  ASSERT_TRUE(outline);
  EXPECT_TRUE(host_.CloseDrawing(d_));
  // The command ends with the drawing, but doesn't delete its outline from it as it does on the
  // other ways out.
  EXPECT_FALSE(Command().Running());
  // The closed drawing keeps what it held when it closed.
  EXPECT_FALSE(outline->Deleted());
  EXPECT_TRUE(host_.Entries("error").empty()) << testing::PrintToString(host_.Entries("error"));
}

}  // namespace
}  // namespace lathedrillcmd
