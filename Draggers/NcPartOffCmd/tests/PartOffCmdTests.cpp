// The part-off command under the scripted driver on the lathe command job (the bar
// (0, 0)-(100, 25)): its start and rows, the cut line, the side pieces and their choice,
// typed positions, Finish, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "HostBuilders.h"
#include "LatheCommandFixture.h"
#include "PartOff.h"
#include "PartOffCmd.h"
#include "RecordingCycleEngine.h"
#include "RecordingSetup.h"
#include "ScriptedHost.h"

namespace partoffcmd {
namespace {

using com::Variant;
using host::Point3;

// Written out rather than taken from the text table, so that a changed menu path makes the tests
// fail.
inline constexpr const char* kPartOffPath = "&CAM|&Functions|Lathe &PartOff";
// A position in the fixture's tool set; the finished operation is expected to carry the same
// number as its ToolNumber.
inline constexpr int32_t kCutTool = 5;

// Matches a whole log line, not a part of one.
bool Logged(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The setup object as far as the command asks it: numbers written with four decimals.
class FourDecimalSetup : public com::Object {
 public:
  // The text goes back through the second argument, not the result. Four decimals are just enough
  // for the clamped limits 0.0001 and 99.9999 to come back unchanged. Calls of other names get an
  // empty answer.
  com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<com::Variant>& args) override {
    if (name == "GetStringFromDouble" && args.size() >= 2) {
      char text[64];
      std::snprintf(text, sizeof text, "%.4f", args[0].ToDouble());
      args[1] = com::Variant(std::string(text));
    }
    return {};
  }
};

class PartOffCmdTest : public lathecmd::testing::LatheCommandTest {
 protected:
  // The setup object, the engine and the command are registered before any run can ask for them.
  // The cutting tool is selected last; without it the command refuses to start.
  void SetUp() override {
    LatheCommandTest::SetUp();
    setup_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        cmdkit::kSetupProgId, "", [] { return std::make_shared<FourDecimalSetup>(); });
    partoff::RegisterNcPartingOff(com::ObjectFactory::Instance());
    RegisterNcPartOffCmd();
    host_.RecordPaletteEvents();
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                  {lathecmd::testing::kViewCentreX, 0, 0});
    host_.Register(kProgId);
    toolSet_->SelectToolByPosition(kCutTool);
  }

  // Dereferences the lookup directly, so it may be called only after the host has registered the
  // command.
  host::Tool& Tool() { return *host_.App().Tools().Find(kPartOffPath); }
  WFPartOffTool& Command() { return dynamic_cast<WFPartOffTool&>(*Tool().Command()); }
  host::ToolProperties& Props() { return Tool().Properties(); }
  double CutEntry() { return Props().Item(camprops::ZPartOffName())->Value().ToDouble(); }
  // Opens the local menu above the bar, whose top is y 25, and dismisses it with -1, so looking at
  // the entries runs no command.
  std::optional<host::LocalMenu> MenuNow() {
    auto menu = host_.RightClick(Point3{50, 60, 0});
    host_.ChooseLocalMenu(-1);
    return menu;
  }
  // The item is chosen only if the right click opened a menu; otherwise the answer is false.
  bool Menu(int32_t item) { return host_.RightClick(Point3{50, 60, 0}).has_value() && host_.ChooseLocalMenu(item); }
  // Counts the operations in the drawing itself, so an Undo shows here as well.
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  std::string Id() { return std::to_string(Tool().ID()); }
  // Points of the view's whole pixels (0.25 units each).
  void MoveTo(double x, double y = 10) { host_.Move(Point3{x, y, 0}, 0, true); }
  void ClickAt(double x, double y = 10) { host_.Click(Point3{x, y, 0}, host::kButtonLeft, 0, true); }
  // Asks as the host does after an edit: doIt is false, so a typed position is taken over but the
  // command runs on.
  void CancelAsked() {
    bool doIt = false, can = false;
    Command().Cancel(doIt, can);
    EXPECT_TRUE(can);
  }

  // Declared ahead of host_, so it is destroyed after it: the setup object stays registered while
  // the host and its command are torn down.
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
  host::testing::ScriptedHost host_;
};

TEST_F(PartOffCmdTest, RegistrationAndStartShowTheRowsPromptAndMenu) {
  Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kPartOffPath);
  EXPECT_EQ(captions.At(0).ToString(), "Lathe &PartOff");
  // The help id, kHelpId, is written as text with a leading blank.
  EXPECT_EQ(prompts.At(1, 0).ToString(), " 1057");
  ASSERT_TRUE(host_.Run(kPartOffPath));
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(host_.StatusLine(), "Define CutLine location: the face the finished piece keeps");
  EXPECT_DOUBLE_EQ(Command().HatchScale(), kMetricHatchScale);
  EXPECT_EQ(Command().Step(), PickStep::CutLine);
  // Names and tags are compared by index, so a row moved to another place fails as surely as a
  // missing one.
  const std::vector<std::pair<std::string, int32_t>> rows = {
      {camprops::StartPointXName(), 280}, {camprops::StartPointZName(), 281}, {camprops::DepthPassName(), 288},
      {camprops::ZPartOffName(), 290},    {"Feed", -10},                     {camprops::SpeedName(), -9},
      {"CAM_FeedFactor", -15},            {"CAM_SpeedFactor", -14},          {"CAM_UnitsSystem", -289},
      {"OperationGroupName", -3},         {"ToolNumber", -100},              {"CAM_OperationWorkCoordOffset", -4}};
  const auto& all = Props().All();
  ASSERT_EQ(all.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(all[i]->Name(), rows[i].first);
    EXPECT_EQ(all[i]->Tag(), rows[i].second) << rows[i].first;
  }
  // The held position starts from the entry; otherwise the first Cancel call would take the start
  // value for a typed one.
  EXPECT_DOUBLE_EQ(Command().HeldPosition(), CutEntry());
  const auto menu = MenuNow();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(menu->items[0].caption, "PartOff Setup");
  EXPECT_TRUE(menu->items[0].enabled);
  // Finish is disabled until a side has been confirmed.
  EXPECT_FALSE(menu->items[1].enabled);
  EXPECT_TRUE(menu->items[2].enabled);
  EXPECT_FALSE(Logged(host_.Entries("palette"), "OnChange(64, " + Id() + ")"));
  const auto connects = host_.Entries("connect");
  ASSERT_FALSE(connects.empty());
  // The last connection must carry the value of kEventMask, as the host logs it.
  EXPECT_NE(connects.back().find("mask 0x3004B610"), std::string::npos) << connects.back();
}

TEST_F(PartOffCmdTest, WithoutAnEngineTheRowsTakeTheirDefaults) {
  // Hides the engine registered in SetUp behind a factory that yields null, until the test ends.
  // Creating the engine then fails while its name is still known.
  com::ObjectFactory::ScopedRegistration none(kEngineProgId, "{00000000-0000-0000-0000-0000000000F0}",
                                              [] { return std::shared_ptr<com::Object>(); });
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // The default stands as it is, although it lies outside the bar's 0 to 100: the start does not
  // clamp the entry.
  EXPECT_DOUBLE_EQ(CutEntry(), -5.0);
  const Variant speed = Props().Item(camprops::SpeedName())->Value();
  EXPECT_EQ(speed.Type(), com::VarType::I2);
  EXPECT_EQ(Props().Count(), 12);
  // Finish without an engine makes nothing and ends the command.
  host_.DoubleClick(Point3{50, 60, 0});
  EXPECT_EQ(Operations(), 0);
  EXPECT_FALSE(Command().Running());
}

// The rows keep their values between runs, so a start in other units has to convert them rather
// than read them anew.
TEST_F(PartOffCmdTest, ALaterStartInOtherUnitsScalesTheLengthsAndTheHatch) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  const std::vector<std::string> lengths = {camprops::ZPartOffName(), camprops::StartPointXName(),
                                            camprops::StartPointZName(), camprops::DepthPassName()};
  std::vector<double> metric;
  for (const auto& name : lengths) metric.push_back(Props().Item(name)->Value().ToDouble());
  // The units are changed between two runs, because the command takes them up at its start. The
  // ASSERT in here leaves only the lambda, not the test.
  const auto restartIn = [&](int16_t units) {
    Menu(kCancelItem);
    d_->Properties().Set("$LUNITSYS", Variant(units));
    ASSERT_TRUE(host_.Run(kPartOffPath));
  };
  restartIn(1);
  EXPECT_DOUBLE_EQ(Command().HatchScale(), kInchHatchScale);
  EXPECT_EQ(Props().Item("CAM_UnitsSystem")->Value().ToI4(), 1);
  // A length of 50.8 in the metric run must read 2 in the inch run.
  for (size_t i = 0; i < lengths.size(); ++i)
    EXPECT_NEAR(Props().Item(lengths[i])->Value().ToDouble(), metric[i] / 25.4, 1e-12) << lengths[i];
  restartIn(2);
  EXPECT_DOUBLE_EQ(Command().HatchScale(), kMetricHatchScale);
  // Back in metric the values have been converted twice, so the slack is wider than after one
  // conversion.
  for (size_t i = 0; i < lengths.size(); ++i)
    EXPECT_NEAR(Props().Item(lengths[i])->Value().ToDouble(), metric[i], 1e-9) << lengths[i];
}

TEST_F(PartOffCmdTest, TheCutLineFollowsThePointerWithinTheOutline) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // The entry's value before any move, to tell a move that writes the entry from one that does
  // not.
  const double held = CutEntry();
  MoveTo(20);
  auto line = Command().CutLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetProperty("PenColor").ToI4(), lathecmd::kRed);
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->X(), 20);
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->Y(), 0);
  EXPECT_DOUBLE_EQ(line->Vertices().Item(1)->Y(), 25);
  // The first move leaves the entry alone.
  EXPECT_DOUBLE_EQ(CutEntry(), held);
  struct MoveCase {
    double x, line;
  };
  // Beyond the bar the line stops one tolerance inside its ends: 120 becomes 100 - 0.0001 =
  // 99.9999 and -10 becomes 0.0001. The last case, 64.25, lies inside and is taken as it is.
  for (const MoveCase c : {MoveCase{30, 30}, MoveCase{120, 99.9999}, MoveCase{-10, 0.0001}, MoveCase{64.25, 64.25}}) {
    SCOPED_TRACE(c.x);
    MoveTo(c.x);
    // The same graphic is moved along; a new one for each move would fail here.
    EXPECT_EQ(Command().CutLine(), line);
    EXPECT_NEAR(line->Vertices().Item(0)->X(), c.line, 1e-9);
    EXPECT_NEAR(line->Vertices().Item(1)->X(), c.line, 1e-9);
    EXPECT_NEAR(CutEntry(), c.line, 1e-9);
    EXPECT_NEAR(Command().HeldPosition(), c.line, 1e-9);
  }
}

TEST_F(PartOffCmdTest, TheRoadCutsChoosesTheRightSideAndFinishesThere) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // The first move makes the line and the second starts writing the entry. The click then comes at
  // a third position, so a cut taken from the last move, 25, would be noticed.
  MoveTo(20);
  MoveTo(25);
  ClickAt(30);
  EXPECT_EQ(Command().Step(), PickStep::Side);
  EXPECT_EQ(host_.StatusLine(),
            "Define side of Part off: the finished piece, which keeps the line as its face");
  // The entry takes the click's position, where the pieces were cut.
  EXPECT_DOUBLE_EQ(CutEntry(), 30);
  EXPECT_DOUBLE_EQ(Command().CutLine()->Vertices().Item(0)->X(), 30);
  auto left = Command().LeftSide(), right = Command().RightSide();
  ASSERT_TRUE(left && right);
  // The left side is shown first, so a second click without a move in between would choose it.
  EXPECT_TRUE(left->Visible());
  EXPECT_FALSE(right->Visible());
  // The bar's left part is one piece, so the side holds a single hatched graphic.
  ASSERT_EQ(left->Graphics().Count(), 1);
  auto hatch = left->Graphics().Item(0);
  EXPECT_EQ(hatch->GetProperty("BrushStyle").ToString(), kHatchStyle);
  EXPECT_DOUBLE_EQ(hatch->GetProperty("BrushScale").ToDouble(), kMetricHatchScale);
  EXPECT_EQ(hatch->GetProperty("BrushColor").ToI4(), lathecmd::kBlankPenColor);
  // Over the right piece its side shows; off the part nothing changes.
  MoveTo(60);
  EXPECT_TRUE(right->Visible());
  EXPECT_FALSE(left->Visible());
  MoveTo(60, 50);
  EXPECT_TRUE(right->Visible());
  // This click is above the bar and over neither piece; it confirms the side that is showing, here
  // the right one.
  ClickAt(60, 50);
  EXPECT_EQ(Command().Step(), PickStep::Parameters);
  EXPECT_EQ(host_.StatusLine(), "Define Operation parameters or Finish");
  const auto menu = MenuNow();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->items[1].enabled);
  Props().Item(camprops::DepthPassName())->SetValue(Variant(5.0));
  const std::string before = host::testing::Snapshot(*d_);
  ASSERT_TRUE(Menu(kFinishItem));
  EXPECT_FALSE(Command().Running());
  ASSERT_EQ(Operations(), 1) << testing::PrintToString(host_.Entries("box"));
  // The new operation is left selected in the job store, which is how the test finds it.
  auto op = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op);
  // The piece right of the line keeps it as its face: the 3 mm blade cuts left of it.
  EXPECT_DOUBLE_EQ(op->GetPropertyByName("CAM_ZPartOff").ToDouble(), 30 - 3);
  EXPECT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), "Right");
  EXPECT_EQ(op->GetPropertyByName("ToolNumber").ToI4(), kCutTool);
  EXPECT_EQ(d_->UndoName(), "CAM PartOff");
  const auto palette = host_.Entries("palette");
  // The palette has to be told of the new operation by its id, with 0 as the second value.
  EXPECT_TRUE(Logged(palette, "OnAddBlockSet(" + std::to_string(op->ID()) + ", 0)"));
  EXPECT_TRUE(Logged(palette, "OnChange(32, " + Id() + ")"));
  // None of the command's graphics is left; Undo takes the operation away.
  EXPECT_FALSE(left->InDrawing());
  EXPECT_FALSE(Command().CutLine());
  // A single Undo has to remove the operation, which shows that Finish made its changes in one
  // undo step.
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Operations(), 0);
  (void)before;
}

// The recording engine derives from the real one and notes the keys it is given, so the order is
// checked while an operation is still made.
TEST_F(PartOffCmdTest, FinishHandsTheEngineItsParametersInOrder) {
  using Recording = lathecmd::testing::RecordingCycleEngine<partoff::LathePartOff>;
  const auto engine = Recording::Register(kEngineProgId);
  ASSERT_TRUE(host_.Run(kPartOffPath));
  MoveTo(20);
  MoveTo(25);
  // The first click cuts and the next one, on the line itself, confirms the side.
  ClickAt(30);
  ClickAt(30);
  ASSERT_TRUE(Menu(kFinishItem));
  // The order is part of the check: the cut and start positions come first, then tool, speeds and
  // feeds, and the direction last.
  EXPECT_EQ(Recording::Keys(),
            (std::vector<std::string>{"CAM_ZPartOff", "CAM_TurningStartPointX", "CAM_TurningStartPointZ",
                                      "CAM_TurningDepthOnPass", "ToolNumber", "Speed", "Feed", "CAM_SpeedFactor",
                                      "CAM_FeedFactor", "CAM_TurningDirection"}));
  EXPECT_EQ(Operations(), 1);
}

// With one pixel worth 0.0001 units, a single pixel decides between the last accepted place and
// the first refused one.
struct ClickCase {
  const char* name;
  double centre;  // the world X at the view's centre pixel
  int32_t pixels;  // the click's pixels right of the centre, at 0.0001 units per pixel
  bool accepted;
};

class PartOffClickTest : public PartOffCmdTest, public ::testing::WithParamInterface<ClickCase> {};

// A move beyond the outline is clamped, but a click there is refused: the step, the sides and the
// entry stay as they were.
TEST_P(PartOffClickTest, OnlyClicksWithinTheOutlinePlaceTheCut) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  const double held = CutEntry();
  // The fine view is set after the start, so the command must convert the click with the view as
  // it is then.
  host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, 0.0001, {GetParam().centre, 10, 0});
  bool cancel = false;
  // Calls the handler directly with pixels, so the exact pixel counts and the Cancel flag can be
  // read back.
  Command().MouseDown(d_, d_->ActiveView(), nullptr, host::kButtonLeft, 0,
                      lathecmd::testing::kViewWidth / 2 + GetParam().pixels, lathecmd::testing::kViewHeight / 2,
                      cancel);
  // A left click is claimed from the host even when its position is refused.
  EXPECT_TRUE(cancel);
  EXPECT_EQ(Command().Step(), GetParam().accepted ? PickStep::Side : PickStep::CutLine);
  EXPECT_EQ(Command().LeftSide() != nullptr, GetParam().accepted);
  if (GetParam().accepted) {
    // The accepted cases click on the centre pixel itself, so the expected position is simply the
    // centre.
    EXPECT_NEAR(CutEntry(), GetParam().centre, 1e-12);
  } else {
    EXPECT_DOUBLE_EQ(CutEntry(), held);
  }
}

// One pixel right of 99.9999 is 100 and one pixel left of 0.0001 is 0: the outline's own ends are
// already outside the range for clicks.
INSTANTIATE_TEST_SUITE_P(Positions, PartOffClickTest,
                         ::testing::Values(ClickCase{"Inside", 30, 0, true},
                                           ClickCase{"TheLastPlaceInside", 99.9999, 0, true},
                                           ClickCase{"JustBeyond", 99.9999, 1, false},
                                           ClickCase{"TheFirstPlaceInside", 0.0001, 0, true},
                                           ClickCase{"JustBefore", 0.0001, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartOffCmdTest, OtherButtonsLeaveCancelAsItCame) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  for (const int16_t button : {host::kButtonRight, host::kButtonMiddle})
    for (const bool given : {false, true}) {
      bool cancel = given;
      Command().MouseDown(d_, d_->ActiveView(), nullptr, button, 0, 100, 100, cancel);
      EXPECT_EQ(cancel, given);
    }
  EXPECT_EQ(Command().Step(), PickStep::CutLine);
}

TEST_F(PartOffCmdTest, ATypedPositionIsClampedWrittenBackAndMovesTheCut) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // Before any move only the held position changes.
  // The host asks the command Cancel(false) after each committed edit.
  ASSERT_TRUE(host_.EditProperty(camprops::ZPartOffName(), "40"));
  EXPECT_DOUBLE_EQ(Command().HeldPosition(), 40);
  EXPECT_EQ(Command().Step(), PickStep::CutLine);
  MoveTo(20);
  MoveTo(20);
  ClickAt(30);
  ClickAt(30);
  ASSERT_EQ(Command().Step(), PickStep::Parameters);
  // Typing a position after the side was confirmed moves the line and takes the step back to Side,
  // because the chosen piece belonged to the old cut.
  ASSERT_TRUE(host_.EditProperty(camprops::ZPartOffName(), "120"));
  EXPECT_DOUBLE_EQ(CutEntry(), 99.9999);
  EXPECT_DOUBLE_EQ(Command().CutLine()->Vertices().Item(0)->X(), 99.9999);
  EXPECT_EQ(Command().Step(), PickStep::Side);
  EXPECT_EQ(host_.StatusLine(),
            "Define side of Part off: the finished piece, which keeps the line as its face");
  // The next move rebuilds the sides at the held position.
  MoveTo(50);
  ASSERT_TRUE(Command().LeftSide());
  // A copy, since boxing writes into the contour and the command's pieces are handed out as const.
  geometry::Contour piece = Command().Pieces().left.Cont[0];
  geometry::ContourBoundingBox(piece);
  EXPECT_NEAR(piece.xMax, 99.9999, 1e-6);
  ASSERT_TRUE(host_.EditProperty(camprops::ZPartOffName(), "-3"));
  EXPECT_DOUBLE_EQ(CutEntry(), 0.0001);
  // A position within the tolerance of the held one moves nothing.
  host_.ClearLog();
  // 0.00015 is 0.00005 away from the held 0.0001, less than the tolerance, so neither the line nor
  // the prompt changes.
  ASSERT_TRUE(host_.EditProperty(camprops::ZPartOffName(), "0.00015"));
  EXPECT_DOUBLE_EQ(Command().CutLine()->Vertices().Item(0)->X(), 0.0001);
  EXPECT_TRUE(host_.Entries("prompt").empty());
}

TEST_F(PartOffCmdTest, ATextOrAnInfiniteNumberIsNotTakenOver) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  MoveTo(20);
  MoveTo(25);
  const double held = Command().HeldPosition();
  // The host itself turns down a text in a number entry, so the command's own check has to be
  // reached another way.
  EXPECT_FALSE(host_.EditProperty(camprops::ZPartOffName(), "abc"));
  for (const Variant& typed : {Variant("abc"), Variant(std::numeric_limits<double>::infinity())}) {
    // Sets the value past the host's edit check, then asks Cancel by hand as a committed edit
    // would.
    Props().Item(camprops::ZPartOffName())->SetValue(typed);
    CancelAsked();
    EXPECT_DOUBLE_EQ(Command().HeldPosition(), held);
    EXPECT_DOUBLE_EQ(Command().CutLine()->Vertices().Item(0)->X(), 25);
  }
  EXPECT_TRUE(host_.Entries("error").empty());
  // Finish names the entry it cannot use and keeps the picks (a double click beyond the
  // outline places no cut).
  host_.DoubleClick(Point3{140, 60, 0}, 0, true);
  // The entry still holds infinity here, so Finish fails on it and the box names the entry under
  // the general message.
  EXPECT_TRUE(Logged(host_.Entries("box"), "CAM PartOff: Can't perform operation. Please check parameters in the "
                                           "Inspector Bar\r\n" + camprops::ZPartOffName()))
      << testing::PrintToString(host_.Entries("box"));
  // A failed Finish leaves the command running, so the user can correct the entry and try again.
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Operations(), 0);
}

TEST_F(PartOffCmdTest, ADoubleClickPlacesTheCutAndFinishesOnTheLeft) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // One double click does the whole job: it places the cut at 40, confirms the left side, which is
  // shown by default, and finishes.
  host_.DoubleClick(Point3{40, 10, 0});
  EXPECT_FALSE(Command().Running());
  ASSERT_EQ(Operations(), 1) << testing::PrintToString(host_.Entries("box"));
  auto op = store_->GetSelectedBlockSet();
  // The piece left of the line keeps it: the blade, whose reference the engine puts one
  // width below the part-off Z, cuts right of it.
  EXPECT_DOUBLE_EQ(op->GetPropertyByName("CAM_ZPartOff").ToDouble(), 40 + 3);
  EXPECT_EQ(op->GetPropertyByName("CAM_TurningDirection").ToString(), "Left");
}

TEST_F(PartOffCmdTest, AToolOfAnotherKindIsRefusedAndAnEmptiedToolSetAtFinish) {
  // Position 1 holds a turning tool, so the start is refused with a message made of the two tool
  // texts around its name.
  toolSet_->SelectToolByPosition(1);
  host_.Run(kPartOffPath);
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Logged(host_.Entries("box"), "CAM PartOff: Current Tool - \"Turning\" can't perform PartOff function"));
  toolSet_->SelectToolByPosition(kCutTool);
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // The tool was there at the start, so only a second check at Finish can notice that it is gone.
  // That check leaves the command running.
  toolSet_->Clear();
  host_.DoubleClick(Point3{50, 60, 0});
  EXPECT_TRUE(Logged(host_.Entries("box"), "CAM PartOff: No tool is selected in the job's tool set."));
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Operations(), 0);
}

TEST_F(PartOffCmdTest, ABlankWithoutSegmentsDrawsNoCutLineAndIgnoresClicks) {
  // A single point makes a contour with no segments. The job is built anew, so the drawing, the
  // view and the tool selection from SetUp have to be set again.
  BuildJob({{0, 0}}, false);
  host_.AdoptDrawing(d_);
  host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                {lathecmd::testing::kViewCentreX, 0, 0});
  toolSet_->SelectToolByPosition(kCutTool);
  ASSERT_TRUE(host_.Run(kPartOffPath));
  const double held = CutEntry();
  MoveTo(20);
  MoveTo(30);
  ClickAt(30);
  // Without an outline there is no range to clamp to and nothing to cut, so moves and clicks leave
  // no trace.
  EXPECT_FALSE(Command().CutLine());
  EXPECT_EQ(Command().Step(), PickStep::CutLine);
  EXPECT_DOUBLE_EQ(CutEntry(), held);
}

// Every way out gives the drawing back as it was before the run.
class PartOffWayOutTest : public PartOffCmdTest, public ::testing::WithParamInterface<int> {};

TEST_P(PartOffWayOutTest, LeavesTheDrawingAsItWasAtEveryStep) {
  // Taken before the run, so preview graphics left behind at any step show up as a difference.
  const std::string before = host::testing::Snapshot(*d_);
  ASSERT_TRUE(host_.Run(kPartOffPath));
  // The parameter holds two choices: its remainder by 3 is the step reached, and values below 3
  // leave by Escape, the others by the menu. 4, for example, cancels while the side is being
  // chosen.
  const int step = GetParam() % 3;
  if (step >= 1) {
    MoveTo(20);
    MoveTo(25);
    ClickAt(30);
  }
  // The pointer is over the right piece at 60, and the click takes the command to the parameters.
  if (step == 2) ClickAt(60);
  if (GetParam() < 3) {
    host_.Escape();
  } else {
    Menu(kCancelItem);
  }
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_TRUE(host_.Entries("box").empty()) << testing::PrintToString(host_.Entries("box"));
}

INSTANTIATE_TEST_SUITE_P(EscapeOrCancel, PartOffWayOutTest, ::testing::Range(0, 6));

// The drawing closed at each step of the picking.
class PartOffClosedDrawingTest : public PartOffCmdTest, public ::testing::WithParamInterface<int> {};

TEST_P(PartOffClosedDrawingTest, EndsTheCommandWithoutAnError) {
  ASSERT_TRUE(host_.Run(kPartOffPath));
  MoveTo(20);
  MoveTo(25);
  // Each click at 30 moves one step on: none stays at the cut line, one leads to the side and two
  // to the parameters.
  for (int step = 0; step < GetParam(); ++step) ClickAt(30);
  // The number of clicks equals the step's value because PickStep counts from 0 in picking order.
  EXPECT_EQ(static_cast<int>(Command().Step()), GetParam());
  EXPECT_TRUE(host_.CloseDrawing(d_));
  EXPECT_FALSE(Command().Running());
  // The command's graphics go away with the drawing, so its clean-up must cope with that without
  // raising an error.
  EXPECT_TRUE(host_.Entries("error").empty()) << testing::PrintToString(host_.Entries("error"));
}

// The upper end is left out, so the steps run 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Steps, PartOffClosedDrawingTest, ::testing::Range(0, 3));

}  // namespace
}  // namespace partoffcmd
