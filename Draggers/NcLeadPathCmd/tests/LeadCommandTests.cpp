// The lead command under the scripted driver: the start, the pick with its form, the side
// click and the stored contour, the pick refusals, the local menu (One Step Back, the style
// page, Finish, Cancel) and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CommandDrawing.h"
#include "HostBuilders.h"
#include "InOutPath.h"
#include "InitializeContour.h"
#include "KitJob.h"
#include "LeadForm.h"
#include "LeadPreview.h"
#include "LeadTexts.h"
#include "RecordingTieServer.h"
#include "ScriptedHost.h"

namespace leadcmd {
namespace {

// The menu path doubles as the tool's key: the tests run the command and find its tool by this
// string, which must equal text 117.
constexpr const char* kPath = "&CAM|&Contours|&Add Lead In/Lead Out";
// Sine and cosine of 45 degrees: how far a lead of length 1 reaches along and across the contour.
constexpr double kHalfRoot2 = 0.70710678118654757;

// Gives each test a new scripted host with a millimetre drawing and one contour from (0, 0) to
// (10, 0). Tests queue a form answer, click on the contour, click a side, and then read the
// drawing, the status line or the log. ForgetLeadForm runs before and after each test, so what it
// clears cannot pass from one test to the next.
class LeadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetLeadForm();
    RegisterNcLeadPathCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    host.SetView(800, 600, 0.01, {5, 0, 0});
    contour = CamContour({{0, 0}, {10, 0}});
    host.Register(kProgId);
    // Cleared last, so that the log entries a test counts come from its own actions and not from
    // this setup.
    host.ClearLog();
  }
  void TearDown() override { ForgetLeadForm(); }

  // Builds a polyline with the name and layer of a CAM contour, ready to be picked. The list needs
  // at least one point, as the first is read without a check.
  host::GraphicPtr CamContour(const std::vector<std::pair<double, double>>& points) {
    host::testing::PolylineBuilder b(drawing->Graphics());
    b.MoveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) b.LineTo(points[i].first, points[i].second);
    auto g = b.Graphic();
    g->SetName("CAMContour");
    drawing->Layers().Add(kContourLayer);
    g->SetLayer(kContourLayer);
    return g;
  }

  // Needs the tool to be registered already. The cast is to a reference, so a command of another
  // type throws instead of giving null.
  InOutPath& Command() { return dynamic_cast<InOutPath&>(*host.App().Tools().Find(kPath)->Command()); }
  std::string Snapshot() { return host::testing::Snapshot(*drawing); }
  // Queues the answer for the next form, so it must be called before the click or menu choice that
  // opens one. Values are strings, as typed into the boxes, with the angle in degrees.
  void AnswerLine(const char* length = "1", const char* angle = "45", const char* mirror = "0") {
    host.Messages().QueueFormAnswer(ui::IDOK, {{kStyleGroup, kLineOption}, {kLengthBox, length},
                                               {kAngleBox, angle}, {kMirrorCheck, mirror}});
  }
  void AnswerArc(const char* radius, const char* distance, const char* mirror = "0") {
    host.Messages().QueueFormAnswer(ui::IDOK, {{kStyleGroup, kArcOption}, {kRadiusBox, radius},
                                               {kDistanceBox, distance}, {kMirrorCheck, mirror}});
  }
  // The graphic of that ID read back as its vertices.
  std::vector<host::Point3> Points(int32_t id) {
    auto g = drawing->GraphicByID(id);
    std::vector<host::Point3> out;
    for (int32_t i = 0; g && i < g->Vertices().Count(); ++i) out.push_back(g->Vertices().Point(i));
    return out;
  }
  // Reads a stored graphic with the command's own reading options, so that arcs come back as
  // segments with centre and sense instead of raw vertices. The ID must exist, whereas Points
  // gives an empty list for an unknown one.
  geometry::Contour ReadBack(int32_t id) {
    geometry::Contour c;
    geometry::InitializeContour(geometry::InitializeOptions::ForLeadPathCmd())
        .RunInitialize(*drawing->GraphicByID(id), c, 0, 0);
    return c;
  }
  // Opens the local menu away from every contour and chooses the entry.
  bool Choose(int32_t index) {
    // The tests' contours lie between y = -3 and 3, so y = -20 is clear of them.
    host.RightClick({5, -20, 0});
    return host.ChooseLocalMenu(index);
  }
  std::vector<std::string> Prompts() { return host.Entries("prompt"); }
  std::vector<std::string> Modes() { return host.Entries("mode"); }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr contour;
};

// The size check leaves only this helper when it fails, which keeps the loop from reading past the
// shorter list; the calling test goes on.
void ExpectPoints(const std::vector<host::Point3>& got, const std::vector<host::Point3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
  }
}

TEST_F(LeadFixture, RegistrationAnswersTheMenuEntry) {
  com::Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), kPath);
  EXPECT_EQ(captions.At(0).ToString(), "&Add Lead In/Lead Out");
  EXPECT_EQ(tips.At(0).ToString(), "Add Lead In/Lead Out to CAM contour");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Add Lead In/Lead Out to CAM contour");
  EXPECT_EQ(Command().Description(), "CAMSideIn/OutPath");
  EXPECT_EQ(Command().GetLMPicture()->resource, 1003);
}

// Follows one addition from start to storage. For direction 0, length 1, 45 degrees and the left
// side, the lead-in starts at (-0.707, 0.707) and the lead-out ends at (10.707, 0.707). The
// graphic is looked up again by its old ID after the side click, because that ID must still lead
// to the contour.
TEST_F(LeadFixture, MainRoadStoresTheLineLeadsUnderTheOldId) {
  const int32_t id = contour->ID();
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(host.StatusLine(), "Select Contour");
  AnswerLine();
  host.Click({5, 0, 0});
  EXPECT_EQ(contour->PenColor(), kLightMagenta);
  // The end markers appear with the pick itself, while the lead preview needs a cursor position
  // and is checked after the move.
  ASSERT_TRUE(Command().StartMarker());
  ASSERT_TRUE(Command().EndMarker());
  EXPECT_EQ(host.StatusLine(), "Click Side Point for In/Out Lead");
  host.Move({5, 2, 0});
  ASSERT_TRUE(Command().LeadInPreview());
  host.Click({5, 2, 0});
  ExpectPoints(Points(id), {{-kHalfRoot2, kHalfRoot2, 0}, {0, 0, 0}, {10, 0, 0}, {10 + kHalfRoot2, kHalfRoot2, 0}});
  auto g = drawing->GraphicByID(id);
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  // The stored contour is red, so the magenta that marked it as picked has not been stored with
  // it.
  EXPECT_EQ(g->PenColor(), 255);
  EXPECT_DOUBLE_EQ(g->PenWidth(), 0.02);
  EXPECT_EQ(g->Name(), "CAMContour");
  EXPECT_EQ(g->Layer(), "CAMContours");
  EXPECT_EQ(drawing->UndoName(), "Contour Add In/Out Lead");
  EXPECT_EQ(host.StatusLine(), "Select Next Contour or Finish/Cancel from Local Menu");
  EXPECT_FALSE(Command().LeadInPreview());
  const auto forms = host.Messages().Forms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].caption, "In/Out Lead Style");
  const auto modes = Modes();
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].rfind("set 256", 0), 0u) << modes[0];
  EXPECT_EQ(modes[1].rfind("set 1", 0), 0u) << modes[1];
}

// The click decides the side, not the last move: no move, or a move to the other side.
TEST_F(LeadFixture, TheClickDecidesTheLeadsWhateverTheLastMove) {
  const int32_t id = contour->ID();
  const std::vector<host::Point3> left{{-kHalfRoot2, kHalfRoot2, 0}, {0, 0, 0}, {10, 0, 0}, {10 + kHalfRoot2, kHalfRoot2, 0}};
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({5, 0, 0});
  host.Click({5, 2, 0});
  ExpectPoints(Points(id), left);
  // Undo brings back the plain contour under the same ID while the command is still running, so it
  // can be picked again.
  drawing->Undo();
  AnswerLine();
  host.Click({5, 0, 0});
  host.Move({5, -2, 0});
  host.Click({5, 2, 0});
  ExpectPoints(Points(id), left);
}

TEST_F(LeadFixture, AClickOnTheTangentIsIgnoredAndTheSideIsStillAwaited) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({5, 0, 0});
  const std::string picked = Snapshot();
  // The picked point is (5, 0) with direction 0, so (8, 0) is at distance 0 from the tangent and
  // shows no side.
  host.Click({8, 0, 0});
  EXPECT_TRUE(Command().SideAwaited());
  EXPECT_EQ(Command().Additions(), 0u);
  EXPECT_EQ(host.StatusLine(), "Click Side Point for In/Out Lead");
  EXPECT_EQ(Snapshot(), picked);
}

// With radius 0.5, distance 1 and the left side, the lead-in runs from (-0.5, 1) down to (-0.5,
// 0.5), then round the centre (0, 0.5) to the contour's start.
TEST_F(LeadFixture, ArcLeadsOnTheLeftAndMirrored) {
  const int32_t id = contour->ID();
  ASSERT_TRUE(host.Run(kPath));
  AnswerArc("0.5", "1");
  host.Click({5, 0, 0});
  host.Click({5, 2, 0});
  geometry::Contour c = ReadBack(id);
  // At least three segments are needed before the first two and the last are read by index.
  ASSERT_GE(c.NumSegm, 3);
  EXPECT_TRUE(c.Segm[0].IsLine());
  EXPECT_NEAR(c.Segm[0].xyBeg[0], -0.5, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], 1, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyEnd[1], 0.5, 1e-9);
  ASSERT_TRUE(c.Segm[1].IsArc());
  // From (-0.5, 0.5) to (0, 0) round (0, 0.5) is a quarter turn from 180 to 270 degrees, hence
  // counter-clockwise.
  EXPECT_EQ(c.Segm[1].Rot, 1);
  EXPECT_NEAR(c.Segm[1].xyCent[0], 0, 1e-9);
  EXPECT_NEAR(c.Segm[1].xyCent[1], 0.5, 1e-9);
  EXPECT_NEAR(c.Segm[1].xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(c.Segm[1].xyEnd[1], 0, 1e-9);
  EXPECT_GT(c.Segm[c.NumSegm - 1].xyEnd[1], 0);

  drawing->Undo();
  AnswerArc("0.5", "1", "1");
  host.Click({5, 0, 0});
  host.Click({5, 2, 0});
  c = ReadBack(id);
  // Mirroring moves only the lead-out: its free end goes from y = 1 to y = -1, while the lead-in
  // still starts at y = 1.
  EXPECT_NEAR(c.Segm[c.NumSegm - 1].xyEnd[1], -1, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], 1, 1e-9);
}

TEST_F(LeadFixture, CollinearLeadsJoinTheContour) {
  const int32_t id = contour->ID();
  ASSERT_TRUE(host.Run(kPath));
  // At 0 degrees the sideways part is zero, so the leads run from (-1, 0) and to (11, 0) in the
  // contour's own direction. The three lines become one, with two vertices left.
  AnswerLine("1", "0");
  host.Click({5, 0, 0});
  host.Click({5, 2, 0});
  ExpectPoints(Points(id), {{-1, 0, 0}, {11, 0, 0}});
}

TEST_F(LeadFixture, ACircleGetsBothLeadsAndTwoHalves) {
  auto circle = host::testing::AddCircle(drawing->Graphics(), 30, 0, 2);
  const int32_t id = circle->ID();
  // The view is centred on the circle, as the fixture's view is centred on x = 5.
  host.SetView(800, 600, 0.01, {30, 0, 0});
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({32, 0, 0});
  // The tangent at (32, 0) is vertical, so a point 1 to the right of it shows a side.
  host.Click({33, 0, 0});
  const geometry::Contour c = ReadBack(id);
  ASSERT_EQ(c.NumSegm, 4);
  EXPECT_TRUE(c.Segm[0].IsLine());
  EXPECT_TRUE(c.Segm[1].IsArc());
  EXPECT_TRUE(c.Segm[2].IsArc());
  EXPECT_TRUE(c.Segm[3].IsLine());
  EXPECT_NEAR(std::hypot(c.Segm[1].xyEnd[0] - 30, c.Segm[1].xyEnd[1]), 2, 1e-9);
  // The x values at the two ends of the first arc add up to twice the centre's 30. Together with
  // the radius check, this shows that the arc ends opposite its start.
  EXPECT_NEAR(c.Segm[1].xyEnd[0] + c.Segm[1].xyBeg[0], 60, 1e-9);
}

// One reason for refusing a pick. The spoil step is a plain function pointer, so its lambda cannot
// capture anything and gets all it needs as arguments or from free functions. The name becomes
// part of the test's name and must hold no spaces.
struct Refusal {
  const char* name;
  void (*spoil)(host::Drawing& d, const host::GraphicPtr& g);
};

class LeadRefusals : public LeadFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LeadRefusals, APickOnAGraphicThatMayNotTakeLeadsBeepsAndChangesNothing) {
  GetParam().spoil(*drawing, contour);
  ASSERT_TRUE(host.Run(kPath));
  // Taken after Run, so that the comparison covers the pick alone.
  const std::string before = Snapshot();
  // An answer is waiting although no form may open: the empty form list then shows that the
  // refusal comes before the form.
  AnswerLine();
  host.Click({5, 0, 0});
  EXPECT_EQ(host.Messages().Beeps().size(), 1u);
  EXPECT_TRUE(host.Messages().Forms().empty());
  EXPECT_FALSE(Command().SideAwaited());
  EXPECT_EQ(Snapshot(), before);
}

// Made at the first call and kept for the rest of the program, because the capture-free lambda
// below has no other place to hold it.
host::testing::RecordingTieServer& OperationTies() {
  static host::testing::RecordingTieServer server("LeadTest.OperationTie");
  return server;
}

// In the first case the contour is moved up to y = 50, so the click at (5, 0) meets no graphic at
// all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LeadRefusals,
    ::testing::Values(
        Refusal{"Nothing", [](host::Drawing&, const host::GraphicPtr& g) { g->Move(0, 50, 0); }},
        Refusal{"TiedToAnOperation",
                [](host::Drawing& d, const host::GraphicPtr& g) {
                  // Called for its effect: the server must exist before a tie is added under its
                  // name.
                  OperationTies();
                  auto op = d.Graphics().Add("CAM.Operation");
                  d.TieSets().Add("LeadTest.OperationTie", op, g);
                }},
        Refusal{"JoinedContour",
                [](host::Drawing&, const host::GraphicPtr& g) { g->SetProperty("IDsJoinContour", com::Variant("4,5")); }},
        Refusal{"Constrained",
                [](host::Drawing& d, const host::GraphicPtr& g) {
                  // The second line starts at the contour's end, (10, 0), so the two vertices
                  // already coincide when the constraint is set.
                  auto other = host::testing::AddLine(d.Graphics(), {10, 0}, {10, 5});
                  host::testing::Coincide(d, g, 1, other, 0);
                }},
        Refusal{"Text",
                [](host::Drawing& d, const host::GraphicPtr& g) {
                  // The contour goes first, so that the text is what remains near (5, 0).
                  g->Delete();
                  host::testing::AddText(d.Graphics(), "I", 4.5, -0.5, 1);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancelled form must drop the pick completely: colour, markers and the awaited side. The
// command itself stays ready for another contour.
TEST_F(LeadFixture, CancellingTheFormRestoresTheColourAndWaitsForAContour) {
  const int32_t color = contour->PenColor();
  ASSERT_TRUE(host.Run(kPath));
  const std::string before = Snapshot();
  host.Messages().QueueFormAnswer(ui::IDCANCEL);
  host.Click({5, 0, 0});
  EXPECT_EQ(contour->PenColor(), color);
  EXPECT_FALSE(Command().SideAwaited());
  EXPECT_FALSE(Command().StartMarker());
  EXPECT_EQ(host.StatusLine(), "Select Contour");
  EXPECT_EQ(Snapshot(), before);
}

// Three contours given leads, then Cancel: the drawing is as it was.
TEST_F(LeadFixture, CancelTakesBackEveryAdditionOfTheRun) {
  auto second = CamContour({{0, 3}, {10, 3}});
  auto third = CamContour({{0, -3}, {10, -3}});
  const std::string before = Snapshot();
  ASSERT_TRUE(host.Run(kPath));
  for (double y : {0.0, 3.0, -3.0}) {
    AnswerLine();
    host.Click({5, y, 0});
    // One unit above each contour is its left side; the queued answer is used up by the pick
    // before it, so each round queues its own.
    host.Click({5, y + 1, 0});
  }
  EXPECT_EQ(Command().Additions(), 3u);
  ASSERT_TRUE(Choose(kCancelItem));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(Snapshot(), before);
  // Nothing is left to undo: the additions are taken back through the undo list, and the fixture's
  // own graphics never entered it.
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_EQ(second->ID(), drawing->GraphicByID(second->ID())->ID());
}

// An addition that later work lies over is not undone, nor is anything under it.
TEST_F(LeadFixture, CancelStopsAtAnAdditionThatIsNoLongerLast) {
  auto second = CamContour({{0, 3}, {10, 3}});
  ASSERT_TRUE(host.Run(kPath));
  for (double y : {0.0, 3.0}) {
    AnswerLine();
    host.Click({5, y, 0});
    host.Click({5, y + 1, 0});
  }
  {
    // This record changes the second contour after its leads were added, so the newest undo step
    // is no longer one of the command's.
    auto r = drawing->StartUndoRecord("Other work");
    auto now = drawing->GraphicByID(second->ID());
    r->AddGraphic(now, host::UndoAction::Modified);
    now->SetPenColor(3);
    r->Close();
  }
  ASSERT_TRUE(Choose(kCancelItem));
  EXPECT_EQ(drawing->UndoName(), "Other work");
  const auto boxes = host.Messages().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Both additions are reported as staying, since the first lies beneath the second in the undo
  // list and cannot be reached either.
  EXPECT_NE(boxes[0].request.text.find("2 lead additions"), std::string::npos);
}

TEST_F(LeadFixture, FinishKeepsTheAdditionsAsTheirOwnUndoSteps) {
  auto second = CamContour({{0, 3}, {10, 3}});
  ASSERT_TRUE(host.Run(kPath));
  for (double y : {0.0, 3.0}) {
    AnswerLine();
    host.Click({5, y, 0});
    host.Click({5, y + 1, 0});
  }
  const std::string after = Snapshot();
  ASSERT_TRUE(Choose(kFinishItem));
  EXPECT_FALSE(Command().Running());
  EXPECT_FALSE(Command().StartMarker());
  // Two undos are needed for two contours: after the first one the same name is still on top, and
  // after the second the list is empty.
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(drawing->UndoName(), "Contour Add In/Out Lead");
  ASSERT_TRUE(drawing->Undo());
  EXPECT_FALSE(drawing->CanUndo());
}

TEST_F(LeadFixture, OneStepBackDropsThePickThenTheLastAddition) {
  auto second = CamContour({{0, 3}, {10, 3}});
  const int32_t secondColor = second->PenColor();
  const std::string start = Snapshot();
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({5, 0, 0});
  host.Click({5, 1, 0});
  // The second contour is only picked and previewed, so the run now holds one finished addition
  // and one open pick.
  AnswerLine();
  host.Click({5, 3, 0});
  host.Move({5, 4, 0});
  ASSERT_TRUE(Choose(kOneStepBack));
  EXPECT_FALSE(Command().SideAwaited());
  EXPECT_EQ(Command().Additions(), 1u);
  EXPECT_EQ(host.StatusLine(), "Select Contour");
  // The first contour keeps its two vertices plus the two free ends; the second still has just its
  // own two.
  EXPECT_EQ(Points(contour->ID()).size(), 4u);
  EXPECT_EQ(Points(second->ID()).size(), 2u);
  EXPECT_EQ(second->PenColor(), secondColor);
  EXPECT_FALSE(Command().StartMarker());
  EXPECT_FALSE(Command().LeadInPreview());
  // With no pick open, the same entry now takes back the stored addition.
  ASSERT_TRUE(Choose(kOneStepBack));
  EXPECT_EQ(Command().Additions(), 0u);
  host.Escape();
  // The snapshot dates from before Run, so whatever the command itself changed at its start must
  // be undone as well.
  EXPECT_EQ(Snapshot(), start);
}

TEST_F(LeadFixture, TheStylePageReplacesTheStyleAndDropsTheLeadPreviews) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({5, 0, 0});
  host.Move({5, 2, 0});
  ASSERT_TRUE(Command().LeadInPreview());
  // This answer is for the second showing of the form, opened from the menu while the side is
  // still awaited.
  AnswerArc("0.5", "1");
  ASSERT_TRUE(Choose(kShowStyle));
  EXPECT_EQ(Command().Style().kind, LeadKind::Arc);
  EXPECT_FALSE(Command().LeadInPreview());
  EXPECT_TRUE(Command().SideAwaited());
  host.Move({5, 2.5, 0});
  ASSERT_TRUE(Command().LeadInPreview());
  // An arc lead-in has five vertices: free end, start of the arc, centre, and the contour's start
  // twice. A line lead-in would have two.
  EXPECT_EQ(Command().LeadInPreview()->Vertices().Count(), 5);
}

// Escape and the host's cancel end the run with nothing of it left in the drawing.
TEST_F(LeadFixture, EscapeEndsTheRunAndLeavesNothingTemporary) {
  // Taken before Run and compared after Escape, so markers, previews and the picked colour all
  // have to be gone.
  const std::string before = Snapshot();
  ASSERT_TRUE(host.Run(kPath));
  AnswerLine();
  host.Click({5, 0, 0});
  host.Move({5, 2, 0});
  host.Escape();
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(Snapshot(), before);
}

// A second Run ends the first one: the paper unit and the mode word are given back.
TEST_F(LeadFixture, RunTwiceGivesBackThePaperUnitAndTheModeWord) {
  // A mode word set before the run, so that the test can check that this very value comes back.
  host.App().SetAppMode(5);
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "in");
  // The second Run also returns true, but it ends the running command and does not start another;
  // the third Run below starts afresh.
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(host.App().AppMode(), 5);
  ASSERT_TRUE(host.Run(kPath));
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "in");
  host.Escape();
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
}

// The job store reads the drawing of the process's application: the job is built there
// and the scripted host adopts the drawing.
TEST(LeadStatus, TheEntryIsDisabledForALatheControlOnly) {
  // Kind 0 must leave the entry enabled and kind 1 must disable it.
  for (int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    d->Properties().Set("TileMode", int16_t{1});
    cmdkit::testing::BuildKitJob(*d, {.controlKind = kind, .lines = 1});
    host::testing::ScriptedHost host;
    host.AdoptDrawing(d);
    RegisterNcLeadPathCmd();
    host.Register(kProgId);
    auto tool = host.App().Tools().Find(kPath);
    // Both flags start as the opposite of what is expected, so the test fails if UpdateToolStatus
    // leaves either one unwritten.
    bool enabled = kind == 1, checked = true;
    dynamic_cast<InOutPath&>(*tool->Command()).UpdateToolStatus(tool, enabled, checked);
    EXPECT_EQ(enabled, kind == 0);
    EXPECT_FALSE(checked);
    // The application instance is shared by both rounds, so each closes its drawing before the
    // next one builds its job.
    app->CloseDrawing(d);
  }
}

}  // namespace
}  // namespace leadcmd
