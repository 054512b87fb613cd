// The chain command end to end under the scripted driver: its shell, the walk over
// touching lines, branch markers, constrained chains, the store and every way out.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ChainFixture.h"
#include "ImportedDrawing.h"
#include "JoinTies.h"
#include "RecordingTieServer.h"
#include "RecordingTool.h"

namespace chaincmd {
namespace {

using host::testing::Snapshot;

const std::string kStopPrompt = "Select New Direction or Finish";

TEST_F(ChainFixture, ToolInfoAndDescription) {
  com::Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(Command().GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), "&CAM|&Contours|&By Chain");
  EXPECT_EQ(captions.At(0).ToString(), "&By Chain");
  EXPECT_EQ(tips.At(0).ToString(), "Create CAM contour By Chain");
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Create CAM contour By Chain");
  EXPECT_EQ(prompts.At(0, 1).ToString(), " 1013");
  EXPECT_EQ(Command().Description(), "CAMContourByChain");
}

TEST_F(ChainFixture, RunOutsideModelSpaceOnlyTellsTheUser) {
  Line(0, 0, 1, 0);
  drawing->Properties().Set("TileMode", int16_t{0});
  // The host greys the entry out there; a call that comes anyway only tells the user.
  host.ClearLog();
  EXPECT_FALSE(Command().Run(host.App().Tools().Find(kByChainPath)));
  EXPECT_FALSE(Command().Running());
  EXPECT_FALSE(drawing->Layers().Item("CAMContours"));
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  const auto boxes = host.Entries("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Kelvor CAM works only in the Model space"), std::string::npos);
  EXPECT_NE(boxes[0].find("CAM Create contour by pick segments"), std::string::npos);
}

TEST_F(ChainFixture, RunStartsWithTheChainGraphicLayerMenuAndModeWord) {
  Line(0, 0, 1, 0);
  drawing->Layers().Add("camcontours");
  Start(false);
  ASSERT_TRUE(Command().Running());
  EXPECT_TRUE(drawing->Layers().Item("CAMContours"));
  const auto chain = Command().Preview().chainGraphic;
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->Name(), "Chain");
  EXPECT_EQ(chain->KindCode(), 11);
  EXPECT_EQ(Count("connect: ByChain mask 0x3004147F cookie 1") + Count("connect: CAMContourByChain mask 0x3004147F cookie 1"), 1);
  EXPECT_EQ(host.StatusLine(), "Click Point on the Contour");
  EXPECT_EQ(host.App().AppMode(), 256);
  EXPECT_EQ(Count("palette: OnChange(16, " + std::to_string(ToolId()) + ")"), 1);
  const auto menus = host.Entries("menu");
  ASSERT_FALSE(menus.empty());
  EXPECT_NE(menus.back().find("One Step Back|One Step Back|off"), std::string::npos);
  EXPECT_NE(menus.back().find("Finish|Finish|off"), std::string::npos);
  EXPECT_NE(menus.back().find("Cancel|Cancel|on"), std::string::npos);
}

TEST_F(ChainFixture, RunTwiceEndsAndAThirdRunMakesANewChain) {
  Line(0, 0, 1, 0);
  Start();
  const auto first = Command().Preview().chainGraphic;
  ASSERT_TRUE(host.Run(kByChainPath));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_FALSE(first->InDrawing());
  ASSERT_TRUE(host.Run(kByChainPath));
  ASSERT_TRUE(Command().Preview().chainGraphic);
  EXPECT_NE(Command().Preview().chainGraphic, first);
  host.ClearLog();
  Command().EndCommand();
  const auto lines = host.Lines();
  Command().EndCommand();
  EXPECT_EQ(host.Lines(), lines);  // the second end logs nothing
}

// Two lines end to start and a third forming a T at the second's end.
class TJunction : public ChainFixture {
 protected:
  void SetUp() override {
    ChainFixture::SetUp();
    l1 = Line(0, 0, 1, 0);
    l2 = Line(1, 0, 2, 0);
    l3 = Line(2, -0.5, 2, 0.5);
  }
  host::GraphicPtr l1, l2, l3;
};

TEST_F(TJunction, WalksOnByItselfAndStopsAtTheBranch) {
  Start();
  Click(0.5, 0);
  EXPECT_EQ(host.StatusLine(), "Click Directional Point");
  Click(0.8, 0.2);
  EXPECT_EQ(Command().State().pickState, PickState::Marker);
  const auto chain = Command().Preview().chainGraphic;
  ASSERT_EQ(chain->Graphics().Count(), 1);
  EXPECT_EQ(chain->Graphics().Item(0)->PenColor(), 65280);
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir-0"}));
  for (const auto& m : Command().Preview().markers)
    for (const auto& child : m->Graphics().Live()) EXPECT_EQ(child->PenColor(), 16711680);
  EXPECT_EQ(host.StatusLine(), kStopPrompt);
  const auto menus = host.Entries("menu");
  EXPECT_NE(menus.back().find("One Step Back|One Step Back|on"), std::string::npos);
  EXPECT_NE(menus.back().find("Finish|Finish|on"), std::string::npos);
  // The stored piece is the two lines from the first's start to the T.
  const Contour& piece = Command().State().chainPieces.Cont.at(0);
  EXPECT_NEAR(piece.Segm[0].xyBeg[0], 0, 1e-9);
  EXPECT_NEAR(LastSegment(piece).xyEnd[0], 2, 1e-9);
}

TEST_F(TJunction, ChoosingADirectionStoresOneRedContourAndEnds) {
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  Click(2, 0.3);  // on the marker Dir0, upwards along the third line
  EXPECT_FALSE(Command().Running());
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  const auto& g = stored[0];
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  EXPECT_EQ(g->PenColor(), 255);
  EXPECT_DOUBLE_EQ(g->PenWidth(), 0.02);
  ASSERT_EQ(g->Vertices().Count(), 3);  // the collinear lines merged
  EXPECT_NEAR(g->Vertices().Point(1).x, 2, 1e-9);
  EXPECT_NEAR(g->Vertices().Point(2).y, 0.5, 1e-9);
  EXPECT_EQ(drawing->UndoName(), "CAM Chain");
  EXPECT_EQ(Count("palette: OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
  EXPECT_FALSE(drawing->Graphics().Find("Chain"));
  for (const auto& live : drawing->Graphics().Live()) EXPECT_NE(live->Name().rfind("Dir", 0), 0u);
  // Undo takes back exactly the contour.
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

TEST_F(TJunction, FinishStoresOnlyTheFinishedPieces) {
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  ASSERT_TRUE(Menu("Finish"));
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0]->Vertices().Count(), 2);
  EXPECT_NEAR(stored[0]->Vertices().Point(1).x, 2, 1e-9);
}

TEST_F(TJunction, OneStepBackTwiceReturnsToTheStart) {
  Line(2, 0.5, 3, 0.5);  // a second branch point at the third line's end... with a cross
  Line(2.5, 0, 2.5, 1);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  Click(2, 0.3);  // up the third line, on to (3, 0.5) until the cross at x 2.5
  ASSERT_TRUE(Command().Running());
  ASSERT_EQ(Command().Preview().chainGraphic->Graphics().Count(), 2);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Command().Preview().chainGraphic->Graphics().Count(), 1);
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir-0"}));
  EXPECT_EQ(host.StatusLine(), kStopPrompt);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Command().Preview().chainGraphic->Graphics().Count(), 0);
  EXPECT_TRUE(MarkerNames().empty());
  EXPECT_EQ(Command().State().pickState, PickState::Point);
  EXPECT_EQ(host.StatusLine(), "Click Point on the Contour or Cancel");
}

TEST_F(ChainFixture, ClosedRectangleOfFourLinesIsStoredWithoutMarkers) {
  Line(0, 0, 1, 0);
  Line(1, 0, 1, 1);
  Line(1, 1, 0, 1);
  Line(0, 1, 0, 0);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  EXPECT_FALSE(Command().Running());
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->Vertices().Count(), 5);
  EXPECT_TRUE(stored[0]->Closed());
  EXPECT_EQ(host.StatusLine().find(kStopPrompt), std::string::npos);
}

TEST_F(ChainFixture, BadFirstClicksChangeNothing) {
  Line(0, 0, 1, 0);
  auto thick = Line(0, 1, 1, 1);
  host::testing::SetThickness(thick, 0.5);
  auto excluded = Line(0, 2, 1, 2);
  excluded->SetExcluded(true);
  auto joined = Line(0, -1, 1, -1);
  joined->SetProperty("IDsJoinContour", "1 ");
  Start();
  for (double y : {0.5, 1.0, 2.0, -1.0}) {
    SCOPED_TRACE(y);
    Click(0.5, y);
    EXPECT_EQ(Command().State().pickState, PickState::Point);
    EXPECT_EQ(host.StatusLine(), "Click Point on the Contour");
  }
  bool cancel = true;
  Command().MouseDown(drawing, drawing->ActiveView(), nullptr, 2, 0, 450, 300, cancel);
  EXPECT_EQ(Command().State().pickState, PickState::Point);
}

// Three lines whose ends are bound coincident at one point: bound by hand, or read from a
// user's DXF file with "Auto Add Constraints" on, which binds every pair of touching ends.
class Constrained : public ChainFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ChainFixture::SetUp();
    if (GetParam()) {
      drawing = host::testing::ImportedMillimetreDrawing(
          host, host::testing::LinesDxf({{0, 0, 1, 0}, {1, 0, 2, 1}, {1, 0, 2, -1}}));
      a = host::testing::GraphicFromTo(*drawing, 0, 0, 1, 0);
      b = host::testing::GraphicFromTo(*drawing, 1, 0, 2, 1);
      c = host::testing::GraphicFromTo(*drawing, 1, 0, 2, -1);
      ASSERT_TRUE(a && b && c);
      ASSERT_EQ(drawing->Constraints().Count(), 3);
      return;
    }
    a = Line(0, 0, 1, 0);
    b = Line(1, 0, 2, 1);
    c = Line(1, 0, 2, -1);
    host::testing::Coincide(*drawing, a, 1, b, 0);
    host::testing::Coincide(*drawing, a, 1, c, 0);
  }
  host::GraphicPtr a, b, c;
  std::unique_ptr<host::testing::RecordingTieServer> ties =
      std::make_unique<host::testing::RecordingTieServer>(cmdkit::kJoinTieProgId);
};

TEST_P(Constrained, StopShowsOneMarkerPerLineAndStoresAJoinedContour) {
  Start();
  Click(0.5, 0);
  EXPECT_TRUE(Command().State().constrainedMode);
  Click(0.8, 0);
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir1"}));
  Click(1.2, 0.2);  // Dir0 runs along b
  EXPECT_FALSE(Command().Running());
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  const std::string ids = std::to_string(a->ID()) + " " + std::to_string(b->ID()) + " ";
  EXPECT_EQ(cmdkit::JoinIdsText(*stored[0]), ids);
  std::vector<int32_t> subjects;
  for (const auto& call : ties->Calls())
    if (call.method == "AddTie") {
      subjects.push_back(call.subject);
      EXPECT_EQ(call.subordinate, stored[0]->ID());
    }
  EXPECT_EQ(subjects, (std::vector<int32_t>{a->ID(), b->ID()}));
  EXPECT_EQ(drawing->UndoName(), "CAM Chain");
  ASSERT_TRUE(drawing->Undo());
  EXPECT_TRUE(Contours().empty());
}

TEST_P(Constrained, LinesTouchingWithoutAConstraintAreNoCandidates) {
  Line(1, 0, 1, 1);  // touches the chain end, bound to nothing
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir1"}));
}

TEST_P(Constrained, AMissingTieServerTakesTheContourBackWithOneMessage) {
  ties.reset();  // no server answers under the join tie's ProgID
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  Click(1.2, 0.2);
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Contours().empty());
  EXPECT_EQ(host.Entries("box").size(), 1u);
  EXPECT_EQ(Snapshot(*drawing), before);
}

INSTANTIATE_TEST_SUITE_P(ByChain, Constrained, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ImportedFromDxf" : "BoundByHand"; });

// A rounded rectangle of four lines and four arcs read from a user's DXF file, its touching
// ends bound: one pick and the direction walk it whole, with no branch to stop at, and the
// contour stored names the eight pieces as its sources.
TEST_F(ChainFixture, AClosedChainOfBoundLinesAndArcsIsWalkedWholeByItself) {
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n" +
                          host::testing::RoundedRectangleDxfEntities(0, 0, 2, 1, 0.2) +
                          "0\nENDSEC\n0\nEOF\n";
  drawing = host::testing::ImportedMillimetreDrawing(host, dxf);
  ASSERT_EQ(drawing->Constraints().Count(), 8);
  host::testing::RecordingTieServer ties(cmdkit::kJoinTieProgId);
  Start();
  Click(1, 0);
  EXPECT_TRUE(Command().State().constrainedMode);
  Click(1.3, 0);
  EXPECT_TRUE(MarkerNames().empty());
  EXPECT_FALSE(Command().Running()) << host.StatusLine();
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0]->Closed());
  EXPECT_EQ(cmdkit::ReadJoinIds(*stored[0]).size(), 8u);
}

// A line whose end is bound to a circle's point: the circle continues the chain there,
// begun and ended at that point (a host circle has its centre and that point, no third
// vertex).
TEST_F(ChainFixture, AConstrainedCircleContinuesAtItsPoint) {
  const auto line = Line(-10, 0, 0, 0);
  const auto circle = drawing->Graphics().AddCircle(10, 0, 0, 0, 0, 0);
  host::testing::Coincide(*drawing, line, 1, circle, 1);
  Start();
  Click(-5, 0);
  EXPECT_TRUE(Command().State().constrainedMode);
  Click(-2, 0);
  ASSERT_TRUE(Command().Running());
  // Round it either way from its point.
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir-0", "Dir0"}));
  Click(0.01, 0.3);  // on the shaft of the marker running up round it
  // The circle is walked whole, from its point round to it.
  const auto& pieces = Command().State().chainPieces;
  ASSERT_EQ(pieces.NumCont, 2);
  const Contour& round = pieces.Cont[1];
  ASSERT_GT(round.NumSegm, 0);
  double length = 0;
  for (int32_t i = 0; i < round.NumSegm; ++i) length += PathLength(round.Segm[i]);
  EXPECT_NEAR(length, 2 * geometry::kPi * 10, 1e-6);
  EXPECT_NEAR(round.Segm[0].xyBeg[0], 0, 1e-9);
  EXPECT_NEAR(round.Segm[0].xyBeg[1], 0, 1e-9);
  EXPECT_NEAR(LastSegment(round).xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(LastSegment(round).xyEnd[1], 0, 1e-9);
}

// Every way out leaves the drawing as it was, with one OnChange(32).
TEST_F(TJunction, EveryWayOutLeavesTheDrawingAsItWas) {
  host::testing::RecordingToolConfig otherConfig = host::testing::OneCommand("&CAM|&Other", "&Other", "Other", "1");
  otherConfig.description = "Other";
  host.Register(std::make_shared<host::testing::RecordingTool>(otherConfig), "Other");
  auto second = host.NewDrawing();
  host.ActivateDrawing(drawing);
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const Way ways[] = {
      {"Cancel", [&] { ASSERT_TRUE(Menu("Cancel")); }},
      {"Escape", [&] { host.Escape(); }},
      {"DrawingDeactivate", [&] { host.ActivateDrawing(second); host.ActivateDrawing(drawing); }},
      {"another tool", [&] { host.Run("&CAM|&Other"); host.Escape(); }},
  };
  const std::function<void()> steps[] = {
      [] {}, [&] { Click(0.5, 0); }, [&] { Click(0.5, 0); Click(0.8, 0); }};
  for (int state = 0; state < 3; ++state)
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + " in state " + std::to_string(state));
      Start();
      steps[state]();
      way.leave();
      EXPECT_FALSE(Command().Running());
      const std::string layerless = Snapshot(*drawing);
      EXPECT_TRUE(Contours().empty());
      EXPECT_EQ(Count("palette: OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
      EXPECT_EQ(host.App().AppMode(), 1);
      EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
      EXPECT_EQ(layerless, before);
    }
}

TEST_F(TJunction, ClosingTheDrawingMidChainWritesNothingElsewhere) {
  auto second = host.NewDrawing();
  second->Properties().Set("PaperLinearUnitName3", "mm");
  host.ActivateDrawing(drawing);
  const std::string secondBefore = Snapshot(*second);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  ASSERT_EQ(Command().State().pickState, PickState::Marker);
  ASSERT_TRUE(host.CloseDrawing(drawing));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(Snapshot(*second), secondBefore);
  EXPECT_EQ(Count("palette: OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
}

TEST_F(TJunction, AThrowingWalkerEndsTheActivation) {
  Start();
  Click(0.5, 0);
  Command().SetWalkObserver([] { throw std::runtime_error("walker failed"); });
  Click(0.8, 0);
  EXPECT_FALSE(Command().Running());
  EXPECT_FALSE(drawing->Graphics().Find("Chain"));
  EXPECT_EQ(Snapshot(*drawing), before);
}

}  // namespace
}  // namespace chaincmd
