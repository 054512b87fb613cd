// The lathe threading command under the scripted driver on the lathe command job (the bar
// (0, 0)-(100, 25), T3 "Threading" selected): its start and rows, the road from the top
// edge to Finish, the refusals, typed positions, One Step Back and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "HostBuilders.h"
#include "LatheCommandFixture.h"
#include "LatheThread.h"
#include "LatheThreadCmd.h"
#include "PendingNoticeSite.h"
#include "RecordingCycleEngine.h"
#include "RecordingSetup.h"
#include "ScriptedHost.h"

namespace lathethreadcmd {
namespace {

using com::Variant;
using host::Point3;

// The tool's key in the host as well as its menu path, ampersands included. It has to match text
// 106 exactly, or Run and Tool() look for another name.
inline constexpr const char* kThreadPath = "&CAM|&Functions|Lathe T&hreading";
// Serves both as the position selected in the tool set and as the number expected in the
// ToolNumber row.
inline constexpr int32_t kThreadingTool = 3;
// A point of the top edge, and one off the part.
inline constexpr Point3 kOnTopEdge{50, 25, 0};
// At Y 60 this lies 35 above the bar's top edge, far from every line of the outline.
inline constexpr Point3 kOffThePart{50, 60, 0};
// The bar ends at 100, so the start is 5 off the stock while the end is over it.
inline constexpr double kThreadStart = 105, kThreadEnd = 70;

bool Seen(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Each test gets its own host with the command registered and the threading tool selected. The
// host is declared after the setup registration, so it is destroyed first, while that registration
// is still held.
class LatheThreadCmdTest : public lathecmd::testing::LatheCommandTest {
 protected:
  // The base goes first, because the drawing and the tool set used below are inherited from it.
  // The engine and the command are registered with their factories before the host is asked for
  // the command by its kProgId.
  void SetUp() override {
    LatheCommandTest::SetUp();
    setup_ = cmdkit::testing::RecordingSetup::Register();
    lathethread::RegisterNcLatheThreading(com::ObjectFactory::Instance());
    RegisterNcLatheThreadCmd();
    host_.RecordPaletteEvents();
    host_.AdoptDrawing(d_);
    host_.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                  {lathecmd::testing::kViewCentreX, 0, 0});
    host_.Register(kProgId);
    toolSet_->SelectToolByPosition(kThreadingTool);
  }

  // Dereferences the result of the search, so it may be used only once SetUp has registered the
  // command.
  host::Tool& Tool() { return *host_.App().Tools().Find(kThreadPath); }
  // The cast to a reference throws if the tool holds a command of another type, so a wrong
  // registration ends the test instead of going on with a bad pointer.
  WFLatheThreadTool& Command() { return dynamic_cast<WFLatheThreadTool&>(*Tool().Command()); }
  host::ToolProperties& Props() { return Tool().Properties(); }
  Variant EntryValue(const std::string& name) { return Props().Item(name)->Value(); }
  // The choice needs an open menu, so nothing is chosen when the right click brings none up. The
  // result is true only if both steps succeed.
  bool Menu(int32_t item) { return host_.RightClick(kOffThePart).has_value() && host_.ChooseLocalMenu(item); }
  // Counts the finished operations in the drawing. The tests use it to tell a thread that was made
  // from a refused one, whatever the message boxes say.
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  void MoveTo(double x, double y) { host_.Move(Point3{x, y, 0}, 0, true); }
  // Clicks at the same point off the part each time. What gets picked is therefore decided by the
  // MoveTo before it, and a test that leaves out the move picks the earlier position again.
  void Click() { host_.Click(kOffThePart, host::kButtonLeft, 0, true); }
  // Enter pressed and released where the focus is (the property display unless told), with
  // the keyboard hook of the setup object on the command.
  void Enter(host::WindowHandle focus = 0) {
    // Installed on every call, so a test can press Enter at any moment of the run without
    // preparing the hook itself.
    host_.App().Windows().InstallKeyHook(Tool().Command(), Tool().ID());
    // A handle of 0 stands for the property display. A test passes the view's handle to show that
    // Enter is left alone there.
    const host::WindowHandle at = focus ? focus : host_.Host().PropertyDisplayWindow();
    host_.Key(kEnterKey, true, at);
    host_.Key(kEnterKey, false, at);
  }
  // The top edge picked, the start at 105 and the end at 70.
  void PickTheRoad() {
    // Needs a running command at its first step; afterwards the command waits at Parameters. The Y
    // of 10 in the later moves does not matter, since only the position along the spindle is taken
    // from them.
    MoveTo(kOnTopEdge.x, kOnTopEdge.y);
    Click();
    MoveTo(105, 10);
    Click();
    MoveTo(70, 10);
    Click();
  }

  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
  host::testing::ScriptedHost host_;
};

TEST_F(LatheThreadCmdTest, RegistrationAndAnEndedSecondRun) {
  Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kThreadPath);
  EXPECT_EQ(captions.At(0, 0).ToString(), "Lathe T&hreading");
  EXPECT_EQ(captions.At(0, 1).ToString(), "CAM Functions");
  EXPECT_EQ(captions.At(0, 2).ToI4(), kMenuOrder);
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Lathe Threading function");
  EXPECT_EQ(prompts.At(1, 0).ToString(), " 1059");
  EXPECT_EQ(Command().Description(), kDescription);
  ASSERT_TRUE(host_.Run(kThreadPath));
  EXPECT_TRUE(Command().Running());
  // Running the tool again while its command is active ends the command instead of starting it
  // afresh, so only the Running state is checked here.
  host_.Run(kThreadPath);
  EXPECT_FALSE(Command().Running());
}

TEST_F(LatheThreadCmdTest, StartOrientsTheOutlineAndFillsTheRows) {
  lathecmd::testing::PendingNoticeSite site(Tool());
  ASSERT_TRUE(host_.Run(kThreadPath));
  // The panel's notice comes after the engine's 23 rows, before the units and the rest.
  EXPECT_EQ(site.Counts(), std::vector<int32_t>{23});
  EXPECT_EQ(geometry::ContourOrientation(Command().WorkContour()), 1);
  EXPECT_EQ(host_.StatusLine(), "Define line segment of the contour for threading");
  // The engine's 23 rows take the indices 0 to 22, and the command adds four of its own, from the
  // units at 23 to the work offset at 26.
  EXPECT_EQ(Props().Count(), 27);
  EXPECT_EQ(Props().Item(26)->Name(), "CAM_OperationWorkCoordOffset");
  EXPECT_EQ(Props().Item(23)->Name(), "CAM_UnitsSystem");
  EXPECT_EQ(Props().Item(23)->Tag(), -289);
  EXPECT_EQ(EntryValue("ToolNumber").ToI4(), kThreadingTool);
  auto line = Command().ThreadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetProperty("PenColor").ToI4(), lathecmd::kRed);
  EXPECT_DOUBLE_EQ(line->GetProperty("PenWidth").ToDouble(), kThreadLineWidth);
  // A raised pen at the second vertex is how the highlight is hidden: the line object exists from
  // the start but shows nothing until a suitable edge is under the cursor.
  EXPECT_FALSE(line->Vertices().Item(1)->PenDown());
  auto menu = host_.RightClick(kOffThePart);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 4u);
  // Nothing is picked yet, so the two middle items are disabled and only the first and the last
  // can be chosen.
  const std::vector<bool> enabledNow = {true, false, false, true};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(menu->items[i].enabled, enabledNow[i]) << i;
  host_.ChooseLocalMenu(-1);
}

// A threading tool with a pitch of its own proposes that pitch (a millimetre pitch, or
// threads per inch for an inch tool, in the job's units), the depth of a 60 degree thread
// of that pitch and a first pass of a quarter of it; one without keeps the engine's.
TEST_F(LatheThreadCmdTest, TheToolsPitchGivesThePitchDepthAndFirstPass) {
  // The case without a pitch has to stay first. The loop never takes CAM_ToolPitch off the tool
  // again, so a pitch set by an earlier case would still be there. For 16 threads per inch in a
  // millimetre job the pitch is 25.4 / 16 = 1.5875, the depth 0.6134 * 1.5875 = 0.9738 and the
  // first pass a quarter of that, 0.2434.
  struct Case {
    const char* measure;
    double toolPitch;  // 0: the tool has none
    int32_t jobUnits;  // 1 inch, 2 millimetres
    double pitch, depth, firstPass;
  } cases[] = {
      {"mm", 0, 2, 2.5, 1.25, 1.25},
      {"mm", 1.5, 2, 1.5, 0.6134 * 1.5, 0.6134 * 1.5 / 4},
      {"in", 16, 2, 25.4 / 16, 0.6134 * 25.4 / 16, 0.6134 * 25.4 / 16 / 4},
      {"in", 16, 1, 1.0 / 16, 0.6134 / 16, 0.6134 / 16 / 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.measure) + " " + std::to_string(c.toolPitch) + " job " + std::to_string(c.jobUnits));
    // The units and the tool's properties are set before Run, because the rows are read right
    // after the start.
    d_->Properties().Set("$LUNITSYS", Variant(static_cast<int16_t>(c.jobUnits)));
    auto tool = toolSet_->GetToolByPosition(kThreadingTool);
    tool->SetPropByName("Measure", Variant(c.measure));
    if (c.toolPitch > 0) tool->SetPropByName("CAM_ToolPitch", Variant(c.toolPitch));
    ASSERT_TRUE(host_.Run(kThreadPath));
    EXPECT_NEAR(EntryValue("CAM_LatheThreadPitch").ToDouble(), c.pitch, 1e-9);
    EXPECT_NEAR(EntryValue("CAM_LatheThreadDepth").ToDouble(), c.depth, 1e-9);
    EXPECT_NEAR(EntryValue("CAM_LatheDepthFirstPass").ToDouble(), c.firstPass, 1e-9);
    // Ends this run so that the next case starts a new one; Run on an active command would only
    // end it.
    host_.Escape();
  }
}

TEST_F(LatheThreadCmdTest, WithoutAnEngineTheRowsTakeTheirDefaults) {
  // For the length of this test the engine's identifier yields a null object, so the command has
  // to fill its rows without an engine.
  com::ObjectFactory::ScopedRegistration none(kEngineProgId, "{00000000-0000-0000-0000-0000000000A1}",
                                              [] { return std::shared_ptr<com::Object>(); });
  ASSERT_TRUE(host_.Run(kThreadPath));
  EXPECT_EQ(EntryValue("CAM_LatheThreadPassDepth").ToString(), "0.05:");
  EXPECT_EQ(EntryValue("CAM_LatheThreadCycle").ToString(), "G76");
  EXPECT_FALSE(Seen(host_.Entries("palette"), "OnChange(64, " + std::to_string(Tool().ID()) + ")"));
}

TEST_F(LatheThreadCmdTest, TheRoadFromTheTopEdgeToAThread) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  auto line = Command().ThreadLine();
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  ASSERT_TRUE(line->Vertices().Item(1)->PenDown());
  // Vertex 0 is the end with the larger X and vertex 1 the other, the same order as in ThreadEnds.
  // The later checks of the start and the end rely on it.
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->X(), 100);
  EXPECT_DOUBLE_EQ(line->Vertices().Item(1)->X(), 0);
  // Off the outline the highlight goes.
  MoveTo(kOffThePart.x, kOffThePart.y);
  EXPECT_FALSE(line->Vertices().Item(1)->PenDown());
  // The highlight was just lost, so the edge must be under the cursor again before the click can
  // pick it.
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  Click();
  EXPECT_EQ(Command().Step(), ThreadStep::Start);
  EXPECT_EQ(host_.StatusLine(), "Define the Start Z position for the thread");
  MoveTo(105, 10);
  // The row follows the cursor before the click and holds text with four decimals. After Finish
  // the same row is read as a number.
  EXPECT_EQ(EntryValue(camprops::StartPosZName()).ToString(), "105.0000");
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->X(), 105);
  ASSERT_TRUE(Command().StartMark());
  EXPECT_DOUBLE_EQ(Command().StartMark()->Vertices().Item(1)->X(), 105);
  // The cursor is at Y 10, yet the mark reaches 25: its height comes from the picked edge extended
  // to X 105, beyond the end of the bar.
  EXPECT_DOUBLE_EQ(Command().StartMark()->Vertices().Item(1)->Y(), 25);
  Click();
  MoveTo(70, 10);
  EXPECT_EQ(EntryValue(camprops::EndPosZName()).ToString(), "70.0000");
  ASSERT_TRUE(Command().EndMark());
  EXPECT_EQ(Command().EndMark()->GetProperty("PenColor").ToI4(), lathecmd::kGreen);
  Click();
  EXPECT_EQ(Command().Step(), ThreadStep::Parameters);
  EXPECT_EQ(host_.StatusLine(), "Finish or Cancel operation");
  ASSERT_TRUE(Menu(kFinishItem));
  // The start's X is a diameter: the edge has radius 25, so the row shows 50, the same as the
  // thread diameter. Both ends lie at radius 25, so the taper is 0.
  EXPECT_DOUBLE_EQ(EntryValue("StartPosX").ToDouble(), 50);
  EXPECT_DOUBLE_EQ(EntryValue(camprops::StartPosZName()).ToDouble(), 105);
  EXPECT_DOUBLE_EQ(EntryValue(camprops::EndPosZName()).ToDouble(), 70);
  EXPECT_DOUBLE_EQ(EntryValue("CAM_LatheThreadDiameter").ToDouble(), 50);
  EXPECT_DOUBLE_EQ(EntryValue("CAM_LatheThreadTaper").ToDouble(), 0);
  EXPECT_EQ(EntryValue("CAM_LatheThreadDirection").ToString(), "External");
  // On failure the host's message boxes are printed, as they carry the reason for a refusal.
  ASSERT_EQ(Operations(), 1) << testing::PrintToString(host_.Entries("box"));
  EXPECT_EQ(d_->UndoName(), "CAM Lathe Threading");
  auto op = store_->GetSelectedBlockSet();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetPropertyByName("ToolNumber").ToI4(), kThreadingTool);
  EXPECT_TRUE(Seen(host_.Entries("palette"), "OnAddBlockSet(" + std::to_string(op->ID()) + ", 0)"));
  // The reset: markers gone, the line collapsed after the rebuilt outline, step 0.
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Command().Step(), ThreadStep::Line);
  EXPECT_FALSE(Command().StartMark());
  EXPECT_FALSE(Command().EndMark());
  EXPECT_FALSE(line->Vertices().Item(1)->PenDown());
  auto outline = Command().WorkContourGraphic();
  ASSERT_TRUE(outline);
  // The outline is rebuilt after Finish, and the highlight has to come after it in the drawing's
  // order.
  EXPECT_GT(line->Index(), outline->Index());
}

TEST_F(LatheThreadCmdTest, FinishHandsTheEngineItsParametersInOrder) {
  using Recording = lathecmd::testing::RecordingCycleEngine<lathethread::LatheThread>;
  // Registered before Run, so that the command gets the recording engine. The returned value is
  // kept to the end of the test to hold the registration.
  const auto engine = Recording::Register(kEngineProgId);
  ASSERT_TRUE(host_.Run(kThreadPath));
  PickTheRoad();
  ASSERT_TRUE(Menu(kFinishItem));
  const std::vector<std::string> expected = {
      "ToolNumber", "Speed", "Feed", "CAM_SpeedFactor", "CAM_FeedFactor", "CAM_TurningStartPointX",
      "CAM_TurningStartPointZ", "StartPosX", "StartPosZ", "EndPosZ", "CAM_LatheThreadDiameter",
      "CAM_LatheThreadPitch", "CAM_LatheThreadDepth", "CAM_LatheDepthFirstPass", "CAM_LatheThreadPassCount",
      "CAM_LatheThreadPassDepth", "CAM_LatheThreadTaper", "CAM_LatheThreadStartNumber", "CAM_LatheThreadInfeed",
      "CAM_LatheThreadPullOut", "CAM_LatheThreadCycle", "CAM_LatheThreadHand", "CAM_LatheThreadDirection",
      "CAM_LatheThreadSpindleRotation"};
  // Compares the whole list, so a parameter that is added, left out or moved fails the test.
  // Anyone who changes the order in the command has to change the list above with it.
  EXPECT_EQ(Recording::Keys(), expected);
  EXPECT_EQ(Operations(), 1);
}

TEST_F(LatheThreadCmdTest, AnEntryThatIsNoNumberOrAnEmptiedToolSetMakesNothing) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  PickTheRoad();
  // A value that is not a number is put straight into the row. Finish has to notice it before
  // anything is made, and the box names the row at fault on its second line.
  Props().Item("CAM_LatheThreadPitch")->SetValue(Variant(std::numeric_limits<double>::quiet_NaN()));
  ASSERT_TRUE(Menu(kFinishItem));
  EXPECT_TRUE(Seen(host_.Entries("box"), "CAM Lathe Threading: Can't perform operation. Please check parameters in "
                                         "the Inspector Bar\r\nCAM_LatheThreadPitch"))
      << testing::PrintToString(host_.Entries("box"));
  EXPECT_EQ(Operations(), 0);
  EXPECT_EQ(Command().Step(), ThreadStep::Parameters);  // the picks stay
  // The pitch is made good again, so the second refusal can come only from the emptied tool set.
  Props().Item("CAM_LatheThreadPitch")->SetValue(Variant(1.5));
  toolSet_->Clear();
  ASSERT_TRUE(Menu(kFinishItem));
  EXPECT_TRUE(Seen(host_.Entries("box"), "CAM Lathe Threading: No tool is selected in the job's tool set."));
  EXPECT_EQ(Operations(), 0);
  EXPECT_TRUE(host_.Entries("error").empty());
}

// One refused pair of positions along the top edge, given in the order in which they are clicked:
// first the start, then the end.
struct RefusalCase {
  const char* name;
  double start, end;
  const char* box;  // "" when the thread is made
};

class ThreadRefusalTest : public LatheThreadCmdTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ThreadRefusalTest, ARefusedThreadSaysWhyAndStartsAgain) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  Click();
  MoveTo(GetParam().start, 10);
  Click();
  MoveTo(GetParam().end, 10);
  Click();
  Menu(kFinishItem);
  const auto boxes = host_.Entries("box");
  ASSERT_FALSE(boxes.empty());
  // The title already ends with a full stop and the host's log adds a colon, hence the odd joint
  // between title and text.
  EXPECT_EQ(boxes.back(), std::string("NcLatheThreading function cannot be performed.: ") + GetParam().box);
  EXPECT_EQ(Operations(), 0);
  // A refusal by the geometry drops the picks and goes back to the first step, whereas a bad entry
  // in the rows leaves the command at Parameters with its picks.
  EXPECT_EQ(Command().Step(), ThreadStep::Line);
  EXPECT_FALSE(Command().StartMark());
}

// The start at 95 is within the bar's 0 to 100, so a probe just under the top edge finds stock.
// With 105 for both ends the length is 0, and that is refused before the stock is looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadRefusalTest,
    ::testing::Values(RefusalCase{"StartOnTheStock", 95, 70, "Threading operations can only be done if one end of "
                                                             "the operation is off the end of the stock surface. "
                                                             "This operation cannot be completed because both the "
                                                             "StartPosZ value and the EndPosZ value are on the "
                                                             "stock surface."},
                      RefusalCase{"NoLength", 105, 105, "The thread line is too short."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LatheThreadCmdTest, FinishWithNothingPickedDoesNothing) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  // Taken after Run, because the start already adds the command's own graphics to the drawing.
  // Only the effect of the double click is compared.
  const std::string before = host::testing::Snapshot(*d_);
  host_.DoubleClick(kOffThePart, 0, true);
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_TRUE(host_.Entries("box").empty());
}

TEST_F(LatheThreadCmdTest, TypedPositionsAreTakenOverWithEnter) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  Click();
  ASSERT_EQ(Command().Step(), ThreadStep::Start);
  // "nan" is no position: nothing moves and nothing raises.
  Props().Item(camprops::StartPosZName())->SetValue(Variant("nan"));
  // The step alone shows that the text was rejected: an accepted start would have moved the
  // command on.
  Enter();
  EXPECT_EQ(Command().Step(), ThreadStep::Start);
  // A comma is taken as the decimal sign, so this is 104.5. Both positions are typed before a
  // single Enter, which then goes from Start straight to Parameters.
  Props().Item(camprops::StartPosZName())->SetValue(Variant("104,5"));
  Props().Item(camprops::EndPosZName())->SetValue(Variant("60"));
  // With the view focused Enter is the view's.
  Enter(d_->ActiveView()->WindowHandle());
  EXPECT_EQ(Command().Step(), ThreadStep::Start);
  host_.ClearLog();
  Enter();
  EXPECT_EQ(Command().Step(), ThreadStep::Parameters);
  EXPECT_EQ(host_.StatusLine(), "Finish or Cancel operation");
  auto line = Command().ThreadLine();
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->X(), 104.5);
  EXPECT_DOUBLE_EQ(line->Vertices().Item(1)->X(), 60);
  ASSERT_TRUE(Command().EndMark());
  EXPECT_DOUBLE_EQ(Command().EndMark()->Vertices().Item(0)->X(), 60);
  // A start within 0.0001 of the last one moves nothing.
  Props().Item(camprops::StartPosZName())->SetValue(Variant("104.50005"));
  // The new text differs from 104.5 by 0.00005, half the limit, so the line stays exactly where it
  // was.
  Enter();
  EXPECT_DOUBLE_EQ(line->Vertices().Item(0)->X(), 104.5);
}

TEST_F(LatheThreadCmdTest, OneStepBackDropsTheMarkers) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  PickTheRoad();
  // The marks are held here because the command lets go of them when it steps back. Through these
  // pointers the test can still ask whether they have left the drawing.
  auto start = Command().StartMark(), end = Command().EndMark();
  ASSERT_TRUE(start && end);
  ASSERT_TRUE(Menu(kOneStepBackItem));
  // From Parameters the item leads back to the choice of the line, not just to the end position.
  EXPECT_EQ(Command().Step(), ThreadStep::Line);
  EXPECT_FALSE(start->InDrawing());
  EXPECT_FALSE(end->InDrawing());
  EXPECT_FALSE(Command().ThreadLine()->Vertices().Item(1)->PenDown());
}

TEST_F(LatheThreadCmdTest, AToolThatCannotThreadEndsTheCommandOnTheNextMove) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  // The tool changes while the command runs. Enter only brings the row up to date and leaves the
  // command running; the check that ends it comes with the next mouse move.
  toolSet_->SelectToolByPosition(5);
  Enter();
  EXPECT_EQ(EntryValue("ToolNumber").ToI4(), 5);
  EXPECT_TRUE(Command().Running());
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  EXPECT_TRUE(Seen(host_.Entries("box"), "CAM Lathe Threading: Current Tool - \"Cut\" can't perform Thread Lathe function"));
  EXPECT_FALSE(Command().Running());
}

// Every way out, at every step, gives the drawing back as it was, the mode word too.
class ThreadWayOutTest : public LatheThreadCmdTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThreadWayOutTest, LeavesTheDrawingAndTheModeWordAsTheyWere) {
  // Taken before Run, unlike in the test of an empty Finish, so everything the command adds at its
  // start has to be gone as well.
  const std::string before = host::testing::Snapshot(*d_);
  const int32_t mode = host_.App().AppMode();
  ASSERT_TRUE(host_.Run(kThreadPath));
  // The parameter holds two choices: the remainder by 4 is the number of clicks, and values from 4
  // up leave by the menu instead of Escape. So 6 means two clicks and then Cancel.
  const int steps = GetParam() % 4;
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  if (steps >= 1) Click();
  if (steps >= 2) {
    MoveTo(105, 10);
    Click();
  }
  if (steps >= 3) {
    MoveTo(70, 10);
    Click();
  }
  if (GetParam() < 4)
    host_.Escape();
  else
    Menu(kCancelItem);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host::testing::Snapshot(*d_), before);
  EXPECT_EQ(host_.App().AppMode(), mode);
  // Leaving is silent at every step; a box here would mean that a check ran on a thread nobody
  // asked to finish.
  EXPECT_TRUE(host_.Entries("box").empty()) << testing::PrintToString(host_.Entries("box"));
}

// The upper bound is not included: 0 to 7 give the four steps for each of the two ways out.
INSTANTIATE_TEST_SUITE_P(EscapeOrCancel, ThreadWayOutTest, ::testing::Range(0, 8));

// The drawing closed at each step of the picking.
class ThreadClosedDrawingTest : public LatheThreadCmdTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThreadClosedDrawingTest, EndsTheCommandWithoutAnError) {
  ASSERT_TRUE(host_.Run(kThreadPath));
  MoveTo(kOnTopEdge.x, kOnTopEdge.y);
  // Where to move after the first and the second click. The third click has no move after it, as
  // all the picks are then made.
  const double stops[] = {kThreadStart, kThreadEnd};
  for (int step = 0; step < GetParam(); ++step) {
    Click();
    if (step < 2) MoveTo(stops[step], 10);
  }
  // The parameter is compared with the step's own number, so this relies on the steps being
  // numbered from 0 in the order of picking.
  EXPECT_EQ(static_cast<int>(Command().Step()), GetParam());
  EXPECT_TRUE(host_.CloseDrawing(d_));
  EXPECT_FALSE(Command().Running());
  // The command must end by itself when its drawing goes, without raising an error from graphics
  // that went with it.
  EXPECT_TRUE(host_.Entries("error").empty()) << testing::PrintToString(host_.Entries("error"));
}

INSTANTIATE_TEST_SUITE_P(Steps, ThreadClosedDrawingTest, ::testing::Range(0, 4));

}  // namespace
}  // namespace lathethreadcmd
