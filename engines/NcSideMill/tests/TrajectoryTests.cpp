// Dispatch, depth levels, linking helpers and the spiral toolpath.
#include <gtest/gtest.h>

#include "MillSide.h"
#include "TrajectoryTestSupport.h"

namespace sidemill::testing {
namespace {

using geometry::testing::MakeCircle;
using geometry::testing::MakeLine;

// ---- Dispatch ------------------------------------------------------------------------------

TEST(MakeTrajectory, CircleBecomesEightCounterClockwiseArcs) {
  // The circle is given once counterclockwise and once clockwise, and both must end as the same
  // eight arcs with Rot 1. The first arc starts at the point of the circle along +x from the
  // centre, (3 + 5, 4) = (8, 4).
  for (int16_t rot : {1, -1}) {
    AreaTrajectory t = Fixture(2, -1, 1);
    t.params.TrajectoryCode = "none";
    Segment circle = MakeCircle(3, 4, 5);
    circle.Rot = rot;
    Contours parts = Set({geometry::testing::FromSegments({circle})});
    parts.Cont[0].ConType = "Last";
    Contour path;
    t.MakeTrajectory(parts, path);
    const Contour& c = parts.Cont[0];
    ASSERT_EQ(c.NumSegm, 8);
    EXPECT_NEAR(c.Segm[0].xyBeg[0], 8, 1e-12);
    EXPECT_NEAR(c.Segm[0].xyBeg[1], 4, 1e-12);
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(c.Segm[k].SegType, "Arc");
      EXPECT_EQ(c.Segm[k].Rot, 1);
      // Arc k covers the angles from k to k + 1 times pi/4. For k = 2 the start angle is 90
      // degrees, so the start x is 3; for k = 1 the arc ends there, so the end y is 4 + 5 = 9.
      const double a = k * 0.7853981633974475;
      EXPECT_NEAR(c.Segm[k].xyBeg[0], 3 + 5 * std::cos(a), 1e-12);
      EXPECT_NEAR(c.Segm[k].xyEnd[1], 4 + 5 * std::sin(a + 0.7853981633974475), 1e-12);
    }
  }
}

// Neither a lone line nor a circle that shares its contour with a line may be changed, in contrast
// to the single circle above.
TEST(MakeTrajectory, OtherContoursAreLeftAloneAndUnknownCodeRunsNothing) {
  AreaTrajectory t = Fixture(2, -1, 1);
  t.params.TrajectoryCode = "Circular";
  Contours parts =
      Set({geometry::testing::FromSegments({MakeLine(0, 0, 5, 0)}),
           geometry::testing::FromSegments({MakeCircle(0, 0, 2), MakeLine(2, 0, 3, 0)})});
  const Contours before = parts;
  Contour path;
  // The path is filled beforehand, so that the comparison can tell a path left alone from one that
  // was cleared.
  path.AddSegment(MakeLine(1, 1, 2, 2));
  const Contour pathBefore = path;
  t.MakeTrajectory(parts, path);
  EXPECT_EQ(parts, before);
  EXPECT_EQ(path, pathBefore);
}

// Rect lists its corners counterclockwise, so each pass goes in with orientation 1, and an
// orientation of -1 afterwards means that MakeTrajectory turned it round.
TEST(MakeTrajectory, ConventionalReversesEveryPassOnceMore) {
  const char* kinds[] = {"External", "Internal", "InternalFinish", "InternalDivided", "Last"};
  for (int16_t sign : {1, -1}) {
    AreaTrajectory t = Fixture(2, -1, 1);
    t.params.TrajectoryCode = "none";
    t.params.CutDirectionSign = sign;
    Contours parts;
    for (const char* k : kinds) parts.AddContour(Rect(0, 0, 4, 4, k));
    Contour path;
    t.MakeTrajectory(parts, path);
    for (int i = 0; i < 5; ++i) {
      const bool island = i >= 1 && i <= 3;
      // The inequality works as an exclusive or: the three Internal kinds are turned once, and a
      // sign of -1 turns all five once more. An Internal pass ends at -1 with sign 1 and back at 1
      // with sign -1, while External and Last do the opposite.
      const bool reversed = island != (sign == -1);
      SCOPED_TRACE(kinds[i]);
      EXPECT_EQ(geometry::ContourOrientation(parts.Cont[i]), reversed ? -1 : 1);
    }
  }
}

TEST(ZLevels, FromTopDownToTheFinalDepth) {
  // Levels are multiples of the depth per pass, and the last one is held at the final depth: with
  // 0.3 the fourth level is -1 and not -1.2. With 0.3333333 three passes reach -0.9999999, and the
  // remaining 1e-7 gets no level of its own, nor is the third level moved to -1.
  struct Case {
    double depth;
    std::vector<double> levels;
  } cases[] = {{0.3, {-0.3, -0.6, -0.9, -1}},
               {0.25, {-0.25, -0.5, -0.75, -1}},
               {0.5, {-0.5, -1}},
               {1, {-1}},
               {0.3333333, {-0.3333333, -0.6666666, -0.9999999}}};
  for (const auto& c : cases) {
    AreaTrajectory t = Fixture(2, -1, c.depth);
    ASSERT_TRUE(t.ComputeZLevels());
    // The count is asserted, not just expected, because a shorter ZLevels would be read past its
    // end by the loop below.
    ASSERT_EQ(t.NumZLevels, static_cast<int32_t>(c.levels.size())) << c.depth;
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_NEAR(t.ZLevels[i], c.levels[i], 1e-12);
  }
  // A count far beyond any real job is refused instead of filling memory.
  AreaTrajectory huge = Fixture(2, -1e12, 1e-6);
  // A depth of 1e12 in steps of 1e-6 would need about 1e18 levels, which is also far more than a
  // 32-bit count can hold.
  EXPECT_FALSE(huge.ComputeZLevels());
}

// ---- Linking helpers -------------------------------------------------------------------------

TEST(LinkCrossesContours, ShortTouchingAndIslandStarts) {
  AreaTrajectory t = Fixture(2, -1, 1);
  t.PassContours = Set({Rect(0, 0, 10, 10, "External")});
  double len = 0;
  // This link does cross the wall at x = 0, but at a length of 0.00015 it is too short to count as
  // a crossing. The length is still reported through the last argument.
  EXPECT_FALSE(t.LinkCrossesContours(-0.00005, 5, 0.0001, 5, len));
  EXPECT_NEAR(len, 1.5e-4, 1e-12);
  EXPECT_FALSE(t.LinkCrossesContours(5, 5, 10, 5, len));  // ends on the contour
  EXPECT_TRUE(t.LinkCrossesContours(5, 5, 15, 5, len));
  t.IslandOffsetContours = Set({Rect(20, 0, 30, 10, "Internal")});
  // The link starts on the island outline at x = 20 and runs away from it. The pass contour ends
  // at x = 10, beyond the link's reach, so the true result comes from the island outline alone:
  // touching it at the start counts, whereas ending on a pass contour did not.
  EXPECT_TRUE(t.LinkCrossesContours(20, 5, 15, 5, len));  // leaves across the outline
  EXPECT_NEAR(len, 5, 1e-12);
}

TEST(EntryMoves, ZigZagRampLegsAndShortRamp) {
  AreaTrajectory t = Fixture(10, -2, 1);
  t.params.WorkEntryCode = "ZigZag";
  Contours parts = Set({Rect(0, 0, 30, 16, "ExternalBase"), Rect(5, 5, 25, 11, "Last", 0)});
  // The engine holds a plain pointer into parts, so parts must stay alive and must not grow while
  // EntryMoves is in use.
  t.outerContour = &parts.Cont[0];
  t.PassContours = Set({Rect(5, 5, 25, 11, "External")});
  Contour out;
  t.EntryMoves(parts.Cont[1], 2, -1, out);
  ASSERT_EQ(out.NumSegm, 6);
  // The drop from 2 to -1 is 3, cut in six legs that are 10 long and go down 0.5 each. Legs swing
  // between x = 5 and x = 15; an even number of them brings the tool back to the start of the pass
  // at (5, 5).
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(out.Segm[k].xyEnd[0], k % 2 == 0 ? 15 : 5, 1e-9);
    EXPECT_NEAR(out.Segm[k].xyEnd[2], 2 - 0.5 * (k + 1), 1e-12);
    EXPECT_EQ(out.Segm[k].UpDown, 2);
  }
  // The drop of 0.1 is less than one full leg, yet it is shared by two legs of 0.05, so the tool
  // still returns to its start. The same out contour is passed again and must hold only the new
  // moves: two, not eight.
  t.EntryMoves(parts.Cont[1], -0.9, -1, out);  // top 0.1 above the first level
  ASSERT_EQ(out.NumSegm, 2);
  EXPECT_NEAR(out.Segm[0].xyEnd[2], -0.95, 1e-12);
  EXPECT_NEAR(out.Segm[1].xyEnd[2], -1, 1e-12);
  // A start outside the drawn outer contour is plunged.
  Contour outside = Rect(40, 5, 45, 8, "Last");
  t.EntryMoves(outside, 2, -1, out);
  ASSERT_EQ(out.NumSegm, 1);
  EXPECT_NEAR(out.Segm[0].xyEnd[2], -1, 1e-12);
}

// A ramp that would start on the first pass round a boss would cut the boss's finished
// wall against the asked direction on every leg back: it goes down a stepover off the pass,
// on the side away from the boss, and steps over to the pass at the level. In a pocket the
// ramp stays where it was; with no room beside the pass the tool plunges.
TEST(EntryMoves, ARampOnTheLapAlongABossKeepsOffItsWall) {
  // The lap's first side lies at y = 25 and the stepover is 4, so the ramp is expected at y = 25 -
  // 4 = 21, which is still inside the External pass that begins at y = 5.
  AreaTrajectory t = Fixture(10, -2, 1);
  t.params.WorkEntryCode = "ZigZag";
  t.params.MachiningKind = "Boss";
  t.params.StepoverWork = 4;
  Contours parts = Set({Rect(0, 0, 100, 80, "ExternalBase")});
  t.outerContour = &parts.Cont[0];
  t.PassContours = Set({Rect(5, 5, 95, 75, "External"), Rect(25, 25, 75, 55, "Internal")});
  const Contour lap = Rect(25, 25, 75, 55, "Internal");  // starts at (25, 25) along +x
  Contour out;
  t.EntryMoves(lap, 2, -1, out);
  // Six ramp legs take the tool from 2 to -1, and one more move joins the ramp to the lap.
  ASSERT_EQ(out.NumSegm, 7);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(out.Segm[k].xyBeg[1], 21, 1e-9) << k;
    EXPECT_NEAR(out.Segm[k].xyEnd[1], 21, 1e-9) << k;
    EXPECT_EQ(out.Segm[k].UpDown, 2);
  }
  // The joining move goes from (25, 21) to (25, 25) and stays flat at z = -1. It is a cutting move
  // of kind 1, unlike the legs of kind 2.
  const Segment& step = out.Segm[6];
  EXPECT_NEAR(step.xyBeg[0], 25, 1e-9);
  EXPECT_NEAR(step.xyBeg[1], 21, 1e-9);
  EXPECT_NEAR(step.xyEnd[1], 25, 1e-9);
  EXPECT_NEAR(step.xyBeg[2], -1, 1e-12);
  EXPECT_NEAR(step.xyEnd[2], -1, 1e-12);
  EXPECT_EQ(step.UpDown, 1);

  // With the same contours and only the kind of machining changed, the ramp runs on the lap itself
  // at y = 25 and the joining move is gone.
  t.params.MachiningKind = "Pocket";
  t.EntryMoves(lap, 2, -1, out);
  ASSERT_EQ(out.NumSegm, 6);
  EXPECT_NEAR(out.Segm[0].xyBeg[1], 25, 1e-9);

  // The outer pass lies too near the boss's pass for a ramp between them.
  t.params.MachiningKind = "Boss";
  // The External side now lies at y = 23, only 2 from the lap. A ramp at y = 21 would run outside
  // it, so a single plunge is expected.
  t.PassContours = Set({Rect(23, 23, 77, 57, "External"), Rect(25, 25, 75, 55, "Internal")});
  t.EntryMoves(lap, 2, -1, out);
  ASSERT_EQ(out.NumSegm, 1);
  EXPECT_NEAR(out.Segm[0].xyEnd[2], -1, 1e-12);
}

TEST(PassExitMoves, QuarterArcIntoThePocketOrNothing) {
  AreaTrajectory t = Fixture(10, -3, 3);
  Contour outer = Rect(5, 5, 19, 19, "External");
  // The start is moved to (9, 5), inside the bottom side, because the exit arc leaves from the
  // start point of a closed pass.
  SetContourStartPoint(outer, 9, 5, 10);
  t.PassContours = Set({Rect(5, 5, 19, 19, "External")});
  Contour out;
  t.PassExitMoves(outer, out, "Pocket");
  ASSERT_EQ(out.NumSegm, 1);
  const Segment& a = out.Segm[0];
  EXPECT_EQ(a.SegType, "Arc");
  // The radius is a quarter of the tool diameter, 10 / 4 = 2.5. The arc starts at (9, 5) around
  // the centre (9, 7.5) and turns a quarter to (11.5, 7.5), so its middle lies at 9 + 2.5 *
  // cos(45) = 10.767767 and 7.5 - 2.5 * sin(45) = 5.732233.
  EXPECT_NEAR(a.R, 2.5, 1e-12);
  EXPECT_NEAR(a.xyEnd[0], 11.5, 1e-12);
  EXPECT_NEAR(a.xyEnd[1], 7.5, 1e-12);
  EXPECT_NEAR(a.xyMid[0], 10.767767, 1e-6);
  EXPECT_NEAR(a.xyMid[1], 5.732233, 1e-6);
  EXPECT_EQ(a.Rot, 1);
  // Each side is 3 long, below 10 / 3 = 3.33. The call must also remove the arc that out still
  // holds from the pass before.
  Contour tiny = Rect(0, 0, 3, 3, "External");  // every line shorter than D/3
  t.PassExitMoves(tiny, out, "Pocket");
  EXPECT_EQ(out.NumSegm, 0);
}

// ---- Spiral ------------------------------------------------------------------------------------

Contours FixtureA() {
  // The pass is inset by 5, the radius of the diameter 10 tool used with this fixture. Its last
  // argument names contour 0 as the parent.
  return Set({Rect(0, 0, 16, 16, "ExternalBase"), Rect(5, 5, 11, 11, "Last", 0)});
}

std::vector<Move> SquareA(double z) {
  // The first corner is repeated at the end, so the five points give four moves and the ring
  // closes.
  return Through({{5, 5}, {11, 5}, {11, 11}, {5, 11}, {5, 5}}, z);
}

// Kinds in the expected list are 0 for rapids, 2 for the way down and 1 for the cut. The lone Last
// pass has no exit arc after it: the tool climbs from where the ring closed.
TEST(Spiral, SinglePassSquare) {
  AreaTrajectory t = Fixture(10, -3, 3);
  t.PassContours = Set({Rect(5, 5, 11, 11, "External")});
  Contours parts = FixtureA();
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<Move> e = {{5, 5, 10, 5, 5, 2, 0}, {5, 5, 2, 5, 5, -3, 2}};
  Add(e, SquareA(-3));
  Add(e, {{5, 5, -3, 5, 5, 2, 0}, {5, 5, 2, 5, 5, 10, 0}});
  ExpectMoves(path, e);
}

// The levels are -1, -2 and -3. Because the ring ends where it began, a single move of kind 2
// leads to the next level without a lift, which makes 18 moves in all.
TEST(Spiral, ThreeLevelsRepeatTheFirst) {
  AreaTrajectory t = Fixture(10, -3, 1);
  t.PassContours = Set({Rect(5, 5, 11, 11, "External")});
  Contours parts = FixtureA();
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<Move> e;
  // Each level starts where the last ended: the tool steps down there, and climbs out at
  // rapid after the last.
  Add(e, {{5, 5, 10, 5, 5, 2, 0}, {5, 5, 2, 5, 5, -1, 2}});
  Add(e, SquareA(-1));
  Add(e, {{5, 5, -1, 5, 5, -2, 2}});
  Add(e, SquareA(-2));
  Add(e, {{5, 5, -2, 5, 5, -3, 2}});
  Add(e, SquareA(-3));
  Add(e, {{5, 5, -3, 5, 5, 2, 0}, {5, 5, 2, 5, 5, 10, 0}});
  ExpectMoves(path, e);
}

Contours FixtureB() {
  // Parents form a chain from the Last pass to the External pass to the base, and cutting follows
  // it from the inside out. The two passes lie 4 apart, so the tool diameter chosen by a test
  // decides whether the link between them is fed or lifted.
  return Set({Rect(0, 0, 24, 24, "ExternalBase"), Rect(5, 5, 19, 19, "External", 0),
              Rect(9, 9, 15, 15, "Last", 1)});
}

// The link of 4 is short against the diameter of 10, so it is cut at depth from (9, 9) to (9, 5).
// The outer pass then starts at that point instead of its corner, which splits its bottom side
// into two moves.
TEST(Spiral, NestedPassesFeedLinkAndExitArc) {
  AreaTrajectory t = Fixture(10, -3, 3);
  t.PassContours = Set({Rect(5, 5, 19, 19, "External")});
  Contours parts = FixtureB();
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<Move> e = {{9, 9, 10, 9, 9, 2, 0}, {9, 9, 2, 9, 9, -3, 2}};
  Add(e, Through({{9, 9},
                  {15, 9},
                  {15, 15},
                  {9, 15},
                  {9, 9},
                  {9, 5},
                  {19, 5},
                  {19, 19},
                  {5, 19},
                  {5, 5},
                  {9, 5},
                  {11.5, 7.5}},
                 -3));
  Add(e, {{11.5, 7.5, -3, 11.5, 7.5, 2, 0}, {11.5, 7.5, 2, 11.5, 7.5, 10, 0}});
  ExpectMoves(path, e);
  // Index 12 follows two entry moves and ten lines: four round the inner pass, the link, and five
  // round the outer pass. ExpectMoves compared only the ends and the kind of this move, so its arc
  // data is checked here.
  const Segment& arc = path.Segm[12];
  EXPECT_EQ(arc.SegType, "Arc");
  EXPECT_NEAR(arc.xyCent[0], 9, 1e-9);
  EXPECT_NEAR(arc.xyCent[1], 7.5, 1e-9);
  EXPECT_NEAR(arc.R, 2.5, 1e-12);
  EXPECT_EQ(arc.Rot, 1);
  EXPECT_NEAR(arc.xyMid[0], 10.767767, 1e-6);
  EXPECT_NEAR(arc.xyMid[1], 5.732233, 1e-6);
}

// The same link of 4 is now twice the diameter of 2. The tool climbs to the clearance and the
// rapid plane, crosses at z = 10, and goes down again beside the outer pass. The exit arc shrinks
// with the tool to a radius of 2 / 4 = 0.5.
TEST(Spiral, LinkOfTwoDiametersLifts) {
  AreaTrajectory t = Fixture(2, -3, 3);
  t.PassContours = Set({Rect(5, 5, 19, 19, "External")});
  Contours parts = FixtureB();
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<Move> e = {{9, 9, 10, 9, 9, 2, 0}, {9, 9, 2, 9, 9, -3, 2}};
  Add(e, Through({{9, 9}, {15, 9}, {15, 15}, {9, 15}, {9, 9}}, -3));
  Add(e, {{9, 9, -3, 9, 9, 2, 0},
          {9, 9, 2, 9, 9, 10, 0},
          {9, 9, 10, 9, 5, 10, 0},
          {9, 5, 10, 9, 5, 2, 0},
          {9, 5, 2, 9, 5, -3, 2}});
  Add(e, Through({{9, 5}, {19, 5}, {19, 19}, {5, 19}, {5, 5}, {9, 5}, {9.5, 5.5}}, -3));
  Add(e, {{9.5, 5.5, -3, 9.5, 5.5, 2, 0}, {9.5, 5.5, 2, 9.5, 5.5, 10, 0}});
  ExpectMoves(path, e);
  EXPECT_NEAR(path.Segm[16].xyMid[0], 9.353553, 1e-6);
  EXPECT_NEAR(path.Segm[16].xyMid[1], 5.146447, 1e-6);
}

TEST(Spiral, BranchesAreCutBeforeTheDividingPass) {
  AreaTrajectory t = Fixture(2, -3, 3);
  // Both Last passes name contour 1 as their parent, so the dividing pass has to wait until the
  // two of them are cut.
  Contours parts = Set({Rect(0, 0, 80, 30, "ExternalBase"), Rect(3, 3, 77, 27, "Divided", 0),
                        Rect(5, 5, 25, 25, "Last", 1), Rect(55, 5, 75, 25, "Last", 1)});
  t.PassContours = Set({Rect(3, 3, 77, 27, "External")});
  Contour path;
  t.MakeTrajectory(parts, path);
  // The order shows in where the cutting moves run: pass 3, then 2, then 1 and its exit.
  std::vector<int> order;
  // Each cutting line is assigned to a pass by its start point, and a number is noted only when
  // the pass changes. A branch that was left and visited again would therefore appear twice and
  // fail the comparison.
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (s.UpDown != 1 || !s.IsLine()) continue;
    const double x = s.xyBeg[0], y = s.xyBeg[1];
    int pass = -1;
    if (x >= 55 && x <= 75 && y >= 5 && y <= 25) pass = 3;
    if (x >= 5 && x <= 25 && y >= 5 && y <= 25) pass = 2;
    // Exact comparison works because the sides lie on small whole coordinates, which a double
    // holds without rounding.
    if (x == 3 || x == 77 || y == 3 || y == 27) pass = 1;
    if (pass >= 0 && (order.empty() || order.back() != pass)) order.push_back(pass);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  int arcs = 0;
  for (int32_t i = 0; i < path.NumSegm; ++i) arcs += path.Segm[i].IsArc();
  // One arc in the whole path means that the two inner branches end without an exit arc.
  EXPECT_EQ(arcs, 1);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(parts.Cont[i].TakePart);
}

Contours FixtureE() {
  // The bottom side of the pass is 20 long, which leaves room for the ramp legs of 10.
  return Set({Rect(0, 0, 30, 16, "ExternalBase"), Rect(5, 5, 25, 11, "Last", 0)});
}

TEST(Spiral, ZigZagRampAndDeeperLevelThroughTheCutDepth) {
  AreaTrajectory t = Fixture(10, -2, 1);
  t.params.WorkEntryCode = "ZigZag";
  t.PassContours = Set({Rect(5, 5, 25, 11, "External")});
  Contours parts = FixtureE();
  Contour path;
  t.MakeTrajectory(parts, path);
  auto rect = [](double z) { return Through({{5, 5}, {25, 5}, {25, 11}, {5, 11}, {5, 5}}, z); };
  auto legs = [](double top) {
    std::vector<Move> m;
    double z = top;
    for (int k = 0; k < 6; ++k) {
      // Even legs run from x = 5 to 15 and odd legs back, each ending 0.5 lower, so six legs take
      // the tool down by 3.
      const double x1 = k % 2 == 0 ? 5 : 15, x2 = k % 2 == 0 ? 15 : 5;
      m.push_back({x1, 5, z, x2, 5, z - 0.5, 2});
      z -= 0.5;
    }
    return m;
  };
  std::vector<Move> e = {{5, 5, 10, 5, 5, 2, 0}};
  Add(e, legs(2));
  Add(e, rect(-1));
  // With a ramp the tool does not step down in place between levels. It climbs to the rapid plane,
  // comes back to the clearance and goes down to z = 1, which is 2 above the floor cut at -1, just
  // as the first ramp began 2 above the material top at 0.
  Add(e, {{5, 5, -1, 5, 5, 2, 0},
          {5, 5, 2, 5, 5, 10, 0},
          {5, 5, 10, 5, 5, 2, 0},
          {5, 5, 2, 5, 5, 1, 2}});
  Add(e, legs(1));
  Add(e, rect(-2));
  Add(e, {{5, 5, -2, 5, 5, 2, 0}, {5, 5, 2, 5, 5, 10, 0}});
  ExpectMoves(path, e);
}

// The sides of this pass are only 6 long, so a leg of 10 from (5, 5) would reach x = 15, beyond
// the pass side at x = 11.
TEST(Spiral, RampThatWouldRunIntoTheWallBecomesAPlunge) {
  AreaTrajectory t = Fixture(10, -1, 1);
  t.params.WorkEntryCode = "ZigZag";
  t.PassContours = Set({Rect(5, 5, 11, 11, "External")});
  Contours parts = FixtureA();
  Contour path;
  t.MakeTrajectory(parts, path);
  std::vector<Move> e = {{5, 5, 10, 5, 5, 2, 0}, {5, 5, 2, 5, 5, -1, 2}};
  Add(e, SquareA(-1));
  Add(e, {{5, 5, -1, 5, 5, 2, 0}, {5, 5, 2, 5, 5, 10, 0}});
  ExpectMoves(path, e);
}

// The first Last pass has no parent and the other two hang on the base, so no chain of parents
// links the three. The test demands that each is marked as taken and that the path is not empty,
// but leaves the order open.
TEST(Spiral, LastPassesBesideAJoinedPassAreAllCut) {
  AreaTrajectory t = Fixture(2, -3, 3);
  Contours parts = Set({Rect(0, 0, 60, 20, "ExternalBase"), Rect(2, 2, 10, 10, "Last", -1),
                        Rect(20, 2, 28, 10, "Last", 0), Rect(40, 2, 48, 10, "Last", 0)});
  t.PassContours = Set({Rect(1, 1, 59, 19, "External")});
  Contour path;
  t.MakeTrajectory(parts, path);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(parts.Cont[i].TakePart) << i;
  EXPECT_GT(path.NumSegm, 0);
}

// There is no External or Last contour here and PassContours stays empty, so the opening descent
// has to come from the pass round the island. A tolerance of 0 demands the exact planes 10 and 2.
TEST(Spiral, IslandPassesWithoutInnerPassesStillOpenThePath) {
  AreaTrajectory t = Fixture(2, -3, 3);
  Contours parts = Set({Rect(0, 0, 40, 40, "ExternalBase"), Rect(15, 15, 25, 25, "InternalBase"),
                        Rect(13, 13, 27, 27, "Internal", 1)});
  Contour path;
  t.MakeTrajectory(parts, path);
  ASSERT_GT(path.NumSegm, 2);
  EXPECT_EQ(path.Segm[0].UpDown, 0);
  EXPECT_NEAR(path.Segm[0].xyBeg[2], 10, 0);
  EXPECT_NEAR(path.Segm[0].xyEnd[2], 2, 0);
}

TEST(Spiral, NothingToCutGivesAnEmptyPath) {
  const std::vector<Contours> sets = {
      Set({Rect(0, 0, 10, 10, "ExternalBase"), Rect(2, 2, 4, 4, "InternalBase")}),
      Set({Rect(0, 0, 10, 10, "ExternalBase"), Rect(2, 2, 8, 8, "IntExtFinish", 0)}),
      Set({Rect(0, 0, 10, 10, "ExternalBase"), Contour()}),
  };
  // Each set is copied, since MakeTrajectory changes the contours it is given.
  for (Contours parts : sets) {
    AreaTrajectory t = Fixture(2, -3, 3);
    // Only the default contour of the third set has no type. Naming it Last makes it a pass
    // without segments, while the other sets keep their types.
    parts.Cont.back().ConType =
        parts.Cont.back().ConType.empty() ? "Last" : parts.Cont.back().ConType;
    Contour path;
    t.MakeTrajectory(parts, path);
    EXPECT_EQ(path.NumSegm, 0);
  }
}

// ---- Bad input --------------------------------------------------------------------------------

TEST(BadInput, GivesAWellFormedOrAnEmptyPath) {
  struct Case {
    const char* what;
    Contours parts;
    double D;
    double clear;
    const char* entry;
  };
  // A raster pass that does not close: every scan line crosses it an odd number of times.
  Contour open = geometry::testing::Polyline({{1, 1}, {39, 1}, {39, 29}, {1, 29}}, false);
  open.ConType = "External";
  // Near 1e6 neighbouring doubles are about 1.2e-10 apart, which leaves little room below the 1e-9
  // within which ExpectWellFormed wants moves to meet.
  const double big = 1e6;
  const std::vector<Case> cases = {
      {"only base contours",
       Set({Rect(0, 0, 40, 30, "ExternalBase"), Rect(10, 10, 20, 20, "InternalBase")}), 4, 2,
       "Plunge"},
      {"open raster pass", Set({Rect(0, 0, 40, 30, "ExternalBase"), open}), 4, 2, "Plunge"},
      {"far from the origin",
       Set({Rect(big, big, big + 40, big + 30, "ExternalBase"),
            Rect(big + 1, big + 1, big + 39, big + 29, "External", 0),
            Rect(big + 10, big + 10, big + 30, big + 20, "Last", 1)}),
       1, 2, "ZigZag"},
      {"huge area for the tool",
       Set({Rect(0, 0, big, big, "ExternalBase"), Rect(1, 1, big - 1, big - 1, "Last", 0)}), 1, 2,
       "Plunge"},
      {"clearance far above the level",
       Set({Rect(0, 0, 40, 30, "ExternalBase"), Rect(2, 2, 38, 28, "Last", 0)}), 1, 1000, "ZigZag"},
  };
  for (const auto& c : cases) {
    for (const char* code : {"Spiral", "HorStraight", "VerStraight"}) {
      SCOPED_TRACE(std::string(c.what) + " " + code);
      AreaTrajectory t = Fixture(c.D, -1, 1);
      t.params.WorkClearZ = c.clear;
      t.params.WorkRapidZ = c.clear + 8;
      // For the huge area the stepover is 0.4 against a width of 1e6, about 2.5 million scan
      // lines.
      t.params.StepoverWork = 0.4 * c.D;
      t.params.WorkEntryCode = c.entry;
      t.params.TrajectoryCode = code;
      // The limits are built from the External and Last passes of the case, all renamed to
      // External, so the case with only base contours runs without limits.
      for (int32_t i = 0; i < c.parts.NumCont; ++i)
        if (c.parts.Cont[i].ConType == "External" || c.parts.Cont[i].ConType == "Last") {
          Contour limit = c.parts.Cont[i];
          limit.ConType = "External";
          t.PassContours.AddContour(limit);
        }
      // The case is shared by the three toolpath codes, so each run works on its own copy.
      Contours parts = c.parts;
      Contour path;
      t.MakeTrajectory(parts, path);
      // An empty path is an accepted answer to bad input. It must be left out here because
      // ExpectWellFormed asserts more than two moves.
      if (path.NumSegm > 0) ExpectWellFormed(path, c.clear + 8, c.clear);
    }
  }
}

}  // namespace
}  // namespace sidemill::testing
