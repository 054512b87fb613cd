/*
 * Checks the lines and arcs that stand in for ellipses, elliptic arcs and spline curves. Many
 * tests add a graphic to a fresh drawing, read it through the full reader or one step of it,
 * sample the segments and measure how far the samples stray from the curve. Two separate measures
 * serve for that: a search over the curve's parameter and the nearest-point equation of an ellipse
 * in its own axes. Other tests feed hand-made chains or Bézier pieces to a single step. Compared
 * end points are held to 1e-9 or closer, while points between them may stray further.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ComError.h"
#include "ContourGeometry.h"
#include "Curves.h"
#include "InitFixtures.h"
#include "InitializeContourInternal.h"
#include "Nurbs.h"

namespace geometry::approximation {
namespace {

using testing::Read;
using O = InitializeOptions;

// Distance from a point to the curve of an arc-parameter array: coarse samples, then a
// ternary search around the best one.
double DistanceToCurve(const std::array<double, 11>& p, double x, double y) {
  auto at = [&](double t) {
    host::Point3 e = host::CurvePoint(p, t);
    return std::hypot(e.x - x, e.y - y);
  };
  // 720 samples are half a degree of parameter apart, and they cover the full turn for an elliptic
  // arc too, so the distance is to the whole ellipse and not just to the drawn part.
  const int n = 720;
  double best = 1e300, bestT = 0;
  for (int k = 0; k < n; ++k) {
    double t = kTwoPi * k / n;
    if (at(t) < best) best = at(t), bestT = t;
  }
  // The bracket reaches one sample step to each side of the best sample. Each round keeps two
  // thirds of it, so 100 rounds shrink it by about 1e-18, past the resolution of a double.
  double lo = bestT - kTwoPi / n, hi = bestT + kTwoPi / n;
  for (int i = 0; i < 100; ++i) {
    double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (at(m1) < at(m2))
      hi = m2;
    else
      lo = m1;
  }
  // Taking the smaller of both keeps the coarse result when the search settles on a worse point.
  return std::min(best, at((lo + hi) / 2));
}

// Points along a segment, its ends included.
std::vector<std::pair<double, double>> Samples(const Segment& s, int n) {
  std::vector<std::pair<double, double>> out;
  for (int k = 0; k <= n; ++k) {
    double f = static_cast<double>(k) / n;
    if (s.IsLine()) {
      out.push_back(
          {s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]), s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1])});
      continue;
    }
    double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    // atan2 gives angles from -pi to pi, so a sweep across the negative x axis comes out negative
    // and needs one full turn added. Counter-clockwise from 170 to -170 degrees gives -340, then
    // 20. Clockwise from 90 to 0 gives 90, and f = 0.5 lands on 45 degrees. Equal ends give a
    // sweep of 0, so a full circle cannot be sampled here.
    double sweep = s.Rot == 1 ? a1 - a0 : a0 - a1;
    while (sweep < 0) sweep += 2 * M_PI;
    double a = a0 + s.Rot * f * sweep;
    out.push_back({s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)});
  }
  return out;
}

// Each test gets its own empty drawing, while the cases looped over inside one test add their
// graphics to the same drawing.
class Approx : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
};

TEST_F(Approx, EllipseByArcsStaysOnTheEllipse) {
  auto g = host::testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 0.5);
  Contour lines;
  init::ApproximateEllipseByArcs(*g, lines, false, 1e-6);
  // The 60 steps are the least: lines alone split them to keep the accuracy.
  ASSERT_GE(lines.NumSegm, 60);
  for (const auto& s : lines.Segm) EXPECT_EQ(s.SegType, "Line");
  // Denser near the ends of the major axis.
  EXPECT_LT(lines.Segm[0].L, lines.Segm[14].L);

  auto r = Read(*g);
  const auto p = g->ArcParameters();
  // Bending is on in this read, and the count is exactly the 60 basic steps: the arcs follow the
  // curve closely enough without the splitting that plain lines need.
  ASSERT_EQ(r.cont.NumSegm, 60);
  EXPECT_TRUE(r.cont.Closed);
  EXPECT_EQ(r.drawn, 1);
  EXPECT_NEAR(r.cont.Segm[0].xyBeg[0], 5, 1e-9);
  EXPECT_NEAR(r.cont.Segm[0].xyBeg[1], 0, 1e-9);
  EXPECT_NEAR(r.cont.Segm[59].xyEnd[0], 5, 1e-9);
  double worst = 0;
  for (size_t i = 0; i < 60; ++i) {
    const Segment& s = r.cont.Segm[i];
    EXPECT_EQ(s.SegType, "Arc") << i;
    EXPECT_EQ(s.Rot, 1) << i;
    // The modulo also compares the last arc with the first, so the joint at the start is checked
    // like the others.
    const Segment& n = r.cont.Segm[(i + 1) % 60];
    EXPECT_NEAR(s.xyEnd[0], n.xyBeg[0], 1e-9);
    EXPECT_NEAR(s.xyEnd[1], n.xyBeg[1], 1e-9);
    // Bending keeps the end points, so the joints stay on the ellipse itself; only the stretch
    // between them may stray, which is why it has the wider bound below.
    EXPECT_LT(DistanceToCurve(p, s.xyEnd[0], s.xyEnd[1]), 1e-9);
    for (auto [x, y] : Samples(s, 16)) worst = std::max(worst, DistanceToCurve(p, x, y));
  }
  EXPECT_LT(worst, 1e-3);
  EXPECT_TRUE(testing::AllFinite(r.cont));
}

TEST_F(Approx, TurnedAndMovedEllipsesStayOnTheCurve) {
  struct Case {
    double cx, cy, ax, ay, ratio;
  } cases[] = {
      {7, -3, 10, 1, 0.5}, {-2, 4, -2.6, 4.8, 0.3}, {0, 0, 0, -40, 0.8}, {1, 1, 4, 5, 1.7}};
  for (const auto& c : cases) {
    auto g = host::testing::AddEllipse(d->Graphics(), c.cx, c.cy, c.ax, c.ay, c.ratio);
    auto r = Read(*g);
    const auto p = g->ArcParameters();
    // The bound follows the longer semi-axis. With ratio 1.7 the given axis end lies 5 from the
    // centre and the other semi-axis is 8.5, so the samples may stray up to 1.7e-3.
    double a = std::hypot(c.ax - c.cx, c.ay - c.cy) * std::max(1.0, c.ratio);
    double worst = 0;
    for (const auto& s : r.cont.Segm) {
      EXPECT_LT(DistanceToCurve(p, s.xyEnd[0], s.xyEnd[1]), 1e-9);
      for (auto [x, y] : Samples(s, 8)) worst = std::max(worst, DistanceToCurve(p, x, y));
    }
    // The deviation grows with the size of the ellipse.
    EXPECT_LT(worst, 2e-4 * a) << c.ratio;
    EXPECT_TRUE(r.cont.Closed);
    EXPECT_EQ(r.drawn, 1);
  }
}

TEST_F(Approx, LineCountFollowsTheMajorDiameter) {
  struct Case {
    double diameter;
    int count;
  } cases[] = {{0.5, 36}, {10, 60}, {20, 100}, {100, 164}, {1000, 180}};
  for (const auto& c : cases) {
    auto g = host::testing::AddEllipse(d->Graphics(), 1, 1, 1 + c.diameter / 2, 1, 0.5);
    Contour lines;
    // With bending on, the count is the basic one and can be compared exactly; with it off, steps
    // may be split and only a least count would hold.
    init::ApproximateEllipseByArcs(*g, lines, true, 1e-6);
    EXPECT_EQ(lines.NumSegm, c.count) << c.diameter;
  }
}

TEST_F(Approx, SpacingExponentFollowsTheRatio) {
  struct Case {
    double ratio, p;
  } cases[] = {{0.05, 3.8}, {0.1, 2.7}, {0.5, 1.3}, {0.7, 1}};
  for (const auto& c : cases) {
    auto g = host::testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, c.ratio);
    Contour lines;
    init::ApproximateEllipseByArcs(*g, lines, true, 1e-6);
    const Segment& s = lines.Segm[0];
    // The vertex is turned back into its ellipse parameter by dividing each coordinate by its
    // semi-axis. The expected rule is u1 = pi/2 * (2 * delta / pi)^p, and the check solves it for
    // p. With 60 steps the base is 1/15, so p = 1.3 puts the first vertex at about 0.0465 rad,
    // where even steps (p = 1) would put it at 0.1047.
    double u1 = std::atan2(s.xyEnd[1] / (5 * c.ratio), s.xyEnd[0] / 5);
    double delta = kTwoPi / 60;
    EXPECT_NEAR(std::log(u1 / kHalfPi) / std::log(2 * delta / kPi), c.p, 1e-9) << c.ratio;
  }
}

TEST_F(Approx, RatioAboveOneExchangesTheAxes) {
  auto g = host::testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 2);
  Contour lines;
  init::ApproximateEllipseByArcs(*g, lines, true, 1e-6);
  // The semi-axis across the given one is 10, so the major diameter is 20, and that size has 100
  // steps in the table of the line count test.
  ASSERT_EQ(lines.NumSegm, 100);
  EXPECT_NEAR(lines.Segm[0].xyBeg[0], 0, 1e-12);
  EXPECT_NEAR(lines.Segm[0].xyBeg[1], 10, 1e-12);
  // p = 1: the first vertex lies at the first parameter step of the exchanged ellipse
  // (a = 10 along +y, b = 5 along -x).
  double delta = kTwoPi / 100;
  EXPECT_NEAR(lines.Segm[0].xyEnd[0], -5 * std::sin(delta), 1e-12);
  EXPECT_NEAR(lines.Segm[0].xyEnd[1], 10 * std::cos(delta), 1e-12);
  auto r = Read(*g);
  EXPECT_NEAR(r.cont.Segm[0].xyBeg[1], 10, 1e-9);
  EXPECT_NEAR(r.cont.Segm[99].xyEnd[1], 10, 1e-9);
}

TEST_F(Approx, EllipticArcsByArcs) {
  struct Case {
    double t0, t1;
    // A quarter of the 60 steps is 15. From 1.0 to 1.01 no polygon vertex lies between the ends,
    // so one piece remains. From 1.01 to 1.0 the arc is almost a full turn, and its two ends with
    // the 60 vertices between them make 61 pieces.
    int count;
  } cases[] = {{0.3, 2.0, 15}, {0, kHalfPi, 15}, {1.0, 1.01, 1}, {1.01, 1.0, 61}};
  for (const auto& c : cases) {
    auto g = host::testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, c.t0, c.t1);
    auto r = Read(*g);
    SCOPED_TRACE(c.t0);
    ASSERT_EQ(r.cont.NumSegm, c.count);
    host::Point3 v1 = g->Vertices().Point(1), v2 = g->Vertices().Point(2);
    // The ends must be the graphic's own end vertices bit for bit, not points computed again from
    // the parameters.
    EXPECT_EQ(r.cont.Segm.front().xyBeg[0], v1.x);
    EXPECT_EQ(r.cont.Segm.front().xyBeg[1], v1.y);
    EXPECT_EQ(r.cont.Segm.back().xyEnd[0], v2.x);
    EXPECT_EQ(r.cont.Segm.back().xyEnd[1], v2.y);
    // An arc whose end falls on a polygon vertex, as 0 to pi/2 does, must not leave a piece of no
    // length there.
    for (const auto& s : r.cont.Segm)
      EXPECT_GT(std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 1e-6);
    EXPECT_TRUE(testing::AllFinite(r.cont));
  }
}

TEST_F(Approx, EllipseByLines) {
  auto full = host::testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 0.5);
  InitializeContour reader(O::ForGeometry());
  Contour c;
  reader.RunInitialize(*full, c, 0, 0);
  // The given counts are the least; equal steps are added to keep the accuracy.
  ASSERT_GE(c.NumSegm, 60);
  const auto last = static_cast<size_t>(c.NumSegm);
  // The point list has one more entry than there are segments, and for a full ellipse the last
  // entry repeats the first exactly.
  ASSERT_EQ(reader.Points().PointCount, c.NumSegm + 1);
  EXPECT_EQ(reader.Points().X[last], reader.Points().X[0]);
  EXPECT_EQ(reader.Points().Y[last], reader.Points().Y[0]);
  struct Case {
    double t0, t1;
    int count;
  } cases[] = {{0.3, 2.0, 16}, {1.0, 1.0 + 5 * kPi / 180, 1}, {5.5, 0.5, 12}};
  // The least counts fit steps of 6 degrees, 60 to the turn: 0.3 to 2.0 is 97.4 degrees or about
  // 16 steps, 5 degrees take one step, and 5.5 to 0.5 is 73.5 degrees or about 12. The reader and
  // the contour are reused, so each read has to replace the segments of the one before.
  for (const auto& k : cases) {
    auto g = host::testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, k.t0, k.t1);
    reader.RunInitialize(*g, c, 0, 0);
    EXPECT_GE(c.NumSegm, k.count) << k.t0;
    const auto p = g->ArcParameters();
    for (int32_t i = 0; i < reader.Points().PointCount; ++i)
      EXPECT_LT(DistanceToCurve(p, reader.Points().X[static_cast<size_t>(i)],
                                reader.Points().Y[static_cast<size_t>(i)]),
                1e-9);
  }
  // From 5.5 to 0.5 the lines pass the parameter 0: one of them crosses the positive x axis.
  bool crosses = false;
  // The contour still holds the last case of the table, so the arc from 5.5 to 0.5 has to stay
  // last there.
  for (const auto& s : c.Segm) crosses |= s.xyBeg[1] < 0 && s.xyEnd[1] >= 0 && s.xyBeg[0] > 0;
  EXPECT_TRUE(crosses);
}

// Distance from (x, y) to the ellipse of semi-axes a >= b about the origin along x: the
// root of the nearest point's equation by bisection.
double DistanceToEllipse(double a, double b, double x, double y) {
  // The ellipse is symmetric about both axes, so the point is folded into the first quadrant and
  // only that quarter is searched.
  x = std::fabs(x);
  y = std::fabs(y);
  if (y == 0) {
    // Near the centre the nearest point to a point on the long axis is off that axis. For a = 5
    // and b = 2.5 the limit is 3.75; x = 1 gives x0 = 1.333, a height of 2.41 and a distance of
    // 2.43. For a circle the limit is 0, so the division by zero below is not reached.
    if (x < (a * a - b * b) / a) {
      double x0 = a * a * x / (a * a - b * b);
      return std::hypot(x0 - x, b * std::sqrt(std::max(0.0, 1 - (x0 / a) * (x0 / a))));
    }
    return std::fabs(x - a);
  }
  // On the short axis the nearest point is that axis's end, which holds only because a >= b.
  if (x == 0) return std::fabs(y - b);
  auto f = [&](double t) {
    double u = a * x / (t + a * a), v = b * y / (t + b * b);
    return u * u + v * v - 1;
  };
  // The function falls as t grows, and these ends enclose its root. At lo the v term is exactly 1,
  // so the value is not negative; at hi both denominators are at least the hypot, so it is not
  // positive. As y > 0 here, lo stays above -b * b and no denominator is zero.
  double lo = -b * b + b * y, hi = -b * b + std::hypot(a * x, b * y);
  // The count bounds the loop, because two neighbouring doubles have no midpoint between them and
  // hi - lo may never reach 0.
  for (int i = 0; i < 200 && hi - lo > 0; ++i) {
    double m = (lo + hi) / 2;
    (f(m) > 0 ? lo : hi) = m;
  }
  double t = (lo + hi) / 2;
  // The root gives the nearest point as (a * a * x / (t + a * a), b * b * y / (t + b * b)).
  return std::hypot(a * a * x / (t + a * a) - x, b * b * y / (t + b * b) - y);
}

TEST_F(Approx, RandomEllipsesStayWithinTheAccuracyInEveryMode) {
  // The seed is fixed, so a failing case comes back with the same number on the next run.
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> unit(0, 1);
  const O::Ellipses modes[] = {O::Ellipses::Arcs, O::Ellipses::ArcsWithoutShortLineArcs,
                               O::Ellipses::Lines, O::Ellipses::HostPolyline};
  for (int k = 0; k < 24; ++k) {
    // The exponent is drawn evenly, so each decade of size gets a like share of cases: 0.5 gives a
    // semi-axis of 6.3, where an even draw of the size would give about 100.
    const double a = 0.2 * std::pow(1000.0, unit(rng));  // major diameter 0.4 .. 400
    // The ratio stays at or below 1, which DistanceToEllipse needs, as it takes the long semi-axis
    // first.
    const double ratio = 0.05 + 0.95 * unit(rng);
    const double cx = 100 * unit(rng) - 50, cy = 100 * unit(rng) - 50, th = kTwoPi * unit(rng);
    const bool full = k % 2 == 0;
    // The two parameters come in either order, so some arcs run through parameter 0.
    const double t0 = kTwoPi * unit(rng), t1 = kTwoPi * unit(rng);
    auto g = full ? host::testing::AddEllipse(d->Graphics(), cx, cy, cx + a * std::cos(th),
                                              cy + a * std::sin(th), ratio)
                  : host::testing::AddEllipticArc(d->Graphics(), cx, cy, cx + a * std::cos(th),
                                                  cy + a * std::sin(th), ratio, t0, t1);
    const host::Point3 v1 = g->Vertices().Point(1), v2 = g->Vertices().Point(2);
    for (O::Ellipses mode : modes) {
      SCOPED_TRACE("case " + std::to_string(k) + " mode " + std::to_string(static_cast<int>(mode)) +
                   " a " + std::to_string(a) + " ratio " + std::to_string(ratio));
      O o;
      o.ellipses = mode;
      InitializeContour reader(o);
      Contour c;
      reader.RunInitialize(*g, c, cx, cy);
      ASSERT_GT(c.NumSegm, 0);
      EXPECT_TRUE(testing::AllFinite(c));
      double worst = 0;
      for (int32_t i = 0; i < c.NumSegm; ++i) {
        const Segment& s = c.Segm[static_cast<size_t>(i)];
        if (i > 0) {
          const Segment& p = c.Segm[static_cast<size_t>(i - 1)];
          EXPECT_LT(std::hypot(p.xyEnd[0] - s.xyBeg[0], p.xyEnd[1] - s.xyBeg[1]), 1e-9) << i;
        }
        for (auto [x, y] : Samples(s, 8)) {
          double dx = x - cx, dy = y - cy;
          // The sample is moved to the centre and turned back by th, since the distance function
          // knows only an ellipse about the origin with its long axis along x.
          double u = dx * std::cos(th) + dy * std::sin(th), w = dy * std::cos(th) - dx * std::sin(th);
          worst = std::max(worst, DistanceToEllipse(a, a * ratio, u, w));
        }
      }
      EXPECT_LE(worst, 1e-3);
      // Arcs fitted to a full ellipse meet with a common tangent, at its start too.
      if (full && mode == O::Ellipses::HostPolyline)
        for (int32_t i = 0; i < c.NumSegm; ++i) {
          const Segment& s = c.Segm[static_cast<size_t>(i)];
          const Segment& p = c.Segm[static_cast<size_t>((i + c.NumSegm - 1) % c.NumSegm)];
          // Directions are compared modulo a full turn, so angles just above -pi and just below pi
          // count as close.
          EXPECT_LT(std::fabs(std::remainder(s.Alp[0] - p.Alp[1], kTwoPi)), 1e-6) << i;
        }
      const Segment& first = c.Segm.front();
      const Segment& last = c.Segm.back();
      if (full) {
        EXPECT_TRUE(c.Closed);
        EXPECT_LT(std::hypot(first.xyBeg[0] - last.xyEnd[0], first.xyBeg[1] - last.xyEnd[1]), 1e-9);
      } else {
        // The ends are the arc's own end vertices, in either direction.
        double fwd = std::hypot(first.xyBeg[0] - v1.x, first.xyBeg[1] - v1.y) +
                     std::hypot(last.xyEnd[0] - v2.x, last.xyEnd[1] - v2.y);
        double back = std::hypot(first.xyBeg[0] - v2.x, first.xyBeg[1] - v2.y) +
                      std::hypot(last.xyEnd[0] - v1.x, last.xyEnd[1] - v1.y);
        EXPECT_LT(std::min(fwd, back), 1e-9);
      }
    }
  }
}

Segment LineSeg(double x1, double y1, double x2, double y2) {
  Segment s;
  s.SegType = "Line";
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

Contour Chain(const std::vector<std::pair<double, double>>& p) {
  Contour c;
  // Written as i + 1 < size so that an empty list gives no turn of the loop; size - 1 would wrap
  // round to a huge unsigned number.
  for (size_t i = 0; i + 1 < p.size(); ++i)
    c.AddSegment(LineSeg(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second));
  return c;
}

void ExpectEndsAndLengthsKept(const Contour& before, const Contour& after) {
  // A failed assertion leaves only this helper, and the calling test goes on with its own checks.
  ASSERT_EQ(before.NumSegm, after.NumSegm);
  for (size_t i = 0; i < static_cast<size_t>(before.NumSegm); ++i) {
    EXPECT_EQ(before.Segm[i].xyBeg, after.Segm[i].xyBeg);
    EXPECT_EQ(before.Segm[i].xyEnd, after.Segm[i].xyEnd);
    // L has to stay what it was for the line, so a bent segment still carries its chord length and
    // not the length of its arc.
    EXPECT_NEAR(before.Segm[i].L, after.Segm[i].L, 1e-12);
  }
}

TEST(ConvertShortLinesToArcs, Cases) {
  // The three lines point at 0, 40 and 80 degrees. The middle one is short, but it turns 40
  // degrees from both neighbours, so it does not continue either and stays a line.
  const double d40 = 40 * kPi / 180;
  Contour turning =
      Chain({{-10, 0},
             {0, 0},
             {std::cos(d40), std::sin(d40)},
             {std::cos(d40) + 10 * std::cos(2 * d40), std::sin(d40) + 10 * std::sin(2 * d40)}});
  Contour before = turning;
  init::ConvertShortLinesToArcs(turning, 100);
  ExpectEndsAndLengthsKept(before, turning);
  for (const auto& s : turning.Segm) EXPECT_EQ(s.SegType, "Line");

  // Here the short line continues its neighbours exactly. A circle tangent to a line and through
  // another point of that line has no finite radius, so nothing is bent.
  Contour straight = Chain({{0, 0}, {10, 0}, {11, 0}, {21, 0}});
  before = straight;
  init::ConvertShortLinesToArcs(straight, 100);
  ExpectEndsAndLengthsKept(before, straight);
  for (const auto& s : straight.Segm) EXPECT_EQ(s.SegType, "Line");

  // A quarter arc followed by short chords of the same circle.
  Contour run;
  Segment arc;
  arc.SegType = "Arc";
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {0, 10, 0};
  arc.xyCent = {0, 0, 0};
  arc.R = 10;
  arc.Rot = 1;
  ArcMidPoint(0, 0, 10, 0, 0, 10, 10, 1, arc.xyMid[0], arc.xyMid[1]);
  ArcEndTangents(10, 0, 0, 10, 0, 0, 10, 1, arc.Alp[0], arc.Alp[1]);
  run.AddSegment(arc);
  // Six chords of 5 degrees carry on from 90 to 120 degrees. The first turns 2.5 degrees from the
  // end tangent of the arc, and each later one 5 degrees from the chord before it.
  for (int k = 0; k < 6; ++k) {
    double a = (90 + 5 * k) * kPi / 180, b = (95 + 5 * k) * kPi / 180;
    run.AddSegment(LineSeg(10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(b), 10 * std::sin(b)));
  }
  before = run;
  init::ConvertShortLinesToArcs(run, 20);
  ExpectEndsAndLengthsKept(before, run);
  for (size_t i = 1; i < 7; ++i) {
    EXPECT_EQ(run.Segm[i].SegType, "Arc") << i;
    EXPECT_NEAR(run.Segm[i].Alp[0], run.Segm[i - 1].Alp[1], 1e-9) << i;
  }

  // A short first line of an open chain bends through the next line's far end.
  Contour opening = Chain({{10, 0},
                           {10 * std::cos(0.1), 10 * std::sin(0.1)},
                           {10 * std::cos(0.2), 10 * std::sin(0.2)}});
  before = opening;
  init::ConvertShortLinesToArcs(opening, 100);
  ExpectEndsAndLengthsKept(before, opening);
  // The three points lie on the circle of radius 10 about the origin, at 0, 0.1 and 0.2 rad, so an
  // arc through all of them has that circle's centre and radius.
  const Segment& s = opening.Segm[0];
  ASSERT_EQ(s.SegType, "Arc");
  EXPECT_NEAR(
      std::hypot(before.Segm[1].xyEnd[0] - s.xyCent[0], before.Segm[1].xyEnd[1] - s.xyCent[1]), s.R,
      1e-9);
}

TEST(SplineStartSlope, FromTheHostSpline) {
  // The values agree with a natural cubic spline: its second derivative is 0 at the ends and -3 at
  // the middle point, so the start slope is 1 + 3/6 = 1.5 and the slope at the top is 0. The
  // vertical cases take their sign from the direction of travel, up or down.
  EXPECT_DOUBLE_EQ(init::SplineStartSlope(0, 0, 1, 1, 2, 0, 0, 0), 1.5);
  EXPECT_NEAR(init::SplineStartSlope(0, 0, 1, 1, 2, 0, 1, 1), 0, 1e-15);
  EXPECT_EQ(init::SplineStartSlope(0, 0, 0, 1, 0, 2, 0, 0), 1e9);
  EXPECT_EQ(init::SplineStartSlope(0, 2, 0, 1, 0, 0, 0, 2), -1e9);
}

TEST(TangentCircle, ThroughTwoPointsTouchingTheSlope) {
  double xZ, yZ, R, m1;
  // The slope 1e9 stands for a vertical tangent at (1, 0), which makes this the unit circle, level
  // at (0, 1). Since the slope is only nearly vertical, the results are compared to 1e-6.
  init::TangentCircleThroughPoints(1, 0, 0, 1, 1e9, xZ, yZ, R, m1);
  EXPECT_NEAR(xZ, 0, 1e-6);
  EXPECT_NEAR(yZ, 0, 1e-6);
  EXPECT_NEAR(R, 1, 1e-6);
  EXPECT_NEAR(m1, 0, 1e-6);
  // From (0, 0) to (1, 1) the chord itself has slope 1, so no circle can touch that line and pass
  // through the second point.
  EXPECT_THROW(init::TangentCircleThroughPoints(0, 0, 1, 1, 1, xZ, yZ, R, m1), com::ComError);
}

TEST_F(Approx, CurveByArcs) {
  // A curve whose polyline repeats a vertex.
  auto c = d->Graphics().Add("WFW30CURVE");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.2}, {2.0, 0.0}}) c->Vertices().Add(x, y, 0);
  auto poly = c->Graphics().Add("GRAPHIC");
  for (auto [x, y] :
       {std::pair{0.0, 0.0}, {0.5, 0.15}, {0.5, 0.15}, {1.0, 0.2}, {1.5, 0.15}, {2.0, 0.0}})
    poly->Vertices().Add(x, y, 0);
  auto r = Read(*c);
  // Six vertices make five steps, and the one between the repeated vertices has no length and is
  // dropped.
  EXPECT_EQ(r.cont.NumSegm, 4);
  for (const auto& s : r.cont.Segm)
    EXPECT_GT(std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 1e-6);

  // A closed curve: its first and last pieces are neighbours, so the first piece bends
  // towards the last one; without the closing piece it bends towards the second.
  auto curveThrough = [&](int count) {
    auto g = d->Graphics().Add("WFW30CURVE");
    auto child = g->Graphics().Add("GRAPHIC");
    // The points are 15 degrees of parameter apart. With 25 of them the last one falls back on the
    // first and closes the curve; with 24 the curve stops at 345 degrees.
    for (int k = 0; k < count; ++k)
      child->Vertices().Add(10 * std::cos(k * kPi / 12), 6 * std::sin(k * kPi / 12), 0);
    Contour out;
    init::ApproximateCurveByArcs(*g, out, 1e-6);
    return out;
  };
  Contour closedCurve = curveThrough(25), openCurve = curveThrough(24);
  ASSERT_EQ(closedCurve.NumSegm, 24);
  ASSERT_EQ(openCurve.NumSegm, 23);
  EXPECT_EQ(closedCurve.Segm[0].SegType, "Arc");
  EXPECT_EQ(openCurve.Segm[0].SegType, "Arc");
  EXPECT_GT(std::hypot(closedCurve.Segm[0].xyCent[0] - openCurve.Segm[0].xyCent[0],
                       closedCurve.Segm[0].xyCent[1] - openCurve.Segm[0].xyCent[1]),
            1e-6);
  for (size_t i = 1; i < 24; ++i)
    EXPECT_NEAR(closedCurve.Segm[i].Alp[0], closedCurve.Segm[i - 1].Alp[1], 1e-9) << i;
  EXPECT_TRUE(testing::AllFinite(closedCurve));
}

// The tangent arcs chained through the host's polyline of an ellipse: one arc per line,
// each through the line's ends, each meeting the one before with a common tangent.
TEST_F(Approx, TangentArcsThroughTheHostPolylineOfAnEllipse) {
  auto g = host::testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 0.5);
  auto parts = host::DecomposeCopy(*g);
  const auto& v = parts[0]->Vertices().Data();
  std::vector<Segment> w;
  for (size_t i = 0; i + 1 < v.size(); ++i) w.push_back(LineSeg(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y));
  init::ApprCurveByArc(w);
  ASSERT_EQ(w.size(), v.size() - 1);
  ASSERT_EQ(w.size(), 60u);
  for (size_t i = 0; i < w.size(); ++i) {
    const Segment& s = w[i];
    EXPECT_EQ(s.SegType, "Arc");
    EXPECT_EQ(s.xyBeg[0], v[i].x);
    EXPECT_EQ(s.xyBeg[1], v[i].y);
    EXPECT_EQ(s.xyEnd[0], v[i + 1].x);
    EXPECT_EQ(s.xyEnd[1], v[i + 1].y);
    double a0, a1;
    ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                   s.Rot, a0, a1);
    // The stored tangents must equal exactly what the stored centre, radius and direction give, so
    // the derived fields cannot drift apart from the arc.
    EXPECT_EQ(s.Alp[0], a0);
    EXPECT_EQ(s.Alp[1], a1);
    if (i > 0) {
      // Tangent lines at the shared point agree (either way along the line).
      double diff = std::fabs(std::remainder(s.Alp[0] - w[i - 1].Alp[1], kPi));
      EXPECT_LT(diff, 1e-6) << i;
    }
  }
}

// The text mill reads a full ellipse as arcs fitted to the ellipse itself: few of them,
// within the accuracy, with a common tangent at every joint, closed exactly. The long
// thin ellipse strayed 0.134 mm from the arcs chained through the host's polyline.
TEST_F(Approx, TextMillFitsArcsToAFullEllipse) {
  struct Case {
    double a, ratio, turn;
    int32_t most;  // arcs at most
  } cases[] = {{5, 0.5, 0, 60}, {123, 0.16, 0.7, 190}, {0.3, 0.9, 2, 16}, {400, 0.05, 4, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE("a " + std::to_string(c.a) + " ratio " + std::to_string(c.ratio));
    const double cx = 3, cy = -7;
    auto g = host::testing::AddEllipse(d->Graphics(), cx, cy, cx + c.a * std::cos(c.turn),
                                       cy + c.a * std::sin(c.turn), c.ratio);
    InitializeContour reader(O::ForTextMill());
    Contour out;
    reader.RunInitialize(*g, out, cx, cy);
    ASSERT_GT(out.NumSegm, 0);
    // The cap on the count matters beside the accuracy: a fit that merely cut the curve ever finer
    // would pass the distance check alone.
    EXPECT_LE(out.NumSegm, c.most);
    EXPECT_TRUE(out.Closed);
    EXPECT_TRUE(testing::AllFinite(out));
    // Compared without a tolerance: the closing point has to be the same numbers, not a second
    // computation of the same place.
    EXPECT_EQ(out.Segm.front().xyBeg, out.Segm[static_cast<size_t>(out.NumSegm - 1)].xyEnd);
    double worst = 0;
    for (int32_t i = 0; i < out.NumSegm; ++i) {
      const Segment& s = out.Segm[static_cast<size_t>(i)];
      const Segment& p = out.Segm[static_cast<size_t>((i + out.NumSegm - 1) % out.NumSegm)];
      EXPECT_EQ(s.xyBeg, p.xyEnd) << i;
      EXPECT_LT(std::fabs(std::remainder(s.Alp[0] - p.Alp[1], kTwoPi)), 1e-6) << i;
      for (auto [x, y] : Samples(s, 64)) {
        double dx = x - cx, dy = y - cy;
        double u = dx * std::cos(c.turn) + dy * std::sin(c.turn);
        double v = dy * std::cos(c.turn) - dx * std::sin(c.turn);
        worst = std::max(worst, DistanceToEllipse(c.a, c.a * c.ratio, u, v));
      }
    }
    EXPECT_LE(worst, 1e-3);
  }
}

// An accuracy finer than rounding at the curve's size is taken at the finest the size
// allows (it once halved pieces for ever); one that is no positive number is refused.
TEST(FitBiarcs, AccuracyBelowRoundingIsTakenAtTheFinestAndBadOnesRefused) {
  const double R = 1e6, h = std::sqrt(0.5);
  // A quadratic piece with weights 1, cos 45 degrees and 1 over these corner points is an exact
  // quarter circle, so the distance of a sample from the origin shows the error of the fit
  // directly.
  const std::vector<host::RationalBezier> quarter{{{{R, 0, 0}, {R, R, 0}, {0, R, 0}}, {1, h, 1}}};
  // Doubles near 1e6 are about 1e-10 apart, so a tolerance of 1e-300 can never be met by halving.
  auto segs = init::FitBiarcs(quarter, 1e-300, 1e-6);
  ASSERT_FALSE(segs.empty());
  EXPECT_LE(segs.size(), 4u);
  for (const Segment& s : segs)
    for (auto [x, y] : Samples(s, 64)) EXPECT_NEAR(std::hypot(x, y), R, 1e-9 * R);
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
    EXPECT_THROW(init::FitBiarcs(quarter, bad, 1e-6), com::ComError) << bad;
  // A curve shorter than the least edge gives no segment, as its polyline gives none.
  const double r = 1e-7;
  // The quarter circle is about 1.6e-7 long, well below the least edge of 1e-6.
  EXPECT_TRUE(init::FitBiarcs({{{{r, 0, 0}, {r, r, 0}, {0, r, 0}}, {1, h, 1}}}, 1e-3, 1e-6).empty());
}

// A curve with a point so far out that the squares of its distances overflow, or one
// that is not a number, is refused at once (it was halved for minutes before the fit
// count gave up); one far out but within the limit still fits at its size's accuracy.
TEST(FitBiarcs, ACurveTooFarOutIsRefusedAtOnce) {
  const double h = std::sqrt(0.5);
  auto quarter = [h](double x, double y) {
    return std::vector<host::RationalBezier>{{{{x, 0, 0}, {x, y, 0}, {0, y, 0}}, {1, h, 1}}};
  };
  struct Case {
    double x, y;
  };
  // The cases cover both coordinates, a negative one and values just past the limit: the square of
  // 1e151 is still finite, yet the curve is refused. A point that is not a number has to get the
  // same message.
  for (const Case& c : {Case{1e300, 1e300}, Case{1e200, 5}, Case{5, -1e151}, Case{std::nan(""), 5},
                        Case{5, HUGE_VAL}}) {
    try {
      init::FitBiarcs(quarter(c.x, c.y), 1e-3, 1e-6);
      ADD_FAILURE() << c.x << " " << c.y << " was fitted";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find("farther than 1e150"), std::string::npos) << e.Description();
    }
  }
  // The squares reach only 1e280 and stay finite. Doubles of this size are about 1e124 apart, so
  // the asked 1e-3 is out of reach and the check is relative to R.
  const double R = 1e140;
  auto segs = init::FitBiarcs(quarter(R, R), 1e-3, 1e-6);
  ASSERT_FALSE(segs.empty());
  for (const Segment& s : segs)
    for (auto [x, y] : Samples(s, 64)) EXPECT_NEAR(std::hypot(x, y), R, 1e-8 * R);
}

// One graphic of each kind.
void AddOneOfEach(host::Drawing& d) {
  testing::AddPolyline(d, {{0, 0}, {5, 0, true}, {5, 5, true}, {10, 0}, {10, -5}, {0, -5}, {0, 0}});
  d.Graphics().AddCircle(20, 0, 0, 23, 4, 0);
  host::testing::AddArc(d.Graphics(), 40, 0, 5, 0.2, 2.5, false);
  host::testing::AddEllipse(d.Graphics(), 60, 0, 65, 2, 0.4);
  host::testing::AddEllipticArc(d.Graphics(), 80, 0, 85, 0, 0.5, 0.3, 2.0);
  host::testing::AddSpline(d.Graphics(), {{100, 0}, {103, 2}, {106, -1}, {110, 0}}, 60);
}

TEST_F(Approx, ReadingLeavesTheDrawingAloneAndSurvivesSaveAndOpen) {
  AddOneOfEach(*d);
  const std::string path = ::testing::TempDir() + "/one-of-each.kcd";
  d->Save(path);
  // Taken after saving, so that the comparison at the end covers the reads alone.
  const std::string before = host::testing::Snapshot(*d);
  auto reopened = host::OpenDrawing(path);
  for (const auto& [name, o] : testing::AllPresets()) {
    SCOPED_TRACE(name);
    InitializeContour a(o), b(o);
    for (int32_t i = 0; i < d->Graphics().Count(); ++i) {
      // Fresh contours for each graphic, because the reader leaves some fields as the caller set
      // them and old values would carry over.
      Contour ca, cb;
      int16_t da = 0, db = 0;
      if (o.curves == O::Curves::NotRead && d->Graphics().Item(i)->TypeName() == "WFW30CURVE") {
        EXPECT_THROW(a.RunInitialize(*d->Graphics().Item(i), ca, 1, 1, da), com::ComError);
        continue;
      }
      a.RunInitialize(*d->Graphics().Item(i), ca, 1, 1, da);
      b.RunInitialize(*reopened->Graphics().Item(i), cb, 1, 1, db);
      // Equality is exact over the whole contour, so saving and opening may not change a
      // coordinate enough to alter any result.
      EXPECT_EQ(ca, cb) << i;
      EXPECT_EQ(da, db);
      EXPECT_GT(ca.NumSegm, 0);
      EXPECT_TRUE(testing::AllFinite(ca)) << i;
    }
  }
  EXPECT_EQ(host::testing::Snapshot(*d), before);
  // Reading must not record an undo step either, even where it works on the host's polyline of a
  // curve.
  EXPECT_FALSE(d->CanUndo());
  EXPECT_FALSE(reopened->CanUndo());
}

}  // namespace
}  // namespace geometry::approximation
