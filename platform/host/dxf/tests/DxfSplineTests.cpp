// Splines: fit points taken as they are; NURBS sampled so that the host's interpolating
// curve stays within 0.001 of them. The NURBS here are evaluated by the Cox-de Boor
// basis recursion, independently of the importer's de Boor evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Curves.h"
#include "DxfTestSupport.h"

namespace {

using namespace dxftest;
constexpr double kExact = 1e-9;

struct P {
  double x, y;
};

double Basis(const std::vector<double>& u, int i, int p, double t) {
  if (p == 0) {
    // The last non-empty span is closed at its end.
    bool lastSpan =
        t == u.back() && u[static_cast<size_t>(i)] < t && u[static_cast<size_t>(i) + 1] == t;
    return (u[static_cast<size_t>(i)] <= t && t < u[static_cast<size_t>(i) + 1]) || lastSpan ? 1
                                                                                             : 0;
  }
  double a = 0, b = 0;
  double d1 = u[static_cast<size_t>(i + p)] - u[static_cast<size_t>(i)];
  double d2 = u[static_cast<size_t>(i + p + 1)] - u[static_cast<size_t>(i + 1)];
  if (d1 > 0) a = (t - u[static_cast<size_t>(i)]) / d1 * Basis(u, i, p - 1, t);
  if (d2 > 0) b = (u[static_cast<size_t>(i + p + 1)] - t) / d2 * Basis(u, i + 1, p - 1, t);
  return a + b;
}

P NurbsPoint(const std::vector<P>& ctrl, const std::vector<double>& w, const std::vector<double>& u,
             int p, double t) {
  double x = 0, y = 0, s = 0;
  for (size_t i = 0; i < ctrl.size(); ++i) {
    double b = Basis(u, static_cast<int>(i), p, t) * w[i];
    x += b * ctrl[i].x;
    y += b * ctrl[i].y;
    s += b;
  }
  return {x / s, y / s};
}

double ToPolyline(P q, const std::vector<P>& poly) {
  double best = 1e300;
  for (size_t i = 1; i < poly.size(); ++i) {
    double dx = poly[i].x - poly[i - 1].x, dy = poly[i].y - poly[i - 1].y;
    double l2 = dx * dx + dy * dy;
    double f = l2 > 0 ? std::clamp(((q.x - poly[i - 1].x) * dx + (q.y - poly[i - 1].y) * dy) / l2,
                                   0.0, 1.0)
                      : 0;
    best = std::min(best, std::hypot(q.x - poly[i - 1].x - f * dx, q.y - poly[i - 1].y - f * dy));
  }
  return best;
}

std::vector<P> HostCurve(const host::Graphic& g, int n) {
  std::vector<host::Point3> fit;
  for (int32_t i = 0; i < g.Vertices().Count(); ++i) fit.push_back(g.Vertices().Point(i));
  host::Spline s(fit);
  std::vector<P> out;
  for (int i = 0; i <= n; ++i) {
    host::Point3 q = s.PointAt(s.Length() * i / n);
    out.push_back({q.x, q.y});
  }
  return out;
}

TEST(DxfSpline, FitPointsAreTakenAsTheyAre) {
  auto d = host::ImportDxf(Fixture("spline_fit.dxf")).drawing;
  ASSERT_EQ(d->Graphics().Count(), 1);
  auto g = d->Graphics().Item(0);
  EXPECT_EQ(g->TypeName(), "WFW30CURVE");
  std::vector<host::Point3> expected{{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}};
  ASSERT_EQ(g->Vertices().Count(), 4);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(g->Vertices().Point(i), expected[static_cast<size_t>(i)]);
  EXPECT_GT(g->Graphics().Count(), 0);  // its polyline child is built
  EXPECT_FALSE(Segments(*g).empty());
}

TEST(DxfSpline, NurbsFollowedWithinTheTolerance) {
  auto d = host::ImportDxf(Fixture("spline_nurbs.dxf")).drawing;
  ASSERT_EQ(d->Graphics().Count(), 2);
  const double tol = host::kDxfSplineTolerance;

  // The rational quarter circle of radius 10: every point of the host's curve lies on it.
  auto quarter = d->Graphics().Item(0);
  auto pts = HostCurve(*quarter, 4000);
  for (const P& q : pts) ASSERT_NEAR(std::hypot(q.x, q.y), 10, tol) << q.x << ", " << q.y;
  EXPECT_NEAR(pts.front().x, 10, kExact);
  EXPECT_NEAR(pts.front().y, 0, kExact);
  EXPECT_NEAR(pts.back().x, 0, kExact);
  EXPECT_NEAR(pts.back().y, 10, kExact);

  // The open cubic, both ways: the host's curve near the NURBS and the NURBS near it.
  std::vector<P> ctrl{{0, 0}, {10, 20}, {20, -10}, {30, 15}, {40, 0}, {50, 5}};
  std::vector<double> w(6, 1.0), u{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  std::vector<P> nurbs;
  for (int i = 0; i <= 6000; ++i) nurbs.push_back(NurbsPoint(ctrl, w, u, 3, 3.0 * i / 6000));
  auto cubic = HostCurve(*d->Graphics().Item(1), 6000);
  for (size_t i = 0; i < cubic.size(); i += 7) ASSERT_LE(ToPolyline(cubic[i], nurbs), tol + 1e-6);
  for (size_t i = 0; i < nurbs.size(); i += 7) ASSERT_LE(ToPolyline(nurbs[i], cubic), tol + 1e-6);
  EXPECT_NEAR(cubic.back().x, 50, kExact);
  EXPECT_NEAR(cubic.back().y, 5, kExact);
  for (const auto& g : d->Graphics().Live()) EXPECT_FALSE(Segments(*g).empty());
}

}  // namespace
