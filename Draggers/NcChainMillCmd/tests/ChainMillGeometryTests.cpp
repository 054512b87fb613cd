// The chain geometry on records: where a pick lies and how a closed chain starts there,
// a whole graphic oriented by the directional point, the side of that point, the
// offset-side marker, the lead arcs and their radius.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChainEnds.h"
#include "ChainMillGeometry.h"
#include "ContourGeometry.h"

namespace chainmillcmd {
namespace {

// Sets the length and both tangent angles as well as the ends. A line has one direction, so the
// end tangent Alp[1] repeats the start tangent Alp[0].
Segment LineSeg(double x1, double y1, double x2, double y2) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  geometry::LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// Chains the points in order, so n points give n - 1 lines, and one point or none gives an empty
// contour. The contour is closed only if the caller repeats the first point at the end. The
// pointer prev stays valid between rounds because it points into the list's own array, which
// outlives the loop.
Contour Polyline(std::initializer_list<std::pair<double, double>> points) {
  Contour c;
  const std::pair<double, double>* prev = nullptr;
  for (const auto& p : points) {
    if (prev) c.AddSegment(LineSeg(prev->first, prev->second, p.first, p.second));
    prev = &p;
  }
  return c;
}

// Four sides of length 10 run counter-clockwise from the origin: bottom, right, top, left. The
// segment counts and start points expected below depend on this order.
Contour Square() { return Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); }

// Compares x and y; z is left out.
void ExpectPoint(const std::array<double, 3>& p, double x, double y, const char* what) {
  EXPECT_NEAR(p[0], x, 1e-9) << what;
  EXPECT_NEAR(p[1], y, 1e-9) << what;
}

// ---- the start of a closed chain at the pick, and a chain taken whole

TEST(ChainFromSourceTest, StartsAClosedOrOpenContourAsThePickAndTheDirectionSay) {
  // A split adds one segment: the pick (5, 0) cuts the bottom side in two, so 4 becomes 5. The
  // pick (9.5, 0) is 0.5 from the corner (10, 0), less than a tenth of the side's 10, so the chain
  // starts at that corner and keeps 4. An open contour stays whole and is at most reversed, so its
  // pick does not become the start.
  struct Case {
    const char* what;
    Contour source;
    double xPick, yPick, xDir, yDir;
    int32_t segments;
    double x0, y0, x1, y1;  // the chain's first start and its first segment's end
  } cases[] = {
      {"closed, split inside a segment", Square(), 5, 0, 8, 1, 5, 5, 0, 10, 0},
      {"closed, at a vertex within a tenth of the segment", Square(), 9.5, 0, 12, 1, 4, 10, 0, 10, 10},
      {"closed, run against the outline", Square(), 5, 0, 2, 1, 5, 5, 0, 0, 0},
      {"open, run along", Polyline({{0, 0}, {10, 0}, {10, 10}}), 5, 0, 8, 1, 2, 0, 0, 10, 0},
      {"open, reversed", Polyline({{0, 0}, {10, 0}, {10, 10}}), 5, 0, 2, 1, 2, 10, 10, 10, 0},
  };
  // The directional point decides the sense by its place against the pick: x = 8 lies ahead of the
  // pick at x = 5 on the bottom side, x = 2 behind it.
  for (const auto& c : cases) {
    const auto chain = ChainFromSource(c.source, c.xPick, c.yPick, c.xDir, c.yDir);
    ASSERT_TRUE(chain) << c.what;
    EXPECT_EQ(chain->NumSegm, c.segments) << c.what;
    ExpectPoint(chain->Segm[0].xyBeg, c.x0, c.y0, c.what);
    ExpectPoint(chain->Segm[0].xyEnd, c.x1, c.y1, c.what);
    // Turning, splitting or reversing must neither open a closed contour nor close an open one.
    EXPECT_EQ(EndsMeet(*chain), EndsMeet(c.source)) << c.what;
  }
}

TEST(ChainFromSourceTest, APickOffTheContourIsNotFoundWithinTheProbesBound) {
  // The pick lies 20 below the bottom side, beyond the reach of the probe, whereas the 0.5 of the
  // next check is still found.
  EXPECT_FALSE(ChainFromSource(Square(), 5, -20, 5, -30));
  EXPECT_TRUE(ChainFromSource(Square(), 5, -0.5, 8, -0.5));
}

TEST(EndsMeetTest, ClosureIsWithinAMillionth) {
  // The last point misses the start by 5e-7 and the ends still meet; with a gap of 2e-6 they no
  // longer do.
  EXPECT_TRUE(EndsMeet(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 5e-7}})));
  EXPECT_FALSE(EndsMeet(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 2e-6}})));
}

// ---- the side of the directional point

TEST(DefineClickDirectionTest, LeftIsOneRightOrOnIsMinusOne) {
  // The points with x = 150 and x = -50 lie past the ends of the line from 0 to 100, so the side
  // must also be told there, as if the line ran on. The point at y = 2e6 checks that distance does
  // not matter.
  struct Case {
    double x, y;
    int16_t side;
  } cases[] = {{5, 3, 1}, {5, -3, -1}, {5, 0, -1}, {150, 2, 1}, {150, -2, -1}, {-50, -2, -1}, {5, 2e6, 1}};
  for (const auto& c : cases) {
    // The chain is built anew for each case because the call also writes its answer into
    // ClickDirection, and a value left from the case before could hide a missing write.
    Contour chain = Polyline({{0, 0}, {100, 0}});
    EXPECT_EQ(DefineClickDirection(chain, c.x, c.y), c.side) << c.x << ", " << c.y;
    EXPECT_EQ(chain.ClickDirection, c.side);
  }
}

TEST(DefineClickDirectionTest, AnArcIsJudgedByItsChords) {
  // A half circle from (10, 0) counter-clockwise through (0, 10) to (-10, 0): its inside is
  // on the left.
  Segment arc;
  arc.SegType = geometry::segtype::kArc;
  arc.xyCent = {0, 0, 0};
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {-10, 0, 0};
  arc.R = 10;
  arc.Rot = 1;
  // The midpoint and the end tangents are computed from the centre, ends, radius and sense, so
  // that the hand-made arc agrees with itself.
  geometry::ArcMidPoint(0, 0, 10, 0, -10, 0, 10, 1, arc.xyMid[0], arc.xyMid[1]);
  geometry::ArcEndTangents(10, 0, -10, 0, 0, 0, 10, 1, arc.Alp[0], arc.Alp[1]);
  Contour chain;
  chain.AddSegment(arc);
  // (0, 5) is 5 from the centre, inside the radius of 10, and so left of the counter-clockwise
  // travel; (0, 15) is outside. One chord from end to end would not do: it runs along the x axis
  // towards -x and has both points on its right.
  EXPECT_EQ(DefineClickDirection(chain, 0, 5), 1);
  EXPECT_EQ(DefineClickDirection(chain, 0, 15), -1);
}

// ---- the offset-side marker

TEST(SideMarkTest, ShiftsTowardsThePointOrGivesNoOffsetOnTheChain) {
  // With a size of 60 the side circle has radius 1 and the shift is 1.2. A directional point 0.5
  // from the line is nearer than the radius, so the marker stays on the line at y = 0.
  const double size = 60, radius = size / 60, shift = size / 50;
  struct Case {
    const char* what;
    double xDir, yDir;
    bool offset;
    double markerY;
  } cases[] = {
      {"left of the line", 5, 3, true, shift},
      {"right of the line", 5, -3, true, -shift},
      {"within the side circle", 5, 0.5, false, 0},
      {"exactly on the line beyond its end", 200, 0, false, 0},
  };
  for (const auto& c : cases) {
    const Contour chain = Polyline({{0, 0}, {100, 0}});
    const SideMark mark = MakeSideMark(chain, 50, 0, c.xDir, c.yDir, radius, shift);
    EXPECT_EQ(mark.offset, c.offset) << c.what;
    EXPECT_NEAR(mark.marker.xyBeg[1], c.markerY, 1e-12) << c.what;
    EXPECT_NEAR(mark.marker.xyEnd[1], c.markerY, 1e-12) << c.what;
    // No x is expected here, but it must be a number. For the point exactly on the line the
    // distance is zero, and dividing by it would show up as a NaN.
    EXPECT_TRUE(std::isfinite(mark.marker.xyBeg[0])) << c.what;
  }
}

// The element the marker is made from: the one under the pick when the pick lies within
// 0.1 of it, else the chain's first.
TEST(SideMarkTest, AnElementFartherThanATenthFromThePickGivesWayToTheFirst) {
  // The second element runs up along x = 10 with the directional point on its right, so its marker
  // stands at 10 + 1.2 = 11.2. The first runs along y = 0 with the point on its left, which puts
  // the marker at y = 1.2. The coordinates thus tell which element was used.
  const double radius = 1, shift = 1.2;
  struct ElementCase {
    const char* what;
    double xPick, yPick;
    double x0, y0, x1, y1;  // the marker
  } cases[] = {
      {"on the second element", 10, 5, 11.2, 0, 11.2, 10},
      {"0.05 beside the second element", 10.05, 5, 11.2, 0, 11.2, 10},
      {"0.5 beside the second element", 10.5, 5, 0, 1.2, 10, 1.2},
      {"far from both", 50, 50, 0, 1.2, 10, 1.2},
  };
  for (const auto& c : cases) {
    const Contour chain = Polyline({{0, 0}, {10, 0}, {10, 10}});
    // (20, 5) lies left of the first element and right of the second.
    const SideMark mark = MakeSideMark(chain, c.xPick, c.yPick, 20, 5, radius, shift);
    EXPECT_TRUE(mark.offset) << c.what;
    ExpectPoint(mark.marker.xyBeg, c.x0, c.y0, c.what);
    ExpectPoint(mark.marker.xyEnd, c.x1, c.y1, c.what);
  }
}

// ---- direction arrows

TEST(DirectionArrowTest, TheShaftFollowsTheElementAndTheHeadPointsAlongTheTravelAtItsTip) {
  const double length = 4, unit = 1;
  // The round elements get a centre, a radius and a sense but no ends, so the start of the arrow
  // has to come from the point handed to DirectionArrow. The centre is off the origin so that a
  // formula that forgets it fails.
  auto round = [](const char* type, double r, int16_t rot) {
    Segment s;
    s.SegType = type;
    s.xyCent = {2, -1, 0};
    s.R = r;
    s.Rot = rot;
    return s;
  };
  // The shaft is capped at half the circumference. With radius 10 that is about 31.4, so the
  // length of 4 stands; with radius 1 it is pi, about 3.14, and the shaft is cut to that.
  struct Case {
    const char* what;
    Segment element;
    double along;  // the shaft's length along its travel
  } cases[] = {
      {"a line", LineSeg(1, 1, 1 + 30 * std::cos(0.4), 1 + 30 * std::sin(0.4)), length},
      {"an arc counter-clockwise", round(geometry::segtype::kArc, 10, 1), length},
      {"an arc clockwise", round(geometry::segtype::kArc, 10, -1), length},
      {"a circle element", round(geometry::segtype::kCircle, 10, 1), length},
      {"a small circle: half round it", round(geometry::segtype::kArc, 1, -1), geometry::kPi},
  };
  for (const auto& c : cases) {
    const Segment& e = c.element;
    const bool line = e.IsLine();
    // The arrow starts on the element: at a line's start, or 30 degrees round the circle.
    const double a0 = geometry::kPi / 6;
    const double x = line ? e.xyBeg[0] : e.xyCent[0] + e.R * std::cos(a0);
    const double y = line ? e.xyBeg[1] : e.xyCent[1] + e.R * std::sin(a0);
    const ArrowShape arrow = DirectionArrow(e, x, y, length, unit);
    const Segment& shaft = arrow.shaft;
    ExpectPoint(shaft.xyBeg, x, y, c.what);
    // A full circle element must also give an arc as its shaft, since a complete circle has no
    // tip.
    EXPECT_EQ(shaft.IsLine(), line) << c.what;
    EXPECT_NEAR(SegmentLength(shaft), c.along, 1e-9) << c.what;
    const double ex = shaft.xyEnd[0], ey = shaft.xyEnd[1];
    double phi = 0;  // the travel at the tip
    if (line) {
      phi = e.Alp[0];
      EXPECT_NEAR(ex, x + length * std::cos(phi), 1e-9) << c.what;
      EXPECT_NEAR(ey, y + length * std::sin(phi), 1e-9) << c.what;
    } else {
      EXPECT_EQ(shaft.Rot, e.Rot) << c.what;
      EXPECT_NEAR(std::hypot(ex - e.xyCent[0], ey - e.xyCent[1]), e.R, 1e-9) << c.what;
      // The midpoint is checked too, as it would stay off the circle if only the end were moved.
      EXPECT_NEAR(std::hypot(shaft.xyMid[0] - e.xyCent[0], shaft.xyMid[1] - e.xyCent[1]), e.R, 1e-9) << c.what;
      // Turned from the start by the shaft's length in the element's sense.
      const double turned = a0 + e.Rot * c.along / e.R;
      // For radius 10 and length 4 the turn is 4 / 10 = 0.4 rad, so the tip stands at about 0.524
      // + 0.4 = 0.924 rad counter-clockwise, or 0.124 rad clockwise.
      EXPECT_NEAR(ex, e.xyCent[0] + e.R * std::cos(turned), 1e-9) << c.what;
      EXPECT_NEAR(ey, e.xyCent[1] + e.R * std::sin(turned), 1e-9) << c.what;
      // The tangent is a quarter turn from the radius, towards the side given by Rot.
      phi = turned + e.Rot * geometry::kPi / 2;
    }
    // The corners are taken by position, so the head must list the tip first, then the left and
    // then the right corner.
    const auto& [tip, left, right] = arrow.head;
    EXPECT_NEAR(tip.x, ex, 1e-12) << c.what;
    EXPECT_NEAR(tip.y, ey, 1e-12) << c.what;
    // The middle of the base. The vector from here to the tip gives both the head's length of 1.5
    // units and its direction.
    const double mx = (left.x + right.x) / 2, my = (left.y + right.y) / 2;
    EXPECT_NEAR(tip.x - mx, 1.5 * unit * std::cos(phi), 1e-9) << c.what;
    EXPECT_NEAR(tip.y - my, 1.5 * unit * std::sin(phi), 1e-9) << c.what;
    EXPECT_NEAR(std::hypot(left.x - right.x, left.y - right.y), unit, 1e-9) << c.what;
    // The left corner lies left of the travel.
    EXPECT_GT(std::cos(phi) * (left.y - my) - std::sin(phi) * (left.x - mx), 0) << c.what;
  }
}

// ---- leads

TEST(LeadTest, QuarterArcsOnEitherSideOfAStraightChain) {
  // The chain runs along +x. Without mirroring the centre lies 10 to its left, mirrored 10 to its
  // right, and the sense of turn flips with it. The plain lead-in goes counter-clockwise about (0,
  // 10) from (-10, 10) down to the chain's start at (0, 0).
  const Contour chain = Polyline({{0, 0}, {100, 0}});
  struct Case {
    const char* what;
    Segment arc;
    double xb, yb, xe, ye, xc, yc;
    int16_t rot;
  } cases[] = {
      {"lead-in", LeadInArc(chain, 10, false), -10, 10, 0, 0, 0, 10, 1},
      {"lead-in mirrored", LeadInArc(chain, 10, true), -10, -10, 0, 0, 0, -10, -1},
      {"lead-out", LeadOutArc(chain, 10, false), 100, 0, 110, 10, 100, 10, 1},
      {"lead-out mirrored", LeadOutArc(chain, 10, true), 100, 0, 110, -10, 100, -10, -1},
  };
  for (const auto& c : cases) {
    ExpectPoint(c.arc.xyBeg, c.xb, c.yb, c.what);
    ExpectPoint(c.arc.xyEnd, c.xe, c.ye, c.what);
    ExpectPoint(c.arc.xyCent, c.xc, c.yc, c.what);
    EXPECT_EQ(c.arc.Rot, c.rot) << c.what;
    EXPECT_DOUBLE_EQ(c.arc.R, 10) << c.what;
    // Tangent to the chain where they meet: the lead-in arrives, the lead-out leaves along +x.
    const double along = c.what[5] == 'i' ? c.arc.Alp[1] : c.arc.Alp[0];
    // The variable along is chosen by the sixth letter of the label: the i of lead-in takes the
    // end tangent, the o of lead-out the start tangent. New cases must keep that wording. Checking
    // sine and cosine together fixes the direction whatever full turns the angle holds.
    EXPECT_NEAR(std::sin(along), 0, 1e-9) << c.what;
    EXPECT_NEAR(std::cos(along), 1, 1e-9) << c.what;
  }
}

TEST(LeadTest, TheRadiusIsTheToolsCuttingDiameterInDrawingUnits) {
  // The tool's unit and the drawing's unit can differ: 10 mm becomes 10 / 25.4, about 0.3937 in,
  // and 0.25 in becomes 6.35 mm. Sizes a case does not name keep the defaults of ToolShape, and
  // the last two rows show what the radius falls back on then.
  struct Case {
    const char* what;
    ToolShape tool;
    const char* unit;
    double radius;
  } cases[] = {
      {"flat end mill", {.subType = "Flat End Mill", .measure = "mm", .diameter = 10}, "mm", 10},
      {"millimetre tool in an inch drawing", {.subType = "Flat End Mill", .measure = "mm", .diameter = 10}, "in",
       10 / 25.4},
      {"inch unit shown as a quote", {.subType = "Flat End Mill", .measure = "mm", .diameter = 10}, "\"", 10 / 25.4},
      {"inch tool in a millimetre drawing", {.subType = "Flat End Mill", .measure = "in", .diameter = 0.25}, "mm",
       6.35},
      {"corner rounding takes its top diameter",
       {.subType = "Corner Rounding End Mill", .measure = "mm", .diameter = 10, .top = 12}, "mm", 12},
      {"tapered without diameter and angle", {.subType = "Tapered End Mill", .measure = "mm"}, "mm",
       5 * std::tan(7.5 * 3.14159265358979 / 180) + 0.5},
      {"no diameter, equal top and bottom", {.subType = "Flat End Mill", .measure = "mm", .top = 4, .bottom = 4},
       "mm", 4},
  };
  for (const auto& c : cases) EXPECT_NEAR(LeadRadius(c.tool, c.unit), c.radius, 1e-6) << c.what;
  // The tapered case again as a plain number: tan 7.5 degrees is about 0.131652, times 5 plus 0.5
  // gives 1.158262. It does not rest on the formula repeated in the table.
  EXPECT_NEAR(LeadRadius({.subType = "Tapered End Mill", .measure = "mm"}, "mm"), 1.158262, 1e-6);
}

// ---- joining the pieces

TEST(JoinPiecesTest, AClosedJoinStartsAtThePickAndAnOpenOneStaysAsItIs) {
  // Two pieces of two lines each make up the square. The pick (10, 5) lies inside the right side
  // and splits it, so 4 segments become 5, and the joined contour begins and ends there.
  const std::vector<Contour> closed = {Polyline({{0, 0}, {10, 0}, {10, 10}}), Polyline({{10, 10}, {0, 10}, {0, 0}})};
  const Contour joined = JoinPieces(closed, 10, 5);
  // Stops the test on a wrong count, because Segm[4] is read below.
  ASSERT_EQ(joined.NumSegm, 5);
  ExpectPoint(joined.Segm[0].xyBeg, 10, 5, "closed start");
  ExpectPoint(joined.Segm[4].xyEnd, 10, 5, "closed end");
  // These pieces do not close. The pick is the same, yet the join keeps its 2 segments and its
  // start at (0, 0).
  const std::vector<Contour> open = {Polyline({{0, 0}, {10, 0}}), Polyline({{10, 0}, {10, 10}})};
  const Contour chain = JoinPieces(open, 10, 5);
  ASSERT_EQ(chain.NumSegm, 2);
  ExpectPoint(chain.Segm[0].xyBeg, 0, 0, "open start");
}

// ---- the end index of the walk

// ---- where a walk goes on from a point of a contour

TEST(RestartAtTest, AClosedContourTurnsToThePointAndAnOpenOneLosesWhatLiesBefore) {
  // On the closed square a point inside a side splits it, 4 + 1 = 5, while a corner just turns the
  // order. On the open line (15, 0) drops the first element and cuts the second, so one is left. A
  // point off the contour changes nothing.
  struct Case {
    const char* what;
    bool closed;
    double x, y;
    int32_t segments;
    double x0, y0;  // the new start (and, closed, the end)
  } cases[] = {
      {"closed, inside an element", true, 5, 0, 5, 5, 0},
      {"closed, at a vertex", true, 10, 0, 4, 10, 0},
      {"closed, at its start", true, 0, 0, 4, 0, 0},
      {"closed, off the contour", true, 5, 5, 4, 0, 0},
      {"open, inside an element", false, 15, 0, 1, 15, 0},
      {"open, at a vertex", false, 10, 0, 1, 10, 0},
      {"open, off the contour", false, 5, 5, 2, 0, 0},
  };
  for (const auto& c : cases) {
    // RestartAt changes the contour in place, so each case needs its own.
    Contour contour = c.closed ? Square() : Polyline({{0, 0}, {10, 0}, {20, 0}});
    RestartAt(contour, c.x, c.y);
    ASSERT_EQ(contour.NumSegm, c.segments) << c.what;
    ExpectPoint(contour.Segm[0].xyBeg, c.x0, c.y0, c.what);
    if (c.closed) {
      ExpectPoint(contour.Segm[contour.NumSegm - 1].xyEnd, c.x0, c.y0, c.what);
    } else {
      ExpectPoint(contour.Segm[contour.NumSegm - 1].xyEnd, 20, 0, c.what);
    }
  }
  // At the end of an open contour nothing is left to walk.
  Contour open = Polyline({{0, 0}, {10, 0}, {20, 0}});
  // The call leaves an empty contour here, so a caller has to check NumSegm before reading a
  // segment.
  RestartAt(open, 20, 0);
  EXPECT_EQ(open.NumSegm, 0);
}

TEST(WaysAlongTest, APointInsideGivesBothWaysAVertexInsideTheBackwardFirstAnEndOneWay) {
  // The order of the answers is part of the contract: forward first inside an element, backward
  // first at an inner vertex. From (5, 0) on the open line the way forward has the rest of the
  // first element and the second, 2 in all, and the way back has 1. Round the closed square each
  // way has all 5 parts.
  struct Case {
    const char* what;
    bool closed;
    double x, y;
    std::vector<std::pair<bool, int32_t>> ways;  // backward, segments
  } cases[] = {
      {"open, inside an element", false, 5, 0, {{false, 2}, {true, 1}}},
      {"open, at a vertex inside", false, 10, 0, {{true, 1}, {false, 1}}},
      {"open, at its start", false, 0, 0, {{false, 2}}},
      {"open, at its end", false, 20, 0, {{true, 2}}},
      {"closed, inside an element", true, 5, 0, {{false, 5}, {true, 5}}},
      {"closed, at a vertex inside", true, 10, 10, {{true, 4}, {false, 4}}},
  };
  for (const auto& c : cases) {
    const Contour contour = c.closed ? Square() : Polyline({{0, 0}, {10, 0}, {20, 0}});
    const auto at = Locate(contour, c.x, c.y);
    ASSERT_TRUE(at) << c.what;
    // WaysAlong takes the place found by Locate together with the point itself, so Locate has to
    // succeed first.
    const auto ways = WaysAlong(contour, *at, c.x, c.y);
    ASSERT_EQ(ways.size(), c.ways.size()) << c.what;
    for (size_t i = 0; i < ways.size(); ++i) {
      EXPECT_EQ(ways[i].backward, c.ways[i].first) << c.what << " " << i;
      EXPECT_EQ(ways[i].contour.NumSegm, c.ways[i].second) << c.what << " " << i;
      // Backward ways are already reversed, so both kinds start at the point.
      ExpectPoint(ways[i].contour.Segm[0].xyBeg, c.x, c.y, c.what);
    }
  }
  // The centre of the square is 5 from each side and so on none of them.
  EXPECT_FALSE(Locate(Square(), 5, 5));
}

TEST(NearestContactTest, TheNearestMeetingAfterTheStartWinsAndTheStartItselfIsNone) {
  const Segment walked = LineSeg(0, 0, 20, 0);
  const Contour far = Polyline({{15, -5}, {15, 5}}), near = Polyline({{8, -5}, {8, 5}});
  const Contour atStart = Polyline({{0, 0}, {0, 5}}), atEnd = Polyline({{20, 0}, {25, 5}});
  // Gives the x of the contact, or -1 for none; no contact on the walked line from 0 to 20 can
  // have that value.
  auto x = [&](std::vector<const Contour*> others) {
    const auto met = NearestContact(walked, others);
    return met ? met->x : -1;
  };
  // The farther contour comes first in the list, so this fails if the first contact found wins
  // instead of the nearest.
  EXPECT_DOUBLE_EQ(x({&far, &near}), 8);
  EXPECT_DOUBLE_EQ(x({&atStart}), -1);
  // Contact at the walked segment's end counts, unlike contact at its start.
  EXPECT_DOUBLE_EQ(x({&atStart, &atEnd}), 20);
  // Along an arc, measured in its own direction: clockwise from (10, 0) about the origin.
  Segment arc;
  arc.SegType = geometry::segtype::kArc;
  arc.xyCent = {0, 0, 0};
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {-10, 0, 0};
  arc.R = 10;
  arc.Rot = -1;
  // Clockwise the arc runs through (0, -10). It meets x = 5 after 60 degrees, at y = -sqrt(100 -
  // 25), about -8.66, and x = -5 after 120 degrees. The farther contour is again handed over
  // first.
  const Contour first = Polyline({{5, 0}, {5, -20}}), second = Polyline({{-5, 0}, {-5, -20}});
  const auto met = NearestContact(arc, {&second, &first});
  ASSERT_TRUE(met);
  EXPECT_NEAR(met->x, 5, 1e-9);
  EXPECT_NEAR(met->y, -std::sqrt(75.0), 1e-9);
}

TEST(BoxIndexTest, FindsBoxesWithinTheToleranceAcrossCellBordersAndNothingFarther) {
  // The tolerance is 1e-6. The query at x = 1 therefore takes in item 1, which is 5e-7 away, and
  // leaves out item 2 at 2e-6.
  BoxIndex index(1, 1e-6);
  // Item 0 ends right at a cell border, item 1 just beside it, item 2 twice the tolerance
  // away, item 3 elsewhere; item 4 is filed twice; item 5 spans many cells; item 6 is not
  // a box.
  index.Add(0, 0, 0, 1, 1);
  index.Add(1, 1 + 5e-7, 0, 2, 1);
  index.Add(2, 1 + 2e-6, 0, 2, 1);
  index.Add(3, 50, -50, 51, -49);
  index.Add(4, 0.5, 0.5, 1, 1);
  index.Add(4, 0.5, 0.5, 1, 1);
  index.Add(5, -1000, -1000, 1000, -999);
  index.Add(6, std::nan(""), 0, 1, 1);
  // Item 4 was added twice and may appear once.
  EXPECT_EQ(index.Near(1, 0.5, 1, 0.5), (std::vector<size_t>{0, 1, 4}));
  EXPECT_EQ(index.Near(50.5, -49.5, 50.5, -49.5), (std::vector<size_t>{3}));
  // The query lies far from the corners of item 5, so a long box has to be found from its middle
  // too.
  EXPECT_EQ(index.Near(20, -999.5, 20, -999.5), (std::vector<size_t>{5}));
  EXPECT_TRUE(index.Near(-50, 50, -50, 50).empty());
  // A query that is not a box gives an empty answer, just as such an item is left out when added.
  EXPECT_TRUE(index.Near(std::nan(""), 0, 0, 0).empty());
  // A query over more cells than there are boxes answers the same.
  EXPECT_EQ(index.Near(-2000, -2000, 2000, 2000), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace chainmillcmd
