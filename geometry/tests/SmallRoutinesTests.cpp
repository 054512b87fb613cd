// The small angle, length, arc, line and circle routines, each against worked values
// computed with the system's π.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ComError.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"

namespace geometry {
namespace {

// This is an absolute tolerance for results that pass through roots or trigonometry. Constants,
// signs and untouched outputs are compared exactly.
constexpr double kClose = 1e-12;

TEST(SmallRoutines, PiIsTheSystemLiteral) {
  // The literal stops about 3e-15 short of π, which a double can tell apart, so putting a
  // full-precision π in its place fails here.
  EXPECT_EQ(kPi, 3.14159265358979);
  EXPECT_EQ(kTwoPi, 2 * 3.14159265358979);
  EXPECT_EQ(kHalfPi, 3.14159265358979 / 2);
}

// The answer lies in [0, 2π). A sine of -0.5 with a positive cosine is 330 degrees, 5.7596, and
// not -0.5236. A sine of 5e-14 snaps to 0, while -2e-13 must stay just below a full turn.
TEST(SmallRoutines, AngleFromSinCos) {
  struct Case {
    double s, c, expected;
  };
  const Case cases[] = {
      {1, 0, 1.570796326794895},
      {0, -1, 3.14159265358979},
      {0, 0, 4.712388980384685},  // both near zero: the 3π/2 branch
      {-0.5, 0.8660254037844386, 5.759586531581281},
      {5e-14, 1, 0},
      {-2e-13, 1, 6.28318530717938},
      {0.6, -0.8, kPi + std::atan(-0.75)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.s) + ", " + std::to_string(k.c));
    const double a = AngleFromSinCos(k.s, k.c);
    EXPECT_NEAR(a, k.expected, kClose);
    EXPECT_GE(a, 0.0);
    // The tolerance above would accept 2π itself for the -2e-13 case; this strict bound does not.
    EXPECT_LT(a, kTwoPi);
  }
}

TEST(SmallRoutines, LineLengthAngle) {
  // Starting from -1 shows that the zeros expected further down are really written.
  double L = -1, a = -1;
  LineLengthAngle(0, 0, 3, 4, L, a);
  EXPECT_DOUBLE_EQ(L, 5);
  EXPECT_NEAR(a, 0.9272952180016123, kClose);
  LineLengthAngle(1, 1, 0, 1, L, a);
  EXPECT_DOUBLE_EQ(L, 1);
  EXPECT_NEAR(a, 3.14159265358979, kClose);
  // Shorter than the threshold: no length and no direction, unless the caller lowers it.
  LineLengthAngle(0, 0, 5e-7, 0, L, a);
  EXPECT_EQ(L, 0);
  EXPECT_EQ(a, 0);
  LineLengthAngle(0, 0, 5e-7, 0, L, a, 1e-7);
  EXPECT_DOUBLE_EQ(L, 5e-7);
  EXPECT_EQ(a, 0);
}

TEST(SmallRoutines, ArcMidPoint) {
  // This is √½, the coordinate of the point at 45 degrees on the unit circle.
  const double h = 0.70710678118655;
  struct Case {
    double R;
    int16_t rot;
    double xm, ym;
  };
  // The arc runs from (1, 0) to (0, 1) about the origin. Counter-clockwise its middle is at 45
  // degrees; clockwise it covers the other three quarters, with the middle at 225 degrees. A
  // direction of 0 counts as clockwise, and a radius below the threshold gives (0, 0).
  const Case cases[] = {{1, 1, h, h}, {1, -1, -h, -h}, {1, 0, -h, -h}, {5e-7, 1, 0, 0}};
  for (const Case& k : cases) {
    double xm = 9, ym = 9;
    ArcMidPoint(0, 0, 1, 0, 0, 1, k.R, k.rot, xm, ym);
    EXPECT_NEAR(xm, k.xm, kClose) << k.R << " " << k.rot;
    EXPECT_NEAR(ym, k.ym, kClose) << k.R << " " << k.rot;
  }
  // Across angle 0 counter-clockwise: from 3π/2 to π/2 the middle is at angle 0.
  double xm = 0, ym = 0;
  // The end angle is smaller than the start angle here, so their plain mean, π, would give the
  // opposite point (-1, 0).
  ArcMidPoint(0, 0, 0, -1, 0, 1, 1, 1, xm, ym);
  EXPECT_NEAR(xm, 1, kClose);
  EXPECT_NEAR(ym, 0, kClose);
  // A caller's own threshold: 5e-7 is a radius when the threshold is 1e-7.
  ArcMidPoint(0, 0, 5e-7, 0, 0, 5e-7, 5e-7, 1, xm, ym, 1e-7);
  // The coordinate is only about 3.5e-7, so the usual 1e-12 would be a loose check.
  EXPECT_NEAR(xm, 5e-7 * std::cos(kPi / 4), 1e-15);
}

TEST(SmallRoutines, ArcEndTangents) {
  double A0 = 0, A1 = 0;
  // A tangent is the angle of the radius plus a quarter turn in the arc's sense: 0 + π/2 at the
  // start and π/2 + π/2 at the end. In the clockwise case below the quarter turn is subtracted,
  // and 0 - π/2 wraps to 3π/2.
  ArcEndTangents(1, 0, 0, 1, 0, 0, 1, 1, A0, A1);
  EXPECT_DOUBLE_EQ(A0, 1.570796326794895);
  EXPECT_DOUBLE_EQ(A1, 3.14159265358979);
  ArcEndTangents(1, 0, 0, -1, 0, 0, 1, -1, A0, A1);
  EXPECT_DOUBLE_EQ(A0, 4.712388980384685);
  EXPECT_NEAR(A1, 3.14159265358979, kClose);
  // A zero radius is a division error, reported and never turned into NaN angles.
  A0 = 7;
  A1 = 8;
  try {
    ArcEndTangents(1, 0, 0, 1, 0, 0, 0, 1, A0, A1);
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
    EXPECT_NE(e.Description().find("ArcEndTangents"), std::string::npos);
    // The routine's name has no capital R, so this match has to come from the rest of the text,
    // which names the argument.
    EXPECT_NE(e.Description().find("R"), std::string::npos);
  }
  // The outputs keep the caller's values when the routine throws.
  EXPECT_EQ(A0, 7);
  EXPECT_EQ(A1, 8);
}

// The sign tells on which side of the radius to the first point the second one lies. When both are
// in line with the centre there is no side and the answer is -1, which ReadTrajectory takes as
// clockwise.
TEST(SmallRoutines, ArcDirectionSign) {
  EXPECT_EQ(ArcDirectionSign(1, 0, 0, 1, 0, 0, 1), 1);
  EXPECT_EQ(ArcDirectionSign(1, 0, 0, -1, 0, 0, 1), -1);
  EXPECT_EQ(ArcDirectionSign(1, 0, 1, 0, 0, 0, 1), -1);   // coincident
  EXPECT_EQ(ArcDirectionSign(1, 0, -1, 0, 0, 0, 1), -1);  // opposite
  EXPECT_THROW(ArcDirectionSign(1, 0, 0, 1, 0, 0, 0), com::ComError);
}

// The last argument sets the orientation: a point to the left gives its opposite, and a point on
// the line gives the argument itself. A line below the length threshold has no sides and gives 1
// for either orientation.
TEST(SmallRoutines, PointSideOfLine) {
  EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, 1, 1), -1);
  EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, 1, -1), 1);
  EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, 0, 1), 1);
  EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, 0, -1), -1);
  EXPECT_EQ(PointSideOfLine(0, 0, 5e-7, 0, 0.5, 1, 1), 1);
  EXPECT_EQ(PointSideOfLine(0, 0, 5e-7, 0, 0.5, 1, -1), 1);
}

// The sweep leaves out its start and includes its end, so a point where two arcs of a chain join
// belongs to one of them. Reversing the sense with the same ends selects the other three quarters
// of the circle.
TEST(SmallRoutines, PointInArcSweep) {
  const Segment ccw = testing::MakeArc(0, 0, 1, 0, 0, 1, 1, 1);
  EXPECT_FALSE(PointInArcSweep(ccw, 1, 0));  // the start is outside
  EXPECT_TRUE(PointInArcSweep(ccw, 0, 1));   // the end is inside
  EXPECT_TRUE(PointInArcSweep(ccw, 0.6, 0.8));
  EXPECT_FALSE(PointInArcSweep(ccw, 0, -1));
  const Segment cw = testing::MakeArc(0, 0, 1, 0, 0, 1, 1, -1);
  EXPECT_TRUE(PointInArcSweep(cw, 0, -1));
  EXPECT_FALSE(PointInArcSweep(cw, 0.6, 0.8));
}

TEST(SmallRoutines, LineLineIntersection) {
  double x = 0, y = 0;
  // The arguments are the coefficients of x + y = 2 and x - y = 0, which meet at (1, 1).
  EXPECT_TRUE(LineLineIntersection(1, 1, 2, 1, -1, 0, x, y));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  // These marks stay in place through both failures below, so a routine that writes before it
  // knows the result is caught.
  x = 42;
  y = 43;
  EXPECT_FALSE(LineLineIntersection(1, 1, 2, 2, 2, 5, x, y));  // parallel
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 43);
  // Arithmetic that overflows is a failure, not an infinite point.
  EXPECT_FALSE(LineLineIntersection(1e300, 1, 1e300, 1, 1e-300, 1e300, x, y));
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 43);
}

TEST(SmallRoutines, LineCircleIntersection) {
  Point P1{9, 9}, P2{9, 9};
  // The first point is the one farther along the line's direction, and the order matters to
  // callers that pick one of the two.
  EXPECT_TRUE(LineCircleIntersection(-5, 0, 0, 0, 0, 3, P1, P2));
  EXPECT_NEAR(P1.x, 3, kClose);
  EXPECT_NEAR(P1.y, 0, kClose);
  EXPECT_NEAR(P2.x, -3, kClose);
  EXPECT_NEAR(P2.y, 0, kClose);
  P1 = P2 = {9, 9};
  EXPECT_FALSE(LineCircleIntersection(-5, 3, 0, 0, 0, 3, P1, P2));  // tangent
  EXPECT_EQ(P1, (Point{9, 9}));
  EXPECT_EQ(P2, (Point{9, 9}));
  // The line now cuts the circle 2e-9 below its top, enough for the default tolerance. The same
  // line is refused below with a tolerance of 1e-6.
  EXPECT_TRUE(LineCircleIntersection(-5, 3 - 2e-9, 0, 0, 0, 3, P1, P2));
  P1 = P2 = {9, 9};
  EXPECT_FALSE(LineCircleIntersection(-5, 3 - 2e-9, 0, 0, 0, 3, P1, P2, 1e-6));
  EXPECT_EQ(P1, (Point{9, 9}));
}

TEST(SmallRoutines, CircleCircleIntersection) {
  Point P1{9, 9}, P2{9, 9};
  // The common chord crosses the centre line at 4, half of 8, and its half length is √(25 - 16) =
  // 3.
  EXPECT_TRUE(CircleCircleIntersection({0, 0}, 5, {8, 0}, 5, P1, P2));
  EXPECT_NEAR(P1.x, 4, kClose);
  EXPECT_NEAR(P1.y, 3, kClose);  // left of the way from the first centre to the second
  EXPECT_NEAR(P2.x, 4, kClose);
  EXPECT_NEAR(P2.y, -3, kClose);
  P1 = P2 = {9, 9};
  EXPECT_FALSE(CircleCircleIntersection({0, 0}, 5, {0, 0}, 5, P1, P2));  // coincident
  EXPECT_EQ(P1, (Point{9, 9}));
  EXPECT_FALSE(CircleCircleIntersection({0, 0}, 5, {0, 0}, 3, P1, P2));   // concentric
  EXPECT_FALSE(CircleCircleIntersection({0, 0}, 5, {20, 0}, 3, P1, P2));  // apart
  EXPECT_FALSE(CircleCircleIntersection({0, 0}, 5, {1, 0}, 2, P1, P2));   // one inside
  // These circles miss each other by 5e-7 and are still accepted. The squared half chord, 1 -
  // 1.00000025², is negative, and the expected height is the root of its size, so the points lie
  // slightly off both circles.
  EXPECT_TRUE(CircleCircleIntersection({0, 0}, 1, {2.0000005, 0}, 1, P1, P2));
  EXPECT_NEAR(P1.x, 1.00000025, 1e-9);
  EXPECT_NEAR(P1.y, 0.00070710683, 1e-9);
  EXPECT_NEAR(P2.x, 1.00000025, 1e-9);
  EXPECT_NEAR(P2.y, -0.00070710683, 1e-9);
  // Negative radii count by their size.
  EXPECT_TRUE(CircleCircleIntersection({0, 0}, -5, {8, 0}, -5, P1, P2));
  EXPECT_NEAR(P1.y, 3, kClose);
}

// This variant refuses the near miss that the plain routine accepts. Circles that touch exactly,
// 10 = 5 + 5, still succeed and give the same point twice.
TEST(SmallRoutines, CircleCircleIntersectionChecked) {
  Point P1{9, 9}, P2{9, 9};
  EXPECT_FALSE(CircleCircleIntersectionChecked({0, 0}, 1, {2.0000005, 0}, 1, P1, P2));
  EXPECT_EQ(P1, (Point{9, 9}));
  EXPECT_TRUE(CircleCircleIntersectionChecked({0, 0}, 5, {10, 0}, 5, P1, P2));
  EXPECT_NEAR(P1.x, 5, kClose);
  EXPECT_NEAR(P1.y, 0, kClose);
  EXPECT_NEAR(P2.x, 5, kClose);
  EXPECT_NEAR(P2.y, 0, kClose);
  // Concentric circles at a distance below the tolerance never reach the division.
  EXPECT_FALSE(CircleCircleIntersectionChecked({0, 0}, 1, {1e-12, 0}, 1 + 5e-9, P1, P2));
}

// The threshold itself counts as non-zero: a size of exactly 1e-6 keeps its sign and anything
// smaller becomes 0.
TEST(SmallRoutines, SignWithTolerance) {
  EXPECT_EQ(SignWithTolerance(5e-7), 0.0);
  EXPECT_EQ(SignWithTolerance(-2e-6), -1.0);
  EXPECT_EQ(SignWithTolerance(1e-6), 1.0);
  EXPECT_EQ(SignWithTolerance(-1e-6), -1.0);
  EXPECT_EQ(SignWithTolerance(0.0), 0.0);
}

TEST(SmallRoutines, NonFiniteArgumentsRaiseInsteadOfAnsweringNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  double a = 0, b = 0;
  // Each call has a single NaN or infinite argument, so the error can only come from that one. The
  // name beside it must appear in the error's description.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"AngleFromSinCos", [&] { AngleFromSinCos(nan, 1); }},
      {"LineLengthAngle", [&] { LineLengthAngle(0, 0, inf, 1, a, b); }},
      {"ArcMidPoint", [&] { ArcMidPoint(0, 0, 1, 0, 0, nan, 1, 1, a, b); }},
      {"ArcEndTangents", [&] { ArcEndTangents(1, 0, 0, 1, 0, 0, nan, 1, a, b); }},
      {"ArcDirectionSign", [&] { ArcDirectionSign(1, 0, nan, 1, 0, 0, 1); }},
      {"PointSideOfLine", [&] { PointSideOfLine(0, 0, 1, 0, nan, 1, 1); }},
      {"SignWithTolerance", [&] { SignWithTolerance(nan); }},
  };
  for (const auto& [routine, call] : calls) {
    try {
      call();
      // This failure does not end the test, so the remaining routines are still tried.
      ADD_FAILURE() << routine << " answered";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
      EXPECT_NE(e.Description().find(routine), std::string::npos) << e.Description();
    }
  }
  // The intersection routines report failure instead.
  Point P1, P2;
  // These routines return a bool, so a caller learns of bad input from false and needs no handler
  // for it.
  EXPECT_FALSE(LineCircleIntersection(nan, 0, 0, 0, 0, 3, P1, P2));
  EXPECT_FALSE(CircleCircleIntersection({nan, 0}, 5, {8, 0}, 5, P1, P2));
  EXPECT_FALSE(LineLineIntersection(nan, 1, 2, 1, -1, 0, a, b));
}

}  // namespace
}  // namespace geometry
