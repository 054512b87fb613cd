// Property checks of the booleans on seeded random pairs of line-and-arc contours (and
// circles): exact area identities, every result point on an input outline, and the result
// regions holding exactly the points they should.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BooleanTestSupport.h"
#include "ContourFixtures.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// A star-shaped contour about (cx, cy): m corners at jittered angles and radii, joined
// alternately by lines and by shallow arcs that bulge outwards or inwards.
Contour RandomStar(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int m) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double turn = unit(rng) * kTwoPi;
  std::vector<Point> corners;
  for (int k = 0; k < m; ++k) {
    const double a = turn + kTwoPi * (k + 0.5 * (unit(rng) - 0.5)) / m;
    const double r = rMin + (rMax - rMin) * unit(rng);
    corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  std::vector<Segment> segs;
  for (int k = 0; k < m; ++k) {
    const Point p = corners[static_cast<size_t>(k)];
    const Point q = corners[static_cast<size_t>((k + 1) % m)];
    if (k % 2 == 0) {
      segs.push_back(MakeLine(p.x, p.y, q.x, q.y));
    } else {
      const double sweep = 0.15 + 0.45 * unit(rng);
      segs.push_back(MakeArcOnChord(p.x, p.y, q.x, q.y, sweep, unit(rng) < 0.5 ? 1 : -1));
    }
  }
  return FromSegments(segs);
}

double Distance(double x1, double y1, double x2, double y2) {
  return std::hypot(x1 - x2, y1 - y2);
}

// Crossings that are clean: apart from each other and from every corner by 1e-3.
bool CleanCrossings(const IntersTwoCont& t, const Contour& a, const Contour& b) {
  const double gap = 1e-3;
  for (int32_t i = 0; i < t.NumInt; ++i) {
    for (int32_t k = i + 1; k < t.NumInt; ++k)
      if (Distance(t.xInt[i], t.yInt[i], t.xInt[k], t.yInt[k]) < gap) return false;
    for (const Contour* c : {&a, &b})
      for (const Segment& s : c->Segm)
        if (!s.IsCircle() && Distance(t.xInt[i], t.yInt[i], s.xyBeg[0], s.xyBeg[1]) < gap)
          return false;
  }
  return true;
}

// Points along a result piece: its ends, and three inner points (on its circle for an arc).
std::vector<Point> PointsAlong(const Segment& s) {
  std::vector<Point> pts;
  for (const double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    if (s.IsLine()) {
      pts.push_back(
          {s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]), s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1])});
      continue;
    }
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    double sweep = s.Rot == 1 ? a1 - a0 : a0 - a1;
    while (sweep < 0) sweep += kTwoPi;
    const double a = a0 + s.Rot * f * sweep;
    pts.push_back({s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)});
  }
  return pts;
}

// All three booleans on a table; every call must succeed, and every result point must lie
// on one of the two outlines.
struct Three {
  Outcome out[3];
  static constexpr Op kOps[3] = {Op::Add, Op::Subtract, Op::Intersect};
};

bool RunAllThree(const Contour& a, const Contour& b, const IntersTwoCont& table, Three& three) {
  const PointIntoContour pic;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(Name(Three::kOps[i]));
    Outcome& o = three.out[i];
    o.table = table;
    o.ok = Call(Three::kOps[i], a, b, o.table, o.conts);
    ExpectWellFormed(o);
    if (!o.ok) return false;
    for (const Contour& c : o.conts.Cont)
      for (const Segment& s : c.Segm)
        for (const Point& p : PointsAlong(s))
          EXPECT_TRUE(pic.PointInsideContour(a, p.x, p.y) == 0 ||
                      pic.PointInsideContour(b, p.x, p.y) == 0)
              << "(" << p.x << ", " << p.y << ") lies on neither outline";
  }
  return true;
}

// area(A ∪ B) + area(A ∩ B) = area(A) + area(B) and area(A − B) + area(A ∩ B) = area(A),
// with every arc measured exactly.
void ExpectAreaIdentities(const Three& three, const Contour& a, const Contour& b) {
  const double areaA = std::abs(SignedArea(a));
  const double areaB = std::abs(SignedArea(b));
  const double uni = RegionArea(three.out[0].conts);
  const double sub = RegionArea(three.out[1].conts);
  const double inter = RegionArea(three.out[2].conts);
  const double scale = areaA + areaB;
  EXPECT_NEAR((uni + inter) / scale, (areaA + areaB) / scale, 1e-9);
  EXPECT_NEAR((sub + inter) / scale, areaA / scale, 1e-9);
}

// The checks of one random pair; false when the pair has no clean crossings.
bool CheckPair(const Contour& a, const Contour& b) {
  IntersTwoCont table;
  if (!DefineIntersections().RunIntersect(a, b, table) || !CleanCrossings(table, a, b))
    return false;
  Three three;
  if (!RunAllThree(a, b, table, three)) return true;
  ExpectAreaIdentities(three, a, b);

  // Which grid points each region holds; points on an outline are skipped.
  const PointIntoContour pic;
  const double x0 = -8;
  const double step = 16.0 / 24;
  for (int ix = 0; ix <= 24; ++ix) {
    for (int iy = 0; iy <= 24; ++iy) {
      const double x = x0 + ix * step + 1e-3;
      const double y = x0 + iy * step + 2e-3;
      const int16_t inA = pic.PointInsideContour(a, x, y);
      const int16_t inB = pic.PointInsideContour(b, x, y);
      if (inA == 0 || inB == 0) continue;
      const bool wanted[3] = {inA == 1 || inB == 1, inA == 1 && inB == -1, inA == 1 && inB == 1};
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(InRegion(three.out[i].conts, x, y), wanted[i])
            << Name(Three::kOps[i]) << " at (" << x << ", " << y << ")";
    }
  }
  return true;
}

TEST(Boolean2DProperties, AreaIdentitiesOnWorkedCases) {
  Contour cwSquare = Square(0, 0, 2);
  ReverseContour(cwSquare);
  Contour cwSquare2 = Square(1, 1, 2);
  ReverseContour(cwSquare2);
  struct Pair {
    const char* name;
    Contour a;
    Contour b;
  };
  const Pair pairs[] = {
      {"squares", Square(0, 0, 2), Square(1, 1, 2)},
      {"clockwise squares", cwSquare, cwSquare2},
      {"square and circle", Square(0, 0, 2), FromSegments({MakeCircle(2, 1, 0.5)})},
      {"square and bar", Square(0, 0, 4),
       Polyline({{-1, 1.5}, {5, 1.5}, {5, 2.5}, {-1, 2.5}}, true)},
      {"U and bar",
       Polyline({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, true),
       Polyline({{-1, 5}, {7, 5}, {7, 7}, {-1, 7}}, true)},
      {"D and triangle at the arc's end", DShape(), Polyline({{-7, -1}, {-3, 1}, {-7, 1}}, true)},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    IntersTwoCont table;
    ASSERT_TRUE(DefineIntersections().RunIntersect(p.a, p.b, table));
    Three three;
    ASSERT_TRUE(RunAllThree(p.a, p.b, table, three));
    ExpectAreaIdentities(three, p.a, p.b);
  }
}

// A comb whose 30 teeth cross one edge of a bar: sixty crossings share that one line, and
// the walks run along it both ways. Either running direction of either contour.
TEST(Boolean2DProperties, ACombAcrossOneEdge) {
  std::vector<std::pair<double, double>> pts = {{6.5, 1.6}, {-6.5, 1.6}};
  for (int k = 0; k < 30; ++k) {
    const double x = -6.3 + 0.42 * k;
    pts.push_back({x, 1.3});
    pts.push_back({x, 0.1 + 0.01 * k});
    pts.push_back({x + 0.2, 0.1 + 0.01 * k});
    pts.push_back({x + 0.2, 1.3});
  }
  pts.push_back({6.5, 1.3});
  Contour comb = Polyline(pts, true);
  Contour bar = Polyline({{-7, -1}, {7, -1}, {7, 1}, {-7, 1}}, true);
  Contour combCw = comb, barCw = bar;
  ReverseContour(combCw);
  ReverseContour(barCw);
  for (const Contour* a : {&bar, &barCw})
    for (const Contour* b : {&comb, &combCw}) EXPECT_TRUE(CheckPair(*a, *b));
}

TEST(Boolean2DProperties, RandomLineAndArcPairs) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> offset(-2, 2);
    std::uniform_int_distribution<int> corners(5, 10);
    const Contour a = RandomStar(rng, 0, 0, 3, 5, corners(rng));
    const double bx = offset(rng);
    const double by = offset(rng);
    // Every fourth pair crosses a whole circle.
    const Contour b = seed % 4 == 0 ? FromSegments({MakeCircle(bx, by, 2.5 + offset(rng) / 2)})
                                    : RandomStar(rng, bx, by, 2.5, 4.5, corners(rng));
    if (CheckPair(a, b)) ++checked;
    if (HasFatalFailure()) return;
  }
  // Most seeds give clean crossings; the checks above must not pass by skipping them all.
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace geometry
