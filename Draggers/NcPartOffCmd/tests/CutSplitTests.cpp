// The work contour cut across: every piece lies on its side of the cut, and the pieces of
// both sides make up the whole outline, wherever the cut falls.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "CutSplit.h"
#include "LatheCommandFixture.h"

namespace partoffcmd {
namespace {

using lathecmd::testing::Points;

// The area of a closed contour of lines.
double LineArea(const geometry::Contour& c) {
  // The shoelace sum: each segment adds the cross product of its ends, which is twice the signed
  // area of its triangle with the origin.
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[i];
    a += s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1];
  }
  // The sign depends on the direction the contour runs in; dropping it lets pieces of either
  // direction be added up.
  return std::abs(a) / 2;
}

// A gap between pieces lowers this sum and an overlap raises it, so comparing it with the whole
// outline's area finds both.
double TotalArea(const geometry::Contours& set) {
  double a = 0;
  for (int32_t i = 0; i < set.NumCont; ++i) a += LineArea(set.Cont[i]);
  return a;
}

// Takes the corners without the closing one and repeats the first, so the list must not be empty.
// The box is filled in here because the tests read xMin and xMax.
geometry::Contour Outline(Points pts) {
  pts.push_back(pts.front());
  geometry::Contour c = lathecmd::testing::Lines(pts);
  geometry::ContourBoundingBox(c);
  return c;
}

struct BlankCase {
  const char* name;
  Points outline;
  int32_t piecesRightOfSixty;  // pieces right of a cut at x 60.5
};

class CutSplitTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(CutSplitTest, PiecesLieOnTheirSideAndMakeUpTheWhole) {
  const geometry::Contour work = Outline(GetParam().outline);
  const double whole = LineArea(work);
  // The first cut lies one tolerance inside the left end. On a blank 100 long, steps of 7.3 give
  // 14 cuts, the last near x 94.9; the one near x 73 passes through the fork's groove.
  for (double x = work.xMin + kCutTolerance; x < work.xMax; x += 7.3) {
    SCOPED_TRACE(x);
    CutPieces pieces;
    ASSERT_TRUE(SplitAtCut(work, x, pieces));
    ASSERT_GT(pieces.left.NumCont, 0);
    ASSERT_GT(pieces.right.NumCont, 0);
    for (int32_t i = 0; i < pieces.left.NumCont; ++i) {
      // ContourBoundingBox writes into its argument, so a copy is boxed and the piece itself stays
      // as the split made it.
      geometry::Contour c = pieces.left.Cont[i];
      geometry::ContourBoundingBox(c);
      EXPECT_LE(c.xMax, x + 1e-6);
    }
    for (int32_t i = 0; i < pieces.right.NumCont; ++i) {
      geometry::Contour c = pieces.right.Cont[i];
      geometry::ContourBoundingBox(c);
      EXPECT_GE(c.xMin, x - 1e-6);
    }
    // The slack grows with the blank: the bar's area of 2500 allows a difference of 0.0025.
    EXPECT_NEAR(TotalArea(pieces.left) + TotalArea(pieces.right), whole, 1e-6 * whole);
  }
  CutPieces atSixty;
  // 60.5 is just past the step at x 60 and left of the fork's groove, whose prongs stay joined by
  // the floor below y 10.
  ASSERT_TRUE(SplitAtCut(work, 60.5, atSixty));
  EXPECT_EQ(atSixty.right.NumCont, GetParam().piecesRightOfSixty);
}

INSTANTIATE_TEST_SUITE_P(
    Blanks, CutSplitTest,
    ::testing::Values(BlankCase{"Bar", {{0, 0}, {100, 0}, {100, 25}, {0, 25}}, 1},
                      BlankCase{"Stepped", {{0, 0}, {100, 0}, {100, 15}, {60, 15}, {60, 25}, {0, 25}}, 1},
                      // A groove open to the top: a cut through it leaves two pieces on the
                      // right.
                      BlankCase{"Fork", {{0, 0}, {100, 0}, {100, 25}, {80, 25}, {80, 10}, {70, 10}, {70, 25},
                                         {0, 25}},
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutRectangle, RunsCounterClockwiseFromTheCutToBeyondTheBox) {
  const geometry::Contour work = Outline({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
  for (const CutSide side : {CutSide::Left, CutSide::Right}) {
    // For the box (0, 0)-(100, 25) cut at 30, the left rectangle spans x -1 to 30 and the right
    // one 30 to 101, both y -1 to 26: one unit beyond the box except at the cut.
    const geometry::Contour r = CutRectangle(work, 30, side);
    ASSERT_EQ(r.NumSegm, 4);
    EXPECT_EQ(geometry::ContourOrientation(r), 1);
    geometry::Contour boxed = r;
    geometry::ContourBoundingBox(boxed);
    EXPECT_DOUBLE_EQ(boxed.yMin, -1);
    EXPECT_DOUBLE_EQ(boxed.yMax, 26);
    EXPECT_DOUBLE_EQ(side == CutSide::Left ? boxed.xMin : boxed.xMax, side == CutSide::Left ? -1 : 101);
    EXPECT_DOUBLE_EQ(side == CutSide::Left ? boxed.xMax : boxed.xMin, 30);
    for (int32_t i = 0; i < 4; ++i) {
      const auto& s = r.Segm[i];
      // The stored length is a field of its own beside the end points, so it is checked against
      // their distance.
      EXPECT_NEAR(s.L, std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 1e-12);
    }
  }
}

}  // namespace
}  // namespace partoffcmd
