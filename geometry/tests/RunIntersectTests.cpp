// The intersection table of two contours: order, vertex rules, the contacts mode, the
// single-touch rule, and the indexed search against the all-pairs reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"
#include "RingFixture.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// One expected row: the point, then the zero-based segment index in the first and in the second
// contour.
struct Entry {
  double x, y;
  int32_t i1, i2;
};

// Rows are compared in order, so the order of the table is tested along with its content. The
// fatal size checks come first to keep the loop inside the arrays; they leave only this helper,
// and the calling test goes on.
void ExpectTable(const IntersTwoCont& t, const std::vector<Entry>& expected) {
  ASSERT_EQ(t.NumInt, static_cast<int32_t>(expected.size()));
  ASSERT_EQ(t.xInt.size(), expected.size());
  ASSERT_EQ(t.IndInt2.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(t.xInt[k], expected[k].x, 1e-9) << "entry " << k;
    EXPECT_NEAR(t.yInt[k], expected[k].y, 1e-9) << "entry " << k;
    EXPECT_EQ(t.IndInt1[k], expected[k].i1) << "entry " << k;
    EXPECT_EQ(t.IndInt2[k], expected[k].i2) << "entry " << k;
  }
}

// The table is returned and the call's own answer goes to found, which is overwritten by each call
// and must be read before the next one.
IntersTwoCont Intersect(const Contour& a, const Contour& b, IntersectMode mode, bool& found) {
  IntersTwoCont t;
  found = DefineIntersections().RunIntersect(a, b, t, mode);
  return t;
}

// One pair of contours with the table expected in each mode. An empty list also means that the
// call must return false.
struct Case {
  const char* name;
  Contour c1, c2;
  std::vector<Entry> crossings;  // empty: False
  std::vector<Entry> contacts;
};

TEST(RunIntersect, WorkedCases) {
  // Sides are numbered from the bottom, counter-clockwise: 0 bottom, 1 right, 2 top, 3 left. In A
  // with B the point (2, 1) therefore has indices 1 and 0, the right side of A and the bottom of
  // B.
  const Contour A = Square(0, 0, 2);
  const Contour B = Square(1, 1, 2);
  // T shares only the corner (2, 2) with A. Two sides of each contour meet there, yet a single
  // contact is expected, with the lower index of each pair: 1 for A and 0 for T.
  const Contour T = Polyline({{2, 2}, {4, 3}, {3, 4}}, true);
  const Contour upperHalf = FromSegments({MakeArc(0, 0, 5, 0, -5, 0, 5, 1)});
  const Contour line3 = Polyline({{-6, 3}, {6, 3}}, false);
  // Rows are ordered by segment indices, not by position: the line across A lists x = 2 before x =
  // 0, because side 1 comes before side 3. Where both points belong to one pair, the first
  // contour's direction decides: the half circle reaches (4, 3) first, the line from the left (-4,
  // 3). Free ends resting on the other contour are contacts only, while the apex of the V, an
  // inner vertex, is in both tables. The tangent line and the coincident outlines give nothing in
  // either mode.
  const Case cases[] = {
      {"A with B", A, B, {{2, 1, 1, 0}, {1, 2, 2, 3}}, {{2, 1, 1, 0}, {1, 2, 2, 3}}},
      {"B with A", B, A, {{2, 1, 0, 1}, {1, 2, 3, 2}}, {{2, 1, 0, 1}, {1, 2, 3, 2}}},
      {"A touching T at a corner", A, T, {}, {{2, 2, 1, 0}}},
      {"line through the vertex (2,0)",
       A,
       Polyline({{1, -1}, {3, 1}}, false),
       {{2, 0, 0, 0}},
       {{2, 0, 0, 0}}},
      {"probe starting on A", A, Polyline({{1, 0}, {1, -1}}, false), {}, {{1, 0, 0, 0}}},
      {"probe ending where an open contour begins",
       Polyline({{1, 0}, {1, 5}}, false),
       Polyline({{0, -1}, {1, 0}}, false),
       {},
       {{1, 0, 0, 0}}},
      {"V touching at its apex",
       A,
       Polyline({{0.5, -1}, {1, 0}, {1.5, -1}}, false),
       {{1, 0, 0, 0}},
       {{1, 0, 0, 0}}},
      {"line across A",
       Polyline({{-1, 1}, {3, 1}}, false),
       A,
       {{2, 1, 0, 1}, {0, 1, 0, 3}},
       {{2, 1, 0, 1}, {0, 1, 0, 3}}},
      {"half circle with a line",
       upperHalf,
       line3,
       {{4, 3, 0, 0}, {-4, 3, 0, 0}},
       {{4, 3, 0, 0}, {-4, 3, 0, 0}}},
      {"line with a half circle",
       line3,
       upperHalf,
       {{-4, 3, 0, 0}, {4, 3, 0, 0}},
       {{-4, 3, 0, 0}, {4, 3, 0, 0}}},
      {"tangent line", upperHalf, Polyline({{-6, 5}, {6, 5}}, false), {}, {}},
      {"overlapping lines",
       Polyline({{0, 0}, {2, 0}}, false),
       Polyline({{1, 0}, {3, 0}}, false),
       {},
       {}},
      {"two circles",
       FromSegments({MakeCircle(0, 0, 5)}),
       FromSegments({MakeCircle(8, 0, 5)}),
       {{4, 3, 0, 0}, {4, -3, 0, 0}},
       {{4, 3, 0, 0}, {4, -3, 0, 0}}},
      {"touching circles",
       FromSegments({MakeCircle(0, 0, 5)}),
       FromSegments({MakeCircle(10, 0, 5)}),
       {},
       {{5, 0, 0, 0}}},
      {"coincident circles",
       FromSegments({MakeCircle(0, 0, 5)}),
       FromSegments({MakeCircle(0, 0, 5)}),
       {},
       {}},
      {"arc with arc",
       FromSegments({MakeArc(0, 0, 5, 0, -5, 0, 5, 1)}),
       FromSegments({MakeArc(8, 0, 3, 0, 13, 0, 5, -1)}),
       {{4, 3, 0, 0}},
       {{4, 3, 0, 0}}},
      {"circle with a line",
       FromSegments({MakeCircle(0, 0, 5)}),
       line3,
       {{4, 3, 0, 0}, {-4, 3, 0, 0}},
       {{4, 3, 0, 0}, {-4, 3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    // The same pair runs in both modes, and each time the returned flag must agree with whether
    // the table has rows.
    IntersTwoCont t = Intersect(c.c1, c.c2, IntersectMode::Crossings, found);
    EXPECT_EQ(found, !c.crossings.empty());
    ExpectTable(t, c.crossings);
    t = Intersect(c.c1, c.c2, IntersectMode::Contacts, found);
    EXPECT_EQ(found, !c.contacts.empty());
    ExpectTable(t, c.contacts);
    // The method without a mode is the crossings mode.
    IntersTwoCont plain;
    EXPECT_EQ(DefineIntersections().RunIntersect(c.c1, c.c2, plain), !c.crossings.empty());
    ExpectTable(plain, c.crossings);
  }
}

// Lines of one direction and arcs of one circle, as a chain walker meets them: they touch
// where one ends on the other, and share no point when they overlap along a stretch.
TEST(RunIntersect, ContactsOnOneCarrier) {
  const double in = 0.5e-6;   // inside the point tolerance
  const double out = 2e-6;    // just beyond it
  const double R = 5;
  // Points on the common circle are made from angles, so a gap of length d along the arc is an
  // angle of d / R: in gives 1e-7 radians and out gives 4e-7.
  const auto onCircle = [R](double a) { return std::pair{R * std::cos(a), R * std::sin(a)}; };
  const auto [gx, gy] = onCircle(M_PI / 2 + in / R);
  const auto [hx, hy] = onCircle(M_PI / 2 + out / R);
  // From (5, 0) counter-clockwise to (0, 5), the arc on which most of the arc rows are built.
  const Segment quarter = MakeArc(0, 0, 5, 0, 0, 5, R, 1);
  // The crossings list is empty in every row, since segments on one carrier never cross. Contacts
  // depend on what is shared: an end alone is a contact, a stretch longer than the tolerance is
  // not, even when the two also start at the same point. With a gap or an overlap of 5e-7 the
  // expected point is still exactly (1, 0), the end of the first contour's line. The two half
  // circles meet at both ends and so give two rows, the start of the first arc first.
  const Case cases[] = {
      {"lines end to start", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1, 0}, {2, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"anti-parallel lines end to end", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{2, 0}, {1, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"lines start to start", Polyline({{1, 0}, {0, 0}}, false),
       Polyline({{1, 0}, {2, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"sloped lines end to start", Polyline({{0, 0}, {1, 1}}, false),
       Polyline({{1, 1}, {3, 3}}, false), {}, {{1, 1, 0, 0}}},
      {"lines overlapping", Polyline({{0, 0}, {2, 0}}, false),
       Polyline({{1, 0}, {3, 0}}, false), {}, {}},
      {"reversed lines overlapping", Polyline({{0, 0}, {2, 0}}, false),
       Polyline({{3, 0}, {1, 0}}, false), {}, {}},
      {"line lying on a line from its start", Polyline({{0, 0}, {2, 0}}, false),
       Polyline({{0, 0}, {1, 0}}, false), {}, {}},
      {"lines apart on one carrier", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{2, 0}, {3, 0}}, false), {}, {}},
      {"gap along within tolerance", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1 + in, 0}, {2, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"gap along just outside", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1 + out, 0}, {2, 0}}, false), {}, {}},
      {"overlap shorter than the tolerance", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1 - in, 0}, {2, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"offset across within tolerance", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1, in}, {2, in}}, false), {}, {{1, 0, 0, 0}}},
      {"offset across just outside", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1, out}, {2, out}}, false), {}, {}},
      {"chains meeting at a collinear vertex", Polyline({{0, 0}, {1, 0}, {1, 1}}, false),
       Polyline({{1, 0}, {2, 0}}, false), {}, {{1, 0, 0, 0}}},
      {"zero-length line on a line's end", Polyline({{0, 0}, {1, 0}}, false),
       Polyline({{1, 0}, {1, 0}}, false), {}, {}},
      {"arcs end to start", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, 0, 5, -5, 0, R, 1)}), {}, {{0, 5, 0, 0}}},
      {"reversed arc ending on an arc's end", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, -5, 0, 0, 5, R, -1)}), {}, {{0, 5, 0, 0}}},
      {"two halves of a circle", FromSegments({MakeArc(0, 0, 5, 0, -5, 0, R, 1)}),
       FromSegments({MakeArc(0, 0, -5, 0, 5, 0, R, 1)}), {}, {{5, 0, 0, 0}, {-5, 0, 0, 0}}},
      {"arcs overlapping", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, 5 * M_SQRT1_2, 5 * M_SQRT1_2, -5, 0, R, 1)}), {}, {}},
      {"arc on its circle", FromSegments({quarter}), FromSegments({MakeCircle(0, 0, R)}), {},
       {}},
      {"arcs apart on one circle", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, -5, 0, 0, -5, R, 1)}), {}, {}},
      {"arc gap within tolerance", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, gx, gy, -5, 0, R, 1)}), {}, {{0, 5, 0, 0}}},
      {"arc gap just outside", FromSegments({quarter}),
       FromSegments({MakeArc(0, 0, hx, hy, -5, 0, R, 1)}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    // The flag is checked only after the second call, so it belongs to the contacts mode.
    ExpectTable(Intersect(c.c1, c.c2, IntersectMode::Crossings, found), c.crossings);
    ExpectTable(Intersect(c.c1, c.c2, IntersectMode::Contacts, found), c.contacts);
    EXPECT_EQ(found, !c.contacts.empty());
    // The other order finds the same points, within the tolerance that joined them.
    const IntersTwoCont back = Intersect(c.c2, c.c1, IntersectMode::Contacts, found);
    // Fatal, because a different number of points makes the search below meaningless.
    ASSERT_EQ(back.NumInt, static_cast<int32_t>(c.contacts.size()));
    // Swapping the contours may change the order of the rows and which of two nearly equal ends is
    // reported, so each expected point is searched for in the whole table. The 2e-6 allowed here
    // covers the 5e-7 gaps used above.
    for (const Entry& e : c.contacts) {
      bool met = false;
      for (int32_t k = 0; k < back.NumInt; ++k)
        met = met || PointsEqual(back.xInt[k], back.yInt[k], e.x, e.y, 2e-6);
      EXPECT_TRUE(met) << e.x << ", " << e.y;
    }
  }
}

TEST(RunIntersect, ContactsRefuseNonFinitePoints) {
  Contour bad = Polyline({{0, 0}, {1, 0}}, false);
  // The record keeps a valid count and kind, so the NaN is the only thing wrong with it.
  bad.Segm[0].xyEnd[0] = std::nan("");
  IntersTwoCont t;
  EXPECT_THROW(DefineIntersections().RunIntersect(bad, Polyline({{1, 0}, {2, 0}}, false), t,
                                                  IntersectMode::Contacts),
               com::ComError);
  // The refused call must not have added a row to the table.
  EXPECT_EQ(t.NumInt, 0);
}

TEST(RunIntersect, EmptiesTheTableButKeepsTheWorkingFlags) {
  IntersTwoCont t;
  // The rows give the call something to clear; without them an untouched table would look the same
  // as an emptied one.
  for (int k = 0; k < 7; ++k) t.AddEntry(k, k, k, k);
  t.TakePart = {true, false, true};
  t.Deleted = {false, true};
  // The squares lie apart, so nothing is found, and the old rows must still go. The flag vectors
  // have lengths 3 and 2, matching neither the seven old rows nor the new count of 0, and must
  // come back with both length and values unchanged.
  EXPECT_FALSE(DefineIntersections().RunIntersect(Square(0, 0, 1), Square(5, 5, 1), t));
  EXPECT_EQ(t.NumInt, 0);
  EXPECT_TRUE(t.xInt.empty() && t.yInt.empty() && t.IndInt1.empty() && t.IndInt2.empty());
  EXPECT_EQ(t.TakePart, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(t.Deleted, (std::vector<bool>{false, true}));
}

TEST(RunIntersect, LeavesTheContoursAlone) {
  const Contour a = DShape();
  const Contour b = Square(-1, -1, 3);
  // Non-const copies go into the call and are compared with the constant originals afterwards.
  Contour a2 = a, b2 = b;
  IntersTwoCont t;
  EXPECT_TRUE(DefineIntersections().RunIntersect(a2, b2, t));
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
}

TEST(RunIntersect, LineDirectionComesFromItsEnds) {
  // A stale angle on a line must not move its intersections.
  Contour probe = Polyline({{-1, 1}, {3, 1}}, false);
  // The line really runs along y = 1 and meets the circle around (1, 1) at x = 0 and x = 2. Taking
  // the direction from Alp would turn it away and lose these points.
  probe.Segm[0].Alp = {2, 2, 0};
  bool found = false;
  const IntersTwoCont t =
      Intersect(probe, FromSegments({MakeCircle(1, 1, 1)}), IntersectMode::Crossings, found);
  ExpectTable(t, {{0, 1, 0, 0}, {2, 1, 0, 0}});
}

TEST(RunIntersect, ShortProbesAreNotCalledParallel) {
  // A probe 2e-4 long against a segment 1e-4 long at 45 degrees.
  const Contour probe = Polyline({{-1e-4, 0}, {1e-4, 0}}, false);
  // The segment is centred on the origin, where it crosses the probe. The cross product of the two
  // direction vectors is 2e-4 * 1e-4 * sin(45 degrees), about 1.4e-8. A parallel test with a fixed
  // limit on that product could drop this crossing, so lengths have to be taken into account.
  const Contour seg = Polyline({{-5e-5 / std::sqrt(2.0) * 1, -5e-5 / std::sqrt(2.0)},
                                {5e-5 / std::sqrt(2.0), 5e-5 / std::sqrt(2.0)}},
                               false);
  bool found = false;
  const IntersTwoCont t = Intersect(probe, seg, IntersectMode::Crossings, found);
  EXPECT_TRUE(found);
  ExpectTable(t, {{0, 0, 0, 0}});
}

TEST(RunIntersect, UnknownSegmentKindsMeetNothing) {
  Contour probe = Polyline({{-1, 1}, {3, 1}}, false);
  // As a line this probe would cross the square twice, at x = 0 and x = 2. Only its kind is
  // changed, so the empty result comes from the kind and not from the geometry.
  probe.Segm[0].SegType = "Spline";
  IntersTwoCont t;
  EXPECT_FALSE(DefineIntersections().RunIntersect(probe, Square(0, 0, 2), t));
}

// Random contours of lines and arcs for the indexed-against-reference check.
Contour RandomChain(std::mt19937& rng, int n, bool close) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::pair<double, double>> v;
  double x = 20 * unit(rng), y = 20 * unit(rng);
  // A random walk with steps of up to 3 along each axis, held inside a 20 by 20 box. Short steps
  // in a small area make many segments of two chains meet.
  for (int i = 0; i < n; ++i) {
    v.emplace_back(x, y);
    x = std::clamp(x + 6 * (unit(rng) - 0.5), 0.0, 20.0);
    y = std::clamp(y + 6 * (unit(rng) - 0.5), 0.0, 20.0);
  }
  // Either branch adds one more point to the n of the walk, so a chain has n segments whether it
  // is closed or open. With n = 1 a closed chain is a single line of no length.
  if (close)
    v.push_back(v.front());
  else
    v.emplace_back(x, y);
  Contour c;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    auto [x1, y1] = v[i];
    auto [x2, y2] = v[i + 1];
    const double chord = std::hypot(x2 - x1, y2 - y1);
    // An arc needs a chord of some length, and steps held at a corner of the box can have none, so
    // those become lines.
    if (chord < 1e-3 || unit(rng) < 0.5) {
      c.AddSegment(MakeLine(x1, y1, x2, y2));
      continue;
    }
    // Between 0.2 and 3.0 radians, so these arcs stay below a half turn.
    const double theta = 0.2 + 2.8 * unit(rng);
    const int16_t rot = unit(rng) < 0.5 ? 1 : -1;
    c.AddSegment(MakeArcOnChord(x1, y1, x2, y2, theta, rot));
  }
  return c;
}

double DistanceToSegment(const Segment& s, double x, double y) {
  if (s.IsLine()) {
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    // The projection onto the line is clamped to 0..1, so a point past an end is measured to that
    // end and not to the endless line.
    const double t =
        std::clamp(((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(s.xyBeg[0] + t * dx - x, s.xyBeg[1] + t * dy - y);
  }
  const double onCircle = std::abs(std::hypot(x - s.xyCent[0], y - s.xyCent[1]) - s.R);
  const double toEnds = std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                                 std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
  // Within the sweep the nearest point of the arc is straight along the radius. Outside it, that
  // point would lie on the missing part of the circle, so the nearer end counts instead.
  return PointInArcSweep(s, x, y) ? onCircle : toEnds;
}

TEST(RunIntersect, IndexedSearchMatchesAllPairs) {
  std::mt19937 rng(7);
  // From one segment up to 60, so both tiny inputs and ones worth searching by index occur.
  std::uniform_int_distribution<int> count(1, 60);
  int entries = 0;
  for (int trial = 0; trial < 200; ++trial) {
    // The remainders by 3 and by 2 mix open and closed chains in all four combinations over the
    // trials.
    const Contour a = RandomChain(rng, count(rng), trial % 3 != 0);
    const Contour b = RandomChain(rng, count(rng), trial % 2 == 0);
    for (IntersectMode mode : {IntersectMode::Crossings, IntersectMode::Contacts}) {
      IntersTwoCont indexed, reference;
      const bool r1 = DefineIntersections().RunIntersect(a, b, indexed, mode);
      const bool r2 = RunIntersectAllPairs(a, b, reference, mode);
      ASSERT_EQ(r1, r2) << trial;
      // No tolerance is given: the search by index may skip pairs that cannot meet, but the pairs
      // it keeps must yield the same values in the same order as the full search.
      ASSERT_EQ(indexed, reference) << trial;
      for (int32_t k = 0; k < indexed.NumInt; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const Segment& s1 = a.Segm[static_cast<size_t>(indexed.IndInt1[kk])];
        const Segment& s2 = b.Segm[static_cast<size_t>(indexed.IndInt2[kk])];
        // Agreement alone would miss an error common to both searches, so each row is also
        // measured against the two segments it names. This check needs the indices to be valid and
        // to belong to the right contour.
        EXPECT_LT(DistanceToSegment(s1, indexed.xInt[kk], indexed.yInt[kk]), 1e-9) << trial;
        EXPECT_LT(DistanceToSegment(s2, indexed.xInt[kk], indexed.yInt[kk]), 1e-9) << trial;
        if (k > 0) {  // sorted by the first index, then the second
          const auto prev = std::pair{indexed.IndInt1[kk - 1], indexed.IndInt2[kk - 1]};
          // Pairs compare by first member, then by second. Equality is allowed because one pair of
          // segments can meet at two points, such as a line cutting through an arc.
          EXPECT_LE(prev, (std::pair{indexed.IndInt1[kk], indexed.IndInt2[kk]})) << trial;
        }
      }
      entries += indexed.NumInt;
    }
  }
  // The total guards against chains that hardly ever meet, for which equal tables would prove
  // little.
  EXPECT_GT(entries, 1000);
}

TEST(RunIntersect, RingWithShiftedRing) {
  // The benchmark's workload: 2,000 lines and arcs against a copy shifted by (0.5, 0.3).
  const Contour ring = bench::MakeRing();
  const Contour shifted = bench::MakeRing(0.5, 0.3);
  IntersTwoCont indexed, reference;
  // Fatal checks, since the loop below has nothing to work on if no crossing is found.
  ASSERT_TRUE(DefineIntersections().RunIntersect(ring, shifted, indexed));
  ASSERT_TRUE(RunIntersectAllPairs(ring, shifted, reference));
  EXPECT_EQ(indexed, reference);
  EXPECT_GT(indexed.NumInt, 1000);
  const PointIntoContour pic;
  for (int32_t k = 0; k < indexed.NumInt; ++k) {
    const size_t kk = static_cast<size_t>(k);
    const double x = indexed.xInt[kk], y = indexed.yInt[kk];
    EXPECT_LT(DistanceToSegment(ring.Segm[static_cast<size_t>(indexed.IndInt1[kk])], x, y), 1e-9);
    EXPECT_LT(DistanceToSegment(shifted.Segm[static_cast<size_t>(indexed.IndInt2[kk])], x, y),
              1e-9);
    // Ties the two classes together: a point reported as an intersection must count as on the
    // outline for the containment test, whose margin is far narrower than the 1e-9 allowed above.
    EXPECT_EQ(pic.PointInsideContour(ring, x, y), 0);
    EXPECT_EQ(pic.PointInsideContour(shifted, x, y), 0);
  }
  // Two closed outlines cross an even number of times.
  EXPECT_EQ(indexed.NumInt % 2, 0);
}

// Toothed rings whose long radial lines lie side by side at every slant, against a
// second ring turned, scaled or moved so that lines, ends and arcs pass each other at or
// about the tolerances: the indexed search keeps exactly the all-pairs table.
TEST(RunIntersect, SlantedLinesSideBySideMatchAllPairs) {
  // Describes the second ring: its inner and outer radius, the angle it is turned by, and a shift
  // applied after it is built.
  struct Near {
    const char* name;
    double r0, r1, turn, dx, dy;
  };
  constexpr int kTeeth = 200;
  // The teeth repeat every 2 * pi / 200, so this is half of that pitch, about 0.0157 radians.
  const double half = kPi / kTeeth;
  // A turn moves a point by the angle times its radius: 1e-11 at radius 100 is 1e-9, and 5e-9 is
  // 5e-7. The shift of 3.5e-7 along both axes adds up to about 4.95e-7. The first row overlaps the
  // fixed ring between radii 102 and 105, whereas the rows with an arc offset of 1e-7 bring only
  // the arcs close together.
  const Near cases[] = {
      {"half a tooth on, crossing", 102, 107, half, 0, 0},
      {"the same ring", 100, 105, 0, 0, 0},
      {"turned 1e-11: lines 1e-9 apart", 100, 105, 1e-11, 0, 0},
      {"turned 5e-9: lines about 5e-7 apart", 100, 105, 5e-9, 0, 0},
      {"turned 1.5e-8: lines just past a point's size apart", 100, 105, 1.5e-8, 0, 0},
      {"turned 1e-6", 100, 105, 1e-6, 0, 0},
      {"arcs 1e-7 outside the outer arcs", 105 + 1e-7, 110, half, 0, 0},
      {"arcs 1e-7 inside the inner arcs", 95, 100 - 1e-7, half, 0, 0},
      {"moved 1e-7 up", 100, 105, 0, 0, 1e-7},
      {"moved 3e-6 right", 100, 105, 0, 3e-6, 0},
      {"moved half a point's size along a slant", 100, 105, half, 3.5e-7, 3.5e-7},
  };
  const Contour a = bench::MakeToothedRing(100, 105, 0, kTeeth);
  for (const Near& c : cases) {
    Contour b = bench::MakeToothedRing(c.r0, c.r1, c.turn, kTeeth);
    // A shift changes positions but no radius or angle, so only points are moved. Ends move for
    // both kinds; the middle and the centre move for arcs only. Leaving out an arc's centre would
    // separate it from its ends.
    for (Segment& s : b.Segm)
      for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyMid, &s.xyCent})
        if (s.IsArc() || (p != &s.xyMid && p != &s.xyCent)) {
          (*p)[0] += c.dx;
          (*p)[1] += c.dy;
        }
    for (IntersectMode mode : {IntersectMode::Crossings, IntersectMode::Contacts}) {
      IntersTwoCont indexed, reference;
      const bool r1 = DefineIntersections().RunIntersect(a, b, indexed, mode);
      const bool r2 = RunIntersectAllPairs(a, b, reference, mode);
      // Non-fatal checks, so one failing row does not hide the results of the others.
      EXPECT_EQ(r1, r2) << c.name;
      EXPECT_EQ(indexed, reference) << c.name << (mode == IntersectMode::Contacts ? ", contacts" : "");
    }
  }
}

// A flower of 20 petals, arcs of 1.4 radians on the sides of a 20-gon of radius 100,
// against a 80-gon of radius 103 that crosses only their upper flanks, well above every
// corner where the petals meet: only the arcs' bulges reach the other contour.
TEST(RunIntersect, PolygonAcrossTheBulgesOfArcsMatchesAllPairs) {
  // Point k of n on a circle of radius r around the origin. Asking for k = n gives the first point
  // again, up to rounding, which closes both contours below.
  const auto onCircle = [](double r, int k, int n) {
    return Point{r * std::cos(kTwoPi * k / n), r * std::sin(kTwoPi * k / n)};
  };
  // Also with radii 2e-3 longer than the arcs' ends stand from their centres, as a
  // careless drawing may have them: the points lie on the circle of the stated radius.
  for (const double longer : {0.0, 2e-3}) {
    Contour flower, polygon;
    for (int k = 0; k < 20; ++k) {
      const Point p = onCircle(100, k, 20), q = onCircle(100, k + 1, 20);
      // The chord is about 31.3 long, so an arc of 1.4 radians has a radius near 24.3 and rises
      // about 5.7 above it. The chord's middle stands 98.8 from the origin and the top of the
      // petal about 104.5. The other polygon stays between 102.9 and 103, beyond all arc ends at
      // 100. Bounds taken from the ends alone would therefore miss every crossing.
      flower.AddSegment(MakeArcOnChord(p.x, p.y, q.x, q.y, 1.4, 1));
      // Only the radius grows; ends and centre stay, so the ends no longer lie exactly on the
      // circle. Bounds have to follow the stated radius for the two searches to agree.
      flower.Segm.back().R += longer;
    }
    for (int k = 0; k < 80; ++k) {
      const Point p = onCircle(103, k, 80), q = onCircle(103, k + 1, 80);
      polygon.AddSegment(MakeLine(p.x, p.y, q.x, q.y));
    }
    for (IntersectMode mode : {IntersectMode::Crossings, IntersectMode::Contacts}) {
      IntersTwoCont indexed, reference;
      ASSERT_TRUE(RunIntersectAllPairs(flower, polygon, reference, mode));
      // Each of the 20 petals is crossed once going up and once coming down.
      EXPECT_EQ(reference.NumInt, 40);
      EXPECT_TRUE(DefineIntersections().RunIntersect(flower, polygon, indexed, mode));
      EXPECT_EQ(indexed, reference) << "radii longer by " << longer;
    }
  }
}

TEST(RunIntersect, ManyCrossingsOverflowNoCount) {
  // Two combs crossing 200 x 200 times: 40,000 entries, more than a 16-bit count holds.
  std::vector<std::pair<double, double>> h, v;
  // Each pass adds a whole tooth and reverses direction on every other one, so the polyline runs
  // back and forth without long return lines. The level teeth lie at y = 0 to 199 and the upright
  // ones at x = 0.5 to 199.5. Both reach from -1 to 201, so every tooth passes completely through
  // the other comb.
  for (int i = 0; i < 200; ++i) {
    const double y = i;
    h.emplace_back(i % 2 == 0 ? -1 : 201, y);
    h.emplace_back(i % 2 == 0 ? 201 : -1, y);
    v.emplace_back(i + 0.5, i % 2 == 0 ? -1 : 201);
    v.emplace_back(i + 0.5, i % 2 == 0 ? 201 : -1);
  }
  IntersTwoCont t;
  EXPECT_TRUE(DefineIntersections().RunIntersect(Polyline(h, false), Polyline(v, false), t));
  // Each tooth crosses the 200 teeth of the other comb; the connecting pieces lie outside.
  EXPECT_EQ(t.NumInt, 40000);
  // The count must agree with the stored rows; a signed 16-bit value would end at 32,767 while the
  // arrays went on growing.
  EXPECT_EQ(static_cast<size_t>(t.NumInt), t.xInt.size());
}

}  // namespace
}  // namespace geometry
