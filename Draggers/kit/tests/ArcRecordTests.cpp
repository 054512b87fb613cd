// The arc record built from its ends, centre, radius and sense: checked against the
// circle itself, not against the routines that fill it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ArcRecord.h"
#include "ContourGeometry.h"

namespace {

constexpr double kTol = 1e-9;

// The angle of (x, y) about (xc, yc), in the sense `rot`, measured from `from`, in [0, 2π).
double SweepTo(double xc, double yc, double from, double x, double y, int16_t rot) {
  const double a = std::atan2(y - yc, x - xc);
  double d = rot == 1 ? a - from : from - a;
  while (d < 0) d += 2 * geometry::kPi;
  while (d >= 2 * geometry::kPi) d -= 2 * geometry::kPi;
  return d;
}

TEST(ArcRecord, MiddlePointAndTangentsLieOnTheCircleInTheArcsSense) {
  struct Case {
    const char* what;
    double xc, yc, r, a0, a1;  // the ends at these angles about the centre
    int16_t rot;
  };
  const Case cases[] = {
      {"quarter, counter-clockwise", 0, 0, 1, 0, geometry::kPi / 2, 1},
      {"quarter, clockwise", 0, 0, 1, 0, -geometry::kPi / 2, -1},
      {"three quarters, counter-clockwise", 2, -3, 5, 0, -geometry::kPi / 2, 1},
      {"three quarters, clockwise", 2, -3, 5, 0, geometry::kPi / 2, -1},
      {"small, far from the origin", 1e5, -2e5, 0.25, 1, 1.5, 1},
      {"half, far from the origin, clockwise", -1e5, 3e4, 40, 2, 2 - geometry::kPi, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double xb = c.xc + c.r * std::cos(c.a0), yb = c.yc + c.r * std::sin(c.a0);
    const double xe = c.xc + c.r * std::cos(c.a1), ye = c.yc + c.r * std::sin(c.a1);
    const geometry::Segment s = cmdkit::ArcRecord(xb, yb, xe, ye, c.xc, c.yc, c.r, c.rot);
    EXPECT_TRUE(s.IsArc());
    EXPECT_EQ(s.Rot, c.rot);
    EXPECT_EQ(s.R, c.r);
    EXPECT_EQ(s.xyBeg[0], xb);
    EXPECT_EQ(s.xyEnd[1], ye);
    EXPECT_EQ(s.xyCent[0], c.xc);
    // The middle point is on the circle, half way along the arc in its own sense.
    const double scale = kTol * std::max(1.0, std::abs(c.xc) + std::abs(c.yc));
    EXPECT_NEAR(std::hypot(s.xyMid[0] - c.xc, s.xyMid[1] - c.yc), c.r, scale);
    const double sweep = SweepTo(c.xc, c.yc, c.a0, xe, ye, c.rot);
    EXPECT_NEAR(SweepTo(c.xc, c.yc, c.a0, s.xyMid[0], s.xyMid[1], c.rot), sweep / 2, scale / c.r);
    // Each end's direction of travel is square to its radius and turns the arc's way.
    for (const auto& [x, y, alpha] : {std::tuple{xb, yb, s.Alp[0]}, std::tuple{xe, ye, s.Alp[1]}}) {
      const double rx = (x - c.xc) / c.r, ry = (y - c.yc) / c.r;
      EXPECT_NEAR(rx * std::cos(alpha) + ry * std::sin(alpha), 0, 1e-6);
      EXPECT_NEAR(rx * std::sin(alpha) - ry * std::cos(alpha), c.rot, 1e-6);
    }
  }
}

}  // namespace
