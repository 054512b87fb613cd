// The direction command's record work: circles cut in their own sense, the reversal, the
// start moved to a point, the bounded probe and the entry arrow's outside point.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DirGeometry.h"
#include "PointIntoContour.h"

namespace dircmd {
namespace {

using geometry::Point;
using geometry::testing::MakeCircle;
using geometry::testing::Polyline;

// Start, end, centre and mid point of every segment, for exact comparisons.
struct SegPoints {
  Point beg, end;
  std::string type;
  // Lines leave rot and mid at their defaults; they are compared for arcs only.
  int16_t rot = 0;
  Point mid{};
};

// The count is asserted first because the loop indexes both lists by k. A failed assertion leaves
// this helper, not the calling test.
void ExpectSegments(const Contour& c, const std::vector<SegPoints>& expected, const std::string& what) {
  ASSERT_EQ(c.NumSegm, static_cast<int32_t>(expected.size())) << what;
  for (size_t k = 0; k < expected.size(); ++k) {
    const Segment& s = c.Segm[k];
    EXPECT_EQ(s.SegType, expected[k].type) << what << " " << k;
    EXPECT_NEAR(s.xyBeg[0], expected[k].beg.x, 1e-9) << what << " " << k;
    EXPECT_NEAR(s.xyBeg[1], expected[k].beg.y, 1e-9) << what << " " << k;
    EXPECT_NEAR(s.xyEnd[0], expected[k].end.x, 1e-9) << what << " " << k;
    EXPECT_NEAR(s.xyEnd[1], expected[k].end.y, 1e-9) << what << " " << k;
    // Two half circles between the same end points differ only in the side they pass, so the sense
    // and the mid point on the arc must both match.
    if (s.IsArc()) {
      EXPECT_EQ(s.Rot, expected[k].rot) << what << " " << k;
      EXPECT_NEAR(s.xyMid[0], expected[k].mid.x, 1e-9) << what << " " << k;
      EXPECT_NEAR(s.xyMid[1], expected[k].mid.y, 1e-9) << what << " " << k;
    }
  }
}

// One full circle as a single segment, radius 1 about the origin, with the sense set by hand: 1
// runs counter-clockwise, -1 clockwise.
Contour Circle(int16_t rot) {
  Segment s = MakeCircle(0, 0, 1);
  s.Rot = rot;
  return geometry::testing::FromSegments({s});
}

Contour Rectangle() { return Polyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true); }

// The single circle segment comes back as two halves, still starting at (1, 0). Reversing the
// counter-clockwise one gives a clockwise run, so its first half passes (0, -1) on the way to (-1,
// 0).
TEST(DirRedirectRecord, CirclesComeBackInTheOtherSense) {
  Contour ccw = Circle(1);
  RedirectRecord(ccw);
  ExpectSegments(ccw, {{{1, 0}, {-1, 0}, "Arc", -1, {0, -1}}, {{-1, 0}, {1, 0}, "Arc", -1, {0, 1}}}, "ccw");
  Contour cw = Circle(-1);
  RedirectRecord(cw);
  ExpectSegments(cw, {{{1, 0}, {-1, 0}, "Arc", 1, {0, 1}}, {{-1, 0}, {1, 0}, "Arc", 1, {0, -1}}}, "cw");
  Contour box = Rectangle();
  RedirectRecord(box);
  // The start stays at (0, 0) and only the direction turns: the first line now climbs the left
  // edge to (0, 5), where it used to run along the bottom.
  ExpectSegments(box, {{{0, 0}, {0, 5}, "Line"}, {{0, 5}, {10, 5}, "Line"}, {{10, 5}, {10, 0}, "Line"},
                       {{10, 0}, {0, 0}, "Line"}},
                 "rectangle");
}

// Splitting alone must not turn the circle: a clockwise one still passes (0, -1) first. A contour
// that is no lone circle has to come back equal.
TEST(DirSplitLoneCircle, HalvesFollowTheCirclesSense) {
  Contour cw = Circle(-1);
  SplitLoneCircle(cw);
  ExpectSegments(cw, {{{1, 0}, {-1, 0}, "Arc", -1, {0, -1}}, {{-1, 0}, {1, 0}, "Arc", -1, {0, 1}}}, "cw");
  Contour box = Rectangle();
  const Contour before = box;
  SplitLoneCircle(box);
  EXPECT_EQ(box, before);
}

TEST(DirStartContourAtPoint, NearestStartComesFirstInCyclicOrder) {
  Contour c = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
  // The start at x = 2 is about 0.14 away from (2.1, 0.1) and the next best, x = 3, about 0.91.
  // The order then turns around it without a new cut.
  StartContourAtPoint(c, 2.1, 0.1);
  ASSERT_EQ(c.NumSegm, 5);
  const double starts[] = {2, 3, 4, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(c.Segm[static_cast<size_t>(i)].xyBeg[0], starts[i], 1e-12) << i;
}

// The moves of a case run one after the other on the same contour. In the second case the cut at
// (5, 0) disappears when the start goes on to (2, 0), so the list keeps six points instead of
// growing to seven.
TEST(DirMoveEntryRecord, Cases) {
  const auto pts = [](std::initializer_list<Point> p) { return std::vector<Point>(p); };
  struct Case {
    const char* name;
    Contour in;
    std::vector<std::pair<double, double>> moves;
    std::vector<Point> vertices;
  } cases[] = {
      {"mid line", Rectangle(), {{5, 0}}, pts({{5, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {5, 0}})},
      {"second move joins the first cut", Rectangle(), {{5, 0}, {2, 0}},
       pts({{2, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {2, 0}})},
      {"a vertex only turns the order", Rectangle(), {{10, 5}}, pts({{10, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 5}})},
      {"within 1e-6 of a vertex", Rectangle(), {{10 + 5e-7, 5 - 5e-7}},
       pts({{10, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 5}})},
  };
  for (auto& c : cases) {
    for (const auto& [x, y] : c.moves) ASSERT_TRUE(MoveEntryRecord(c.in, x, y, 100)) << c.name;
    // The first start followed by each segment's end: n segments give n + 1 points, and a closed
    // contour shows its start again as the last one.
    std::vector<Point> v{{c.in.Segm[0].xyBeg[0], c.in.Segm[0].xyBeg[1]}};
    for (int32_t i = 0; i < c.in.NumSegm; ++i)
      v.push_back({c.in.Segm[static_cast<size_t>(i)].xyEnd[0], c.in.Segm[static_cast<size_t>(i)].xyEnd[1]});
    ASSERT_EQ(v.size(), c.vertices.size()) << c.name;
    for (size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(v[k].x, c.vertices[k].x, 1e-9) << c.name << " " << k;
      EXPECT_NEAR(v[k].y, c.vertices[k].y, 1e-9) << c.name << " " << k;
    }
  }
}

TEST(DirMoveEntryRecord, OnACircleTheHalvesKeepCentreRadiusAndSense) {
  Contour c = Circle(1);
  // (h, h) is the point at 45 degrees on the unit circle, so the new halves run from there to (-h,
  // -h) and back.
  const double h = std::sqrt(0.5);
  ASSERT_TRUE(MoveEntryRecord(c, h, h, 100));
  ASSERT_EQ(c.NumSegm, 2);
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[static_cast<size_t>(i)];
    EXPECT_EQ(s.SegType, "Arc");
    EXPECT_EQ(s.Rot, 1);
    EXPECT_NEAR(s.R, 1, 1e-12);
    // The circle is centred on the origin, so the distance of the mid point from the origin must
    // equal the radius.
    EXPECT_NEAR(std::hypot(s.xyMid[0], s.xyMid[1]), 1, 1e-9);
  }
  EXPECT_NEAR(c.Segm[0].xyBeg[0], h, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], h, 1e-9);
  EXPECT_NEAR(c.Segm[1].xyEnd[0], h, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyEnd[0], -h, 1e-9);
}

TEST(DirMoveEntryRecord, APointFarFromTheContourChangesNothing) {
  Contour c = Rectangle();
  const Contour before = c;
  // The nearest corner, (10, 5), is about 60.2 away from (50, 50). The refusal is reported by the
  // return value and the contour stays equal to its copy.
  EXPECT_FALSE(MoveEntryRecord(c, 50, 50, 20));
  EXPECT_EQ(c, before);
  EXPECT_FALSE(SegmentUnderPoint(c, 50, 50, 0.7, 1e-1).has_value());
}

// The rectangle spans y from 0 to 5, so outside its bottom edge means y = -1 at distance 1.
// Reversing the contour swaps the side on which the inside lies along the travel, and the tail
// must not follow that swap.
TEST(DirEntryArrowTail, LiesOutsideAtTheGivenDistanceInBothSenses) {
  for (const bool reversed : {false, true}) {
    Contour c = Rectangle();
    if (reversed) geometry::ReverseContour(c);
    const auto hit = SegmentUnderPoint(c, 5, 0, 0.7, 1e-1);
    ASSERT_TRUE(hit);
    const Point tail = EntryArrowTail(c, *hit, 1);
    EXPECT_NEAR(tail.x, 5, 1e-9) << reversed;
    EXPECT_NEAR(tail.y, -1, 1e-9) << reversed;
  }
  // On a circle the tail lies on the radius through the entry point, outside.
  Contour circle = Circle(1);
  // The circle is split first, so (0, 1) falls in the middle of the upper half; radius 1 plus
  // distance 0.5 puts the tail at y = 1.5.
  SplitLoneCircle(circle);
  const auto hit = SegmentUnderPoint(circle, 0, 1, 0.7, 1e-1);
  ASSERT_TRUE(hit);
  const Point tail = EntryArrowTail(circle, *hit, 0.5);
  EXPECT_NEAR(tail.x, 0, 1e-6);
  EXPECT_NEAR(tail.y, 1.5, 1e-6);
}

}  // namespace
}  // namespace dircmd
