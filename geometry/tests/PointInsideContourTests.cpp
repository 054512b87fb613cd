// Point containment: worked cases, the on-outline margin, parity independent of direction,
// and a property check against the winding number of a fine flattening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// A point with the answer it must get: 1 inside, 0 on the outline, -1 outside.
struct Probe {
  double x, y;
  int16_t expected;
};

// Checks every probe with the record's box fields as they are, unfilled, and zeroed: the
// answer never depends on them.
void ExpectAnswers(const Contour& c, const std::vector<Probe>& probes) {
  const PointIntoContour pic;
  // Variant 1 is an inverted box, with its maximum below its minimum, and variant 2 shrinks the
  // box to the origin. A quick rejection by the stored box would answer -1 for inside points in
  // both.
  for (int variant = 0; variant < 3; ++variant) {
    Contour v = c;
    if (variant == 1) {
      v.xMax = -1e8;
      v.yMax = -1e8;
      v.xMin = 1e8;
      v.yMin = 1e8;
    } else if (variant == 2) {
      v.xMax = v.xMin = v.yMax = v.yMin = 0;
    }
    for (const Probe& p : probes)
      EXPECT_EQ(pic.PointInsideContour(v, p.x, p.y), p.expected)
          << "(" << p.x << ", " << p.y << ") box variant " << variant;
  }
}

TEST(PointInsideContour, SquareBothDirections) {
  // The near-outline probes bracket the margin: 5e-11 off the side still counts as on it, 1e-9 off
  // does not, on either side. Probes such as (-1, 10) and (-1, 0) lie level with a whole
  // horizontal side, which must not be counted as a crossing.
  const std::vector<Probe> probes = {{5, 5, 1},         {15, 5, -1},        {10, 5, 0},
                                     {0, 0, 0},         {10 + 5e-11, 5, 0}, {10 + 1e-9, 5, -1},
                                     {10 - 1e-9, 5, 1}, {5, 10, 0},         {-1, 10, -1},
                                     {11, 10, -1},      {-1, 0, -1},        {5, -3, -1}};
  Contour s10 = Square(0, 0, 10);
  ExpectAnswers(s10, probes);
  ReverseContour(s10);
  ExpectAnswers(s10, probes);
}

TEST(PointInsideContour, RayThroughVertices) {
  // The horizontal through (2, 5) and (-2, 5) passes two vertices of the diamond.
  Contour diamond = Polyline({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, true);
  // From (2, 5) a horizontal ray leaves through a vertex shared by two edges. Counting it for both
  // would give an even number and the answer -1, so a vertex passed from one side to the other has
  // to count once.
  ExpectAnswers(diamond, {{2, 5, 1}, {-2, 5, -1}, {7, 5, 1}, {11, 5, -1}, {5, 0, 0}});
  // A ray along a horizontal edge and through a reflex vertex.
  Contour notch =
      Polyline({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}, true);
  // The floor of the notch lies at y = 5 between x = 4 and x = 6. The horizontal through (1, 5)
  // runs along it, while (5, 7) is in the gap between the prongs and so outside.
  ExpectAnswers(notch, {{1, 5, 1},
                        {-1, 5, -1},
                        {5, 7, -1},
                        {5, 3, 1},
                        {2, 10, 0},
                        {-1, 10, -1},
                        {5, 5, 0},
                        {1, 9.999, 1}});
}

TEST(PointInsideContour, DShapeAndCircle) {
  ExpectAnswers(
      DShape(),
      {{0, 4.9, 1}, {0, 5.1, -1}, {4, 3, 0}, {0, -0.1, -1}, {-4.9, 0.5, 1}, {5, 2, -1}, {0, 5, 0}});
  // These probes narrow the margin further: 2e-10 off the circle is already off the outline.
  ExpectAnswers(FromSegments({MakeCircle(0, 0, 5)}),
                {{3, 4, 0}, {0, 0, 1}, {6, 0, -1}, {0, 5 + 2e-10, -1}, {0, 5 - 2e-10, 1}});
}

TEST(PointInsideContour, RayTangentToAnArc) {
  // A full circle as two half arcs: rays through the top and the bottom touch them.
  Contour c = FromSegments({MakeArc(0, 0, 5, 0, -5, 0, 5, 1), MakeArc(0, 0, -5, 0, 5, 0, 5, 1)});
  // At y = 5 and y = -5 a ray only touches the circle and must not flip the parity. At y = 0 it
  // passes the joins of the two arcs at (-5, 0) and (5, 0), where each join counts once, so (-7,
  // 0) gets two crossings and stays outside.
  ExpectAnswers(c,
                {{-7, 5, -1}, {-7, -5, -1}, {0, 4.999, 1}, {-7, 0, -1}, {0, 0, 1}, {4.999, 0, 1}});
  ReverseContour(c);
  ExpectAnswers(c, {{-7, 5, -1}, {-7, -5, -1}, {0, 4.999, 1}, {-7, 0, -1}, {0, 0, 1}});
}

TEST(PointInsideContour, NoRayLengthLimit) {
  // The square runs from -2e6 to 2e6, so from its centre the outline is 2e6 away in every axis
  // direction. A ray of fixed, shorter length would miss it and report the centre as outside.
  ExpectAnswers(Square(-2e6, -2e6, 4e6), {{0, 0, 1}, {1.9e6, 0, 1}, {2.1e6, 0, -1}});
}

TEST(PointInsideContour, OpenContourIsClosedByAChord) {
  Contour u = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  // The missing side runs from (0, 10) back to (0, 0). It counts as outline too: (0, 5) lies on it
  // and gives 0.
  ExpectAnswers(u, {{5, 5, 1}, {0, 5, 0}, {-1, 5, -1}});
}

TEST(PointInsideContour, UnknownSegmentKindsMeetNothing) {
  Contour s10 = Square(0, 0, 10);
  // The spline is built as a line to (-100, 50) and then gets its end moved back to (10, 10), so
  // the chain stays joined while other fields may still describe the long line. That line would
  // cross y = 30 at x = -45, between the last two probes, and give one of them the wrong parity.
  Segment spline = MakeLine(10, 10, -100, 50);
  spline.SegType = "Spline";
  spline.xyEnd = {10, 10, 0};
  Contour withSpline = s10;
  withSpline.Segm.insert(withSpline.Segm.begin() + 2, spline);
  // The direct insert into Segm bypasses AddSegment, so the count is set by hand.
  withSpline.NumSegm = 5;
  ExpectAnswers(withSpline, {{5, 5, 1}, {15, 5, -1}, {10, 5, 0}, {-20, 30, -1}, {-50, 30, -1}});
}

TEST(PointInsideContour, EmptyContourContainsNothing) {
  EXPECT_EQ(PointIntoContour().PointInsideContour(Contour{}, 0, 0), -1);
}

// --- Property check -------------------------------------------------------------------

struct Flat {
  std::vector<std::pair<double, double>> pts;  // closed polygon, last == first omitted
};

void FlattenInto(const Segment& s, Flat& f) {
  // Only the start point is added, since the next segment adds its own start, which is this one's
  // end.
  f.pts.emplace_back(s.xyBeg[0], s.xyBeg[1]);
  if (!s.IsArc()) return;
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // The sweep is measured in the arc's own direction and brought to zero or more.
  // Counter-clockwise from 170 to -170 degrees gives -340, and one full turn added makes it 20.
  double sweep = s.Rot == 1 ? a1 - a0 : a0 - a1;
  while (sweep < 0) sweep += 2 * M_PI;
  // A chord spanning this angle stays within 1e-4 of the arc, because its height is R * (1 -
  // cos(step / 2)). For R = 5 the step is about 0.01265, so a half circle becomes 249 pieces.
  const double step = 2 * std::acos(1 - 1e-4 / s.R);
  const int n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
  for (int k = 1; k < n; ++k) {
    const double a = a0 + (s.Rot == 1 ? 1 : -1) * sweep * k / n;
    f.pts.emplace_back(s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a));
  }
}

// Calls edge(x1, y1, x2, y2) for every edge of the closed polygon.
template <class F>
void ForEachEdge(const Flat& f, F&& edge) {
  const size_t n = f.pts.size();
  for (size_t i = 0; i < n; ++i)
    edge(f.pts[i].first, f.pts[i].second, f.pts[(i + 1) % n].first, f.pts[(i + 1) % n].second);
}

int WindingNumber(const Flat& f, double x, double y) {
  int w = 0;
  ForEachEdge(f, [&](double x1, double y1, double x2, double y2) {
    const double cross = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
    // Upward edges include their lower end and exclude their upper one, downward edges the
    // reverse, so a vertex at height y is not counted twice. For a counter-clockwise square from 0
    // to 10 and the point (5, 5), the right side has cross = 50 and adds 1; the left side goes
    // down with cross = 50 and adds nothing.
    if (y1 <= y) {
      if (y2 > y && cross > 0) ++w;
    } else if (y2 <= y && cross < 0) {
      --w;
    }
  });
  return w;
}

double DistanceToFlat(const Flat& f, double x, double y) {
  double best = 1e300;
  ForEachEdge(f, [&](double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    // The projection is clamped to the edge, so beyond an end the distance is to that end. An edge
    // of no length takes t = 0, which avoids dividing by zero.
    const double t = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x1 + t * dx - x, y1 + t * dy - y));
  });
  return best;
}

// A closed contour around the origin through 3..9 vertices at random angles and radii,
// each edge a line or an arc bulging either way.
Contour RandomContour(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(3, 9);
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = count(rng);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2 * M_PI);
  // Sorted angles make the vertices go round the origin in one direction; the bulging arcs may
  // still cross other edges, which the parity comparison allows for.
  std::sort(angles.begin(), angles.end());
  std::vector<std::pair<double, double>> v;
  for (double a : angles) {
    const double r = 2 + 8 * unit(rng);
    v.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  Contour c;
  for (int i = 0; i < n; ++i) {
    auto [x1, y1] = v[static_cast<size_t>(i)];
    auto [x2, y2] = v[static_cast<size_t>((i + 1) % n)];
    const double chord = std::hypot(x2 - x1, y2 - y1);
    // Very short chords become lines, so an arc has ends at least 1e-3 apart and a sweep that can
    // be told from zero.
    if (chord < 1e-3 || unit(rng) < 0.4) {
      c.AddSegment(MakeLine(x1, y1, x2, y2));
      continue;
    }
    const double theta = 0.2 + 5.0 * unit(rng);  // beyond a half turn too
    const int16_t rot = unit(rng) < 0.5 ? 1 : -1;
    c.AddSegment(MakeArcOnChord(x1, y1, x2, y2, theta, rot));
  }
  return c;
}

TEST(PointInsideContour, AgreesWithWindingNumberOfAFlattening) {
  // The fixed seed repeats the same contours on every run with one standard library, so a reported
  // trial number can be replayed.
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> coord(-12, 12);
  const PointIntoContour pic;
  int checked = 0;
  for (int trial = 0; trial < 200; ++trial) {
    Contour c = RandomContour(rng);
    if (trial % 2 == 1) ReverseContour(c);
    Flat f;
    for (int i = 0; i < c.NumSegm; ++i) FlattenInto(c.Segm[static_cast<size_t>(i)], f);
    for (int k = 0; k < 25; ++k) {
      const double x = coord(rng), y = coord(rng);
      // The polygon strays up to 1e-4 from the true arcs, so near the outline the two methods may
      // rightly differ. Skipping points within 1.1e-3 leaves a wide reserve.
      if (DistanceToFlat(f, x, y) <= 1.1e-3) continue;
      // Self-crossing contours can have winding numbers such as 2 or -1. Only odd or even matters;
      // the test against 0 is needed because -1 % 2 is -1 in C++.
      const int16_t expected = WindingNumber(f, x, y) % 2 != 0 ? 1 : -1;
      ASSERT_EQ(pic.PointInsideContour(c, x, y), expected)
          << "trial " << trial << " at (" << x << ", " << y << ")";
      ++checked;
    }
    // Points of the outline itself, vertices included, are on it.
    for (int i = 0; i < c.NumSegm; ++i) {
      const Segment& s = c.Segm[static_cast<size_t>(i)];
      ASSERT_EQ(pic.PointInsideContour(c, s.xyBeg[0], s.xyBeg[1]), 0) << trial;
      const double mx = s.IsArc() ? s.xyMid[0] : (s.xyBeg[0] + s.xyEnd[0]) / 2;
      const double my = s.IsArc() ? s.xyMid[1] : (s.xyBeg[1] + s.xyEnd[1]) / 2;
      ASSERT_EQ(pic.PointInsideContour(c, mx, my), 0) << trial << " segment " << i;
    }
  }
  // Of 5,000 probes drawn, more than 3,000 must survive the margin, or the check would pass having
  // compared little.
  EXPECT_GT(checked, 3000);
}

}  // namespace
}  // namespace geometry
