// The thread line search and the checks of a thread, as tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "ContourGeometry.h"
#include "LatheCommandFixture.h"
#include "ThreadLine.h"

namespace lathethreadcmd {
namespace {

using lathecmd::testing::Points;

geometry::Contour Path(const Points& pts) { return lathecmd::testing::Lines(pts); }

// The expected ends a and b count only when found is true; the cases that find nothing leave them
// at their defaults.
struct FindCase {
  const char* name;
  Points lines;  // consecutive points; each pair of neighbours is a line
  double x, y;
  bool found;
  Point2 a{}, b{};
};

class FindThreadLineTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindThreadLineTest, FindsOnlyLevelLinesAboveTheAxisNearThePoint) {
  const auto& c = GetParam();
  // The aperture is 1 in all the cases, so the limits are 1 to the side of a line and 0.5 past its
  // ends.
  const auto found = FindThreadLine(Path(c.lines), 1, c.x, c.y);
  ASSERT_EQ(found.has_value(), c.found);
  if (!found) return;
  EXPECT_DOUBLE_EQ(found->a.x, c.a.x);
  EXPECT_DOUBLE_EQ(found->a.y, c.a.y);
  EXPECT_DOUBLE_EQ(found->b.x, c.b.x);
  EXPECT_DOUBLE_EQ(found->b.y, c.b.y);
}

// The steep case rises 0.002 over 10, a sine of 0.0002 against the limit of 0.0001. The falling
// one drops 2e-6, which is level enough but more than the 1e-6 allowed towards larger X. The same
// line stored the other way round is accepted, since that limit holds only for one direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindThreadLineTest,
    ::testing::Values(
        FindCase{"WithinTheAperture", {{10, 5}, {0, 5}}, 4, 5.9, true, {10, 5}, {0, 5}},
        FindCase{"AtTheAperture", {{10, 5}, {0, 5}}, 4, 6, false},
        FindCase{"JustBeyondTheEnd", {{10, 5}, {0, 5}}, 10.4, 5, true, {10, 5}, {0, 5}},
        FindCase{"HalfTheApertureBeyond", {{10, 5}, {0, 5}}, 10.5, 5, false},
        FindCase{"OnTheAxis", {{10, 0}, {0, 0}}, 4, 0, false},
        FindCase{"RisingTooSteeply", {{0, 5}, {10, 5.002}}, 4, 5, false},
        FindCase{"FallingTowardsLargerX", {{0, 5}, {10, 5 - 2e-6}}, 4, 5, false},
        FindCase{"TheSameStoredReversed", {{10, 5 - 2e-6}, {0, 5}}, 4, 5, true, {10, 5 - 2e-6}, {0, 5}},
        FindCase{"LowerIndexFirst", {{10, 5}, {0, 5}, {10, 5.5}}, 4, 5.2, true, {10, 5}, {0, 5}},
        FindCase{"NoLengthIsNoLine", {{4, 5}, {4, 5}}, 4, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The point lies on the circle itself, so it is the kind of the segment that rules it out and not
// the distance.
TEST(FindThreadLine, ACircleOrAnEmptyContourFindsNothing) {
  geometry::Contour circle;
  geometry::Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyCent = {0, 0, 0};
  s.R = 10;
  circle.AddSegment(s);
  EXPECT_FALSE(FindThreadLine(circle, 1, 10, 0));
  EXPECT_FALSE(FindThreadLine(geometry::Contour{}, 1, 0, 0));
}

// A closed bar of length 100 and radius 25 with its lower edge on the axis; the last point repeats
// the first to close it.
geometry::Contour Bar() {
  geometry::Contour c = Path({{0, 0}, {100, 0}, {100, 25}, {0, 25}, {0, 0}});
  geometry::ContourBoundingBox(c);
  return c;
}

struct DeriveCase {
  const char* name;
  Point2 lineA, lineB, pickA, pickB;
  ThreadRefusal refusal;
  bool internal;
  double taper;
};

class DeriveThreadTest : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(DeriveThreadTest, RefusesWhatCannotBeThreaded) {
  const auto& c = GetParam();
  const ThreadGeometry t = DeriveThread(Bar(), c.lineA, c.lineB, c.pickA, c.pickB);
  EXPECT_EQ(t.refusal, c.refusal);
  // A thread that is too short is returned before its diameter, taper and side are worked out, so
  // only the refusal can be checked.
  if (c.refusal == ThreadRefusal::TooShort) return;
  EXPECT_EQ(t.internal, c.internal);
  EXPECT_DOUBLE_EQ(t.taper, c.taper);
  // S is always the end with the larger X, whichever way the line runs.
  EXPECT_GE(t.start.x, t.end.x);
  EXPECT_DOUBLE_EQ(t.diameter, 2 * t.start.y);
}

// An external taper of exactly 1 passes, from (105, 25) to (104, 26), and 2 does not. For an
// internal thread any rise towards the end is refused, so 1 is too steep there, while a fall of
// the same size passes. A start on the stock returns before the side is probed, so internal stays
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeriveThreadTest,
    ::testing::Values(
        DeriveCase{"OffTheStock", {105, 25}, {70, 25}, {100, 25}, {0, 25}, ThreadRefusal::None, false, 0},
        DeriveCase{"EitherWay", {70, 25}, {105, 25}, {100, 25}, {0, 25}, ThreadRefusal::None, false, 0},
        DeriveCase{"StartOnTheStock", {95, 25}, {70, 25}, {100, 25}, {0, 25}, ThreadRefusal::StartOnStock, false, 0},
        DeriveCase{"ZeroLength", {105, 25}, {105, 25}, {100, 25}, {0, 25}, ThreadRefusal::TooShort, false, 0},
        DeriveCase{"ExternalTaperOne", {105, 25}, {104, 26}, {100, 25}, {0, 25}, ThreadRefusal::None, false, 1},
        DeriveCase{"ExternalTooSteep", {105, 25}, {104, 27}, {100, 25}, {0, 25}, ThreadRefusal::TooSteep, false, 2},
        // The bottom edge picked from its larger X: the probe lies below it, off the blank.
        DeriveCase{"InternalTaperOne", {105, 1}, {104, 2}, {100, 0}, {0, 0}, ThreadRefusal::TooSteep, true, 1},
        DeriveCase{"InternalFalling", {105, 2}, {104, 1}, {100, 0}, {0, 0}, ThreadRefusal::None, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// At -1 the sloping line would be at radius -1, below the axis. The last stretch stands upright at
// X 5, so no single height belongs to that position.
TEST(CrossingAt, MeetsTheLineThroughTheStretchAboveTheAxisOnly) {
  EXPECT_DOUBLE_EQ(*CrossingAt({100, 25}, {0, 25}, 105), 25);
  EXPECT_DOUBLE_EQ(*CrossingAt({10, 10}, {0, 0}, 5), 5);
  EXPECT_FALSE(CrossingAt({10, 10}, {0, 0}, -1));
  EXPECT_FALSE(CrossingAt({5, 0}, {5, 10}, 5));
}

}  // namespace
}  // namespace lathethreadcmd
