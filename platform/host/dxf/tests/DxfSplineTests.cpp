// Splines: fit points taken as they are; a NURBS kept as itself, its contour within the
// drawing's accuracy of it. The NURBS here are evaluated from their basis functions,
// independently of the importer's de Boor steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "Curves.h"
#include "DxfGeometry.h"
#include "Nurbs.h"
#include "DxfTestSupport.h"

namespace dxfspline {
namespace {

using namespace dxftest;
constexpr double kExact = 1e-9;

struct P {
  double x, y;
};

// The point at t of the span u[k] <= t < u[k + 1] (t below the range's end), from the
// p + 1 basis functions that do not vanish there, built degree by degree.
P NurbsPoint(const std::vector<P>& ctrl, const std::vector<double>& w, const std::vector<double>& u,
             int p, double t) {
  size_t k = static_cast<size_t>(p);
  while (k + 1 < ctrl.size() && !(t < u[k + 1])) ++k;
  std::vector<double> N(static_cast<size_t>(p) + 1, 0.0), left(N.size()), right(N.size());
  N[0] = 1;
  for (size_t j = 1; j <= static_cast<size_t>(p); ++j) {
    left[j] = t - u[k + 1 - j];
    right[j] = u[k + j] - t;
    double saved = 0;
    for (size_t r = 0; r < j; ++r) {
      double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
  double x = 0, y = 0, s = 0;
  for (size_t j = 0; j <= static_cast<size_t>(p); ++j) {
    size_t i = k - static_cast<size_t>(p) + j;
    double b = N[j] * w[i];
    x += b * ctrl[i].x;
    y += b * ctrl[i].y;
    s += b;
  }
  return {x / s, y / s};
}

// Points of the NURBS over its range (at least n + 1, and every knot), no two neighbours
// farther apart than `spacing` nor a curve between them that strays from their chord by
// more than 2e-5 at its middle; the end as the limit from inside, where the basis recursion's
// half-open spans leave it.
std::vector<P2> DenseNurbs(const std::vector<P>& ctrl, const std::vector<double>& w,
                           const std::vector<double>& u, int p, int n, double spacing = 0.05) {
  const double first = u[static_cast<size_t>(p)], last = u[ctrl.size()];
  auto at = [&](double t) {
    P q = NurbsPoint(ctrl, w, u, p, std::min(t, last - 1e-11 * (last - first)));
    return P2{q.x, q.y};
  };
  // Every knot among the parameters, so that no corner is cut.
  std::vector<double> ts;
  for (int i = 0; i <= n; ++i) ts.push_back(first + (last - first) * i / n);
  for (double k : u)
    if (k > first && k < last) ts.push_back(k);
  std::sort(ts.begin(), ts.end());
  std::vector<P2> out;
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    double t0 = ts[i], t1 = ts[i + 1];
    // Halve the step until the next point lies within the spacing.
    std::vector<std::pair<double, P2>> todo{{t1, at(t1)}};
    double t = t0;
    P2 q = at(t0);
    out.push_back(q);
    while (!todo.empty()) {
      auto [tn, qn] = todo.back();
      double tm = 0.5 * (t + tn);
      P2 qm = at(tm);
      // The middle off the chord by a fiftieth of the accuracy at most.
      double dx = qn.x - q.x, dy = qn.y - q.y, len = std::hypot(dx, dy);
      double off = len > 0 ? std::fabs((qm.x - q.x) * dy - (qm.y - q.y) * dx) / len
                           : std::hypot(qm.x - q.x, qm.y - q.y);
      if ((len > spacing || off > 2e-5) && tn - t > 1e-12 * (last - first)) {
        todo.push_back({tm, qm});
        continue;
      }
      todo.pop_back();
      out.push_back(qn);
      t = tn;
      q = qn;
    }
    out.pop_back();
  }
  out.push_back(at(last));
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

  // The rational quarter circle of radius 10: every point of its contour lies on it, read
  // as lines or as arcs.
  auto quarter = d->Graphics().Item(0);
  for (bool arcs : {false, true}) {
    auto segs = Segments(*quarter, arcs);
    for (const P2& q : AlongContour(segs, 16))
      ASSERT_NEAR(std::hypot(q.x, q.y), 10, tol) << q.x << ", " << q.y << " arcs " << arcs;
    EXPECT_NEAR(segs.front().xyBeg[0], 10, kExact);
    EXPECT_NEAR(segs.front().xyBeg[1], 0, kExact);
    EXPECT_NEAR(segs.back().xyEnd[0], 0, kExact);
    EXPECT_NEAR(segs.back().xyEnd[1], 10, kExact);
  }

  // The open cubic, both ways: the contour near the NURBS and the NURBS near it.
  std::vector<P> ctrl{{0, 0}, {10, 20}, {20, -10}, {30, 15}, {40, 0}, {50, 5}};
  std::vector<double> w(6, 1.0), u{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  auto nurbs = DenseNurbs(ctrl, w, u, 3, 300);
  for (bool arcs : {false, true}) {
    auto segs = Segments(*d->Graphics().Item(1), arcs);
    EXPECT_LE(Deviation(segs, nurbs), tol) << "arcs " << arcs;
    EXPECT_NEAR(segs.back().xyEnd[0], 50, kExact);
    EXPECT_NEAR(segs.back().xyEnd[1], 5, kExact);
  }
}

struct RandomNurbs {
  int degree;
  std::vector<P> ctrl;
  std::vector<double> w, u;
};

// A SPLINE entity of a minimal DXF file in the unit of `insunits` (4 mm, 1 inch).
std::string SplineDxf(const RandomNurbs& n, int insunits = 4) {
  std::ostringstream t;
  t.precision(17);
  t << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" << insunits
    << "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    << "0\nSPLINE\n8\n0\n70\n" << (n.w.empty() ? 8 : 12) << "\n71\n" << n.degree << "\n72\n"
    << n.u.size() << "\n73\n" << n.ctrl.size() << "\n74\n0\n";
  for (double k : n.u) t << "40\n" << k << "\n";
  for (size_t i = 0; i < n.ctrl.size(); ++i) {
    t << "10\n" << n.ctrl[i].x << "\n20\n" << n.ctrl[i].y << "\n30\n0\n";
    if (!n.w.empty()) t << "41\n" << n.w[i] << "\n";
  }
  t << "0\nENDSEC\n0\nEOF\n";
  return t.str();
}

// Degree 1 to 5; clamped or not; rational or not; interior knots repeated up to the
// degree (corners); control points repeated.
RandomNurbs Random(std::mt19937& rng) {
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  RandomNurbs n;
  n.degree = std::uniform_int_distribution<int>(1, 5)(rng);
  int count = n.degree + 1 + std::uniform_int_distribution<int>(0, 8)(rng);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && chance(0.15)) {
      n.ctrl.push_back(n.ctrl.back());
      continue;
    }
    n.ctrl.push_back({uniform(-20, 20), uniform(-20, 20)});
  }
  const bool clamped = chance(0.5);
  const size_t knots = static_cast<size_t>(count + n.degree + 1);
  double k = 0;
  while (n.u.size() < knots) {
    bool end = n.u.size() <= static_cast<size_t>(n.degree) ||
               n.u.size() >= static_cast<size_t>(count);
    if (clamped && end && !n.u.empty() && (n.u.size() <= static_cast<size_t>(n.degree) ||
                                           n.u.size() > static_cast<size_t>(count))) {
      n.u.push_back(n.u.back());
      continue;
    }
    // Repeat an interior knot now and then, up to the degree.
    int repeat = n.degree > 1 && chance(0.2) ? std::uniform_int_distribution<int>(2, n.degree)(rng) : 1;
    for (int r = 0; r < repeat && n.u.size() < knots; ++r) n.u.push_back(k);
    k += uniform(0.2, 3);
  }
  if (chance(0.5))
    for (int i = 0; i < count; ++i) n.w.push_back(uniform(0.2, 5));
  return n;
}

// The points of the NURBS at its interior knots: the only places where its contour may
// turn a corner.
std::vector<P2> KnotPoints(const RandomNurbs& n, const std::vector<double>& w) {
  const double first = n.u[static_cast<size_t>(n.degree)], last = n.u[n.ctrl.size()];
  std::vector<P2> out;
  for (double k : n.u)
    if (k > first && k < last) {
      P q = NurbsPoint(n.ctrl, w, n.u, n.degree, k);
      out.push_back({q.x, q.y});
    }
  return out;
}

// The joints where the contour's direction turns by more than 1e-6 rad (the closing joint
// too when `closed`), as points.
std::vector<P2> Corners(const std::vector<Segment>& segs, bool closed) {
  std::vector<P2> out;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i == 0 && !closed) continue;
    const Segment& before = segs[i == 0 ? segs.size() - 1 : i - 1];
    if (std::fabs(std::remainder(segs[i].Alp[0] - before.Alp[1], 2 * kPi)) > 1e-6)
      out.push_back({segs[i].xyBeg[0], segs[i].xyBeg[1]});
  }
  return out;
}

// True when every corner lies at one of the knot points.
bool CornersAtKnots(const std::vector<P2>& corners, const std::vector<P2>& knots, double near) {
  return std::all_of(corners.begin(), corners.end(), [&](const P2& c) {
    return std::any_of(knots.begin(), knots.end(),
                       [&](const P2& k) { return std::hypot(c.x - k.x, c.y - k.y) <= near; });
  });
}

// Every contour a random NURBS gives, read as lines or as arcs, keeps within the accuracy
// of it everywhere; its ends are the NURBS's ends. Read as arcs it turns a corner only at
// a knot: between knots its arcs and lines meet with a common tangent.
TEST(DxfSpline, RandomNurbsKeepTheAccuracy) {
  std::mt19937 rng(20261219);
  const double tol = host::kDxfSplineTolerance;
  int tried = 0;
  for (int round = 0; round < 100; ++round) {
    RandomNurbs n = Random(rng);
    std::vector<double> w = n.w.empty() ? std::vector<double>(n.ctrl.size(), 1.0) : n.w;
    const double first = n.u[static_cast<size_t>(n.degree)], last = n.u[n.ctrl.size()];
    if (!(last > first)) continue;
    auto imported = host::dxfimport::ImportText(SplineDxf(n), "random.dxf", {});
    ASSERT_EQ(imported.drawing->Graphics().Count(), 1) << SplineDxf(n);
    ++tried;
    auto curve = DenseNurbs(n.ctrl, w, n.u, n.degree, 200);
    for (bool arcs : {false, true}) {
      auto segs = Segments(*imported.drawing->Graphics().Item(0), arcs);
      ASSERT_FALSE(segs.empty());
      double dev = Deviation(segs, curve);
      EXPECT_LE(dev, tol + 1e-6) << "arcs " << arcs << " segs " << segs.size() << "\n" << SplineDxf(n);
      EXPECT_NEAR(segs.front().xyBeg[0], curve.front().x, 1e-6);
      EXPECT_NEAR(segs.front().xyBeg[1], curve.front().y, 1e-6);
      EXPECT_NEAR(segs.back().xyEnd[0], curve.back().x, 1e-6);
      EXPECT_NEAR(segs.back().xyEnd[1], curve.back().y, 1e-6);
      if (arcs) {
        EXPECT_TRUE(CornersAtKnots(Corners(segs, false), KnotPoints(n, w), 1e-5)) << SplineDxf(n);
      }
    }
  }
  EXPECT_GT(tried, 70);
}

// Splines read as arcs are fitted with biarcs: few arcs where the curve is a circle or
// nearly one, every point within the accuracy, a common tangent at every joint but the
// knots where the curve itself turns a corner, and a closed curve closed exactly.
TEST(DxfSpline, BiarcsFollowTheNurbsWithFewArcs) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    RandomNurbs n;
    int insunits;
    size_t most;   // segments at most
    bool smooth;   // no corner at all
    bool closed;   // first start and last end the same point
  } cases[] = {
      {"quarter circle of radius 10",
       {2, {{10, 0}, {10, 10}, {0, 10}}, {1, h, 1}, {0, 0, 0, 1, 1, 1}}, 4, 2, true, false},
      {"full circle of radius 5, nine control points",
       {2,
        {{5, 0}, {5, 5}, {0, 5}, {-5, 5}, {-5, 0}, {-5, -5}, {0, -5}, {5, -5}, {5, 0}},
        {1, h, 1, h, 1, h, 1, h, 1},
        {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}},
       4, 8, true, true},
      {"quarter circle of radius 1 inch",
       {2, {{1, 0}, {1, 1}, {0, 1}}, {1, h, 1}, {0, 0, 0, 1, 1, 1}}, 1, 2, true, false},
      {"open cubic",
       {3, {{0, 0}, {10, 20}, {20, -10}, {30, 15}, {40, 0}, {50, 5}}, {}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
       4, 120, true, false},
      {"closed periodic cubic",
       {3,
        {{0, 0}, {20, -5}, {30, 10}, {15, 25}, {-5, 15}, {0, 0}, {20, -5}, {30, 10}},
        {},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
       4, 80, true, true},
      {"degree 1: the lines of its control points",
       {1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, {0, 0, 1, 2, 3, 3}}, 4, 3, false, false},
      {"cubic with a triple knot: two pieces meeting at a corner",
       {3, {{0, 0}, {5, 10}, {10, 10}, {15, 0}, {20, 10}, {25, 10}, {30, 0}}, {},
        {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
       4, 70, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = SplineDxf(c.n, c.insunits);
    auto imported = host::dxfimport::ImportText(text, "biarcs.dxf", {});
    ASSERT_EQ(imported.drawing->Graphics().Count(), 1) << text;
    const double tol = host::kDxfSplineTolerance / (c.insunits == 1 ? 25.4 : 1);
    std::vector<double> w = c.n.w.empty() ? std::vector<double>(c.n.ctrl.size(), 1.0) : c.n.w;
    auto segs = Segments(*imported.drawing->Graphics().Item(0), true);
    ASSERT_FALSE(segs.empty());
    EXPECT_LE(segs.size(), c.most);
    EXPECT_LE(Deviation(segs, DenseNurbs(c.n.ctrl, w, c.n.u, c.n.degree, 400, 0.01)), tol);
    for (size_t i = 1; i < segs.size(); ++i)
      EXPECT_EQ(segs[i].xyBeg, segs[i - 1].xyEnd) << i;
    auto corners = Corners(segs, c.closed);
    if (c.smooth) {
      EXPECT_TRUE(corners.empty()) << corners.size() << " corners, the first at " << corners[0].x
                                   << ", " << corners[0].y;
    } else {
      EXPECT_TRUE(CornersAtKnots(corners, KnotPoints(c.n, w), 1e-9));
    }
    if (c.closed) {
      EXPECT_EQ(segs.front().xyBeg, segs.back().xyEnd);
    }
  }
}

// The importer flattens a spline once, for its vertex count and for its polyline child:
// the child is the curve's own polyline at half the accuracy, the one a rebuild makes.
TEST(DxfSpline, PolylineChildIsTheOneARebuildMakes) {
  for (const char* file : {"spline_nurbs.dxf", "spline_corners.dxf"}) {
    SCOPED_TRACE(file);
    auto d = host::ImportDxf(Fixture(file)).drawing;
    int curves = 0;
    for (const auto& g : d->Graphics().Live()) {
      auto nurbs = host::SplineNurbs(*g);
      if (!nurbs) continue;
      ++curves;
      auto child = [&] { return g->Graphics().Item(1)->Vertices().Data(); };
      const auto imported = child();
      const auto own = nurbs->Curve().Polyline(nurbs->Tolerance() / 2);
      ASSERT_EQ(imported.size(), own.size());
      for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(imported[i].x, own[i].x) << i;
        EXPECT_EQ(imported[i].y, own[i].y) << i;
        EXPECT_EQ(imported[i].z, own[i].z) << i;
      }
      g->Update();
      EXPECT_TRUE(child() == imported);
    }
    EXPECT_GT(curves, 0);
  }
}

// A rational quarter circle of radius r about the origin, as a SPLINE entity.
std::string QuarterCircleSpline(double r) {
  std::ostringstream t;
  t.precision(17);
  t << "0\nSPLINE\n8\n0\n70\n8\n71\n2\n72\n6\n73\n3\n74\n0\n";
  for (int k : {0, 0, 0, 1, 1, 1}) t << "40\n" << k << "\n";
  t << "10\n" << r << "\n20\n0\n30\n0\n41\n1\n";
  t << "10\n" << r << "\n20\n" << r << "\n30\n0\n41\n" << std::sqrt(0.5) << "\n";
  t << "10\n0\n20\n" << r << "\n30\n0\n41\n1\n";
  return t.str();
}

// The splines of a file may make so many polyline vertices in all, growing with the file's
// size: a small file cannot ask for millions (a quarter circle ten miles across kept to the
// drawing's accuracy). A spline past them is skipped with the reason and the others stay.
TEST(DxfSpline, SplinesOfASmallFileMakeBoundedVertices) {
  auto file = [](const std::string& unit, const std::vector<double>& radii, size_t padding) {
    std::string t = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + unit + "\n0\nENDSEC\n";
    // A long comment makes the file larger and nothing else.
    if (padding > 0) t += "999\n" + std::string(padding, 'c') + "\n";
    t += "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    for (double r : radii) t += QuarterCircleSpline(r);
    return t + "0\nENDSEC\n0\nEOF\n";
  };
  struct Case {
    const char* name;
    std::string unit;
    std::vector<double> radii;
    size_t padding;
    int imported;  // splines imported, the first ones
  } cases[] = {
      {"a part's quarter circle", "4", {10}, 0, 1},
      {"ten miles across", "3", {10}, 0, 0},
      {"three of 25 m: the third is past the file's share", "4", {25000, 25000, 25000}, 0, 2},
      {"three of 25 m in a larger file", "4", {25000, 25000, 25000}, 20000, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = file(c.unit, c.radii, c.padding);
    auto imported = host::dxfimport::ImportText(text, "huge.dxf", {});
    auto gs = imported.drawing->Graphics().Live();
    ASSERT_EQ(gs.size(), 1u + static_cast<size_t>(c.imported));
    EXPECT_EQ(gs[0]->TypeName(), "GRAPHIC");  // the line
    long long made = 0;
    for (size_t i = 1; i < gs.size(); ++i) {
      ASSERT_TRUE(host::SplineNurbs(*gs[i]));
      made += gs[i]->Graphics().Item(1)->Vertices().Count();
    }
    EXPECT_LE(made, host::kMinDxfCurveVertices +
                        host::kDxfCurveVerticesPerByte * static_cast<long long>(text.size()));
    const size_t skipped = c.radii.size() - static_cast<size_t>(c.imported);
    ASSERT_EQ(imported.report.skipped.size(), skipped);
    for (const auto& why : imported.report.skipped)
      EXPECT_NE(why.find("SPLINE skipped: it needs more than"), std::string::npos) << why;
  }
}

}  // namespace

}  // namespace dxfspline
