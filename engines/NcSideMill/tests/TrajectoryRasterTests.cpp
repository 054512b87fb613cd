// The zig-zag raster: rows, zones, boundary links and the contour passes after the rows.
#include <gtest/gtest.h>

#include "TrajectoryTestSupport.h"

namespace sidemill::testing {
namespace {

using geometry::testing::MakeArc;
using geometry::testing::MakeCircle;
using geometry::testing::MakeLine;

// State for a 40 by 30 pocket with a central island, both offset by 2: the wall pass runs from 2
// to 38 and 2 to 28, the island pass from 13 to 27 and 8 to 22. The coordinates repeat those in
// FixtureC and have to change with them.
AreaTrajectory FixtureCState(const char* code) {
  AreaTrajectory t = Fixture(4, -3, 3);
  t.params.StepoverWork = 3;
  t.params.TrajectoryCode = code;
  t.PassContours = Set({Rect(2, 2, 38, 28, "External"), Rect(13, 8, 27, 22, "Internal")});
  t.IslandOffsetContours = Set({Rect(13, 8, 27, 22, "Internal")});
  return t;
}

// The part contours that go with FixtureCState: the two base outlines first, then the pass along
// the wall and the pass around the island, on which the contour cuts after the rows are made.
Contours FixtureC() {
  return Set({Rect(0, 0, 40, 30, "ExternalBase"), Rect(15, 10, 25, 20, "InternalBase"),
              Rect(2, 2, 38, 28, "External", 0), Rect(13, 8, 27, 22, "Internal", 1)});
}

// Follows the complete path: rows to the right of the island, a lift over to the rows on its left,
// then the wall pass and the island pass, each left on a small arc.
TEST(Raster, RectangleWithCentralIslandExactPath) {
  AreaTrajectory t = FixtureCState("HorStraight");
  Contours parts = FixtureC();
  Contour path;
  t.MakeTrajectory(parts, path);
  double y[12];
  // Twelve equal steps of 2.49998 over the height of 30, starting 0.0001 above the bottom. y[0]
  // lies below the pass at 2 and gives no row. y[4] to y[8], about 10 to 20, fall between the
  // island's 8 and 22 and are split in two pieces; the others run the full width.
  for (int i = 0; i < 12; ++i) y[i] = 0.0001 + i * 29.9998 / 12;
  const double z = -3;
  std::vector<Move> e = {{2, y[1], 10, 2, y[1], 2, 0}, {2, y[1], 2, 2, y[1], z, 2}};
  // Up to y[3] the rows are whole, then only the pieces right of the island are cut. Row 9 is
  // whole again but is entered at x = 27, so the tool first goes left to 2 and then cuts the full
  // row to 38.
  Add(e, Through({{2, y[1]},  {38, y[1]},  {38, y[2]}, {2, y[2]},  {2, y[3]},  {38, y[3]},
                  {38, y[4]}, {27, y[4]},  {27, y[5]}, {38, y[5]}, {38, y[6]}, {27, y[6]},
                  {27, y[7]}, {38, y[7]},  {38, y[8]}, {27, y[8]}, {27, y[9]}, {2, y[9]},
                  {38, y[9]}, {38, y[10]}, {2, y[10]}, {2, y[11]}, {38, y[11]}},
                 z));
  // The left pieces cannot be joined from the end of the last row by a feed in this path, so the
  // tool rises to 10, crosses over and plunges again, working down from y[8] to y[4].
  Add(e, {{38, y[11], z, 38, y[11], 2, 0},
          {38, y[11], 2, 38, y[11], 10, 0},
          {38, y[11], 10, 13, y[8], 10, 0},
          {13, y[8], 10, 13, y[8], 2, 0},
          {13, y[8], 2, 13, y[8], z, 2}});
  Add(e, Through({{13, y[8]},
                  {2, y[8]},
                  {2, y[7]},
                  {13, y[7]},
                  {13, y[6]},
                  {2, y[6]},
                  {2, y[5]},
                  {13, y[5]},
                  {13, y[4]},
                  {2, y[4]}},
                 z));
  // The wall pass starts where the last row ended, without a lift, goes round counter-clockwise to
  // the same point and leaves by a quarter arc of radius 1.
  Add(e, Through({{2, y[4]}, {2, 2}, {38, 2}, {38, 28}, {2, 28}, {2, y[4]}, {3, y[4] - 1}}, z));
  const double ye = y[4] - 1;
  Add(e, {{3, ye, z, 3, ye, 2, 0},
          {3, ye, 2, 3, ye, 10, 0},
          {3, ye, 10, 13, ye, 10, 0},
          {13, ye, 10, 13, ye, 2, 0},
          {13, ye, 2, 13, ye, z, 2}});
  // The island is followed clockwise, opposite to the wall pass, starting at the height where the
  // previous exit arc ended.
  Add(e, Through({{13, ye}, {13, 22}, {27, 22}, {27, 8}, {13, 8}, {13, ye}, {12, y[4]}}, z));
  Add(e, {{12, y[4], z, 12, y[4], 2, 0}, {12, y[4], 2, 12, y[4], 10, 0}});
  ExpectMoves(path, e);
  // Index of the last wall move: 2 to open, 22 through the first rows, 5 to cross over, 9 through
  // the left rows and 6 for the pass make 44 moves. Another 5 and 6 put the island's exit at 54.
  const Segment& exitOuter = path.Segm[43];
  EXPECT_EQ(exitOuter.SegType, "Arc");
  EXPECT_NEAR(exitOuter.xyCent[0], 3, 1e-9);
  EXPECT_NEAR(exitOuter.xyCent[1], y[4], 1e-9);
  EXPECT_EQ(exitOuter.Rot, 1);
  // Middle of the arc from 180 to 270 degrees around (3, y[4]): 3 - 0.7071068 = 2.2928932, and the
  // same amount below y[4].
  EXPECT_NEAR(exitOuter.xyMid[0], 2.2928932, 1e-6);
  EXPECT_NEAR(exitOuter.xyMid[1], 9.2929266, 1e-6);
  const Segment& exitIsland = path.Segm[54];
  EXPECT_NEAR(exitIsland.xyCent[0], 12, 1e-9);
  EXPECT_NEAR(exitIsland.xyCent[1], ye, 1e-9);
  EXPECT_NEAR(exitIsland.xyMid[0], 12.7071068, 1e-6);
  EXPECT_NEAR(exitIsland.xyMid[1], 9.7071401, 1e-6);
}

// Columns are spaced 39.9998 / 16 = 2.4999875 from x = 0.0001. The first lies left of the pass at
// 2, so cutting begins on the second at 2.5000875, from its lower end at y = 2, and the opening
// move is a rapid.
TEST(Raster, VerticalStartsAtTheLowestPieceOfTheLeftmostColumn) {
  AreaTrajectory t = FixtureCState("VerStraight");
  Contours parts = FixtureC();
  Contour path;
  t.MakeTrajectory(parts, path);
  ASSERT_GT(path.NumSegm, 0);
  EXPECT_NEAR(path.Segm[0].xyBeg[0], 0.0001 + 39.9998 / 16, 1e-9);
  EXPECT_NEAR(path.Segm[0].xyBeg[0], 2.5000875, 1e-7);
  EXPECT_NEAR(path.Segm[0].xyBeg[1], 2, 1e-9);
  EXPECT_EQ(path.Segm[0].UpDown, 0);
}

TEST(Raster, ScanLinesFromTheBox) {
  // Box 0..10 in y, stepover 2: 8 scan lines 9.9998 / 7 apart, the first at 0.0001. A wide
  // pass gives one row on each line that lies inside it.
  AreaTrajectory t = Fixture(1, -1, 1);
  t.params.StepoverWork = 2;
  t.params.TrajectoryCode = "HorStraight";
  // The pass reaches from -1 to 11, past the box at both ends, so that the first line at 0.0001
  // and the last at 9.9999 both give a row.
  Contours parts = Set({Rect(0, 0, 10, 10, "ExternalBase"), Rect(0, -1, 10, 11, "External", 0)});
  t.PassContours = Set({Rect(0, -1, 10, 11, "External")});
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<double> rowsAt;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    // Picks level cutting moves of the full width 10. The top and bottom sides of the pass are
    // just as long, and are kept out by the limits on y because they lie at 11 and -1.
    if (s.UpDown == 1 && s.IsLine() && std::abs(s.xyBeg[1] - s.xyEnd[1]) < 1e-12 &&
        std::abs(std::abs(s.xyEnd[0] - s.xyBeg[0]) - 10) < 1e-9 && s.xyBeg[1] > 0 &&
        s.xyBeg[1] < 10)
      rowsAt.push_back(s.xyBeg[1]);
  }
  ASSERT_EQ(rowsAt.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(rowsAt[i], 0.0001 + i * 9.9998 / 7, 1e-9);
}

// The outline goes in as one full circle and comes out as two half circles of the unchanged radius
// 20, while the rows run out to a radius of 22.1.
TEST(Raster, BossCircleIsHalvedAndGrown) {
  AreaTrajectory t = Fixture(4, -1, 1);
  t.params.MachiningKind = "Boss";
  t.params.StepoverWork = 1.6;
  t.params.TrajectoryCode = "HorStraight";
  t.BossOutline = geometry::testing::FromSegments({MakeCircle(0, 0, 20)});
  Contour ext = geometry::testing::FromSegments({MakeCircle(0, 0, 20)});
  ext.ConType = "External";
  Contour base = ext;
  base.ConType = "ExternalBase";
  Contours parts = Set({base, ext});
  Contour path;
  t.MakeTrajectory(parts, path);
  ASSERT_EQ(t.BossOutline.NumSegm, 2);
  const Segment& a = t.BossOutline.Segm[0];
  const Segment& b = t.BossOutline.Segm[1];
  EXPECT_NEAR(a.xyBeg[0], 20, 1e-12);
  EXPECT_NEAR(a.xyEnd[0], -20, 1e-12);
  EXPECT_NEAR(a.xyMid[1], 20, 1e-12);
  EXPECT_NEAR(b.xyMid[1], -20, 1e-12);
  EXPECT_NEAR(b.xyEnd[0], 20, 1e-12);
  // Travel directions at the joints of a counter-clockwise circle: straight up at (20, 0) and
  // straight down at (-20, 0). The end of each half matches the start of the other.
  EXPECT_DOUBLE_EQ(a.Alp[0], 1.570796326794895);
  EXPECT_DOUBLE_EQ(a.Alp[1], 4.712388980384685);
  EXPECT_DOUBLE_EQ(b.Alp[0], 4.712388980384685);
  EXPECT_DOUBLE_EQ(b.Alp[1], 1.570796326794895);
  ASSERT_GT(path.NumSegm, 0);
  // The first row is 0.0001 above the lowest point of the outline, and its start is half the chord
  // of the grown circle there: sqrt(22.1² - 19.9999²) = 9.402872.
  EXPECT_NEAR(path.Segm[0].xyBeg[0], -9.402872, 1e-6);
  EXPECT_NEAR(path.Segm[0].xyBeg[1], -19.9999, 1e-9);
  // Every row ends on the grown circle; no External pass is cut.
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (s.UpDown == 1 && s.IsLine() && std::abs(s.xyBeg[1] - s.xyEnd[1]) < 1e-12 &&
        std::abs(s.xyEnd[0] - s.xyBeg[0]) > 1e-3) {
      EXPECT_NEAR(std::hypot(s.xyEnd[0], s.xyEnd[1]), 22.1, 1e-6);
    }
  }
  // The outer pass is marked as taken although it is not cut.
  EXPECT_TRUE(parts.Cont[1].TakePart);
}

// ---- Boundary links -----------------------------------------------------------------------------

TEST(BoundaryLink, ShortWayRoundAnArcSegment) {
  // The arc runs counter-clockwise from 0 to 300 degrees, and the points sit at 10 and 290.
  // Following the arc takes 280 degrees, going back through 0 only 80, so the link turns clockwise
  // and is 13.96 long.
  AreaTrajectory t = Fixture(2, -1, 1);
  const double deg = geometry::kPi / 180;
  Contour list = geometry::testing::FromSegments(
      {MakeArc(0, 0, 10, 0, 10 * std::cos(300 * deg), 10 * std::sin(300 * deg), 10, 1)});
  Contour link;
  ASSERT_TRUE(t.BuildBoundaryLink(10 * std::cos(10 * deg), 10 * std::sin(10 * deg),
                                  10 * std::cos(290 * deg), 10 * std::sin(290 * deg), 0, list,
                                  link));
  ASSERT_EQ(link.NumSegm, 1);
  EXPECT_EQ(link.Segm[0].SegType, "Arc");
  EXPECT_EQ(link.Segm[0].Rot, -1);
  EXPECT_NEAR(SegmentListLength(link), 10 * 80 * deg, 1e-6);
}

TEST(BoundaryLink, WayAlongTheContourOrTwoLegs) {
  AreaTrajectory t = Fixture(2, -1, 1);
  // Segments: 0 bottom (0,0)->(6,0), 1 right, 2 top (6,4)->(0,4), 3 left.
  Contour list = Pass({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, "External");
  // The same contour receives every result below; the exact counts also show that a call replaces
  // the earlier link instead of adding to it.
  Contour link;
  // Forward from the bottom to the right side: 2 along and 4 up, no longer than the legs.
  ASSERT_TRUE(t.BuildBoundaryLink(4, 0, 6, 4, 0, list, link));
  EXPECT_EQ(link.NumSegm, 2);
  EXPECT_NEAR(SegmentListLength(link), 6, 1e-9);
  // Both within 1e-4 of the vertex between two segments: empty.
  ASSERT_TRUE(t.BuildBoundaryLink(5.99995, 0, 6, 0.00005, 0, list, link));
  // An empty link with a true result means the points already coincide, which differs from false,
  // where no link exists.
  EXPECT_EQ(link.NumSegm, 0);
  // Backwards, from the top to the right side: each piece runs against the contour.
  ASSERT_TRUE(t.BuildBoundaryLink(5, 4, 6, 3, 0, list, link));
  ASSERT_EQ(link.NumSegm, 2);
  EXPECT_NEAR(link.Segm[0].xyEnd[0], 6, 1e-12);
  EXPECT_NEAR(link.Segm[0].xyEnd[1], 4, 1e-12);
  EXPECT_NEAR(link.Segm[1].xyEnd[1], 3, 1e-12);
  // The right side is drawn upwards, but the link runs down it, so the direction has to be turned
  // to three quarters of a circle.
  EXPECT_NEAR(link.Segm[1].Alp[0], 3 * geometry::kPi / 2, 1e-12);
}

// Without a place on the contour there is no way along it to follow, so the link goes up from A to
// the height of B and then across, with its corner at (3, 3).
TEST(BoundaryLink, PointOffTheListIsJoinedByTheLegs) {
  AreaTrajectory t = Fixture(2, -1, 1);
  Contour list = Pass({{0, 0}, {6, 0}, {6, 4}, {0, 4}}, "External");
  Contour link;
  ASSERT_TRUE(t.BuildBoundaryLink(3, 2, 6, 3, 0, list, link));  // A lies on no segment
  ASSERT_EQ(link.NumSegm, 2);
  EXPECT_NEAR(link.Segm[0].xyEnd[0], 3, 1e-12);
  EXPECT_NEAR(link.Segm[0].xyEnd[1], 3, 1e-12);
  EXPECT_NEAR(link.Segm[1].xyEnd[0], 6, 1e-12);
}

// Two nearly equal cases on either side of the limit. The way along the contour is 10 in both;
// against legs of 8.4 the ratio is 1.190 and the way is kept, against 8.3 it is 1.205 and the legs
// are taken.
TEST(BoundaryLink, LengthRatioDecidesBetweenWayAndLegs) {
  AreaTrajectory t = Fixture(2, -1, 1);
  Contour list = Pass({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, "External");
  Contour link;
  // Bottom to top, forward way of length 10; |dx| + |dy| = 8.4 keeps the way.
  ASSERT_TRUE(t.BuildBoundaryLink(0.8, 0, 4.2, 5, 0, list, link));
  EXPECT_EQ(link.NumSegm, 3);
  EXPECT_NEAR(SegmentListLength(link), 10, 1e-9);
  // With 8.3 the legs: up from A, then along the row.
  ASSERT_TRUE(t.BuildBoundaryLink(0.85, 0, 4.15, 5, 0, list, link));
  ASSERT_EQ(link.NumSegm, 2);
  EXPECT_NEAR(link.Segm[0].xyEnd[0], 0.85, 1e-12);
  EXPECT_NEAR(link.Segm[0].xyEnd[1], 5, 1e-12);
}

// Different Parent values put A and B on separate contours, so only legs can join them. The
// default corner is (10, 5) and the alternative is (4, 0); PassContours supplies the islands that
// may block either.
TEST(BoundaryLink, LegsAvoidAnIslandOrThereIsNoLink) {
  AreaTrajectory t = Fixture(2, -1, 1);
  // A and B on two different contours.
  Contour list;
  Segment a = MakeLine(10, -5, 10, 5);
  a.Parent = 0;
  Segment b = MakeLine(4, 10, 4, 0);
  b.Parent = 1;
  list.AddSegment(a);
  list.AddSegment(b);
  Contour link;
  // An island blocking only the default corner leg (10,0) -> (10,5).
  t.PassContours = Set({Rect(9, 2, 11, 3, "Internal")});
  ASSERT_TRUE(t.BuildBoundaryLink(10, 0, 4, 5, 0, list, link));
  ASSERT_EQ(link.NumSegm, 2);
  EXPECT_NEAR(link.Segm[0].xyEnd[0], 4, 1e-12);
  EXPECT_NEAR(link.Segm[0].xyEnd[1], 0, 1e-12);
  EXPECT_NEAR(link.Segm[1].xyEnd[1], 5, 1e-12);
  // The L-shaped island blocks both orders: no link.
  t.PassContours = Set({Pass({{5, -2}, {9, -2}, {9, 1}, {12, 1}, {12, 3}, {5, 3}}, "Internal")});
  // The island covers x from 5 to 9 at y = 0, which blocks the alternative, and y from 1 to 3 at x
  // = 10, which blocks the default.
  EXPECT_FALSE(t.BuildBoundaryLink(10, 0, 4, 5, 0, list, link));
  // Nothing in the way: the default legs, across the rows first.
  t.PassContours = Contours();
  ASSERT_TRUE(t.BuildBoundaryLink(10, 0, 4, 5, 0, list, link));
  EXPECT_NEAR(link.Segm[0].xyEnd[0], 10, 1e-12);
  EXPECT_NEAR(link.Segm[0].xyEnd[1], 5, 1e-12);
}

// ---- Contour passes
// ------------------------------------------------------------------------------

// An island with its finish pass; the finish pass starts more than 2·D from the end of
// the island pass. Returns how the tool got onto the finish pass: 1 a cutting feed, 0 a
// rapid from above, -1 not at all.
int ReachOfFinishPass(const Contours& islandLimits) {
  AreaTrajectory t = Fixture(0.5, -1, 1);
  t.params.StepoverWork = 0.2;
  t.params.TrajectoryCode = "HorStraight";
  Contours parts = Set({Rect(0, 0, 60, 40, "ExternalBase"), Rect(20, 10, 40, 30, "InternalBase"),
                        Rect(1, 1, 59, 39, "External", 0), Rect(18, 8, 42, 32, "Internal", 1),
                        Rect(19, 9, 41, 31, "InternalFinish", 1)});
  // The limits are the first offsets: the finish passes.
  t.PassContours = Set({Rect(1, 1, 59, 39, "External"), Rect(19, 9, 41, 31, "Internal")});
  // The only thing that differs between the callers; everything else about the job stays fixed.
  t.IslandOffsetContours = islandLimits;
  Contour path;
  t.MakeTrajectory(parts, path);
  EXPECT_TRUE(parts.Cont[4].TakePart);
  // True on the outline of the finish pass, 19 to 41 by 9 to 31: the point must lie within the
  // slightly widened box and also on one of its four side lines.
  auto onFinish = [](double x, double y) {
    return x > 18.99 && x < 41.01 && y > 8.99 && y < 31.01 &&
           (std::abs(x - 19) < 1e-9 || std::abs(x - 41) < 1e-9 || std::abs(y - 9) < 1e-9 ||
            std::abs(y - 31) < 1e-9);
  };
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    // Looks for the first straight move that ends on the finish pass but begins off it. A vertical
    // plunge begins on the outline as well and is skipped, so the rapid that brought the tool
    // above it is what gets reported.
    if (!s.IsLine() || !onFinish(s.xyEnd[0], s.xyEnd[1]) || onFinish(s.xyBeg[0], s.xyBeg[1]))
      continue;
    if (s.UpDown == 1 && s.xyEnd[2] < 0) return 1;
    if (s.UpDown == 0 && s.xyEnd[2] == 10) return 0;
  }
  return -1;
}

TEST(RasterPasses, FinishPassReachedByAFeedOfAnyLength) {
  EXPECT_EQ(ReachOfFinishPass(Contours()), 1);
}

TEST(RasterPasses, FinishPassReachedFromAboveWhenTheFeedWouldCrossAnIsland) {
  // The small island sits by the lower left corner, in the gap between the island pass at 18, 8
  // and the finish pass at 19, 9, where a feed between the two would run into it.
  EXPECT_EQ(ReachOfFinishPass(Set({Rect(18.2, 8.2, 18.7, 8.75, "Internal")})), 0);
}

// The pass handed in as "Divided" must come back renamed to "External", and must not be followed
// as a contour.
TEST(RasterPasses, BossCutsNoOuterPassAndDividedReadsExternal) {
  AreaTrajectory t = Fixture(2, -1, 1);
  t.params.StepoverWork = 0.8;
  t.params.TrajectoryCode = "HorStraight";
  t.params.MachiningKind = "Boss";
  t.BossOutline = Rect(0, 0, 20, 20, "ExternalBase");
  Contours parts = Set({Rect(0, 0, 20, 20, "ExternalBase"), Rect(1, 1, 19, 19, "Divided", 0)});
  Contour path;
  t.MakeTrajectory(parts, path);
  EXPECT_EQ(parts.Cont[1].ConType, "External");
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (s.UpDown == 1 && s.IsLine() && s.xyBeg[2] < 0) {
      // The left side of the pass is 18 long on x = 1. Links between neighbouring rows may run
      // along that line too, but are short, so only a move of more than 5 there would mean the
      // pass was cut.
      EXPECT_FALSE(std::abs(s.xyBeg[0] - 1) < 1e-9 && std::abs(s.xyEnd[0] - 1) < 1e-9 &&
                   std::abs(s.xyEnd[1] - s.xyBeg[1]) > 5);
    }
  }
}

TEST(RasterPasses, NoRowsGiveThePassesWithTheOpening) {
  // A pass set with no "External" pass for the rows: the island pass alone is cut, opened
  // from above.
  AreaTrajectory t = Fixture(2, -1, 1);
  t.params.StepoverWork = 0.8;
  t.params.TrajectoryCode = "HorStraight";
  Contours parts = Set({Rect(0, 0, 60, 40, "ExternalBase"), Rect(20, 10, 40, 30, "InternalBase"),
                        Rect(18, 8, 42, 32, "IntExt", 1)});
  Contour path;
  t.MakeTrajectory(parts, path);
  ASSERT_GT(path.NumSegm, 2);
  // A tolerance of 0 asks for the exact heights: the path opens with a descent from the rapid
  // plane at 10 to the clear plane at 2.
  EXPECT_NEAR(path.Segm[0].xyBeg[2], 10, 0);
  EXPECT_NEAR(path.Segm[0].xyEnd[2], 2, 0);
  EXPECT_TRUE(parts.Cont[2].TakePart);
}

}  // namespace
}  // namespace sidemill::testing
