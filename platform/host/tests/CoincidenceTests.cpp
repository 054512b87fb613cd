// Touching ends bound coincident, and kept touching by the host's own edits.
#include <gtest/gtest.h>

#include "Coincidences.h"
#include "HostBuilders.h"
#include "InteractiveFixture.h"

namespace host::testing {
namespace {

// Builds lines, arcs and polylines whose ends meet, has RecordEndCoincidences bind the meeting
// ends, and then moves or deletes some of them to see what becomes of the neighbours. Bindings
// name vertex IDs, not positions, so they outlast a move. The edit tests need the ends bound
// before the edit, and several compare a snapshot of the drawing from before the edit with one
// taken after undo.
int32_t Vid(const GraphicPtr& g, int32_t index) { return g->Vertices().ID(index); }

struct RecordCase {
  const char* name;
  std::function<void(host::Graphics&)> build;
  // Counts pairs of ends, not points where ends meet: three ends at one point make three pairs.
  int32_t coincidences;
};

TEST(RecordEndCoincidences, BindsEveryPairOfEndsThatMeetAndNoOther) {
  const std::vector<RecordCase> cases = {
      {"rectangle of four lines",
       [](host::Graphics& g) {
         AddLine(g, {0, 0}, {10, 0});
         AddLine(g, {10, 0}, {10, 5});
         AddLine(g, {10, 5}, {0, 5});
         AddLine(g, {0, 5}, {0, 0});
       },
       4},
      {"three ends at one point", [](host::Graphics& g) {
         // The first line's end and the starts of the other two meet at (5, 5), which gives the
         // pairs 1-2, 1-3 and 2-3. The remaining ends meet nothing.
         AddLine(g, {0, 0}, {5, 5});
         AddLine(g, {5, 5}, {10, 0});
         AddLine(g, {5, 5}, {5, 10});
       },
       3},
      {"within the tolerance", [](host::Graphics& g) {
         AddLine(g, {0, 0}, {5, 0});
         // Off by 5e-7 in x and in y, about 7.1e-7 in a straight line, and still bound.
         AddLine(g, {5 + 5e-7, -5e-7}, {5, 5});
       },
       1},
      {"just beyond it", [](host::Graphics& g) {
         AddLine(g, {0, 0}, {5, 0});
         // Off by 2e-6 in x alone, which is already too far, so the tolerance lies between this
         // gap and the one above.
         AddLine(g, {5 + 2e-6, 0}, {5, 5});
       },
       0},
      {"arc ends, not its centre", [](host::Graphics& g) {
         // The arc runs from (5, 0) to (0, 5) about the origin. The first line starts at the arc's
         // start and makes the one pair; the second starts at the centre and must stay free.
         AddArc(g, 0, 0, 5, 0, 90);
         AddLine(g, {5, 0}, {5, -5});
         AddLine(g, {0, 0}, {0, -5});
       },
       1},
      {"closed outlines, circles, points and texts have no ends", [](host::Graphics& g) {
         AddRectangle(g, 0, 0, 10, 10);
         AddCircle(g, 10, 10, 3);
         // This line starts at the rectangle's corner, which is also the circle's centre, and ends
         // at the text's point, so it would be bound if one of them had an end there.
         AddLine(g, {10, 10}, {20, 20});
         AddText(g, "A", 20, 20, 2);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Drawing::Create();
    c.build(d->Graphics());
    // The result counts new bindings. It equals the store's total here because the drawing starts
    // without constraints.
    EXPECT_EQ(RecordEndCoincidences(*d), c.coincidences);
    EXPECT_EQ(d->Constraints().Count(), c.coincidences);
    // A second pass binds nothing again.
    EXPECT_EQ(RecordEndCoincidences(*d), 0);
  }
}

TEST(RecordEndCoincidences, TheRectangleIsBoundCornerByCorner) {
  auto d = Drawing::Create();
  auto& g = d->Graphics();
  const std::vector<GraphicPtr> sides = {AddLine(g, {0, 0}, {10, 0}), AddLine(g, {10, 0}, {10, 5}),
                                         AddLine(g, {10, 5}, {0, 5}), AddLine(g, {0, 5}, {0, 0})};
  ASSERT_EQ(RecordEndCoincidences(*d), 4);
  for (size_t i = 0; i < sides.size(); ++i) {
    // The last side wraps round: (3 + 1) % 4 is 0, so the left line's end is checked against the
    // bottom line's start.
    const auto& next = sides[(i + 1) % sides.size()];
    EXPECT_EQ(d->Constraints().CountFor(sides[i]->ID(), kCoincidenceKind), 2);
    EXPECT_TRUE(d->Constraints().Coincident(Vid(sides[i], 1), Vid(next, 0)));
    // Sharing neighbours does not join a line's own two ends; if it did, the whole outline would
    // be one group.
    EXPECT_FALSE(d->Constraints().Coincident(Vid(sides[i], 0), Vid(sides[i], 1)));
  }
}

// A 10 by 5 rectangle of four separate lines, each starting where the one before ends, with its
// corners bound, and a fifth line far away that is bound to nothing. Exactly 4 pairs are expected,
// so nothing else in the drawing may meet an end.
class CoincidentEdits : public InteractiveHostTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, as the lines are added to its drawing.
    InteractiveHostTest::SetUp();
    auto& g = drawing->Graphics();
    bottom_ = AddLine(g, {0, 0}, {10, 0});
    right_ = AddLine(g, {10, 0}, {10, 5});
    top_ = AddLine(g, {10, 5}, {0, 5});
    left_ = AddLine(g, {0, 5}, {0, 0});
    far_ = AddLine(g, {50, 50}, {60, 50});
    // A fatal failure in SetUp keeps gtest from running the test body on an outline that is not
    // bound.
    ASSERT_EQ(RecordEndCoincidences(*drawing), 4);
  }
  GraphicPtr bottom_, right_, top_, left_, far_;
};

TEST_F(CoincidentEdits, MoveCarriesTheBoundEndsOfNeighboursAndOneUndoTakesAllBack) {
  const std::string before = Snapshot(*drawing);
  drawing->Selection().AddGraphic(right_);
  ASSERT_TRUE(host.Host().MoveSelection(5, 0));
  EXPECT_DOUBLE_EQ(right_->Vertices().Point(0).x, 15);
  // The bottom and top lines stretch: their bound ends follow, the others stay.
  EXPECT_DOUBLE_EQ(bottom_->Vertices().Point(1).x, 15);
  EXPECT_DOUBLE_EQ(bottom_->Vertices().Point(0).x, 0);
  EXPECT_DOUBLE_EQ(top_->Vertices().Point(0).x, 15);
  EXPECT_DOUBLE_EQ(top_->Vertices().Point(0).y, 5);
  EXPECT_DOUBLE_EQ(top_->Vertices().Point(1).x, 0);
  // The left line touches the stretched lines but not the moved one, so a neighbour that is
  // carried along does not pull its own neighbours.
  EXPECT_DOUBLE_EQ(left_->Vertices().Point(0).x, 0);
  EXPECT_DOUBLE_EQ(far_->Vertices().Point(0).x, 50);
  EXPECT_EQ(drawing->Constraints().Count(), 4);
  EXPECT_EQ(RecordEndCoincidences(*drawing), 0) << "the ends still touch";
  const std::string after = Snapshot(*drawing);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
  ASSERT_TRUE(drawing->Redo());
  EXPECT_EQ(Snapshot(*drawing), after);
}

TEST_F(CoincidentEdits, AMoveOfAWholeBoundOutlineLeavesNoNeighbourBehind) {
  const std::string before = Snapshot(*drawing);
  for (const auto& g : {bottom_, right_, top_, left_}) drawing->Selection().AddGraphic(g);
  ASSERT_TRUE(host.Host().MoveSelection(0, 3));
  for (const auto& g : {bottom_, right_, top_, left_}) {
    // The sum of both ends' y after a rise of 3: bottom 3 + 3 = 6, top 8 + 8 = 16, each side 3 + 8
    // = 11. A line moved once as selected and again as a neighbour would give more.
    EXPECT_DOUBLE_EQ(g->Vertices().Point(0).y + g->Vertices().Point(1).y,
                     g == bottom_ ? 6 : g == top_ ? 16 : 11);
  }
  EXPECT_DOUBLE_EQ(far_->Vertices().Point(0).y, 50);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
}

// Three ends at one point are bound pair by pair: deleting one graphic keeps the other two
// bound.
TEST(RecordEndCoincidences, ThreeEndsAtAPointStayBoundWhenOneGoes) {
  auto d = Drawing::Create();
  auto& g = d->Graphics();
  auto a = AddLine(g, {0, 0}, {5, 5}), b = AddLine(g, {5, 5}, {10, 0}), c = AddLine(g, {5, 5}, {5, 10});
  // The entries are a-b, a-c and b-c. Deleting b drops the two that name it and leaves a-c.
  ASSERT_EQ(RecordEndCoincidences(*d), 3);
  b->Delete();
  EXPECT_EQ(d->Constraints().Count(), 1);
  EXPECT_TRUE(d->Constraints().Coincident(Vid(a, 1), Vid(c, 0)));
}

// An arc keeps its curve: bound to a moved line, it moves whole.
TEST_F(CoincidentEdits, ABoundArcMovesWhole) {
  auto arc = AddArc(drawing->Graphics(), 70, 50, 10, 0, 90);  // from (80, 50) to (70, 60)
  auto line = AddLine(drawing->Graphics(), {80, 50}, {90, 50});
  ASSERT_EQ(RecordEndCoincidences(*drawing), 1);
  std::vector<host::Point3> was;
  for (int32_t i = 0; i < arc->Vertices().Count(); ++i) was.push_back(arc->Vertices().Point(i));
  drawing->Selection().AddGraphic(line);
  ASSERT_TRUE(host.Host().MoveSelection(0, 2));
  // The arc is bound at its start (80, 50) alone, yet each of its vertices has to rise by 2, since
  // shifting one end would change the radius there.
  for (int32_t i = 0; i < arc->Vertices().Count(); ++i) {
    EXPECT_DOUBLE_EQ(arc->Vertices().Point(i).x, was[static_cast<size_t>(i)].x);
    EXPECT_DOUBLE_EQ(arc->Vertices().Point(i).y, was[static_cast<size_t>(i)].y + 2);
  }
}

// A polyline whose bound end ends an arc group keeps its arcs: the group moves whole (and
// with it an arc group joined to it end to end), the straight piece before them stretches.
TEST_F(CoincidentEdits, ABoundPolylineEndOnAnArcGroupMovesTheArcWhole) {
  struct Case {
    const char* name;
    std::function<void(PolylineBuilder&, double)> arcs;  // from (10, 20 + oy) on
    double endX, endY;                                   // the end, oy apart
  } cases[] = {
      {"one arc", [](PolylineBuilder& b, double oy) { b.ArcTo(20, 30 + oy, 10, 30 + oy, true); }, 20, 30},
      {"two arcs end to end",
       [](PolylineBuilder& b, double oy) {
         // The first arc ends at (20, 30) about (10, 30), and the second goes on from there about
         // (30, 30) to (30, 40), both with radius 10.
         b.ArcTo(20, 30 + oy, 10, 30 + oy, true).ArcTo(30, 40 + oy, 30, 30 + oy, false);
       },
       30, 40},
  };
  double oy = 100;  // clear of the fixture's graphics and of the case before
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    oy += 100;
    // The line from the case before is still selected and would move again.
    drawing->Selection().Clear();
    PolylineBuilder b(drawing->Graphics());
    b.MoveTo(0, 20 + oy).LineTo(10, 20 + oy);
    c.arcs(b, oy);
    GraphicPtr poly = b.Graphic();
    GraphicPtr line = AddLine(drawing->Graphics(), {c.endX, c.endY + oy}, {c.endX + 10, c.endY + oy});
    // The pair bound in the case before still stands after its undo and is not counted again.
    ASSERT_EQ(RecordEndCoincidences(*drawing), 1);
    const std::string before = Snapshot(*drawing);
    std::vector<Point3> was;
    auto& v = poly->Vertices();
    for (int32_t i = 0; i < v.Count(); ++i) was.push_back(v.Point(i));
    drawing->Selection().AddGraphic(line);
    ASSERT_TRUE(host.Host().MoveSelection(0, 2));
    // The start stays; every vertex from the first arc's start on moves by (0, 2).
    EXPECT_DOUBLE_EQ(v.Point(0).y, 20 + oy);
    for (int32_t i = 1; i < v.Count(); ++i) {
      EXPECT_DOUBLE_EQ(v.Point(i).x, was[static_cast<size_t>(i)].x) << i;
      EXPECT_DOUBLE_EQ(v.Point(i).y, was[static_cast<size_t>(i)].y + 2) << i;
    }
    // Each arc group's ends still lie at one radius from its centre.
    for (int32_t i = 1; i + 1 < v.Count(); ++i) {
      // Finds the first control vertex of a group, its centre: it has the arc flag and the vertex
      // before it does not. Later controls of the same group are skipped.
      if (!(v.Flags(i) & VertexArcControl) || (v.Flags(i - 1) & VertexArcControl)) continue;
      int32_t e = i;
      while (v.Flags(e) & VertexArcControl) ++e;
      // The group starts at the vertex before its centre and ends at the first vertex after its
      // controls, where the walk above stopped.
      const Point3 s = v.Point(i - 1), ctr = v.Point(i), end = v.Point(e);
      EXPECT_NEAR(std::hypot(s.x - ctr.x, s.y - ctr.y), std::hypot(end.x - ctr.x, end.y - ctr.y), 1e-12) << i;
    }
    EXPECT_EQ(RecordEndCoincidences(*drawing), 0) << "the ends still touch";
    ASSERT_TRUE(drawing->Undo());
    EXPECT_EQ(Snapshot(*drawing), before);
  }
}

TEST_F(CoincidentEdits, DeleteDropsTheDeletedGraphicsCoincidencesAndUndoPutsThemBack) {
  const std::string before = Snapshot(*drawing);
  drawing->Selection().AddGraphic(right_);
  ASSERT_TRUE(host.Host().DeleteSelection());
  // The right line was bound at both ends, so two of the four entries name it and go with it.
  EXPECT_EQ(drawing->Constraints().Count(), 2);
  EXPECT_EQ(drawing->Constraints().CountFor(bottom_->ID(), kCoincidenceKind), 1);
  EXPECT_TRUE(drawing->Constraints().Coincident(Vid(top_, 1), Vid(left_, 0)));
  ASSERT_TRUE(drawing->Undo());
  EXPECT_EQ(Snapshot(*drawing), before);
  EXPECT_EQ(drawing->Constraints().Count(), 4);
  // The line comes back with its old vertex IDs, which the restored entries name.
  EXPECT_TRUE(drawing->Constraints().Coincident(Vid(bottom_, 1), Vid(right_, 0)));
}

}  // namespace
}  // namespace host::testing
