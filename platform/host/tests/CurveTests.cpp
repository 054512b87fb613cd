/*
 * Checks the curve geometry and its storage: ellipse parameters, decomposition into polylines,
 * splines through fit points, and the coordinate system saved with a drawing. Most tests build
 * graphics in a fresh Drawing and read back the array from ArcParameters or the vertices of a
 * derived polyline. Curves that contain their own polyline hold it as child 1, after a DATA child.
 * The storage tests pass a drawing through WriteDrawing and ReadDrawing and compare text, vertex
 * counts or the matrix, so they depend on writing being repeatable to the byte.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "ComError.h"
#include "Curves.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "Nurbs.h"

namespace host::curves {
namespace {

constexpr double kPi = 3.14159265358979;

// Works in x and y only. The nearest of 4001 samples picks the right stretch of the curve, then a
// ternary search narrows it, because the samples alone lie too far apart for the 1e-9 limit used
// below.
double DistanceToEllipse(const std::array<double, 11>& p, const Point3& q) {
  // Dense sampling is enough for the tolerances checked here.
  auto at = [&](double t) {
    Point3 e = CurvePoint(p, t);
    return std::hypot(e.x - q.x, e.y - q.y);
  };
  double best = 1e300, bestT = 0;
  for (int k = 0; k <= 4000; ++k) {
    double t = 2 * kPi * k / 4000;
    if (at(t) < best) best = at(t), bestT = t;
  }
  // One sample step either side of the best sample. If that is t = 0, the bracket starts slightly
  // below zero, so CurvePoint is also called a little outside 0 to 2π.
  double lo = bestT - 2 * kPi / 4000, hi = bestT + 2 * kPi / 4000;
  // Each pass keeps two thirds of the bracket, so 200 passes shrink it past double precision.
  for (int i = 0; i < 200; ++i) {
    double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
  }
  return std::min(best, at((lo + hi) / 2));
}

TEST(Ellipses, ParametersOfEllipseAndEllipticArcs) {
  auto d = Drawing::Create();
  auto e = testing::AddEllipse(d->Graphics(), 1, 2, 6, 2, 0.5);
  auto p = e->ArcParameters();
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 6);
  EXPECT_EQ(p[6], 0.5);
  EXPECT_EQ(p[9], 1);
  // The axis end is stored as an absolute point: centre (1, 2) and end (6, 2) give a half axis of
  // 5. A ratio of 0.5 makes the other half axis 2.5, so a quarter turn lands at y = 2 + 2.5 = 4.5.
  Point3 top = CurvePoint(p, kPi / 2);
  EXPECT_NEAR(top.x, 1, 1e-12);
  EXPECT_NEAR(top.y, 4.5, 1e-12);

  // The last two cases start after they end, so the sweep has to wrap: from 5.5 to 0.5 it is 0.5 +
  // 2π − 5.5, about 1.283.
  struct Case {
    double t0, t1, sweep;
  } cases[] = {{0.3, 2.0, 1.7}, {1.01, 1.0, 2 * kPi - 0.01}, {5.5, 0.5, 0.5 + 2 * kPi - 5.5}};
  for (const auto& c : cases) {
    auto a = testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, c.t0, c.t1);
    auto q = a->ArcParameters();
    EXPECT_NEAR(q[7], c.t0, 1e-12);
    // The end parameter is kept above the start even when the one passed in was smaller.
    EXPECT_NEAR(q[8] - q[7], c.sweep, 1e-12);
    EXPECT_EQ(q[9], 0);
    EXPECT_TRUE(IsElliptic(*a));
  }
  EXPECT_FALSE(IsElliptic(*testing::AddCircle(d->Graphics(), 0, 0, 1)));
}

TEST(Ellipses, RatioTwoAndBadRatiosCountAsWritten) {
  auto d = Drawing::Create();
  auto e = testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 2);
  EXPECT_EQ(e->ArcParameters()[6], 2);
  // NaN and text fall back to a ratio of 1, whereas 2 above is kept although it makes the second
  // axis the longer one.
  e->SetProperty(kAxisRatioProperty, std::nan(""));
  EXPECT_EQ(AxisRatio(*e), 1);
  e->SetProperty(kAxisRatioProperty, "text");
  EXPECT_EQ(AxisRatio(*e), 1);
}

TEST(Decompose, FollowsTheCurveWithExactEndsAndLeavesTheDrawingAlone) {
  auto d = Drawing::Create();
  auto circle = d->Graphics().AddCircle(0, 0, 0, 3, 4, 0);
  auto arc = testing::AddArc(d->Graphics(), 0, 0, 10, 0, kPi / 2, true);
  auto cwArc = testing::AddArc(d->Graphics(), 0, 0, 10, kPi / 2, 0, false);
  auto ellipse = testing::AddEllipse(d->Graphics(), 0, 0, 5, 0, 0.5);
  auto earc = testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, 0.3, 2.0);
  d->Save(::testing::TempDir() + "/decompose.kcd");
  const std::string before = testing::Snapshot(*d);
  // A full turn gives 60 segments, hence 61 vertices, and a quarter turn 15. The elliptic arc
  // sweeps 1.7 radians, 16.2 segments' worth, which rounds up to 17 and so 18 vertices. The
  // clockwise arc is expected from its second point to its first, so the result runs
  // counterclockwise.
  struct Case {
    GraphicPtr g;
    size_t vertices;
    Point3 first, last;
  } cases[] = {
      {circle, 61, {3, 4, 0}, {3, 4, 0}},
      {arc, 16, arc->Vertices().Point(1), arc->Vertices().Point(2)},
      {cwArc, 16, cwArc->Vertices().Point(2), cwArc->Vertices().Point(1)},
      {ellipse, 61, {5, 0, 0}, {5, 0, 0}},
      {earc, 18, earc->Vertices().Point(1), earc->Vertices().Point(2)},
  };
  for (const auto& c : cases) {
    auto parts = DecomposeCopy(*c.g);
    ASSERT_EQ(parts.size(), 1u);
    const auto& v = parts[0]->Vertices().Data();
    ASSERT_EQ(v.size(), c.vertices) << c.g->ID();
    // The ends are compared exactly, so a point merely computed from the angle could fail here by
    // a rounding error.
    EXPECT_EQ(v.front().x, c.first.x);
    EXPECT_EQ(v.front().y, c.first.y);
    EXPECT_EQ(v.back().x, c.last.x);
    EXPECT_EQ(v.back().y, c.last.y);
    EXPECT_FALSE(parts[0]->InDrawing());
    auto p = c.g->ArcParameters();
    for (const auto& x : v) EXPECT_LT(DistanceToEllipse(p, {x.x, x.y, 0}), 1e-9);
  }
  EXPECT_EQ(testing::Snapshot(*d), before);
  EXPECT_FALSE(d->CanUndo());
  EXPECT_THROW(DecomposeCopy(*testing::AddRectangle(d->Graphics(), 0, 0, 1, 1)), com::ComError);
}

TEST(Splines, PolylineChildPassesThroughTheFitPoints) {
  auto d = Drawing::Create();
  auto s = testing::AddSpline(d->Graphics(), {{0, 0}, {1, 1}, {2, 0}}, 400);
  ASSERT_EQ(s->Graphics().Count(), 2);
  EXPECT_EQ(s->Graphics().Item(0)->TypeName(), "DATA");
  auto poly = s->Graphics().Item(1);
  EXPECT_EQ(poly->TypeName(), "GRAPHIC");
  const auto& v = poly->Vertices().Data();
  ASSERT_EQ(v.size(), 401u);
  EXPECT_EQ(v[0].x, 0);
  // Both spans are equally long, so each gets 200 of the 400 segments and the middle fit point
  // falls on index 200.
  EXPECT_EQ(v[200].x, 1);
  EXPECT_EQ(v[200].y, 1);
  EXPECT_EQ(v[400].x, 2);
  // Unset segment count: 100.
  auto t = testing::AddSpline(d->Graphics(), {{0, 0}, {1, 0}, {4, 0}});
  const auto& w = t->Graphics().Item(1)->Vertices().Data();
  ASSERT_EQ(w.size(), 101u);
  bool hasMiddle = false;
  // The spans are 1 and 3 long, so the middle fit point is searched for instead of expected at a
  // fixed index.
  for (const auto& x : w) hasMiddle |= x.x == 1 && x.y == 0;
  EXPECT_TRUE(hasMiddle);
}

TEST(Splines, ShareOfSegmentsIsAtLeastOnePerSpan) {
  // The middle span is 0.001 of 200 long and would get no segment by length alone. It still gets
  // one, the total stays at 4, and both its ends remain vertices 2 and 3.
  Spline sp({{0, 0, 0}, {100, 0, 0}, {100.001, 0, 0}, {200, 0, 0}});
  auto poly = sp.Polyline(4);
  EXPECT_EQ(poly.size(), 5u);
  EXPECT_EQ(poly[2].x, 100);
  EXPECT_EQ(poly[3].x, 100.001);
}

TEST(Splines, InterpolatesWithContinuousTangentsAndPeriodicWhenClosed) {
  // The last point repeats the first, which is what makes the spline periodic.
  std::vector<Point3> fit{{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {1, 4, 0}, {0, 0, 0}};
  Spline sp(fit);
  EXPECT_TRUE(sp.Periodic());
  for (int32_t i = 0; i < sp.FitCount(); ++i) {
    Point3 p = sp.PointAt(sp.FitParameter(i));
    EXPECT_NEAR(p.x, fit[static_cast<size_t>(i)].x, 1e-12);
    EXPECT_NEAR(p.y, fit[static_cast<size_t>(i)].y, 1e-12);
    // The first and last points have a curve on one side only; their tangents are compared with
    // each other after the loop.
    if (i > 0 && i + 1 < sp.FitCount()) {
      Point3 a = sp.TangentAt(sp.FitParameter(i) - 1e-9),
             b = sp.TangentAt(sp.FitParameter(i) + 1e-9);
      EXPECT_NEAR(a.x, b.x, 1e-6);
      EXPECT_NEAR(a.y, b.y, 1e-6);
    }
  }
  Point3 a = sp.TangentAt(0), b = sp.TangentAt(sp.Length());
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_THROW(Spline({{1, 1, 0}, {1, 1, 0}}), com::ComError);
  EXPECT_THROW(Spline({{0, 0, 0}, {std::nan(""), 1, 0}}), com::ComError);
}

TEST(Splines, SlopeAtAFitPoint) {
  // With no curvature at the ends, the rise over the first chord is steepened by half, from 1 to
  // 1.5.
  EXPECT_DOUBLE_EQ(SplineSlopeAtFitPoint({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0, 0), 1.5);
  EXPECT_NEAR(SplineSlopeAtFitPoint({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1, 1), 0, 1e-15);
  // A vertical tangent yields 1e9, signed by the direction of travel, and a point that matches no
  // fit point yields 0.
  EXPECT_EQ(SplineSlopeAtFitPoint({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 0, 0), 1e9);
  EXPECT_EQ(SplineSlopeAtFitPoint({{0, 2, 0}, {0, 1, 0}, {0, 0, 0}}, 0, 2), -1e9);
  EXPECT_EQ(SplineSlopeAtFitPoint({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 7, 7), 0);
}

TEST(Splines, OpeningADrawingRebuildsTheChildrenToTheSameBytes) {
  auto d = Drawing::Create();
  auto s = testing::AddSpline(d->Graphics(), {{0, 0}, {3, 1}, {5, -2}, {8, 0}}, 50);
  testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, 0.3, 2.0);
  std::string text = WriteDrawing(*d);
  auto reopened = ReadDrawing(text, "spline.kcd");
  EXPECT_EQ(WriteDrawing(*reopened), text);
  // A file whose curve lost its polyline gets it back.
  auto bare = Drawing::Create();
  auto c = bare->Graphics().Add("WFW30CURVE");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}}) c->Vertices().Add(x, y, 0);
  auto back = ReadDrawing(WriteDrawing(*bare), "bare.kcd");
  ASSERT_EQ(back->Graphics().Item(0)->Graphics().Count(), 2);
  EXPECT_EQ(back->Graphics().Item(0)->Graphics().Item(1)->Vertices().Count(), 101);
}

// A file makes its curves' polylines again within a share that grows with its size: one
// that asks for far more than it holds (a segment count of a million, a NURBS accuracy of
// 1e-300) opens at once, its curves keeping the polylines they were saved with.
TEST(Splines, OpeningRebuildsNoMoreVerticesThanTheFilesShare) {
  // A quarter circle of radius 10 from (10, 0) to (0, 10); the middle weight √0.5 makes it exact.
  auto quarter = [] {
    NurbsCurve n;
    n.degree = 2;
    n.knots = {0, 0, 0, 1, 1, 1};
    n.control = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    n.weights = {1, std::sqrt(0.5), 1};
    return n;
  };
  struct Case {
    const char* name;
    int32_t segments;  // 0: a NURBS curve
    const char* from;  // replaced in the saved text by `to`
    const char* to;
    int32_t rebuilt;  // polyline vertices after opening; -1: as saved
  } cases[] = {
      {"a thousand segments", 1000, nullptr, nullptr, 1001},
      {"a million segments", 1000000, nullptr, nullptr, -1},
      {"a NURBS kept to its accuracy", 0, nullptr, nullptr, -1},
      {"a NURBS accuracy of 1e-300", 0, "NURBS 2 0.001", "NURBS 2 1e-300", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Drawing::Create();
    auto g = d->Graphics().Add("WFW30CURVE");
    if (c.segments > 0) {
      // Set before the vertices, so that the drawing is saved with no polyline yet.
      g->SetProperty(kSplineSegmentsProperty, com::Variant(c.segments));
      for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}}) g->Vertices().Add(x, y, 0);
    } else {
      SetSplineNurbs(*g, quarter(), 0.001);
    }
    std::string text = WriteDrawing(*d);
    if (c.from) {
      const size_t at = text.find(c.from);
      // Stops the test if the saved form changes, since otherwise the case would run with its
      // accuracy unaltered.
      ASSERT_NE(at, std::string::npos);
      text.replace(at, std::string_view(c.from).size(), c.to);
    }
    auto back = ReadDrawing(text, "curves.kcd");
    auto curve = back->Graphics().Item(0);
    if (c.rebuilt < 0) {
      // The text compared is the one after the replacement, so the extreme accuracy itself must
      // also survive opening.
      EXPECT_EQ(WriteDrawing(*back), text);
    } else {
      ASSERT_EQ(curve->Graphics().Count(), 2);
      EXPECT_EQ(curve->Graphics().Item(1)->Vertices().Count(), c.rebuilt);
    }
    // A curve left without a polyline counts as zero vertices, as with the million segments.
    int32_t made = curve->Graphics().Count() == 2 ? curve->Graphics().Item(1)->Vertices().Count() : 0;
    EXPECT_LE(made, kMinOpenCurveVertices + kOpenCurveVerticesPerByte * static_cast<int64_t>(text.size()));
  }
}

TEST(Ucs, IdentityByDefaultAndSavedWithTheDrawing) {
  auto d = Drawing::Create();
  EXPECT_TRUE(d->Ucs().IsIdentity());
  // An identity matrix is left out of the file, so reading a drawing without the entry has to mean
  // identity.
  EXPECT_EQ(WriteDrawing(*d).find("\"ucs\""), std::string::npos);
  Matrix4 m = Matrix4::Rotation(0.3, {0, 0, 1}, {2, 1, 0});
  d->SetUcs(m);
  auto back = ReadDrawing(WriteDrawing(*d), "ucs.kcd");
  EXPECT_EQ(back->Ucs(), m);
}

}  // namespace
}  // namespace host::curves
