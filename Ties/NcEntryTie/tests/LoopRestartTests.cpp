// Re-cutting a loop at a point: splits of lines, arcs and circles, the loop turned to
// start at the point, and the loop's orientation.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "LoopRestart.h"

namespace entrytie {
namespace {

using geometry::Contour;
using geometry::Segment;

using geometry::testing::DShape;
using geometry::testing::FromSegments;
using geometry::testing::MakeCircle;
using geometry::testing::MakeLine;

// Counter-clockwise 10 x 10 square from the origin.
Contour Square() { return geometry::testing::Square(0, 0, 10); }

Contour Reversed(Contour c) {
  geometry::ReverseContour(c);
  return c;
}

// Every segment ends where the next starts, and the loop closes.
void ExpectChained(const Contour& c) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    const Segment& n = c.Segm[static_cast<size_t>((i + 1) % c.NumSegm)];
    EXPECT_NEAR(s.xyEnd[0], n.xyBeg[0], 1e-12) << i;
    EXPECT_NEAR(s.xyEnd[1], n.xyBeg[1], 1e-12) << i;
  }
}

TEST(LoopSplit, AtASidesMiddleTheSideBecomesTwoHalvesInItsDirection) {
  Contour c = Square();
  SplitSegmentAtPoint(c, 10, 5, CircleSplit::Restart);
  ASSERT_EQ(c.NumSegm, 5);
  ExpectChained(c);
  for (int32_t k : {1, 2}) {
    EXPECT_EQ(c.Segm[k].SegType, "Line");
    EXPECT_NEAR(c.Segm[k].L, 5, 1e-12);
    EXPECT_NEAR(c.Segm[k].Alp[0], geometry::kPi / 2, 1e-12);
  }
  EXPECT_NEAR(c.Segm[1].xyEnd[1], 5, 1e-12);
}

TEST(LoopSplit, AtACornerOrFarAwayNothingChanges) {
  for (auto [x, y] : {std::pair{10.0, 10.0}, {10.0 + 5e-7, 10.0}, {50.0, 50.0}}) {
    Contour c = Square();
    SplitSegmentAtPoint(c, x, y, CircleSplit::Restart);
    EXPECT_EQ(c.NumSegm, 4) << x << ", " << y;
  }
}

TEST(LoopSplit, APointJustOffTheSideSplitsAtThePointItself) {
  Contour c = Square();
  SplitSegmentAtPoint(c, 4, 1e-5, CircleSplit::Restart);
  ASSERT_EQ(c.NumSegm, 5);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyEnd[0], 4);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyEnd[1], 1e-5);
}

TEST(LoopSplit, AnArcsShortTailBecomesALine) {
  // A half disc: the diameter, then the half circle back to its start.
  Contour c = DShape();
  c.Segm[1].L = 5 * geometry::kPi;
  const double a = geometry::kPi - 1e-6;  // a chord of 5e-6 before the arc's end
  const double x = 5 * std::cos(a), y = 5 * std::sin(a);
  SplitSegmentAtPoint(c, x, y, CircleSplit::Restart);
  ASSERT_EQ(c.NumSegm, 3);
  ExpectChained(c);
  EXPECT_EQ(c.Segm[1].SegType, "Arc");
  EXPECT_EQ(c.Segm[1].L, 5 * geometry::kPi);  // an arc's part keeps the whole arc's L
  EXPECT_EQ(c.Segm[2].SegType, "Line");
  EXPECT_NEAR(c.Segm[2].L, std::hypot(x + 5, y), 1e-15);
}

TEST(LoopSplit, AnArcsLongerPartsStayArcsWithTheirMiddlePoints) {
  Contour c = DShape();
  SplitSegmentAtPoint(c, 0, 5, CircleSplit::Restart);
  ASSERT_EQ(c.NumSegm, 3);
  for (int32_t k : {1, 2}) {
    const Segment& s = c.Segm[k];
    EXPECT_EQ(s.SegType, "Arc");
    EXPECT_NEAR(std::hypot(s.xyMid[0], s.xyMid[1]), 5, 1e-12) << k;
  }
  EXPECT_NEAR(c.Segm[1].xyMid[0], 5 * std::cos(geometry::kPi / 4), 1e-12);
}

TEST(LoopSplit, ACircleRestartsAtThePointCounterClockwiseOrBecomesTwoArcs) {
  Segment circle = MakeCircle(0, 0, 5);
  circle.Rot = -1;
  Contour restarted = FromSegments({circle});
  SplitSegmentAtPoint(restarted, 0, 5, CircleSplit::Restart);
  ASSERT_EQ(restarted.NumSegm, 1);
  const Segment& s = restarted.Segm[0];
  EXPECT_EQ(s.SegType, "Circle");
  EXPECT_EQ(s.Rot, 1);
  EXPECT_DOUBLE_EQ(s.xyBeg[1], 5);
  EXPECT_DOUBLE_EQ(s.xyEnd[1], 5);
  EXPECT_DOUBLE_EQ(s.xyMid[1], -5);
  EXPECT_NEAR(s.Alp[0], geometry::kPi, 1e-12);  // leaving (0, 5) counter-clockwise: towards -x

  Contour halves = FromSegments({circle});
  SplitSegmentAtPoint(halves, 0, 5, CircleSplit::TwoArcs);
  ASSERT_EQ(halves.NumSegm, 2);
  ExpectChained(halves);
  EXPECT_EQ(halves.Segm[0].SegType, "Arc");
  EXPECT_DOUBLE_EQ(halves.Segm[0].xyEnd[1], 5);
}

TEST(LoopStart, AtASegmentStartTheLoopIsOnlyTurned) {
  Contour c = Square();
  StartLoopAtPoint(c, 10, 10);
  ASSERT_EQ(c.NumSegm, 4);
  ExpectChained(c);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyBeg[0], 10);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyBeg[1], 10);
}

struct StartCase {
  const char* name;
  double x, y;        // the drop point
  double sx, sy;      // where the loop starts afterwards
  int32_t segments;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class LoopStartAt : public ::testing::TestWithParam<StartCase> {};

TEST_P(LoopStartAt, StartsAtThePointOnTheNearestEnd) {
  const StartCase& k = GetParam();
  Contour c = Square();
  StartLoopAtPoint(c, k.x, k.y);
  EXPECT_EQ(c.NumSegm, k.segments);
  ExpectChained(c);
  EXPECT_NEAR(c.Segm[0].xyBeg[0], k.sx, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], k.sy, 1e-9);
  double length = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) length += c.Segm[static_cast<size_t>(i)].L;
  EXPECT_NEAR(length, 40, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopStartAt,
    ::testing::Values(
        // Nearest start (10, 0); the point lies on the first segment from there.
        StartCase{"OnTheFirstSegment", 10, 3, 10, 3, 5},
        // Nearest start (10, 10); the point lies on the last segment before it.
        StartCase{"OnTheLastSegment", 10, 7, 10, 7, 5},
        // A point beside a side is taken to its foot on the side.
        StartCase{"BesideTheSide", 10.05, 3, 10, 3, 5},
        // Within 1e-4 of the nearest start: only turned.
        StartCase{"NextToAStart", 10, 10 - 5e-5, 10, 10, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopOrientationOf, CounterClockwiseClockwiseAndCircle) {
  EXPECT_EQ(LoopOrientation(Square()), 1);
  EXPECT_EQ(LoopOrientation(Reversed(Square())), -1);
  Segment circle = MakeCircle(0, 0, 1);
  circle.Rot = -1;
  EXPECT_EQ(LoopOrientation(FromSegments({circle})), 1);
}

}  // namespace
}  // namespace entrytie
