// Where a point lies on a line or arc of a picked contour, and points taken through a
// graphic's matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "ComError.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "PointOnSegment.h"

namespace cmdkit::pointonsegment {
namespace {

// Radians in one degree; the cases are written in degrees and the code under test works in
// radians.
constexpr double kDeg = geometry::kPi / 180;

class PointOnSegment : public ::testing::Test {
 protected:
  // Has to stay declared before the polyline, whose initializer draws into it.
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  host::GraphicPtr polyline = host::testing::AddRectangle(d->Graphics(), 0, 0, 10, 10);
};

TEST_F(PointOnSegment, LinePointsAtTheEndsBesideAndBeyond) {
  // The tolerance depends on the kind of graphic that was picked, not on the segment; a polyline
  // gets the narrow one.
  const OnSegmentTolerance tol = LineTolerance(*polyline);
  struct Case {
    const char* what;
    double x, y;
    bool excludeEnd;
    bool on;
    double along;  // the distance written (NAN: left as it was)
  } cases[] = {
      {"start", 0, 0, false, true, 0},
      {"start, end excluded", 0, 0, true, true, 0},
      {"end", 10, 0, false, true, 10},
      {"end excluded", 10, 0, true, false, NAN},
      {"1e-7 past the end", 10 + 1e-7, 0, false, true, 10},
      {"2e-6 past the end", 10 + 2e-6, 0, false, false, 10 + 2e-6},
      {"before the start", -1, 0, false, false, -1},
      {"5e-8 beside the middle", 5, 5e-8, false, true, 5},
      {"2e-7 beside the middle", 5, 2e-7, false, false, 5},
  };
  for (const Case& c : cases) {
    // -99 is no distance of these cases and shows when nothing was written. Only the excluded end
    // leaves it; a point that misses the segment still gets its distance, as 10.000002 for 2e-6
    // past the end. A point accepted 1e-7 past the end is pulled back to exactly 10, which the
    // 1e-12 comparison can tell apart.
    double along = -99;
    EXPECT_EQ(PointOnLineSegment(0, 0, 10, 0, c.x, c.y, c.excludeEnd, along, tol), c.on) << c.what;
    if (std::isnan(c.along))
      EXPECT_EQ(along, -99) << c.what;
    else
      EXPECT_NEAR(along, c.along, 1e-12) << c.what;
  }
  double along = -99;
  // A segment only 5e-8 long has no usable direction, so even its own start point is refused and
  // no distance is written.
  EXPECT_FALSE(PointOnLineSegment(0, 0, 5e-8, 0, 0, 0, false, along, tol));
  EXPECT_EQ(along, -99);
}

TEST_F(PointOnSegment, ACircleOrArcPickedWidensTheLineTolerance) {
  auto circle = host::testing::AddCircle(d->Graphics(), 0, 0, 2);
  auto arc = host::testing::AddArc(d->Graphics(), 0, 0, 1, 0, kDeg * 90);
  // A twentieth of the radius: 0.1 for the circle of radius 2, 0.05 for the arc of radius 1.
  EXPECT_DOUBLE_EQ(LineTolerance(*circle).across, 0.1);
  EXPECT_DOUBLE_EQ(LineTolerance(*arc).across, 0.05);
  EXPECT_EQ(LineTolerance(*polyline).across, 1e-7);
  double along = 0;
  // 0.09 beside the line lies within the circle's 0.1, and 0.11 below does not.
  EXPECT_TRUE(PointOnLineSegment(0, 0, 10, 0, 5, 0.09, false, along, LineTolerance(*circle)));
  EXPECT_FALSE(PointOnLineSegment(0, 0, 10, 0, 5, 0.11, false, along, LineTolerance(*circle)));
}

// Makes a contour of one arc of radius 10 about the origin, from a0 to a1 in degrees. The sense
// follows from their order: 0 to 90 gets Rot 1, 90 to 0 gets Rot -1.
geometry::Contour ArcContour(double a0, double a1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kArc;
  s.R = 10;
  s.Rot = a1 > a0 ? 1 : -1;
  auto at = [](double a) {
    return std::array<double, 3>{10 * std::cos(a * kDeg), 10 * std::sin(a * kDeg), 0};
  };
  s.xyBeg = at(a0);
  s.xyEnd = at(a1);
  // Halving the angles gives a point inside the sweep in either sense, 45 for both 0 to 90 and 90
  // to 0.
  s.xyMid = at((a0 + a1) / 2);
  geometry::Contour c;
  c.AddSegment(s);
  return c;
}

TEST_F(PointOnSegment, ArcPointsInAndOutOfTheSweepInEitherSense) {
  const OnSegmentTolerance sag = ArcTolerance(*polyline, 10);
  // The height of a chord that spans 1/58 of the full circle, about 0.0147 at radius 10. That is
  // why a point 1e-5 off the circle passes below and one 0.1 off fails.
  EXPECT_NEAR(sag.across, 10 * (1 - std::cos(geometry::kPi / 58)), 1e-15);
  auto at = [](double a, double r = 10) {
    return std::array<double, 2>{r * std::cos(a * kDeg), r * std::sin(a * kDeg)};
  };
  struct Case {
    const char* what;
    double a0, a1;  // the arc, degrees in its sense
    std::array<double, 2> p;
    bool excludeEnd;
    bool on;
    double angle;  // degrees (NAN: left as it was)
  } cases[] = {
      {"ccw start", 0, 90, at(0), true, true, 0},
      {"ccw middle", 0, 90, at(45), false, true, 45},
      {"ccw 1e-5 off the circle", 0, 90, at(45, 10 + 1e-5), false, true, 45},
      {"ccw end", 0, 90, at(90), false, true, 90},
      {"ccw end excluded", 0, 90, at(90), true, false, NAN},
      {"ccw outside the sweep", 0, 90, at(180), false, false, NAN},
      {"cw start", 90, 0, at(90), true, true, 0},
      {"cw middle", 90, 0, at(60), false, true, 30},
      {"cw end", 90, 0, at(0), false, true, 90},
      {"cw outside the sweep", 90, 0, at(120), false, false, NAN},
      {"a hair before the ccw start", 0, 90, at(-1e-5 / kDeg / 10), false, true, 0},
      {"far off the circle", 0, 90, at(45, 10.1), false, false, NAN},
  };
  for (const Case& c : cases) {
    // The angle counts from the arc's own start in its own sense: on the clockwise arc from 90 to
    // 0 the point at 60 gives 30. The point 1e-6 radians before the start is accepted and gives 0,
    // not a small negative angle or nearly a full turn.
    double angle = -99;
    const geometry::Contour arc = ArcContour(c.a0, c.a1);
    EXPECT_EQ(PointOnArcSegment(arc, 0, c.p[0], c.p[1], c.excludeEnd, angle, sag), c.on) << c.what;
    if (std::isnan(c.angle))
      EXPECT_EQ(angle, -99) << c.what;
    else
      EXPECT_NEAR(angle, c.angle * kDeg, 1e-9) << c.what;
  }
  // Off a graphic that is no polyline the tolerance is 1e-6.
  auto circle = host::testing::AddCircle(d->Graphics(), 0, 0, 10);
  double angle = 0;
  const geometry::Contour arc = ArcContour(0, 90);
  const auto p = at(45, 10 + 1e-5);
  // The same 1e-5 that passed on the polyline is too far here.
  EXPECT_FALSE(PointOnArcSegment(arc, 0, p[0], p[1], false, angle, ArcTolerance(*circle, 10)));
}

TEST_F(PointOnSegment, ArcsThatCannotHoldAPoint) {
  geometry::Contour arc = ArcContour(0, 90);
  double angle = -99;
  // The contour has one segment, so 1 and -1 are both out of range; that throws, while an arc that
  // cannot hold the point only answers false.
  EXPECT_THROW(PointOnArcSegment(arc, 1, 10, 0, false, angle, {}), com::ComError);
  EXPECT_THROW(PointOnArcSegment(arc, -1, 10, 0, false, angle, {}), com::ComError);
  // (10, 0) is the start of the intact arc, so the refusal comes from the radius and not from the
  // point.
  arc.Segm[0].R = 0;
  EXPECT_FALSE(PointOnArcSegment(arc, 0, 10, 0, false, angle, {}));
  arc = ArcContour(0, 90);
  // A segment of another type is refused without an error, though its other values still describe
  // the arc.
  arc.Segm[0].SegType = geometry::segtype::kLine;
  EXPECT_FALSE(PointOnArcSegment(arc, 0, 10, 0, false, angle, {}));
  EXPECT_EQ(angle, -99);
}

TEST(TransformPointByMatrix, AffinePartOfTheMatrix) {
  auto expect = [](const host::Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
  };
  // No matrix means no move, the same as the identity.
  expect(TransformPointByMatrix(nullptr, 1, 2, 3), 1, 2, 3);
  const host::Matrix4 identity;
  expect(TransformPointByMatrix(&identity, 1, 2, 3), 1, 2, 3);
  const host::Matrix4 moved = host::Matrix4::Translation(5, 6, 7);
  expect(TransformPointByMatrix(&moved, 1, 2, 3), 6, 8, 10);
  // A quarter turn about the point (1, 0): (2, 0) lies 1 to its right and ends 1 above it, at (1,
  // 1). z stays 4.
  const host::Matrix4 turned = host::Matrix4::Rotation(geometry::kHalfPi, {0, 0, 1}, {1, 0, 0});
  expect(TransformPointByMatrix(&turned, 2, 0, 4), 1, 1, 4);
  // The perspective row is read but not used: no division.
  host::Matrix4 perspective = moved;
  // With a division the divisor would be 0.5 * 1 + 2 = 2.5 and x would come out as 2.4 instead of
  // 6.
  perspective.At(3, 0) = 0.5;
  perspective.At(3, 3) = 2;
  expect(TransformPointByMatrix(&perspective, 1, 2, 3), 6, 8, 10);
  host::Matrix4 huge;
  // 1e308 times 10 exceeds the range of a double; the overflow has to throw, not hand an infinite
  // coordinate on.
  huge.At(0, 0) = 1e308;
  EXPECT_THROW(TransformPointByMatrix(&huge, 10, 0, 0), com::ComError);
}

}  // namespace
}  // namespace cmdkit::pointonsegment
