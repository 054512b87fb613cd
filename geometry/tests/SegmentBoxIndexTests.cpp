// The box index's searches by distance against a look at every box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ContourFixtures.h"
#include "SegmentBoxIndex.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// A chain of `n` lines and arcs wandering in a 20 by 20 square.
Contour Wandering(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> unit(0, 1);
  Contour c;
  double x = 10, y = 10;
  for (int i = 0; i < n; ++i) {
    // Each step changes a coordinate by at most 2 and is clamped to the square, so the boxes stay
    // small beside it and a query meets only part of a long chain.
    const double x2 = std::clamp(x + 4 * (unit(rng) - 0.5), 0.0, 20.0);
    const double y2 = std::clamp(y + 4 * (unit(rng) - 0.5), 0.0, 20.0);
    // A step of 1e-3 or less becomes a line, as so short a chord is a poor base for an arc.
    if (std::hypot(x2 - x, y2 - y) > 1e-3 && unit(rng) < 0.4)
      c.AddSegment(MakeArcOnChord(x, y, x2, y2, 0.2 + 2.8 * unit(rng), unit(rng) < 0.5 ? 1 : -1));
    else
      c.AddSegment(MakeLine(x, y, x2, y2));
    x = x2;
    y = y2;
  }
  return c;
}

// The gap on an axis is 0 where the boxes overlap. Gaps of 3 in x and 4 in y give 5, the distance
// between the nearest corners.
double Apart(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.xMin - b.xMax, b.xMin - a.xMax});
  const double dy = std::max({0.0, a.yMin - b.yMax, b.yMin - a.yMax});
  return std::hypot(dx, dy);
}

// The expected list is built from the index's own boxes, so this checks the search and not how the
// boxes are made.
TEST(SegmentBoxIndex, SearchesByDistanceFindEveryBoxWithinReachAndNoOther) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(-2, 22), size(0, 3), reach(0, 2.5);
  std::vector<int32_t> found;
  for (int trial = 0; trial < 60; ++trial) {
    // The chains run from 1 to 414 segments, so an index of a single box is covered too.
    const Contour c = Wandering(rng, 1 + trial * 7);
    const SegmentBoxIndex index(c, 1e-6);
    for (int q = 0; q < 40; ++q) {
      const double x = at(rng), y = at(rng);
      // Every fourth query is a point.
      const Box box = q % 4 == 0 ? Box{x, y, x, y} : Box{x, y, x + size(rng), y + size(rng)};
      // A reach of 0 keeps just the boxes that touch or overlap the query. Queries 0 and 20
      // combine it with a point.
      const double r = q % 10 == 0 ? 0 : reach(rng);
      std::vector<int32_t> expected;
      for (int32_t i = 0; i < index.Size(); ++i)
        if (Apart(index.BoxOf(i), box) <= r) expected.push_back(i);
      index.QueryWithin(box, r, found);
      // The expected numbers ascend, so QueryWithin must return them in ascending order. It must
      // also replace what the last query left in `found`.
      ASSERT_EQ(found, expected) << "trial " << trial << ", query " << q;
      if (q % 4 == 0) {
        // AnyWithin asks about exactly those, and stops at the first that answers.
        std::vector<int32_t> asked;
        // Refusing each box makes the search run to its end, so `asked` holds all it would offer.
        EXPECT_FALSE(index.AnyWithin(x, y, r, [&](int32_t i) {
          asked.push_back(i);
          return false;
        }));
        // AnyWithin may ask in its own order; a box asked twice would still show after sorting.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, expected);
        if (!expected.empty()) {
          const int32_t wanted = expected[expected.size() / 2];
          int calls = 0;
          EXPECT_TRUE(index.AnyWithin(x, y, r, [&](int32_t i) {
            ++calls;
            return i == wanted;
          }));
          EXPECT_LE(calls, static_cast<int>(expected.size()));
        }
      }
    }
  }
}

TEST(SegmentBoxIndex, AReachThatCannotBeToldKeepsEveryBox) {
  std::mt19937 rng(3);
  const Contour c = Wandering(rng, 50);
  const SegmentBoxIndex index(c, 0);
  std::vector<int32_t> found;
  // No distance compares as <= NaN, so the look at every box used above would find none here. The
  // index must keep a box unless it is shown to be out of reach.
  index.QueryWithin(Box{5, 5, 6, 6}, std::numeric_limits<double>::quiet_NaN(), found);
  EXPECT_EQ(found.size(), 50u);
}

}  // namespace
}  // namespace geometry
