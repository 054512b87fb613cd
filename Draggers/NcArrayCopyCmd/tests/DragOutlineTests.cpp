// The offset copy's drag outline: the copy positions of a line for rows × columns (a
// table), the markers that follow a drag in place and are remade after a count changes,
// the removal that closes the gap, typed offsets, hiding and the empty outline.
#include <gtest/gtest.h>

#include <vector>

#include "DragOutline.h"
#include "ScriptedHost.h"

namespace arraycopycmd {
namespace {

// One row of the table: the counts and the markers expected, in the order CopyPositions returns
// them. The start of the line is not listed, since the source stands there.
struct LayoutCase {
  int32_t rows, cols;
  std::vector<PlanePoint> expected;
};

TEST(CopyPositionsTest, MarkersOfTheLineFromOriginToFourTwo) {
  // With one row or one column the markers divide the line itself: three copies to (4, 2) step by
  // (4, 2) / 2 = (2, 1). With two rows and three columns, x takes two steps of 2 and y one step of
  // 2, row by row. Zero rows is not treated as one row: its markers stay at y = 0.
  const LayoutCase cases[] = {
      {1, 3, {{2, 1}, {4, 2}}},
      {2, 3, {{2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}}},
      {0, 3, {{2, 0}, {4, 0}}},
      {1, 1, {}},
      {0, 0, {}},
      {3, 1, {{2, 1}, {4, 2}}},
  };
  for (const auto& c : cases) {
    const auto got = CopyPositions({0, 0}, {4, 2}, c.rows, c.cols);
    // Fatal on purpose, since the loop below indexes both lists with one counter.
    ASSERT_EQ(got.size(), c.expected.size()) << c.rows << " x " << c.cols;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12) << c.rows << " x " << c.cols << " #" << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12) << c.rows << " x " << c.cols << " #" << i;
    }
  }
}

// Property: with positive counts the far corner of a grid is the line's end, and the grid
// holds rows × columns − 1 positions.
TEST(CopyPositionsTest, TheGridEndsAtTheLinesEnd) {
  // Counts start at 2 because 1 × 1 gives an empty list, on which back() is undefined.
  for (int32_t rows = 2; rows <= 6; ++rows)
    for (int32_t cols = 2; cols <= 6; ++cols) {
      const auto got = CopyPositions({1.5, -2}, {9.25, 7.75}, rows, cols);
      ASSERT_EQ(got.size(), static_cast<size_t>(rows * cols - 1));
      EXPECT_NEAR(got.back().x, 9.25, 1e-9);
      EXPECT_NEAR(got.back().y, 7.75, 1e-9);
    }
}

struct OutlineFixture : ::testing::Test {
  OutlineFixture() {
    drawing = host.NewDrawing();
    host.SetView(800, 600, 0.1, {0, 0, 0});
  }
  std::vector<host::GraphicPtr> Markers(const host::GraphicPtr& line) {
    std::vector<host::GraphicPtr> out;
    for (int32_t i = 0; i < line->Graphics().Count(); ++i) out.push_back(line->Graphics().Item(i));
    return out;
  }
  // Members are destroyed in reverse order, so the outline goes before the drawing and the host it
  // drew on.
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  WFDragOutline outline;
};

TEST_F(OutlineFixture, ADragMovesMarkersInPlaceAndACountChangeRemakesThem) {
  outline.nRows = 1;
  outline.nCols = 3;
  // The vector starts at the origin, so the drag offset equals the point under the pointer. With 1
  // × 3 the first marker then stands halfway, at x = 4 / 2 = 2.
  outline.DragAddVector(*drawing, 0, 0);
  const auto [px, py] = host.Pixel({4, 2, 0}, true);
  outline.DragContinue(*drawing->ActiveView(), px, py);
  EXPECT_NEAR(outline.dx, 4, 1e-9);
  EXPECT_NEAR(outline.dy, 2, 1e-9);
  const auto line = outline.GetOutline().at(0);
  const auto first = Markers(line);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(first[0]->Vertices().Item(0)->X(), 2, 1e-9);
  const auto [qx, qy] = host.Pixel({8, 4, 0}, true);
  outline.DragContinue(*drawing->ActiveView(), qx, qy);
  const auto moved = Markers(line);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0], first[0]) << "a drag moves the markers it made";
  EXPECT_NEAR(moved[1]->Vertices().Item(0)->X(), 8, 1e-9);
  // Setting the count alone remakes nothing here; DragContinueEx lays the markers out again
  // without a new pointer position. Two columns leave one marker, at the end of the line.
  outline.nCols = 2;
  outline.DragContinueEx();
  const auto remade = Markers(line);
  ASSERT_EQ(remade.size(), 1u);
  EXPECT_NE(remade[0], first[0]);
}

TEST_F(OutlineFixture, RemovingVectorZeroOfThreeShiftsTheOthersDown) {
  for (double x : {0.0, 10.0, 20.0}) outline.DragAddVector(*drawing, x, 0);
  // A copy of the list, so the three lines can still be compared after the removal has shifted the
  // indices.
  const auto before = outline.GetOutline();
  const auto removed = before[0];
  outline.DragRemoveVector(0);
  const auto after = outline.GetOutline();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_TRUE(!removed->InDrawing() || removed->Deleted());
  outline.DragRemoveVector(5);  // past the last: nothing
  EXPECT_EQ(outline.GetOutline().size(), 2u);
}

TEST_F(OutlineFixture, TypedOffsetsMoveEveryEndAndKeepTheDragOffset) {
  for (double x : {0.0, 10.0}) outline.DragAddVector(*drawing, x, 3);
  // The drag offset is measured from the start of the vector added last: (12, 5) − (10, 3) = (2,
  // 2). DragOffset then sets both ends to start + (5, 0) but leaves dx and dy at 2.
  const auto [px, py] = host.Pixel({12, 5, 0}, true);
  outline.DragContinue(*drawing->ActiveView(), px, py);
  outline.DragOffset(5, 0);
  for (const auto& line : outline.GetOutline()) {
    EXPECT_NEAR(line->Vertices().Item(1)->X() - line->Vertices().Item(0)->X(), 5, 1e-9);
    EXPECT_NEAR(line->Vertices().Item(1)->Y(), line->Vertices().Item(0)->Y(), 1e-9);
  }
  EXPECT_NEAR(outline.dx, 2, 1e-9);
  EXPECT_NEAR(outline.dy, 2, 1e-9);
}

TEST_F(OutlineFixture, HideKeepsTheBaseMarkersAndInitEmptiesTheDrawing) {
  // Counted before the vector exists, so the later comparison covers the line and its base marker
  // alike.
  const int32_t graphicsBefore = drawing->Graphics().Count();
  outline.DragAddVector(*drawing, 1, 1);
  outline.Hide();
  EXPECT_FALSE(outline.GetOutline()[0]->Visible());
  EXPECT_TRUE(outline.BaseMarkers()[0]->Visible());
  outline.Show();
  EXPECT_TRUE(outline.GetOutline()[0]->Visible());
  outline.DragInit();
  EXPECT_EQ(outline.LastVector(), -1);
  EXPECT_EQ(drawing->Graphics().Count(), graphicsBefore);
  // On an empty outline these change nothing.
  outline.DragOffset(3, 3);
  outline.Hide();
  outline.Show();
  EXPECT_EQ(outline.dx, 0);
  EXPECT_EQ(drawing->Graphics().Count(), graphicsBefore);
}

}  // namespace
}  // namespace arraycopycmd
