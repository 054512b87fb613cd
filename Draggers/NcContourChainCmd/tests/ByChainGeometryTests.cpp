// TakeDirection and the positions along a segment, on contour records.
#include <gtest/gtest.h>

#include <cmath>

#include "ByChainGeometry.h"

namespace chaincmd {
namespace {

Segment Line(double x1, double y1, double x2, double y2) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  // Has to follow the end points, since the tests read the length L and the angle Alp derived from
  // them.
  RebuildDerived(s);
  return s;
}

Contour Path(std::initializer_list<geometry::Point> pts, bool closed = false) {
  Contour c;
  const std::vector<geometry::Point> p(pts);
  // n points give n - 1 segments. The closed flag adds no closing segment, so a closed path
  // repeats its first point at the end of the list.
  for (size_t i = 0; i + 1 < p.size(); ++i) c.AddSegment(Line(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y));
  c.Closed = closed;
  return c;
}

void ExpectStartsAt(const Contour& c, double x, double y) {
  // A failed ASSERT leaves only this helper, not the calling test, so callers assert the segment
  // count themselves first.
  ASSERT_GT(c.NumSegm, 0);
  EXPECT_NEAR(c.Segm[0].xyBeg[0], x, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyBeg[1], y, 1e-9);
}

// The total length of the used segments.
double Length(const Contour& c) {
  double sum = 0;
  // Counts by NumSegm and not by the size of Segm, because an emptied contour still holds one
  // blank element.
  for (int32_t i = 0; i < c.NumSegm; ++i) sum += c.Segm[static_cast<size_t>(i)].L;
  return sum;
}

TEST(TakeDirection, OpenThreeLinesFromTheMiddleOfTheSecondBothWays) {
  Contour along = Path({{0, 0}, {1, 0}, {1, 1}, {2, 1}});
  TakeDirection(along, 1, 0.5, Sense::Along);
  ASSERT_EQ(along.NumSegm, 2);
  ExpectStartsAt(along, 1, 0.5);
  // Half of the second line is left, 0.5, plus the whole third line, 1.
  EXPECT_NEAR(Length(along), 1.5, 1e-9);
  EXPECT_NEAR(along.Segm[1].xyEnd[0], 2, 1e-9);

  Contour against = Path({{0, 0}, {1, 0}, {1, 1}, {2, 1}});
  TakeDirection(against, 1, 0.5, Sense::Against);
  ASSERT_EQ(against.NumSegm, 2);
  ExpectStartsAt(against, 1, 0.5);
  EXPECT_NEAR(against.Segm[1].xyEnd[0], 0, 1e-9);
  // The second line ran upwards at half pi; walked against its sense it must point the opposite
  // way, so the derived angle has to be turned along with the end points.
  EXPECT_NEAR(against.Segm[0].Alp[0], 1.5 * geometry::kPi, 1e-9);  // downwards
}

TEST(TakeDirection, AtTheEndOfAnOpenContourNothingIsLeft) {
  Contour c = Path({{0, 0}, {1, 0}, {1, 1}});
  TakeDirection(c, 1, 1, Sense::Along);
  EXPECT_EQ(c.NumSegm, 0);
  EXPECT_EQ(c.Segm.size(), 1u);  // one blank element
}

TEST(TakeDirection, ClosedSquareSplitInsideItsThirdSegment) {
  Contour c = Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true);
  TakeDirection(c, 0.5, 1, Sense::Along);
  // The split segment appears twice, as the first and the last piece: 0.5 + 1 + 1 + 1 + 0.5 gives
  // five segments and the full perimeter of 4.
  ASSERT_EQ(c.NumSegm, 5);
  ExpectStartsAt(c, 0.5, 1);
  EXPECT_NEAR(c.Segm[4].xyEnd[0], 0.5, 1e-9);
  EXPECT_NEAR(c.Segm[4].xyEnd[1], 1, 1e-9);
  EXPECT_NEAR(Length(c), 4, 1e-9);
}

TEST(TakeDirection, ClosedContourAtItsEndIsUnchanged) {
  const Contour before = Path({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true);
  Contour c = before;
  TakeDirection(c, 0, 0, Sense::Along);
  // The whole record is compared, so a needless split that left a zero-length piece at the joint
  // would fail here.
  EXPECT_EQ(c, before);
}

TEST(TakeDirection, StartPointNeedsNoProbe) {
  Contour c = Path({{0, 0}, {1, 0}});
  TakeDirection(c, 0, 0, Sense::Along);
  ASSERT_EQ(c.NumSegm, 1);
  EXPECT_NEAR(c.Segm[0].L, 1, 1e-12);
}

TEST(TakeDirection, ALineAlongTheFirstProbeIsFoundByTheSecond) {
  const double a = kProbeAngle;
  // The first line is laid exactly at the probe angle, so a probe cast from a point on it runs
  // along the line instead of crossing it.
  Contour c = Path({{0, 0}, {std::cos(a), std::sin(a)}, {std::cos(a) + 1, std::sin(a)}});
  const double x = 0.5 * std::cos(a), y = 0.5 * std::sin(a);
  const auto hit = SegmentThrough(c, x, y);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->segment, 0);
  TakeDirection(c, x, y, Sense::Along);
  ASSERT_EQ(c.NumSegm, 2);
  ExpectStartsAt(c, x, y);
}

TEST(PathPositions, ArcsMeasureTheirSweepInTheirSense) {
  Segment arc;
  arc.SegType = geometry::segtype::kArc;
  arc.xyCent = {0, 0, 0};
  arc.R = 2;
  arc.xyBeg = {2, 0, 0};
  arc.xyEnd = {0, 2, 0};
  for (int16_t rot : {int16_t{1}, int16_t{-1}}) {
    arc.Rot = rot;
    RebuildDerived(arc);
    // From (2, 0) to (0, 2) the arc is a quarter turn for Rot 1 and the remaining three quarters
    // for Rot -1.
    const double sweep = rot == 1 ? geometry::kHalfPi : 1.5 * geometry::kPi;
    EXPECT_NEAR(PathLength(arc), sweep * 2, 1e-9);
    // With R = 2 the arc is twice its sweep long, so the sweep taken as a distance lands on the
    // middle of the arc in both senses.
    const geometry::Point mid = PointAlong(arc, sweep);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 2, 1e-9);
    EXPECT_NEAR(DistanceAlong(arc, mid.x, mid.y), sweep, 1e-9);
    const Segment cut = CutAt(arc, mid.x, mid.y);
    EXPECT_TRUE(cut.IsArc());
    EXPECT_NEAR(PathLength(cut), sweep, 1e-9);
  }
}

}  // namespace
}  // namespace chaincmd
