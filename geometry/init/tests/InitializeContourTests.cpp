/*
 * Runs drawn graphics through InitializeContour and compares the resulting contour with
 * hand-computed segments, direction, closure and click side. Most tests draw into the fixture's
 * drawing, call Read with a preset and a click point, then look at the contour and at the
 * direction the outline was drawn in. Other tests build contours directly with Lines and Arc to
 * check self-intersection, arc containment and point lists without a drawing. The last part feeds
 * in graphics that cannot be read, and requires an error that leaves contour, direction and
 * drawing unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "ComError.h"
#include "ContourGeometry.h"
#include "InitFixtures.h"
#include "InitializeContourInternal.h"
#include "NcGeometry.h"
#include "ObjectFactory.h"

namespace geometry {
namespace {

using testing::AddPolyline;
using testing::Read;
using testing::V;
using O = InitializeOptions;

// GoogleTest builds a new fixture object for each TEST_F, so each test starts with an empty
// drawing and no graphic carries over from one test to another.
class Reader : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
};

// ---------------------------------------------------------------- polylines

TEST_F(Reader, SquareCounterClockwiseKeepsItsVertexOrder) {
  // The fifth vertex repeats the first, so five vertices give four lines and a closed outline. It
  // is already counter-clockwise, so the order stays and the drawn direction is reported as 1.
  auto g = AddPolyline(*d, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  auto r = Read(*g);
  ASSERT_EQ(r.cont.NumSegm, 4);
  const double xs[] = {0, 10, 10, 0};
  const double ys[] = {0, 0, 10, 10};
  for (int i = 0; i < 4; ++i) {
    const Segment& s = r.cont.Segm[static_cast<size_t>(i)];
    EXPECT_EQ(s.SegType, "Line");
    EXPECT_EQ(s.xyBeg[0], xs[i]);
    EXPECT_EQ(s.xyBeg[1], ys[i]);
    EXPECT_EQ(s.L, 10);
  }
  EXPECT_EQ(r.cont.ClickDirection, 1);
  EXPECT_EQ(r.drawn, 1);
  EXPECT_TRUE(r.cont.Closed);
}

// A closed outline is turned counter-clockwise, while the separate drawn value keeps the fact that
// it was drawn the other way (-1). Reversing a loop that starts and ends at (0,0) still starts it
// at (0,0), but the first line now runs to (10,0), hence the angle 0.
TEST_F(Reader, SquareDrawnClockwiseComesBackCounterClockwise) {
  auto g = AddPolyline(*d, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  auto r = Read(*g);
  ASSERT_EQ(r.cont.NumSegm, 4);
  // The fifth entry repeats the start so that xs[i + 1] and ys[i + 1] stay in range for the last
  // segment and show that the loop closes on its first point.
  const double xs[] = {0, 10, 10, 0, 0};
  const double ys[] = {0, 0, 10, 10, 0};
  for (int i = 0; i < 4; ++i) {
    const Segment& s = r.cont.Segm[static_cast<size_t>(i)];
    EXPECT_EQ(s.xyBeg[0], xs[i]);
    EXPECT_EQ(s.xyBeg[1], ys[i]);
    EXPECT_EQ(s.xyEnd[0], xs[i + 1]);
    EXPECT_EQ(s.xyEnd[1], ys[i + 1]);
  }
  EXPECT_EQ(r.drawn, -1);
  EXPECT_EQ(r.cont.Segm[0].Alp[0], 0);
}

TEST_F(Reader, PolylineReproducesItsVerticesExactly) {
  // Values such as 1000/3 and 4/7 have no exact binary form. Comparing them with EXPECT_EQ rather
  // than a tolerance means the reader must pass coordinates through without any arithmetic that
  // rounds. The outline is open, so its order is kept as well.
  std::vector<V> pts{{0.1, 0.2}, {3.3, -1.7}, {7.77, 2.5}, {1e3 / 3, 4.0 / 7}, {-2.5, 9.125}};
  auto g = AddPolyline(*d, pts);
  auto r = Read(*g, O::ForGeometry(), 0, 0);
  ASSERT_EQ(r.cont.NumSegm, 4);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.cont.Segm[i].xyBeg[0], pts[i].x);
    EXPECT_EQ(r.cont.Segm[i].xyBeg[1], pts[i].y);
    EXPECT_EQ(r.cont.Segm[i].xyEnd[0], pts[i + 1].x);
    EXPECT_EQ(r.cont.Segm[i].xyEnd[1], pts[i + 1].y);
  }
  EXPECT_FALSE(r.cont.Closed);
}

// The last vertex misses the first by (dx, dy). With 5e-7 on both axes the gap is about 7.1e-7,
// within even the tightest closedTolerance of 1e-6. A gap of 2e-6 exceeds that tolerance for the
// offset command, yet is still joined because it lies below 0.001. At 2e-3 the outline stays open,
// and the drawn direction is then 0.
TEST_F(Reader, ClosureToleranceByPreset) {
  struct Case {
    double dx, dy;
    O options;
    bool closed;
  } cases[] = {{5e-7, 5e-7, O::ForContourOffsetCmd(), true},
               {5e-7, 5e-7, O::ForGeometry(), true},
               {5e-7, 5e-7, O::ForMilling(), true},
               // Ends that miss each other by less than the drawing's accuracy (0.001) are
               // joined for every preset; beyond it the outline stays open.
               {2e-6, 0, O::ForContourOffsetCmd(), true},
               {2e-6, 0, O::ForGeometry(), true},
               {2e-6, 0, O::ForContourPickCmd(), true},
               {2e-3, 0, O::ForContourOffsetCmd(), false},
               {2e-3, 0, O::ForGeometry(), false}};
  for (const auto& c : cases) {
    auto g = AddPolyline(*d, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {c.dx, c.dy}});
    auto r = Read(*g, c.options);
    EXPECT_EQ(r.cont.Closed, c.closed) << c.dx;
    EXPECT_EQ(r.drawn, c.closed ? 1 : 0);
  }
}

TEST_F(Reader, ClosedFlagWithoutAClosingVertexClosesTheOutline) {
  // Three vertices alone give two lines. The closed flag adds the third, from (10,10) back to
  // (0,0).
  auto g = AddPolyline(*d, {{0, 0}, {10, 0}, {10, 10}});
  g->Vertices().Close();
  auto r = Read(*g);
  EXPECT_EQ(r.cont.NumSegm, 3);
  EXPECT_TRUE(r.cont.Closed);
}

// The two diagonals cross at (1,1). With openSelfCrossing on, the start moves 1e-5 along the first
// 45 degree line, which is 7.07e-6 on each axis, and the length drops from 2.8284271 to 2.8284171.
// The small gap makes the contour open, so it is neither reversed nor given a drawn direction.
TEST_F(Reader, BowTieIsOpenedAtItsStart) {
  auto g = AddPolyline(*d, {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}});
  auto r = Read(*g, O::ForContourOffsetCmd(), 1, 0.5);
  ASSERT_EQ(r.cont.NumSegm, 4);
  EXPECT_NEAR(r.cont.Segm[0].xyBeg[0], 7.0710678118654756e-6, 1e-15);
  EXPECT_NEAR(r.cont.Segm[0].xyBeg[1], 7.0710678118654756e-6, 1e-15);
  EXPECT_NEAR(r.cont.Segm[0].L, 2.8284171247461902, 1e-15);
  EXPECT_EQ(r.cont.Segm[1].xyBeg[0], 2);  // not reversed
  EXPECT_EQ(r.cont.Segm[1].xyBeg[1], 2);
  EXPECT_EQ(r.drawn, 0);
  EXPECT_FALSE(r.cont.Closed);
  // The crossing check must not leave its mark on the segments: TakePart is still true on each one
  // after the contour has been opened.
  for (const auto& s : r.cont.Segm) EXPECT_TRUE(s.TakePart);
  // Without the check the same outline is a closed contour.
  auto plain = Read(*g, O::ForGeometry());
  EXPECT_TRUE(plain.cont.Closed);
  EXPECT_NE(plain.drawn, 0);
}

// Joins consecutive points with lines, so n points give n - 1 segments with length and angle
// filled in. Closing the outline is up to the caller, who repeats the first point at the end.
// Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned count.
Contour Lines(const std::vector<std::pair<double, double>>& p) {
  Contour c;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    Segment s;
    s.SegType = "Line";
    s.xyBeg = {p[i].first, p[i].second, 0};
    s.xyEnd = {p[i + 1].first, p[i + 1].second, 0};
    LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    c.AddSegment(s);
  }
  return c;
}

// Builds an arc from angle a0 to a1 in radians, with rot 1 for counter-clockwise and -1 for
// clockwise. End points, middle point and tangents are derived from these, but L is not filled in.
// Equal angles put both ends on one point, and rot then decides how the arc is read, as the
// PointList test shows.
Segment Arc(double cx, double cy, double R, double a0, double a1, int16_t rot) {
  Segment s;
  s.SegType = "Arc";
  s.xyCent = {cx, cy, 0};
  s.R = R;
  s.Rot = rot;
  s.xyBeg = {cx + R * std::cos(a0), cy + R * std::sin(a0), 0};
  s.xyEnd = {cx + R * std::cos(a1), cy + R * std::sin(a1), 0};
  ArcMidPoint(cx, cy, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], R, rot, s.xyMid[0],
              s.xyMid[1]);
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], cx, cy, R, rot, s.Alp[0],
                 s.Alp[1]);
  return s;
}

TEST(CheckSelfIntersection, Table) {
  Contour single = Lines({{0, 0}, {1, 0}});
  Contour square = Lines({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // The last line runs back over the first between x = 2 and x = 4. Overlap along a common line
  // does not count as a crossing.
  Contour collinear = Lines({{0, 0}, {4, 0}, {4, 2}, {6, 2}, {6, 0}, {2, 0}});
  // The line from (3,-1) to (1,1) passes exactly through the joint at (2,0), which is not counted
  // either. Compare endOnLine, where a joint at (2,0) lies inside the first line and does count.
  Contour throughJoint = Lines({{0, 0}, {2, 0}, {2, 2}, {3, 2}, {3, -1}, {1, 1}, {0, 2}, {0, 0}});
  Contour bowTie = Lines({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}});
  Contour endOnLine = Lines({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}, {0, 0}});
  // A line touching a later arc's circle (not adjacent).
  Contour touch = Lines({{-5, 5}, {5, 5}, {5, 10}});
  touch.AddSegment(Arc(0, 0, 5, kPi / 4, 3 * kPi / 4, 1));
  // Two overlapping arcs of one circle, not adjacent.
  Contour sameCircle;
  // The first arc covers 0 to 1.5 radians and the last 1.0 to 2.0, so they share the stretch from
  // 1.0 to 1.5. Like collinear lines, arcs overlapping on one circle are not a crossing.
  sameCircle.AddSegment(Arc(0, 0, 5, 0, 1.5, 1));
  sameCircle.AddSegment(Lines({{5 * std::cos(1.5), 5 * std::sin(1.5)}, {20, 20}}).Segm[0]);
  sameCircle.AddSegment(Lines({{20, 20}, {5 * std::cos(1.0), 5 * std::sin(1.0)}}).Segm[0]);
  sameCircle.AddSegment(Arc(0, 0, 5, 1.0, 2.0, 1));
  // A line crossing a non-adjacent arc, and two crossing arcs.
  Contour lineArc = Lines({{-10, 2}, {10, 2}, {10, 20}});
  lineArc.AddSegment(Arc(0, 0, 5, 0, kPi, 1));
  Contour arcArc;
  arcArc.AddSegment(Arc(0, 0, 5, -1, 1, 1));
  arcArc.AddSegment(Lines({{5 * std::cos(1.0), 5 * std::sin(1.0)}, {20, 20}}).Segm[0]);
  // The circles about (0,0) and (7,0) with radius 5 meet at x = 3.5, y = about 3.57 and -3.57.
  // Both points lie within both sweeps, so this is a true crossing.
  arcArc.AddSegment(Arc(7, 0, 5, 2, 4, 1));
  struct Case {
    const char* name;
    Contour c;
    bool crosses;
  } cases[] = {{"single", single, false},           {"square", square, false},
               {"collinear", collinear, false},     {"through joint", throughJoint, false},
               {"touching line", touch, false},     {"same circle", sameCircle, false},
               {"bow tie", bowTie, true},           {"end on a line", endOnLine, true},
               {"line crosses arc", lineArc, true}, {"arcs cross", arcArc, true}};
  for (auto& c : cases) {
    EXPECT_EQ(init::CheckSelfIntersection(c.c), c.crosses) << c.name;
    for (int32_t i = 0; i < c.c.NumSegm; ++i)
      EXPECT_TRUE(c.c.Segm[static_cast<size_t>(i)].TakePart);
  }
}

// Compares the box sweep with the plain check of all pairs on 300 random contours of 3 to 11
// points, odd rounds closed. Whatever pairs the sweep leaves out because of their boxes, it must
// reach the same verdict.
TEST(CheckSelfIntersection, TheBoxSweepAgreesWithEveryPair) {
  // A fixed seed repeats the same contours on each run with a given standard library, so the round
  // number printed on failure is enough to find the case again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 10);
  int crossing = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<double, double>> pts;
    int n = 3 + round % 9;
    for (int k = 0; k < n; ++k)
      pts.push_back({std::round(coord(rng) * 2) / 2, std::round(coord(rng) * 2) / 2});
    // Odd rounds repeat the first point. Points are rounded to a half-unit grid, which makes
    // shared points, overlaps and touching ends frequent instead of almost impossible.
    if (round % 2) pts.push_back(pts.front());
    Contour c = Lines(pts);
    if (round % 3 == 0 && c.NumSegm > 1) {
      // Bend one piece into a half circle over its chord.
      Segment& s = c.Segm[1];
      double R = s.L / 2;
      // Two neighbouring points can round to the same grid point, giving a line of length 0. Such
      // a piece stays a line, since an arc of radius 0 has no usable tangents.
      if (R > 0) {
        s.SegType = "Arc";
        s.xyCent = {(s.xyBeg[0] + s.xyEnd[0]) / 2, (s.xyBeg[1] + s.xyEnd[1]) / 2, 0};
        s.R = R;
        s.Rot = round % 2 ? 1 : -1;
        ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], R,
                       s.Rot, s.Alp[0], s.Alp[1]);
      }
    }
    // Each check works on its own contour, so nothing the first might change in the segments can
    // influence the second.
    Contour copy = c;
    bool swept = init::CheckSelfIntersection(c);
    EXPECT_EQ(swept, init::CheckSelfIntersectionAllPairs(copy)) << round;
    crossing += swept;
  }
  // Guards the test itself: if nearly all contours crossed, or hardly any, agreement of the two
  // checks would prove little.
  EXPECT_GT(crossing, 50);
  EXPECT_LT(crossing, 290);
}

// The sweep is open at its start and closed at its end: for the quarter from (1,0) to (0,1) the
// first point is out and the second in. Where one arc follows another, their common point
// therefore belongs to just one of them. A clockwise arc holds the same inner points as its
// counter-clockwise twin.
TEST(ArcSweepContainsPoint, StartOutsideEndInside) {
  Segment a = Arc(0, 0, 1, 0, kPi / 2, 1);
  EXPECT_FALSE(init::ArcSweepContainsPoint(a, 1, 0));
  EXPECT_TRUE(init::ArcSweepContainsPoint(a, 0, 1));
  EXPECT_TRUE(init::ArcSweepContainsPoint(a, std::cos(1.0), std::sin(1.0)));
  EXPECT_FALSE(init::ArcSweepContainsPoint(a, -1, 0));
  Segment cw = Arc(0, 0, 1, kPi / 2, 0, -1);
  EXPECT_TRUE(init::ArcSweepContainsPoint(cw, std::cos(1.0), std::sin(1.0)));
  EXPECT_FALSE(init::ArcSweepContainsPoint(cw, -1, 0));
}

// ---------------------------------------------------------------- circles and arcs

TEST_F(Reader, CircleForms) {
  // Centre (0,0) and a point (3,4) give radius 5. As one Circle segment it begins and ends at the
  // drawn point, and its middle is the opposite point (-3,-4).
  auto g = d->Graphics().AddCircle(0, 0, 0, 3, 4, 0);
  auto single = Read(*g);
  ASSERT_EQ(single.cont.NumSegm, 1);
  const Segment& c = single.cont.Segm[0];
  EXPECT_EQ(c.SegType, "Circle");
  EXPECT_EQ(c.xyBeg[0], 3);
  EXPECT_EQ(c.xyEnd[1], 4);
  EXPECT_EQ(c.xyMid[0], -3);
  EXPECT_EQ(c.xyMid[1], -4);
  EXPECT_EQ(c.R, 5);
  EXPECT_EQ(c.Rot, 1);
  EXPECT_EQ(c.Distinct, 1);
  EXPECT_EQ(single.drawn, 1);

  // Here the circle is split into two half arcs starting at the drawn point. The first runs from
  // (3,4) to (-3,-4), and its middle is (3,4) turned by 90 degrees, which is (-4,3).
  auto a = Read(*g, O::ForMilling());
  ASSERT_EQ(a.cont.NumSegm, 2);
  EXPECT_EQ(a.cont.Segm[0].xyEnd[0], -3);
  EXPECT_NEAR(a.cont.Segm[0].xyMid[0], -4, 1e-12);
  EXPECT_NEAR(a.cont.Segm[0].xyMid[1], 3, 1e-12);
  EXPECT_NEAR(a.cont.Segm[1].xyMid[0], 4, 1e-12);
  EXPECT_NEAR(a.cont.Segm[1].xyMid[1], -3, 1e-12);
  EXPECT_EQ(a.cont.Segm[1].xyEnd[0], 3);

  // This form ignores where the circle was drawn from and starts at angle zero, so the halves meet
  // at (5,0) and (-5,0).
  auto b = Read(*g, O::ForChainMillCmd());
  ASSERT_EQ(b.cont.NumSegm, 2);
  EXPECT_EQ(b.cont.Segm[0].xyBeg[0], 5);
  EXPECT_EQ(b.cont.Segm[0].xyEnd[0], -5);
  EXPECT_EQ(b.cont.Segm[0].xyMid[1], 5);
  // The tangent angles are compared exactly with multiples of pi cut to 3.14159265358979, half of
  // which is 1.570796326794895. Computing them with full double precision would give
  // 1.5707963267948966 and fail here.
  EXPECT_EQ(b.cont.Segm[0].Alp[0], 1.570796326794895);
  EXPECT_EQ(b.cont.Segm[0].Alp[1], 4.712388980384685);
  EXPECT_EQ(b.cont.Segm[1].xyMid[1], -5);
  EXPECT_EQ(b.cont.Segm[1].Alp[0], 4.712388980384685);
  EXPECT_EQ(b.cont.Segm[1].Alp[1], 1.570796326794895);

  // A preset is a plain starting value whose single fields can be changed. This keeps one whole
  // circle but begins it at angle zero, so both end tangents are equal.
  O join = O::ForContourJoinCmd();
  join.circleForm = O::CircleForm::CircleFromAngleZero;
  auto z = Read(*g, join);
  ASSERT_EQ(z.cont.NumSegm, 1);
  EXPECT_EQ(z.cont.Segm[0].SegType, "Circle");
  EXPECT_EQ(z.cont.Segm[0].xyBeg[0], 5);
  EXPECT_EQ(z.cont.Segm[0].xyMid[0], -5);
  EXPECT_EQ(z.cont.Segm[0].Alp[0], 1.570796326794895);
  EXPECT_EQ(z.cont.Segm[0].Alp[1], 1.570796326794895);
}

// The four vertices are the centre, the start at (10,0), the end at (0,10) and a point near the
// start that tells which way the arc leaves it. With 1 degree the arc is the counter-clockwise
// quarter, with -1 degree the clockwise three quarters.
host::GraphicPtr AddArcByVertices(host::Drawing& d, double dirDegrees) {
  auto g = d.Graphics().Add("ARC");
  g->Vertices().Add(0, 0, 0);
  g->Vertices().Add(10, 0, 0);
  g->Vertices().Add(0, 10, 0);
  double t = dirDegrees * 3.14159265358979323846 / 180;
  g->Vertices().Add(10 * std::cos(t), 10 * std::sin(t), 0);
  return g;
}

TEST_F(Reader, CircularArcDirectionAndPick) {
  auto g = AddArcByVertices(*d, 1);
  auto r = Read(*g, O::ForContourOffsetCmd(), 1, 1);
  ASSERT_EQ(r.cont.NumSegm, 1);
  const Segment& s = r.cont.Segm[0];
  EXPECT_EQ(s.xyBeg[0], 10);
  EXPECT_EQ(s.xyEnd[1], 10);
  EXPECT_EQ(s.Rot, 1);
  EXPECT_NEAR(s.xyMid[0], 7.0710678118654755, 1e-12);
  EXPECT_NEAR(s.xyMid[1], 7.0710678118654755, 1e-12);
  EXPECT_EQ(s.Alp[0], 1.570796326794895);
  EXPECT_EQ(s.Alp[1], 3.14159265358979);
  EXPECT_EQ(r.cont.ClickDirection, 1);
  // A click on the centre and one at (1,1) both lie inside the circle and must give identical
  // contours.
  EXPECT_EQ(Read(*g, O::ForContourOffsetCmd(), 0, 0).cont, r.cont);

  // A click outside the circle is handled in two ways. With Reverse the arc is turned round, now
  // starting at (0,10) with Rot -1, and the click side stays 1. With ClickDirectionMinusOne the
  // arc keeps its run and the side becomes -1.
  auto outside = Read(*g, O::ForContourOffsetCmd(), 20, 20);
  EXPECT_EQ(outside.cont.Segm[0].xyBeg[1], 10);
  EXPECT_EQ(outside.cont.Segm[0].Rot, -1);
  EXPECT_EQ(outside.cont.ClickDirection, 1);
  auto kept = Read(*g, O::ForGeometry(), 20, 20);
  EXPECT_EQ(kept.cont.Segm[0].xyBeg[0], 10);
  EXPECT_EQ(kept.cont.Segm[0].Rot, 1);
  EXPECT_EQ(kept.cont.ClickDirection, -1);

  // Drawn clockwise from (10,0) over three quarters to (0,10), the arc comes back
  // counter-clockwise with its ends swapped. Its middle is at 225 degrees, (-7.07,-7.07), which
  // tells it apart from the short quarter between the same ends.
  auto cw = Read(*AddArcByVertices(*d, -1));
  const Segment& c = cw.cont.Segm[0];
  EXPECT_EQ(c.xyBeg[1], 10);
  EXPECT_EQ(c.xyEnd[0], 10);
  EXPECT_EQ(c.Rot, 1);
  EXPECT_NEAR(c.xyMid[0], -7.0710678118654755, 1e-12);
  EXPECT_NEAR(c.xyMid[1], -7.0710678118654755, 1e-12);
}

TEST_F(Reader, ArcsKeepCentreAndRadius) {
  // Starting at 4.4 with a span of 2.2 ends at 6.6 radians, past a full turn, so the angle wrap is
  // covered in both directions. The centre must come back exactly, while radius and points may
  // differ by rounding.
  for (double a0 : {0.1, 1.3, 2.9, 4.4}) {
    for (bool ccw : {true, false}) {
      auto g = host::testing::AddArc(d->Graphics(), 3, -2, 7.5, a0, a0 + 2.2, ccw);
      auto r = Read(*g, O::ForGeometry(), 3, -2);
      const Segment& s = r.cont.Segm[0];
      EXPECT_EQ(s.xyCent[0], 3);
      EXPECT_EQ(s.xyCent[1], -2);
      EXPECT_NEAR(s.R, 7.5, 1e-12);
      for (const auto* p : {&s.xyBeg, &s.xyEnd, &s.xyMid})
        EXPECT_NEAR(std::hypot((*p)[0] - 3, (*p)[1] + 2), 7.5, 1e-12);
    }
  }
}

TEST_F(Reader, PolylineArcGroup) {
  // The third value of a vertex marks it as part of an arc group. Here (0,0) begins the arc, the
  // marked (5,0) is its centre, the marked (5,5) lies on it and (10,0) ends it. Passing over the
  // top from left to right makes Rot -1, and being open the outline keeps that.
  auto g = AddPolyline(*d, {{0, 0}, {5, 0, true}, {5, 5, true}, {10, 0}, {10, -5}});
  auto r = Read(*g);
  ASSERT_EQ(r.cont.NumSegm, 2);
  const Segment& a = r.cont.Segm[0];
  EXPECT_EQ(a.SegType, "Arc");
  EXPECT_EQ(a.xyBeg[0], 0);
  EXPECT_EQ(a.xyEnd[0], 10);
  EXPECT_EQ(a.xyCent[0], 5);
  EXPECT_EQ(a.R, 5);
  EXPECT_EQ(a.Rot, -1);
  EXPECT_EQ(a.Distinct, 1);
  EXPECT_NEAR(a.xyMid[0], 5, 1e-12);
  EXPECT_NEAR(a.xyMid[1], 5, 1e-12);
  EXPECT_NEAR(a.Alp[0], 1.570796326794895, 1e-12);
  EXPECT_NEAR(a.Alp[1], 4.712388980384685, 1e-12);
  EXPECT_EQ(r.cont.Segm[1].SegType, "Line");

  // An arc group that ends where it begins and a line of 5e-7 both disappear, leaving only the
  // line to (10,0).
  auto vanish = AddPolyline(*d, {{0, 0}, {5, 0, true}, {5, 5, true}, {0, 0}, {0, 5e-7}, {10, 0}});
  auto v = Read(*vanish);
  ASSERT_EQ(v.cont.NumSegm, 1);
  EXPECT_EQ(v.cont.Segm[0].xyEnd[0], 10);
}

// A click left of the running direction gives 1 and right gives -1; a click exactly on a line
// counts as -1. The point (15,-5) lies past the corner, where the corner itself is the nearest
// point of both lines, and gives 1.
TEST(ClickSide, OpenPolyline) {
  auto d = host::Drawing::Create();
  auto g = AddPolyline(*d, {{0, 0}, {10, 0}, {10, 10}});
  struct Case {
    double x, y;
    int16_t side;
  } cases[] = {{5, 1, 1}, {5, -1, -1}, {5, 0, -1}, {15, -5, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(Read(*g, O::ForContourOffsetCmd(), c.x, c.y).cont.ClickDirection, c.side)
        << c.x << "," << c.y;
}

// The counts fit steps of at most 6 degrees plus the starting point: 90 / 6 + 1 = 16, and a 5
// degree arc needs one step, so 2. With equal ends, Rot -1 means a full turn, 360 / 6 + 1 = 61,
// while Rot 1 gives only the two ends.
TEST(PointList, ArcSteps) {
  struct Case {
    Segment arc;
    int32_t count;
  } cases[] = {{Arc(0, 0, 1, 0, kPi / 2, 1), 16},
               {Arc(0, 0, 1, 0, 5 * kPi / 180, 1), 2},
               {Arc(0, 0, 1, 0, 0, -1), 61},
               {Arc(0, 0, 1, 0, 0, 1), 2}};
  for (const auto& c : cases) {
    PointList p = init::BuildContourPointList({c.arc});
    EXPECT_EQ(p.PointCount, c.count);
    EXPECT_NEAR(p.X.back(), c.arc.xyEnd[0], 1e-12);
    EXPECT_NEAR(p.Y.back(), c.arc.xyEnd[1], 1e-12);
  }
}

TEST(Presets, EachCallerGetsItsRow) {
  using E = O::Ellipses;
  using K = O::Curves;
  using F = O::CircleForm;
  using P = O::ArcOutsidePick;
  // The expected options of one preset. In rows with orient false, closed and outside are not
  // compared, so their values there say nothing about the preset.
  struct Row {
    double closed;
    bool orient, crossing;
    P outside;
    E ellipses;
    K curves;
    F circle;
    double approx, ellipseClosure;
  };
  const P R = P::Reverse, M = P::ClickDirectionMinusOne;
  const std::map<std::string, Row> rows{
      {"ContourOffsetCmd", {1e-6, true, true, R, E::Arcs, K::Arcs, F::SingleCircle, 1e-6, 1e-6}},
      {"Milling", {1e-5, true, false, R, E::Arcs, K::Arcs, F::HalfArcsFromPoint, 1e-6, 1e-6}},
      {"TextMill",
       {1e-5, true, false, R, E::HostPolyline, K::Lines, F::HalfArcsFromPoint, 1e-6, 1e-6}},
      {"ChainMill",
       {1e-5, true, false, R, E::Lines, K::Lines, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"ChainMillCmd",
       {1e-5, true, false, R, E::Arcs, K::Arcs, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"ContourJoinCmd",
       {1e-5, true, false, R, E::Arcs, K::Arcs, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"ContourChainCmd",
       {1e-5, true, false, R, E::Lines, K::Lines, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"ContourPickCmd",
       {1e-5, true, false, R, E::Arcs, K::Arcs, F::HalfArcsFromPoint, 1e-6, 1e-6}},
      {"MillingCmd", {1e-5, true, false, R, E::Arcs, K::Arcs, F::HalfArcsFromPoint, 1e-6, 1e-6}},
      {"SideMill",
       {1e-5, true, false, M, E::ArcsWithoutShortLineArcs, K::Arcs, F::HalfArcsFromAngleZero, 1e-6,
        1e-6}},
      {"PocketMill",
       {1e-5, true, false, M, E::ArcsWithoutShortLineArcs, K::Arcs, F::SingleCircle, 1e-6, 1e-6}},
      {"Geometry",
       {1e-5, true, false, M, E::Lines, K::Lines, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"SideMillCmd", {1e-5, true, false, M, E::Lines, K::Lines, F::SingleCircle, 1e-6, 1e-6}},
      {"PocketMillCmd", {1e-5, true, false, M, E::Lines, K::NotRead, F::SingleCircle, 1e-6, 1e-6}},
      {"JoinTie", {1e-5, true, false, M, E::Lines, K::Lines, F::SingleCircle, 1e-6, 1e-6}},
      {"EntryTie",
       {1e-5, true, false, M, E::Lines, K::Lines, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"SideTie", {1e-5, true, false, M, E::Lines, K::Lines, F::HalfArcsFromAngleZero, 1e-6, 1e-6}},
      {"LeadPathCmd", {1e-5, false, false, R, E::Arcs, K::Arcs, F::SingleCircle, 1e-7, 1e-7}},
      {"ContourDirCmd", {1e-5, false, false, R, E::Lines, K::Lines, F::SingleCircle, 1e-6, 1e-5}},
  };
  auto presets = testing::AllPresets();
  // The equal count, together with rows.at throwing on an unknown name, makes a preset added
  // without a row fail this test.
  ASSERT_EQ(presets.size(), rows.size());
  for (const auto& [name, o] : presets) {
    SCOPED_TRACE(name);
    const Row& r = rows.at(name);
    if (r.orient) {
      EXPECT_EQ(o.closedTolerance, r.closed);
      EXPECT_EQ(o.arcOutsidePick, r.outside);
    }
    EXPECT_EQ(o.orientAndClickSide, r.orient);
    EXPECT_EQ(o.openSelfCrossing, r.crossing);
    EXPECT_EQ(o.ellipses, r.ellipses);
    EXPECT_EQ(o.curves, r.curves);
    EXPECT_EQ(o.circleForm, r.circle);
    EXPECT_EQ(o.approximationTolerance, r.approx);
    EXPECT_EQ(o.ellipseLineClosureTolerance, r.ellipseClosure);
  }
}

TEST_F(Reader, ReadOnlyPresetsLeaveClosedAndTheClickSideAlone) {
  // The square is drawn clockwise, so a reversal would show at once: the first line would end at y
  // = 0 instead of 10. Closed and ClickDirection start with values that must survive, whereas
  // drawn is an output and goes from 5 to 0.
  auto g = AddPolyline(*d, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  for (const O& o : {O::ForLeadPathCmd(), O::ForContourDirCmd()}) {
    InitializeContour reader(o);
    Contour c;
    c.Closed = false;
    c.ClickDirection = 7;
    int16_t drawn = 5;
    reader.RunInitialize(*g, c, 100, 100, drawn);
    EXPECT_EQ(c.NumSegm, 4);
    EXPECT_EQ(c.Segm[0].xyEnd[1], 10);  // as drawn, not reversed
    EXPECT_FALSE(c.Closed);
    EXPECT_EQ(c.ClickDirection, 7);
    EXPECT_EQ(drawn, 0);
  }
}

// ---------------------------------------------------------------- bad input

TEST_F(Reader, BadGraphicsFailNamingTheGraphicAndLeaveEverythingAsItWas) {
  // Pairs each unreadable graphic with a piece of the message it must cause, so a failure for the
  // wrong reason is noticed too.
  std::vector<std::pair<host::GraphicPtr, std::string>> bad;
  bad.push_back({host::testing::AddText(d->Graphics(), "A", 0, 0, 5), "not read"});
  bad.push_back({d->Graphics().Add("DATA"), "not read"});
  bad.push_back({d->Graphics().Add("FOO"), "not read"});
  bad.push_back({AddPolyline(*d, {}), "at least two"});
  bad.push_back({AddPolyline(*d, {{1, 1}}), "at least two"});
  bad.push_back({AddPolyline(*d, {{0, 0}, {1, 0, true}, {2, 0}}), "lacks vertices"});
  bad.push_back({AddPolyline(*d, {{1, 1}, {1, 1}, {1, 1}}), "no segment"});
  bad.push_back({d->Graphics().AddCircle(2, 2, 0, 2, 2, 0), "centre"});
  bad.push_back({host::testing::AddEllipse(d->Graphics(), 1, 1, 1, 1, 0.5), "centre"});
  auto earc = host::testing::AddEllipticArc(d->Graphics(), 0, 0, 5, 0, 0.5, 0.3, 2.0);
  // Moves one vertex of a sound elliptic arc onto its centre, which leaves that axis without a
  // length.
  earc->Vertices().SetPoint(2, {0, 0, 0});
  bad.push_back({earc, "centre"});
  bad.push_back({d->Graphics().Add("WFW30CURVE"), "polyline child"});
  bad.push_back({AddPolyline(*d, {{0, 0}, {std::nan(""), 1}, {2, 2}}), "not a number"});
  auto square = AddPolyline(*d, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  auto text = bad.front().first;
  // The save comes before the snapshot, so whatever it changes in the drawing is already part of
  // the state compared at the end.
  d->Save(::testing::TempDir() + "/bad.kcd");
  const std::string before = host::testing::Snapshot(*d);

  for (const auto& [name, o] : testing::AllPresets()) {
    SCOPED_TRACE(name);
    InitializeContour reader(o);
    for (const auto& [g, reason] : bad) {
      // The contour starts out filled with a real square, a GrID of 77 and a drawn value of 9. An
      // empty one could not show that a failed read had cleared or partly overwritten it.
      Contour c = testing::Read(*square).cont;
      c.GrID = 77;
      const Contour passed = c;
      int16_t drawn = 9;
      try {
        reader.RunInitialize(*g, c, 1, 1, drawn);
        ADD_FAILURE() << "no error for graphic " << g->ID() << " " << g->TypeName();
      } catch (const com::ComError& e) {
        EXPECT_NE(e.Description().find("graphic " + std::to_string(g->ID())), std::string::npos)
            << e.Description();
        // A preset that does not read curves refuses the spline by its kind, before its missing
        // polyline child matters, so the expected text differs for that pair.
        bool refusedKind = o.curves == O::Curves::NotRead && g->TypeName() == "WFW30CURVE";
        EXPECT_NE(e.Description().find(refusedKind ? "not read" : reason), std::string::npos)
            << e.Description();
      }
      EXPECT_EQ(c, passed);
      EXPECT_EQ(drawn, 9);
    }
    // The same reader, having just failed on each bad graphic, must still read a good one. A
    // further failure after that success must leave no working segments behind.
    Contour c;
    reader.RunInitialize(*square, c, 0, 0);
    EXPECT_EQ(c.NumSegm, 4);
    EXPECT_THROW(reader.RunInitialize(*text, c, 0, 0), com::ComError);
    EXPECT_EQ(reader.WorkSegmentCount(), 0);
  }
  EXPECT_EQ(host::testing::Snapshot(*d), before);
  EXPECT_FALSE(d->CanUndo());
}

TEST_F(Reader, CurvesAreRefusedWhereTheCallerDoesNotReadThem) {
  // The same spline is refused by a preset whose curves option is NotRead and split into several
  // segments by one that reads curves as lines.
  auto s = host::testing::AddSpline(d->Graphics(), {{0, 0}, {1, 1}, {2, 0}});
  EXPECT_THROW(Read(*s, O::ForPocketMillCmd()), com::ComError);
  EXPECT_GT(Read(*s, O::ForSideMillCmd()).cont.NumSegm, 1);
}

// Both the program name and the class id must lead to the same class. A reader made this way gets
// no preset from its caller, so the test also pins its default of reading ellipses as lines.
TEST(Registration, CreatedByProgIdAndClassId) {
  RegisterNcGeometry();
  for (const char* key :
       {"NcGeometry.InitializeContour", "{342B7BE5-70BB-4BE1-BD8A-F57BCF7855C6}"}) {
    auto o = com::ObjectFactory::Instance().Create(key);
    auto reader = std::dynamic_pointer_cast<InitializeContour>(o);
    ASSERT_TRUE(reader) << key;
    EXPECT_EQ(reader->Options().ellipses, O::Ellipses::Lines);
  }
}

}  // namespace
}  // namespace geometry
