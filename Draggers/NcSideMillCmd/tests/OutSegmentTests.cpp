// The out segment of the side milling command: three clicks on the external contour (start,
// direction, end) make a yellow "OutBorder" of the stretch between them, collected and tied
// to the contour; One Step Back and every way out take back what the run made of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AreaExpectations.h"
#include "ObjectFactory.h"
#include "RecordingTieServer.h"
#include "SideJob.h"
#include "SideTie.h"

namespace sidemillcmd::testing {
namespace {

using com::Variant;
using host::Point3;

// The rectangle (0, 0), (10, 0), (10, 5), (0, 5), counter-clockwise, and a click on it.
inline constexpr Point3 kOnOutRectangle{0, 2.5, 0};

// Starts the command on a rectangle and picks it as the external contour, so that a test begins
// where the first click of an out segment is due. The tie server is a member declared after the
// driver, so it is in place before the constructor body runs the command and goes away before the
// driver does.
struct OutRun {
  SideDriver run;
  host::testing::RecordingTieServer ties{kSideTieProgId};
  host::GraphicPtr rectangle;

  explicit OutRun(double w = 10, double h = 5) {
    rectangle = host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, w, h);
    EXPECT_TRUE(run.host.Run(kPath));
    // The point (0, 2.5) lies on the left edge for the 10 by 5 rectangle and also for the 60 by 40
    // one, since both have their left edge on x = 0 and are higher than 2.5.
    run.host.Click(kOnOutRectangle);
    // Taken after the pick, so that whatever the pick itself added to the drawing is not counted
    // as a marker.
    before = Count();
  }
  std::string Prompt() const { return run.host.StatusLine(); }
  // The out borders in the drawing.
  std::vector<host::GraphicPtr> Borders() const {
    std::vector<host::GraphicPtr> out;
    for (const auto& g : run.drawing->Graphics().Live())
      if (g->Name() == "OutBorder") out.push_back(g);
    return out;
  }
  // The out segment's markers in the drawing (its points and its arrow): the points and
  // plain graphics added since the external contour was picked.
  int Markers() const { return Count() - before; }
  int Count() const {
    int n = 0;
    // The conditional binds more loosely than ||, so this adds 1 when either type name matches. A
    // finished border must be of neither type, as the tests expect no markers while one is in the
    // drawing.
    for (const auto& g : run.drawing->Graphics().Live())
      n += g->TypeName() == "WFW30POINT" || g->TypeName() == "GRAPHIC" ? 1 : 0;
    return n;
  }
  int before = 0;
  // Start, direction and end, in the order the command asks for them; it expects no half-entered
  // segment at the call.
  void Segment(Point3 s, Point3 d, Point3 e) {
    run.host.Click(s);
    run.host.Click(d);
    run.host.Click(e);
  }
};

// Compares the points in order, so the direction of the border counts too. The sizes are asserted
// before the loop indexes the expected points; a failed ASSERT leaves only this helper, and the
// calling test goes on.
void ExpectVertices(const host::GraphicPtr& g, const std::vector<std::pair<double, double>>& points) {
  ASSERT_TRUE(g);
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), points.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(v[i].x, points[i].first, 1e-9) << i;
    EXPECT_NEAR(v[i].y, points[i].second, 1e-9) << i;
  }
}

// Follows the step counter through 0, 1, 2 and back to 0, with one more marker after each of the
// first two clicks and none after the third.
TEST(SideMillOutSegment, ThreeClicksMakeAYellowBorderTiedToTheContour) {
  OutRun r;
  r.run.host.Click({4, 0, 0});
  EXPECT_NE(r.Prompt().find("Click the Directonal Point of Out segment"), std::string::npos);
  EXPECT_EQ(r.run.Command().OutPointStep(), 1);
  EXPECT_EQ(r.Markers(), 1);
  r.run.host.Click({10, 2, 0});
  EXPECT_EQ(r.Markers(), 2);
  EXPECT_NE(r.Prompt().find("Click the End Point of Out segment"), std::string::npos);
  EXPECT_EQ(r.run.Command().OutPointStep(), 2);
  r.run.host.Click({6, 5, 0});
  EXPECT_NE(r.Prompt().find("Click Internal contour or Start point of out segment"), std::string::npos);
  EXPECT_EQ(r.run.Command().OutPointStep(), 0);
  EXPECT_EQ(r.Markers(), 0) << "the markers are gone";
  const auto borders = r.Borders();
  ASSERT_EQ(borders.size(), 1u);
  const auto& b = borders.front();
  // Measured counter-clockwise from (0, 0), the start lies at 4, the direction point at 12 and the
  // end at 19. The stretch from 4 to 19 contains 12, so it is the one taken, with the corners at
  // 10 and 15.
  ExpectVertices(b, {{4, 0}, {10, 0}, {10, 5}, {6, 5}});
  // 65535 is 255 red plus 255 * 256 green, which is yellow.
  EXPECT_EQ(b->PenColor(), 65535);
  EXPECT_DOUBLE_EQ(b->PenWidth(), 0.02);
  EXPECT_EQ(r.run.Command().ContourCount(), 2);
  // The border counts as a contour, but only what the user picked is listed here, so the two
  // numbers differ.
  EXPECT_EQ(r.run.Command().PickedIds(), std::vector<int32_t>{r.rectangle->ID()});
  ASSERT_EQ(r.ties.Count("AddTie"), 1);
  // The subject is the external contour as the collection holds it, on the rectangle.
  const auto& call = r.ties.Calls().back();
  // Looked up by the recorded ID, because the subject is a graphic with its own name and the
  // rectangle's vertices.
  auto subject = r.run.drawing->GraphicByID(call.subject);
  ASSERT_TRUE(subject);
  EXPECT_EQ(subject->Name(), "ExternalSideContour");
  EXPECT_EQ(subject->Vertices().Data(), r.rectangle->Vertices().Data());
  EXPECT_EQ(call.subordinate, b->ID());
}

TEST(SideMillOutSegment, TheDirectionalPointChoosesTheSideAndEqualEndsMakeNothing) {
  {
    OutRun r;
    r.Segment({4, 0, 0}, {0, 2, 0}, {6, 5, 0});
    ASSERT_EQ(r.Borders().size(), 1u);
    // The direction point (0, 2) lies at 28 of 30 along the outline, outside the stretch from 4 to
    // 19. The border then takes the other way round, and still runs counter-clockwise: it begins
    // at the end click (6, 5) and finishes at the start click (4, 0).
    ExpectVertices(r.Borders().front(), {{6, 5}, {0, 5}, {0, 0}, {4, 0}});
  }
  {
    OutRun r;
    // Start and end coincide, so there is no stretch to make; the third click must still clear the
    // markers.
    r.Segment({4, 0, 0}, {10, 2, 0}, {4, 0, 0});
    EXPECT_TRUE(r.Borders().empty());
    EXPECT_EQ(r.Markers(), 0);
    EXPECT_EQ(r.ties.Count("AddTie"), 0);
  }
}

TEST(SideMillOutSegment, ARefusedTieLeavesTheBorderCollectedAndUntied) {
  OutRun r;
  // Set before the segment is clicked, so that the third click's AddTie meets the error. The
  // command has to absorb it and keep the border among its contours.
  r.ties.SetAction([](const host::testing::RecordingTieServer::Call& call, const std::shared_ptr<host::Drawing>&) {
    if (call.method == "AddTie") throw com::ComError(com::E_FAIL, "no tie", "test");
  });
  r.Segment({4, 0, 0}, {10, 2, 0}, {6, 5, 0});
  const auto borders = r.Borders();
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(r.run.Command().ContourCount(), 2);
  EXPECT_FALSE(r.run.drawing->TieSets().Item(r.rectangle->ID(), borders.front()->ID()));
  EXPECT_FALSE(r.run.drawing->TieSets().Item(borders.front()->ID(), r.rectangle->ID()));
}

TEST(SideMillOutSegment, OneStepBackTakesTheMarkersThenTheBorderThenTheContour) {
  OutRun r;
  r.run.host.Click({4, 0, 0});
  r.run.host.Click({10, 2, 0});
  // Two points are in, yet one step back drops the whole entry: the counter goes from 2 to 0 and
  // the external contour stays.
  ASSERT_TRUE(r.run.Menu("One Step Back"));
  EXPECT_EQ(r.run.Command().OutPointStep(), 0);
  EXPECT_EQ(r.Markers(), 0);
  EXPECT_EQ(r.run.Command().ContourCount(), 1);
  r.Segment({4, 0, 0}, {10, 2, 0}, {6, 5, 0});
  ASSERT_EQ(r.Borders().size(), 1u);
  // With no entry open, the step removes the last contour, the border, and the count falls from 2
  // to 1. The next step removes the external contour.
  ASSERT_TRUE(r.run.Menu("One Step Back"));
  EXPECT_TRUE(r.Borders().empty()) << "the border this run made goes";
  EXPECT_EQ(r.run.Command().ContourCount(), 1);
  EXPECT_EQ(r.run.Command().PickedIds(), std::vector<int32_t>{r.rectangle->ID()});
  ASSERT_TRUE(r.run.Menu("One Step Back"));
  EXPECT_EQ(r.run.Command().ContourCount(), 0);
}

// "escape" and "cancel" leave with a finished border, "half entered" with two markers and no
// border.
TEST(SideMillOutSegment, EveryWayOutLeavesNoMarkerAndNoBorder) {
  for (const char* way : {"escape", "cancel", "half entered"}) {
    SideDriver run;
    host::testing::RecordingTieServer ties{kSideTieProgId};
    host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, 10, 5);
    // Taken before the command starts, so the comparison also covers what the pick and the run add
    // to the drawing.
    const std::string before = host::testing::Snapshot(*run.drawing);
    ASSERT_TRUE(run.host.Run(kPath));
    run.host.Click(kOnOutRectangle);
    run.host.Click({4, 0, 0});
    run.host.Click({10, 2, 0});
    if (std::string(way) != "half entered") run.host.Click({6, 5, 0});
    // ASSERT_TRUE expands to a complete if and else, so the else below belongs to this if even
    // without braces.
    if (std::string(way) == "cancel")
      ASSERT_TRUE(run.Menu("Cancel"));
    else
      run.host.Escape();
    EXPECT_FALSE(run.Command().Running()) << way;
    EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << way;
  }
}

TEST(SideMillOutSegment, FinishMillsAlongTheBorder) {
  OutRun r(60, 40);
  r.Segment({20, 0, 0}, {60, 10, 0}, {30, 40, 0});
  r.run.Set("CAM_MillOffsetAmount", Variant(4.0));
  ASSERT_TRUE(r.run.Menu("Finish"));
  ASSERT_EQ(r.run.Operations(), 1);
  auto op = r.run.store->GetSelectedBlockSet();
  auto set = op->ContourGraphics();
  ASSERT_TRUE(set);
  ASSERT_EQ(set->Count(), 2);
  EXPECT_EQ(set->Item(1)->Name(), "OutBorder");
  // Empties the set that was handed out, not the drawing: the border is still counted below.
  set->Clear();
  // The operation keeps its border when the command ends.
  ASSERT_TRUE(r.run.Menu("Cancel"));
  EXPECT_EQ(r.Borders().size(), 1u);
  // One Undo takes the border back with the operation, and no tie set names it then.
  ASSERT_TRUE(r.run.drawing->Undo());
  EXPECT_EQ(r.run.Operations(), 0);
  EXPECT_TRUE(r.Borders().empty());
  // A tie set left behind by the undo would name a graphic that no longer exists, and the lookup
  // of its ID would fail here.
  for (const auto& set : r.run.drawing->TieSets().All()) {
    EXPECT_TRUE(r.run.drawing->GraphicByID(set->SubjectID())) << set->SubjectID();
    EXPECT_TRUE(r.run.drawing->GraphicByID(set->SubordinateID())) << set->SubordinateID();
  }
  ASSERT_TRUE(r.run.drawing->Redo());
  EXPECT_EQ(r.run.Operations(), 1);
  EXPECT_EQ(r.Borders().size(), 1u);
}

// Clicks are given in drawing coordinates and vertices in the graphic's own. Less the shift of
// (100, 50), the clicks are (4, 0), (10, 2) and (6, 5), the same segment as in the first test.
TEST(SideMillOutSegment, AContourMovedByItsMatrixGetsItsBorderInItsOwnPlane) {
  SideDriver run;
  host::testing::RecordingTieServer ties{kSideTieProgId};
  auto rectangle = host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, 10, 5);
  rectangle->SetMatrix(host::Matrix4::Translation(100, 50, 0));
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click({100, 52.5, 0});
  ASSERT_EQ(run.Command().PickedIds(), std::vector<int32_t>{rectangle->ID()});
  run.host.Click({104, 50, 0});
  run.host.Click({110, 52, 0});
  run.host.Click({106, 55, 0});
  host::GraphicPtr border;
  for (const auto& g : run.drawing->Graphics().Live())
    if (g->Name() == "OutBorder") border = g;
  ASSERT_TRUE(border);
  // The border carries the contour's matrix and unshifted vertices; with only one of the two it
  // would appear in the wrong place.
  EXPECT_EQ(border->Matrix(), rectangle->Matrix());
  ExpectVertices(border, {{4, 0}, {10, 0}, {10, 5}, {6, 5}});
}

TEST(SideMillOutSegment, AnIslandTakenAbandonsTheSegmentBeingEntered) {
  OutRun r(60, 40);
  auto island = host::testing::AddCircle(r.run.drawing->Graphics(), 30, 20, 5);
  r.run.host.Click({20, 0, 0});
  r.run.host.Click({60, 10, 0});
  ASSERT_EQ(r.run.Command().OutPointStep(), 2);
  // The circle has its centre at (30, 20) and radius 5, so this point is on its rim and away from
  // the rectangle's outline. It is taken as an island instead of as the end point.
  r.run.host.Click({35, 20, 0});
  EXPECT_EQ(r.run.Command().OutPointStep(), 0);
  EXPECT_EQ(r.Markers(), 0);
  EXPECT_EQ(r.run.Command().PickedIds(), (std::vector<int32_t>{r.rectangle->ID(), island->ID()}));
  EXPECT_TRUE(r.Borders().empty());
}

// With the side-contour tie itself: the border of a finished operation follows an edit of
// the operation's external contour at the fractions of its length it was made at.
TEST(SideMillOutSegment, TheBorderOfTheOperationFollowsItsContour) {
  // Declared before the driver, so the registration outlives it: locals are destroyed in reverse
  // order, and the drawing can still reach its tie server while it is torn down.
  com::ObjectFactory::ScopedRegistration sideTie(kSideTieProgId, "",
                                                 [] { return std::make_shared<sidetie::clsSideTie>(); });
  host::testing::RecordingTieServer blockSetTie{"CAMContoursTie.clsCAMBSetTie"};
  SideDriver run;
  host::testing::AddRectangle(run.drawing->Graphics(), 0, 0, 60, 40);
  ASSERT_TRUE(run.host.Run(kPath));
  run.host.Click({0, 20, 0});
  run.host.Click({20, 0, 0});
  run.host.Click({60, 10, 0});
  run.host.Click({30, 40, 0});
  run.Set("CAM_MillOffsetAmount", Variant(4.0));
  ASSERT_TRUE(run.Menu("Finish"));
  ASSERT_EQ(run.Operations(), 1);
  ASSERT_TRUE(run.Menu("Cancel"));
  auto set = run.store->GetSelectedBlockSet()->ContourGraphics();
  ASSERT_TRUE(set && set->Count() == 2);
  auto contour = set->Item(0), border = set->Item(1);
  set->Clear();
  // On the outline of length 200 the ends lie at 20 and at 60 + 40 + 30 = 130, which gives the
  // fractions 0.1 and 0.65.
  ExpectVertices(border, {{20, 0}, {60, 0}, {60, 40}, {30, 40}});
  // Twice the size: the border's ends at a tenth and 0.65 of 400.
  auto& v = contour->Vertices();
  v.Clear();
  // The first point is repeated at the end to close the outline, whose length is now 400.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {120.0, 0.0}, {120.0, 80.0}, {0.0, 80.0}, {0.0, 0.0}}) v.Add(x, y, 0);
  // The new vertices were written straight into the graphic; this call is what lets the tie react
  // to them.
  contour->Update();
  EXPECT_EQ(run.drawing->LastTieError(), "");
  // 0.1 of 400 is 40 along the bottom edge. 0.65 is 260: 120 and 80 bring it to the corner (120,
  // 80), and the remaining 60 lead back to (60, 80). The corners in between come from the new
  // outline.
  ExpectVertices(border, {{40, 0}, {120, 0}, {120, 80}, {60, 80}});
}

}  // namespace
}  // namespace sidemillcmd::testing
