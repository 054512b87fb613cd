// The boundary walk on contour records: the turn at a junction, the faces it walks, loose
// ends, and the limits that stop it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "BoundaryWalk.h"
#include "PickSegments.h"
#include "PointIntoContour.h"

namespace pickcmd {
namespace {

using namespace pickcmd::testing;
using geometry::kPi;

// A clock that stands still, so the outcome of a walk depends on the geometry and the piece limit
// alone.
double NoTime() { return 0; }

// Each segment becomes a contour of its own, because ChooseBranch answers an index into Cont.
// NumCont has to be set by hand to match.
Contours Branches(std::initializer_list<Segment> segs) {
  Contours out;
  for (const auto& s : segs) out.Cont.push_back(Of({s}));
  out.NumCont = static_cast<int32_t>(out.Cont.size());
  return out;
}

TEST(PickChooseBranch, TurnsMostToTheRightAndNeverBack) {
  // The arriving line ends at the origin and every branch starts there, so the cases differ only
  // in direction. South is the sharpest right turn, and the way back is refused even when it is
  // the only branch.
  const Segment east = LineSeg(-1, 0, 0, 0);
  const Segment north = LineSeg(0, 0, 0, 1), south = LineSeg(0, 0, 0, -1), on = LineSeg(0, 0, 1, 0),
                back = LineSeg(0, 0, -1, 0);
  struct Case {
    const char* name;
    Contours branches;
    std::optional<size_t> chosen;
  } cases[] = {
      {"plus junction: south", Branches({north, back, on, south}), 3},
      {"straight on beats a left turn", Branches({north, on}), 1},
      {"left turn when nothing else", Branches({back, north}), 1},
      {"equal turns: the first", Branches({south, south}), 0},
      {"only the way back", Branches({back}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseBranch(east, c.branches), c.chosen) << c.name;
  // Arriving along an arc that ends heading east behaves as a line heading east.
  const Segment arcEast = ArcSeg(0, 1, 1, kPi, 3 * kPi / 2, 1);
  // The arc about (0, 1) runs counterclockwise from (-1, 1) to (0, 0), where its tangent points
  // east. South, at index 2, must win as it does for the line.
  EXPECT_EQ(ChooseBranch(arcEast, Branches({north, on, south})), std::optional<size_t>(2));
}

// Gives the graphics the ids 1, 2, 3 and so on, while the hits below name a graphic by its index
// from 0.
std::vector<Contour> Graphics(std::initializer_list<Contour> items) {
  std::vector<Contour> out(items);
  for (size_t i = 0; i < out.size(); ++i) out[i].GrID = static_cast<int32_t>(i + 1);
  return out;
}

// Yields one point more than there are segments, so a closed contour repeats its first vertex at
// the end.
std::vector<geometry::Point> Vertices(const Contour& c) {
  std::vector<geometry::Point> out;
  if (c.NumSegm == 0) return out;
  out.push_back({c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]});
  for (int32_t i = 0; i < c.NumSegm; ++i) out.push_back({c.Segm[static_cast<size_t>(i)].xyEnd[0], c.Segm[static_cast<size_t>(i)].xyEnd[1]});
  return out;
}

// Order matters: the start vertex and the sense of travel are checked as well as the shape.
void ExpectPoints(const std::vector<geometry::Point>& actual, const std::vector<geometry::Point>& expected,
                  const std::string& what = {}) {
  // A size mismatch leaves this helper at once, which keeps the loop from reading past the shorter
  // list.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t k = 0; k < actual.size(); ++k) {
    EXPECT_NEAR(actual[k].x, expected[k].x, 1e-9) << what << " vertex " << k;
    EXPECT_NEAR(actual[k].y, expected[k].y, 1e-9) << what << " vertex " << k;
  }
}

// Backtracks go first: two pieces of an edge split by a hanging line become neighbours, and can
// merge, only when the out-and-back pair between them is gone.
Contour Cleaned(Contour c) {
  RemoveBacktrackPairs(c);
  MergeContourSegments(c);
  return c;
}

// The left edge is drawn downwards, yet the expected boundary runs up it and on clockwise, so the
// drawing direction of a graphic does not set the sense of the walk.
TEST(PickWalkAroundPoint, RectangleOfFourLinesFromItsLeftEdge) {
  const auto g = Graphics({Path({{0, 0}, {20, 0}}), Path({{20, 0}, {20, 10}}), Path({{20, 10}, {0, 10}}),
                           Path({{0, 10}, {0, 0}})});
  const WalkResult r = WalkAroundPoint(g, {3, 0, 5, 0}, NoTime);
  ASSERT_EQ(r.end, WalkEnd::Closed);
  const std::vector<geometry::Point> expected{{0, 0}, {0, 10}, {20, 10}, {20, 0}, {0, 0}};
  ExpectPoints(Vertices(Cleaned(r.boundary)), expected);
}

// The hit at (10, 7.5) is on the upright line above the crossing at (10, 5). The region to the
// right of the upward walk is expected, starting from that crossing.
TEST(PickWalkAroundPoint, PlusInARectangleGivesTheQuadrant) {
  const auto g = Graphics({Path({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}), Path({{10, 0}, {10, 10}}),
                           Path({{0, 5}, {20, 5}})});
  const WalkResult r = WalkAroundPoint(g, {1, 10, 7.5, 0}, NoTime);
  ASSERT_EQ(r.end, WalkEnd::Closed);
  const std::vector<geometry::Point> expected{{10, 5}, {10, 10}, {20, 10}, {20, 5}, {10, 5}};
  ExpectPoints(Vertices(Cleaned(r.boundary)), expected);
}

TEST(PickWalkAroundPoint, ALooseEndIsWalkedOutAndBack) {
  // A square with a line hanging into it from its top edge.
  const auto g = Graphics({Path({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), Path({{5, 10}, {5, 6}})});
  const WalkResult r = WalkAroundPoint(g, {0, 0, 5, 0}, NoTime);
  ASSERT_EQ(r.end, WalkEnd::Closed);
  // The left, right and bottom edges give three pieces, the top edge split at (5, 10) gives two,
  // and the hanging line gives two more.
  EXPECT_EQ(r.boundary.NumSegm, 7);  // the square's pieces, and the hanging line twice
  const Contour c = Cleaned(r.boundary);
  const std::vector<geometry::Point> expected{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  ExpectPoints(Vertices(c), expected);
}

TEST(PickWalkAroundPoint, CircleCutByALine) {
  // A circle and a chord through it; the hit on the circle's left gives the left cap.
  const auto g = Graphics({Of({CircleSeg(0, 0, 2)}), Path({{1, -3}, {1, 3}})});
  const WalkResult r = WalkAroundPoint(g, {0, -2, 0, 0}, NoTime);
  ASSERT_EQ(r.end, WalkEnd::Closed);
  const Contour c = Cleaned(r.boundary);
  const geometry::PointIntoContour inside;
  // The chord at x = 1 leaves the centre in the left cap and (1.5, 0) in the right one, so the two
  // probes tell the caps apart without comparing arc vertices.
  EXPECT_EQ(inside.PointInsideContour(c, 0, 0), 1);
  EXPECT_EQ(inside.PointInsideContour(c, 1.5, 0), -1);
}

TEST(PickWalkAroundPoint, MoreThanTheJunctionLimitGivesNothing) {
  // A rectangle whose bottom edge has tees hanging below it: one junction each.
  std::vector<Contour> g{Path({{0, 0}, {1010, 0}, {1010, 10}, {0, 10}, {0, 0}})};
  // The tees lie outside the rectangle and to the left of the walk along the bottom edge, so it
  // goes straight on at each but still has to pass all 1005 junctions.
  for (int i = 1; i <= 1005; ++i) g.push_back(Path({{static_cast<double>(i), 0}, {static_cast<double>(i), -1}}));
  EXPECT_EQ(WalkAroundPoint(g, {0, 0, 5, 0}, NoTime).end, WalkEnd::TooManyPieces);
  WalkLimits wide;
  wide.maxPieces = 5000;
  EXPECT_EQ(WalkAroundPoint(g, {0, 0, 5, 0}, NoTime, wide).end, WalkEnd::Closed);
}

TEST(PickWalkAroundPoint, AClockSteppedPastThirtySecondsGivesNothing) {
  const auto g = Graphics({Path({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}), Path({{10, 0}, {10, 10}})});
  double now = 100;
  // The first reading is 131, already 31 past the 100 given in the hit.
  auto stepping = [&] { return now += 31; };
  const WalkResult r = WalkAroundPoint(g, {1, 10, 5, 100}, stepping);
  EXPECT_EQ(r.end, WalkEnd::TimeUp);
  // A walk stopped by time hands back no partial boundary.
  EXPECT_EQ(r.boundary.NumSegm, 0);
  // A clock that stays within the limit lets the walk close.
  auto slow = [&] { return 100.0 + 29; };
  EXPECT_EQ(WalkAroundPoint(g, {1, 10, 5, 100}, slow).end, WalkEnd::Closed);
}

// Every cell of a grid of lines with random spacing, entered from a hit on its left
// line, comes back as exactly that cell.
TEST(PickWalkAroundPoint, EveryCellOfARandomGridIsItsOwnBoundary) {
  // The fixed seed repeats the same grid on each run, and gaps of at least 0.5 keep the lines far
  // apart compared with the point tolerance.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> gap(0.5, 3);
  std::vector<double> xs{0}, ys{0};
  for (int i = 0; i < 5; ++i) xs.push_back(xs.back() + gap(random));
  for (int i = 0; i < 4; ++i) ys.push_back(ys.back() + gap(random));
  std::vector<Contour> g;
  // Upright lines are added first, so the index i used in the hit below is also the line at xs[i].
  for (double x : xs) g.push_back(Path({{x, ys.front()}, {x, ys.back()}}));
  for (double y : ys) g.push_back(Path({{xs.back(), y}, {xs.front(), y}}));
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      // The middle of the cell's side keeps the hit away from the junctions at both ends.
      const double yMid = (ys[j] + ys[j + 1]) / 2;
      const WalkResult r = WalkAroundPoint(g, {i, xs[i], yMid, 0}, NoTime);
      ASSERT_EQ(r.end, WalkEnd::Closed) << i << "," << j;
      const Contour c = Cleaned(r.boundary);
      const std::vector<geometry::Point> expected{
          {xs[i], ys[j]}, {xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}, {xs[i], ys[j]}};
      ExpectPoints(Vertices(c), expected, std::to_string(i) + "," + std::to_string(j));
    }
}

}  // namespace
}  // namespace pickcmd
