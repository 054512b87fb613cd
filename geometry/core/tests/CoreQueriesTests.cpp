// Length, direction, containment and intersections of the core segments, against values
// worked by hand and properties an independent computation confirms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "CoreNumbers.h"
#include "CoreQueries.h"

namespace geometry::core {
namespace {

constexpr auto kCcw = Sense::CounterClockwise;
constexpr auto kCw = Sense::Clockwise;

// Runs counter-clockwise from the lower left corner for a positive side. Neighbouring lines build
// their shared corner from the same expressions, so the ends are equal to the last bit.
Path Square(double x, double y, double a) {
  return {{Line({x, y}, {x + a, y}), Line({x + a, y}, {x + a, y + a}),
           Line({x + a, y + a}, {x, y + a}), Line({x, y + a}, {x, y})}};
}

// The line (-5, 0) to (5, 0) and the upper half circle of radius 5 back.
Path HalfDisc() {
  return {{Line({-5, 0}, {5, 0}), Arc({0, 0}, 5, {5, 0}, {-5, 0}, kCcw)}};
}

// The chain of lines and arcs run the other way; circles stay where they are, as a circle
// in front would stand for the whole path.
Path Reversed(const Path& p) {
  Path r;
  for (auto it = p.segments.rbegin(); it != p.segments.rend(); ++it) {
    if (it->kind == SegmentKind::Circle) continue;
    Segment s = *it;
    std::swap(s.from, s.to);
    // Swapping the ends alone would select the other part of the circle. With the sense flipped
    // too, the arc (5, 0) to (-5, 0) counter-clockwise becomes (-5, 0) to (5, 0) clockwise, still
    // the upper half.
    s.sense = s.sense == kCcw ? kCw : kCcw;
    r.segments.push_back(s);
  }
  // A path of circles alone has no chain to turn round and is returned as it is.
  if (r.segments.empty()) return p;
  for (const Segment& s : p.segments)
    if (s.kind == SegmentKind::Circle) r.segments.push_back(s);
  return r;
}

// An arc's length is radius times sweep: 2 · π/2 = π one way and 2 · 3π/2 = 3π the other. With
// coinciding ends the angles differ by 0, yet the expected length is the full 2π.
TEST(CoreLength, LinesArcsAndCircles) {
  struct Case {
    const char* name;
    Segment s;
    double length;
  } cases[] = {
      {"line 3-4-5", Line({1, 1}, {4, 5}), 5},
      {"quarter arc counter-clockwise", Arc({0, 0}, 2, {2, 0}, {0, 2}, kCcw), kPi},
      {"the same ends clockwise: three quarters", Arc({0, 0}, 2, {2, 0}, {0, 2}, kCw), 3 * kPi},
      {"whole circle", Circle({7, -3}, 1.5, {8.5, -3}), 3 * kPi},
      {"arc whose ends meet is a whole turn", Arc({0, 0}, 1, {1, 0}, {1, 0}, kCcw), kTwoPi},
  };
  for (const Case& c : cases) EXPECT_NEAR(Length(c.s), c.length, 1e-12) << c.name;
  EXPECT_NEAR(Length(HalfDisc()), 10 + 5 * kPi, 1e-12);
  EXPECT_EQ(Length(Path{}), 0);
}

// A counter-clockwise arc heads a quarter turn ahead of the radius angle, a clockwise one a
// quarter turn behind. Leaving (1, 0) clockwise gives 0 - π/2, which is brought into range as
// 3π/2.
TEST(CoreDirection, StartAndFinishOfEachKind) {
  struct Case {
    const char* name;
    Segment s;
    End at;
    double angle;
  } cases[] = {
      {"line up and left", Line({0, 0}, {-1, 1}), End::Start, 3 * kPi / 4},
      {"line down: below the x axis is near 2π", Line({0, 0}, {1, -1}), End::Finish, 7 * kPi / 4},
      {"line shorter than the length tolerance", Line({0, 0}, {1e-7, 0}), End::Start, 0},
      {"ccw arc leaves (1, 0) upwards", Arc({0, 0}, 1, {1, 0}, {0, 1}, kCcw), End::Start, kHalfPi},
      {"ccw arc arrives at (0, 1) heading -x", Arc({0, 0}, 1, {1, 0}, {0, 1}, kCcw), End::Finish,
       kPi},
      {"cw arc leaves (1, 0) downwards", Arc({0, 0}, 1, {1, 0}, {0, -1}, kCw), End::Start,
       3 * kHalfPi},
      {"circle runs up from its start", Circle({0, 0}, 2, {2, 0}), End::Finish, kHalfPi},
  };
  for (const Case& c : cases) EXPECT_NEAR(Direction(c.s, c.at), c.angle, 1e-12) << c.name;
}

TEST(CoreContains, InsideOnAndOutside) {
  const Path square = Square(0, 0, 10);
  // The side from (0, 10) back to (0, 0) is left out, so the containment test has to supply it as
  // a chord.
  const Path open{{Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10}), Line({10, 10}, {0, 10})}};
  const Path ring{{Circle({0, 0}, 5, {5, 0})}};
  // An outline with a circle further on: the circle is an island of its own.
  Path withHole = Square(-10, -10, 20);
  withHole.segments.push_back(Circle({0, 0}, 2, {2, 0}));
  // Level with the top side, the ray from (-1, 10) has no end above it and counts 0 crossings.
  // From (5, 10 - 1e-9) the right side's upper end is above the ray, giving 1. In the island,
  // (0.5, 0) crosses the circle and the square once each, and an even count means outside.
  struct Case {
    const char* name;
    const Path* path;
    Point2 p;
    Containment want;
  } cases[] = {
      {"square centre", &square, {5, 5}, Containment::Inside},
      {"square corner", &square, {0, 0}, Containment::OnOutline},
      {"square edge within 1e-10", &square, {5, 1e-11}, Containment::OnOutline},
      {"just past the margin", &square, {5, -1e-9}, Containment::Outside},
      {"level with a vertex, outside", &square, {-1, 10}, Containment::Outside},
      {"level with a vertex, inside", &square, {5, 10 - 1e-9}, Containment::Inside},
      {"open path closed by its chord: on the chord", &open, {0, 5}, Containment::OnOutline},
      {"open path: inside the chord", &open, {1, 5}, Containment::Inside},
      {"half disc under the arc", nullptr, {0, 4.9}, Containment::Inside},
      {"half disc above the arc", nullptr, {0, 5.1}, Containment::Outside},
      {"half disc below the line", nullptr, {0, -0.1}, Containment::Outside},
      {"half disc on the arc", nullptr, {3, 4}, Containment::OnOutline},
      {"circle first: inside", &ring, {1, 1}, Containment::Inside},
      {"circle first: on", &ring, {0, -5}, Containment::OnOutline},
      {"circle first: outside", &ring, {4, 4}, Containment::Outside},
      {"in the island", &withHole, {0.5, 0}, Containment::Outside},
      {"between outline and island", &withHole, {5, 0}, Containment::Inside},
      {"on the island", &withHole, {-2, 0}, Containment::OnOutline},
  };
  const Path halfDisc = HalfDisc();
  for (const Case& c : cases) {
    // A null path in the table stands for the half disc, which is built after the table.
    const Path& path = c.path ? *c.path : halfDisc;
    EXPECT_EQ(Contains(path, c.p), c.want) << c.name;
    // Parity does not depend on the running direction, so the reversed path must give the same
    // answer for every case.
    EXPECT_EQ(Contains(Reversed(path), c.p), c.want) << c.name << " (reversed)";
  }
  EXPECT_EQ(Contains(Path{}, {0, 0}), Containment::Outside);
}

// Inside the half disc exactly when below the circle and above the line, away from both.
TEST(CoreContains, HalfDiscAgreesWithItsEquationsFarFromTheOrigin) {
  std::mt19937 rng(108);
  std::uniform_real_distribution<double> u(-6, 6);
  // Near 1e5 neighbouring doubles are about 1.5e-11 apart, still finer than the 1e-10 margin but
  // coarse enough to show lost precision. The expected answer comes from the unshifted point, so
  // it does not suffer from the shift.
  for (const double shift : {0.0, 1e5}) {
    Path disc = HalfDisc();
    // Ends and centre move together, so the radius still fits the arc.
    for (Segment& s : disc.segments) {
      s.from.x += shift;
      s.to.x += shift;
      s.centre.x += shift;
    }
    for (int i = 0; i < 2000; ++i) {
      const Point2 p{u(rng), u(rng)};
      const double r = std::hypot(p.x, p.y);
      // Points this close to the circle or the x axis are skipped, since rounding or the
      // on-outline margin could decide them.
      if (std::abs(r - 5) < 1e-6 || std::abs(p.y) < 1e-6) continue;
      const Containment want = r < 5 && p.y > 0 ? Containment::Inside : Containment::Outside;
      EXPECT_EQ(Contains(disc, {p.x + shift, p.y}), want) << p.x << ", " << p.y;
    }
  }
}

// The two circles have centres 8 apart and radius 5, so they meet at x = 4 and y = ±√(25 - 16) =
// ±3. The line at y = 0.5 meets the unit circle at x = ±√(1 - 0.25). A touching line must give its
// point once, not twice.
TEST(CoreIntersections, MeetingPointsOfEachPair) {
  struct Case {
    const char* name;
    Segment a, b;
    std::vector<Point2> want;
  } cases[] = {
      {"crossing lines", Line({0, 0}, {2, 2}), Line({0, 2}, {2, 0}), {{1, 1}}},
      {"carriers meet beyond an end", Line({0, 0}, {1, 1}), Line({0, 4}, {4, 0}), {}},
      {"parallel lines", Line({0, 0}, {1, 0}), Line({0, 1}, {1, 1}), {}},
      {"collinear overlap gives none", Line({0, 0}, {2, 0}), Line({1, 0}, {3, 0}), {}},
      {"line through a circle",
       Line({-5, 0}, {5, 0}),
       Circle({0, 0}, 2, {2, 0}),
       {{-2, 0}, {2, 0}}},
      {"line touching a circle", Line({-5, 2}, {5, 2}), Circle({0, 0}, 2, {2, 0}), {{0, 2}}},
      {"line through the upper half arc only",
       Line({-5, 0.5}, {5, 0.5}),
       Arc({0, 0}, 1, {1, 0}, {-1, 0}, kCcw),
       {{-std::sqrt(0.75), 0.5}, {std::sqrt(0.75), 0.5}}},
      {"line missing the arc's sweep",
       Line({-5, -0.5}, {5, -0.5}),
       Arc({0, 0}, 1, {1, 0}, {-1, 0}, kCcw),
       {}},
      {"two circles", Circle({0, 0}, 5, {5, 0}), Circle({8, 0}, 5, {13, 0}), {{4, 3}, {4, -3}}},
      {"one circle twice", Circle({0, 0}, 5, {5, 0}), Circle({0, 0}, 5, {5, 0}), {}},
      {"circles apart", Circle({0, 0}, 1, {1, 0}), Circle({5, 0}, 1, {6, 0}), {}},
  };
  for (const Case& c : cases) {
    // Swapping the arguments must not change the set of points, and it runs the mixed pairs of
    // line and circle in both orders.
    for (const bool swapped : {false, true}) {
      auto got = swapped ? Intersections(c.b, c.a) : Intersections(c.a, c.b);
      // Stops on a wrong count, because the loop below indexes both lists by the same k.
      ASSERT_EQ(got.size(), c.want.size()) << c.name;
      // Points are compared in sorted order, as their order in the result is not part of the
      // check. y breaks the tie for points with equal x, such as (4, 3) and (4, -3).
      auto byX = [](Point2 p, Point2 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
      std::sort(got.begin(), got.end(), byX);
      auto want = c.want;
      std::sort(want.begin(), want.end(), byX);
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-9) << c.name;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-9) << c.name;
      }
    }
  }
}

// Every meeting point lies on both circles, whatever their sizes and places.
TEST(CoreIntersections, CircleMeetingPointsLieOnBoth) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(-10, 10), radius(0.5, 8);
  int seen = 0;
  for (int i = 0; i < 500; ++i) {
    const Point2 c1{at(rng), at(rng)}, c2{at(rng), at(rng)};
    const double r1 = radius(rng), r2 = radius(rng);
    // Circles that miss each other give an empty list and check nothing, which is why the points
    // are counted.
    for (const Point2& p :
         Intersections(Circle(c1, r1, {c1.x + r1, c1.y}), Circle(c2, r2, {c2.x + r2, c2.y}))) {
      EXPECT_NEAR(Dist(p, c1), r1, 1e-9);
      EXPECT_NEAR(Dist(p, c2), r2, 1e-9);
      ++seen;
    }
  }
  // A pair gives at most two points, so more than 100 points means that at least 51 of the 500
  // pairs met.
  EXPECT_GT(seen, 100);  // the draw must have met circles that cross
}

}  // namespace
}  // namespace geometry::core
