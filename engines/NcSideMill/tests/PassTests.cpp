// Offset passes: the Boss road and the walled road level by level, merging, refusals,
// and the distances every pass keeps from the walls and islands.
#include <cmath>

#include "ContourCleanup.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "EngineFixture.h"
#include "PickedShapes.h"

namespace sidemill::testing::passtests {
namespace {

using com::Variant;
using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

// Builds contours by hand, runs the planner's pass building, merging and cleanup on them, and
// checks the resulting geometry by boxes, distances and parent links. PassTest::Engine loads the
// base contours into a PlanSteps, BuildOffsetPasses or MakeBossPasses appends passes to the same
// PartContours list, and a pass names its origin by its index in that list. Base contours
// therefore come first and start with parent -1. The merging and cleanup tests call their
// functions directly on small lists. The last test runs whole jobs through PlanSide and compares
// the plans exactly.
Contour Rect(double x0, double y0, double x1, double y1, const char* kind = "ExternalBase") {
  Contour c = geometry::testing::Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
  c.ConType = kind;
  c.ParentIndex = -1;
  return c;
}

// The outline is closed here, so the list must not repeat its first point at the end.
Contour Poly(const std::vector<std::pair<double, double>>& pts, const char* kind) {
  Contour c = geometry::testing::Polyline(pts, true);
  c.ConType = kind;
  c.ParentIndex = -1;
  return c;
}

// Lower left corner, then upper right; the braced lists handed to ExpectBox rely on this order.
struct Box {
  double x0, y0, x1, y1;
};
// Takes a copy, because ContourBoundingBox stores its result in the contour's own fields and the
// callers' contours are const.
Box BoxOf(Contour c) {
  ContourBoundingBox(c);
  return {c.xMin, c.yMin, c.xMax, c.yMax};
}

void ExpectBox(const Contour& c, Box b, double tol = 1e-6) {
  const Box got = BoxOf(c);
  EXPECT_NEAR(got.x0, b.x0, tol);
  EXPECT_NEAR(got.y0, b.y0, tol);
  EXPECT_NEAR(got.x1, b.x1, tol);
  EXPECT_NEAR(got.y1, b.y1, tol);
}

// Distance from a point to a segment (line or arc; a circle counts whole).
double Distance(const Segment& s, double x, double y) {
  if (s.IsLine()) {
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double len2 = dx * dx + dy * dy;
    // The position of the nearest point along the line, as a fraction of its length. For a line
    // from (0,0) to (10,0) and the point (13,4) it is 130 / 100 = 1.3; the clamp makes it 1, and
    // the distance is that to the end point, 5. A line without length uses its start point, which
    // avoids dividing by zero.
    double t = len2 > 0 ? ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - s.xyBeg[0] - t * dx, y - s.xyBeg[1] - t * dy);
  }
  const double r = std::fabs(s.R);
  const double toCentre = std::hypot(x - s.xyCent[0], y - s.xyCent[1]);
  // The nearest point on the full circle, found by moving from the centre through the given point.
  // From the centre itself there is no direction, so the point at angle 0 is used; the answer is r
  // in either case, as the arc's ends are also r away.
  const double px = s.xyCent[0] + (toCentre > 0 ? (x - s.xyCent[0]) * r / toCentre : r);
  const double py = s.xyCent[1] + (toCentre > 0 ? (y - s.xyCent[1]) * r / toCentre : 0);
  // If the nearest circle point lies on the arc, the distance is the radial one. Otherwise the
  // nearer of the two ends decides.
  if (s.IsCircle() || geometry::PointInArcSweep(s, px, py)) return std::fabs(toCentre - r);
  return std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                  std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
}
double Distance(const Contour& c, double x, double y) {
  // A starting value above any real distance; a contour without segments returns it unchanged.
  double d = 1e300;
  for (int32_t i = 0; i < c.NumSegm; ++i) d = std::min(d, Distance(c.Segm[i], x, y));
  return d;
}
// Points along a contour: ends, and nine points inside every segment.
std::vector<std::pair<double, double>> Samples(const Contour& c) {
  std::vector<std::pair<double, double>> out;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    // The fraction runs from 0 to 0.9. A segment's end is not added here, since it comes in as the
    // start of the segment after it.
    for (int k = 0; k <= 9; ++k) {
      const double t = k / 10.0;
      if (s.IsLine()) {
        out.emplace_back(s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]),
                         s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]));
      } else {
        const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
        double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
        // The difference of two atan2 angles can point against the arc's rotation, so a full turn
        // is added or taken off. From 170 to -170 degrees it is -340; for a counter-clockwise arc
        // adding 360 gives the true sweep of 20. A circle would give 0, as its ends coincide, and
        // so gets a whole turn in the direction of Rot.
        double sweep = a1 - a0;
        if (s.IsCircle())
          sweep = 2 * M_PI * (s.Rot < 0 ? -1 : 1);
        else if (s.Rot > 0 && sweep <= 0)
          sweep += 2 * M_PI;
        else if (s.Rot < 0 && sweep >= 0)
          sweep -= 2 * M_PI;
        const double a = a0 + t * sweep, r = std::fabs(s.R);
        out.emplace_back(s.xyCent[0] + r * std::cos(a), s.xyCent[1] + r * std::sin(a));
      }
    }
  }
  return out;
}

// Shared setup and checks for tests that build passes with a PlanSteps.
class PassTest : public ::testing::Test {
 protected:
  // A planner set up for pass building on these base contours.
  std::unique_ptr<PlanSteps> Engine(const std::vector<Contour>& bases, double D, double S,
                                    const char* trajectory = "Spiral", double T = 0,
                                    bool finish = false, const char* kind = "Pocket") {
    SideJob job;
    job.area.toolDiameter = D;
    job.area.stepover = S;
    job.area.finishThickness = T;
    job.area.finishPass = finish;
    job.area.trajectory = KindOf(trajectory);
    auto e = std::make_unique<PlanSteps>(job);
    e->machiningKind = kind;
    // The bases keep their order, so the index of a base in the argument is also its index in
    // PartContours, which the parent checks depend on.
    for (const auto& b : bases) e->lists.PartContours.AddContour(b);
    // Must follow the loop above, since the boss outline is worked out from the contours already
    // loaded.
    if (std::string(kind) == "Boss") e->PrepareBossOutline();
    return e;
  }
  // The trajectory of a parameter text or of a trajectory code.
  static TrajectoryKind KindOf(const std::string& trajectory) {
    // These two codes are translated here; any other text goes to the reader of parameter texts.
    if (trajectory == "HorStraight") return TrajectoryKind::HorizontalZigZag;
    if (trajectory == "VerStraight") return TrajectoryKind::VerticalZigZag;
    return areamill::TrajectoryOf(trajectory);
  }
  // The message a planner's failure names.
  static int32_t Message(const PlanSteps& e) {
    EXPECT_TRUE(e.Failure());
    // The second look at Failure() is needed because EXPECT_TRUE does not stop the test: without a
    // failure, -1 is returned in place of reading an absent one.
    return e.Failure() ? e.Failure()->messageId : -1;
  }
  // Every pass's parent is -1 or a taken contour before it.
  static void ExpectParentsBehind(const Contours& part) {
    for (int32_t i = 0; i < part.NumCont; ++i) {
      const int32_t p = part.Cont[i].ParentIndex;
      SCOPED_TRACE(i);
      EXPECT_GE(p, -1);
      // A parent with a smaller index rules out cycles, so following the parents of any pass ends
      // at a contour with -1.
      EXPECT_LT(p, i);
      if (p >= 0) {
        EXPECT_TRUE(part.Cont[p].TakePart);
      }
    }
  }
  // Refused with message 116; `addsNothing`: no pass was made before the refusal.
  void ExpectRefused(PlanSteps& e, bool addsNothing) {
    // The base contours are already in the list, so the count is compared with this value and not
    // with zero.
    const int32_t before = e.lists.PartContours.NumCont;
    EXPECT_FALSE(e.BuildOffsetPasses());
    EXPECT_EQ(Message(e), msg::kToolTooLarge);
    if (addsNothing) {
      EXPECT_EQ(e.lists.PartContours.NumCont, before);
    }
  }
};

// A boss road starts on the outline itself, without the tool radius: contour 1 has the same box as
// the base. Each further pass lies one stepover deeper.
TEST_F(PassTest, BossRoadInsetsTheRectangleLevelByLevel) {
  auto e = Engine({Rect(0, 0, 100, 60)}, 10, 4, "Spiral", 0, false, "Boss");
  ASSERT_TRUE(e->BuildOffsetPasses());
  const auto& part = e->lists.PartContours;
  // One base, the outline pass and seven inset passes.
  ASSERT_EQ(part.NumCont, 9);
  EXPECT_EQ(part.Cont[0].ConType, "ExternalBase");
  EXPECT_EQ(part.Cont[1].ConType, "External");
  EXPECT_EQ(part.Cont[1].ParentIndex, 0);
  ExpectBox(part.Cont[1], {0, 0, 100, 60});
  for (int j = 1; j <= 7; ++j) {
    SCOPED_TRACE(j);
    // Each step is 1e-5 longer than the stepover of 4. At j = 7 the inset is 28.00007 and the pass
    // is still 3.99986 high; an eighth step would need 64.00016 of the 60 available, which is why
    // the seventh is marked "Last".
    const double in = 4.00001 * j;
    ExpectBox(part.Cont[1 + j], {in, in, 100 - in, 60 - in});
    // The passes form a chain: the pass at index 1 + j hangs on the one just before it.
    EXPECT_EQ(part.Cont[1 + j].ParentIndex, j);
    EXPECT_EQ(part.Cont[1 + j].ConType, j == 7 ? "Last" : "External");
  }
  for (int32_t i = 0; i < part.NumCont; ++i) EXPECT_TRUE(part.Cont[i].TakePart);
  // Only the first pass is kept in PassContours, not the deeper ones.
  ASSERT_EQ(e->lists.PassContours.NumCont, 1);
  EXPECT_EQ(e->lists.PassContours.Cont[0].ConType, "External");
  ExpectBox(e->lists.PassContours.Cont[0], {0, 0, 100, 60});
  EXPECT_EQ(e->lists.MaxPassLevels, 52);
  ExpectParentsBehind(part);
  EXPECT_FALSE(e->Failure());
}

TEST_F(PassTest, WalledRoadRetriesAtASmallerStepBeforeTheLastPass) {
  auto e = Engine({Rect(0, 0, 100, 58)}, 10, 6);
  ASSERT_TRUE(e->BuildOffsetPasses());
  const auto& part = e->lists.PartContours;
  ASSERT_EQ(part.NumCont, 6);
  // Unlike the boss road, the walled road starts one tool radius, 5, inside the wall.
  ExpectBox(part.Cont[1], {5, 5, 95, 53});
  for (int j = 1; j <= 3; ++j) {
    const double in = 5 + 6.00001 * j;
    ExpectBox(part.Cont[1 + j], {in, in, 100 - in, 58 - in});
  }
  // After three steps the inset is 23.00003. A fourth full step would reach 29.00004, just past
  // the middle of the height of 58. The smaller step of 4.761905 leaves a pass 2.47613 high, so
  // the middle is still milled.
  ExpectBox(part.Cont[5], {27.761935, 27.761935, 72.238065, 30.238065}, 1e-6);
  EXPECT_EQ(part.Cont[5].ConType, "Last");
  ExpectParentsBehind(part);
}

TEST_F(PassTest, FinishPasses) {
  {
    // With a zig-zag only the boundary passes are made: the finish pass at the radius, then one
    // pass further in by the finish thickness of 1 plus 1e-6. No inner levels follow.
    auto e = Engine({Rect(0, 0, 100, 60)}, 10, 4, "Horizontal Zig-Zag", 1, true);
    e->area.trajectory = TrajectoryKind::HorizontalZigZag;
    ASSERT_TRUE(e->BuildOffsetPasses());
    const auto& part = e->lists.PartContours;
    ASSERT_EQ(part.NumCont, 3);
    EXPECT_EQ(part.Cont[1].ConType, "ExternalFinish");
    ExpectBox(part.Cont[1], {5, 5, 95, 55});
    EXPECT_EQ(part.Cont[2].ConType, "External");
    ExpectBox(part.Cont[2], {6.000001, 6.000001, 93.999999, 53.999999});
  }
  {
    // The finish thickness of 5 is larger than the stepover of 4. The pass after the finish pass
    // then lies only 4.00001 further in, at 9.00001, not at 10.
    auto e = Engine({Rect(0, 0, 100, 60)}, 10, 4, "Spiral", 5, true);
    ASSERT_TRUE(e->BuildOffsetPasses());
    ExpectBox(e->lists.PartContours.Cont[2], {9.00001, 9.00001, 90.99999, 50.99999});
  }
}

// A tool of diameter 10 has no room in a square of 8, whichever road is taken.
TEST_F(PassTest, ToolTooLargeIsRefused) {
  for (const char* kind : {"Boss", "Pocket"}) {
    SCOPED_TRACE(kind);
    auto e = Engine({Rect(0, 0, 8, 8)}, 10, 4, "Spiral", 0, false, kind);
    ExpectRefused(*e, true);
  }
  // The wall's own pass, from 5 to 15, fits, but the island grown by 5 covers it completely.
  // Passes may thus exist before the refusal, and the count is not checked.
  auto walled = Engine({Rect(0, 0, 20, 20), Rect(2, 2, 18, 18, "InternalBase")}, 10, 4);
  ExpectRefused(*walled, false);
}

TEST_F(PassTest, BossOutlineTakesInTheIslandsThatCrossTheOuterContour) {
  auto e = Engine({Rect(0, 0, 100, 60), Rect(85, 20, 97, 40, "InternalBase")}, 10, 4, "Spiral", 0,
                  false, "Boss");
  // The island ends at 97, inside the outer contour; grown by the tool radius of 5 and 0.0001 it
  // reaches 102.0001, beyond the edge at 100. The outline has to include that bulge.
  EXPECT_NEAR(BoxOf(e->lists.BossOutline).x1, 102.0001, 1e-9);
  ASSERT_TRUE(e->BuildOffsetPasses());
  // The two bases hold indexes 0 and 1, so index 2 is the first pass, and it follows the enlarged
  // outline.
  EXPECT_NEAR(BoxOf(e->lists.PartContours.Cont[2]).x1, 102.0001, 1e-9);
  ExpectParentsBehind(e->lists.PartContours);
}

TEST_F(PassTest, AnIslandRingOpenThroughAMouthGivesTwoLoops) {
  // A square ring with walls 6 thick around a cavity of 28 by 28, open on the right through a
  // mouth from y = 38 to 42. The mouth is 4 wide, so a tool of diameter 10 cannot pass, and the
  // grown outline closes there into an outer and an inner loop.
  const Contour ring = Poly({{20, 20},
                             {60, 20},
                             {60, 38},
                             {54, 38},
                             {54, 26},
                             {26, 26},
                             {26, 54},
                             {54, 54},
                             {54, 42},
                             {60, 42},
                             {60, 60},
                             {20, 60}},
                            "InternalBase");
  auto e = Engine({Rect(0, 0, 100, 80), ring}, 10, 4);
  ASSERT_TRUE(e->BuildOffsetPasses());
  EXPECT_EQ(e->lists.PartContours.Cont[1].ConType, "InternalBase");
  const auto& grown = e->lists.IslandOffsetContours;
  ASSERT_EQ(grown.NumCont, 2);
  EXPECT_EQ(grown.Cont[1].ConType, "Internal");
  // The cavity shrunk by the radius; at the mouth the loop reaches between the rounds of
  // the two mouth corners, to x = 54 - sqrt(5^2 - 2^2).
  ExpectBox(grown.Cont[1], {31, 31, 54 - std::sqrt(21.0), 49});
  // In the pass list the outer loop is an island pass and the inner one a region of its own.
  const auto& part = e->lists.PartContours;
  // Index 1 is the ring, so this gathers the passes that come straight from it. The comparison
  // also fixes their order.
  std::vector<std::string> fromRing;
  for (int32_t i = 0; i < part.NumCont; ++i)
    if (part.Cont[i].ParentIndex == 1) fromRing.push_back(part.Cont[i].ConType);
  EXPECT_EQ(fromRing, (std::vector<std::string>{"Internal", "IntExt"}));
}

// The property every pass keeps: no point of it comes closer to a wall or an island than
// the tool radius, and the first passes lie at exactly the radius.
TEST_F(PassTest, PassesKeepTheToolRadiusFromWallsAndIslands) {
  struct Case {
    const char* what;
    std::vector<Contour> bases;
    double D, S;
  };
  // Each case strains the distance rule differently. Between the islands at 50 and 56 there is a
  // gap of 6 for a tool of 8: their passes, at 54 and 52, overlap and have to be merged. The L
  // shape adds an inward corner at (30,30).
  const std::vector<Case> cases = {
      {"rectangle", {Rect(0, 0, 100, 60)}, 10, 4},
      {"two islands",
       {Rect(0, 0, 120, 80), Rect(20, 20, 40, 60, "InternalBase"),
        Rect(70, 30, 90, 50, "InternalBase")},
       6,
       2.4},
      {"islands whose passes meet",
       {Rect(0, 0, 120, 80), Rect(20, 20, 50, 60, "InternalBase"),
        Rect(56, 20, 80, 60, "InternalBase")},
       8,
       3},
      {"L shape",
       {Poly({{0, 0}, {80, 0}, {80, 30}, {30, 30}, {30, 70}, {0, 70}}, "ExternalBase")},
       10,
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Engine(c.bases, c.D, c.S);
    ASSERT_TRUE(e->BuildOffsetPasses());
    const auto& part = e->lists.PartContours;
    const int32_t nBases = static_cast<int32_t>(c.bases.size());
    // Without this check a planner that made no passes would satisfy the loop below.
    ASSERT_GT(part.NumCont, nBases);
    for (int32_t i = nBases; i < part.NumCont; ++i) {
      // The nearest approach over all sampled points and all bases, islands included.
      double nearest = 1e300;
      for (const auto& [x, y] : Samples(part.Cont[i]))
        for (const auto& b : c.bases) nearest = std::min(nearest, Distance(b, x, y));
      EXPECT_GE(nearest, c.D / 2 - 1e-6) << "pass " << i;
      // No pass crosses a wall or an island.
      for (const auto& b : c.bases) {
        geometry::IntersTwoCont at;
        // The samples are single points, so a crossing between two of them could go unnoticed; the
        // intersection routine looks at the whole segments.
        EXPECT_FALSE(geometry::DefineIntersections().RunIntersect(part.Cont[i], b, at));
      }
    }
    // The first pass of the outer contour lies at the radius all along.
    if (part.Cont[nBases].ParentIndex == 0) {
      // Here the distance must match from both sides: a pass lying too far from the wall fails as
      // well as one too near.
      for (const auto& [x, y] : Samples(part.Cont[nBases]))
        EXPECT_NEAR(Distance(c.bases[0], x, y), c.D / 2, 1e-6);
    }
    ExpectParentsBehind(part);
  }
}

// ---- Merging -----------------------------------------------------------------------------

Contours SetOf(std::vector<Contour> cs) {
  // The order given becomes the index, which the parent links in the tests below refer to.
  Contours s;
  for (auto& c : cs) s.AddContour(c);
  return s;
}

// Two island passes with the same parent and kind are joined, and the union keeps both the kind
// and the parent. The base around them stays as it is.
TEST(MergeOverlappingContours, OverlappingIslandPassesBecomeOne) {
  Contour a = Rect(0, 0, 10, 10, "Internal"), b = Rect(5, 5, 15, 15, "Internal");
  a.ParentIndex = 0;
  b.ParentIndex = 0;
  Contours s = SetOf({Rect(-50, -50, 50, 50, "ExternalBase"), a, b});
  s.Cont[0].TakePart = true;
  EXPECT_TRUE(MergeOverlappingContours(s));
  ASSERT_EQ(s.NumCont, 2);
  const Contour& u = s.Cont[1];
  EXPECT_EQ(u.ConType, "Internal");
  // Three corners of each square remain, and the two crossing points, (10,5) and (5,10), join
  // them: eight lines.
  EXPECT_EQ(u.NumSegm, 8);
  EXPECT_EQ(geometry::ContourOrientation(u), 1);
  EXPECT_EQ(u.ParentIndex, 0);
}

TEST(MergeOverlappingContours, AFrameOfBarsEnclosesAHole) {
  for (const char* kind : {"Internal", "InternalFinish"}) {
    SCOPED_TRACE(kind);
    // Four bars that overlap at the corners, each running 1 past the frame. Their union has an
    // outer edge and a hole from 5 to 25.
    Contours s = SetOf({Rect(-1, 0, 31, 5, kind), Rect(25, -1, 30, 31, kind),
                        Rect(-1, 25, 31, 30, kind), Rect(0, -1, 5, 31, kind)});
    const bool finish = std::string(kind) == "InternalFinish";
    // The bars are merged for both kinds, yet the call returns true only for "Internal". The
    // result therefore does not tell whether anything was joined.
    EXPECT_EQ(MergeOverlappingContours(s), !finish);
    ASSERT_EQ(s.NumCont, 2);
    int holes = 0;
    for (int32_t i = 0; i < s.NumCont; ++i)
      if (s.Cont[i].ConType == (finish ? "IntExtFinish" : "IntExt")) {
        ++holes;
        // The hole counts as a region of its own, without a parent.
        EXPECT_EQ(s.Cont[i].ParentIndex, -1);
        ExpectBox(s.Cont[i], {5, 5, 25, 25});
      } else {
        EXPECT_EQ(s.Cont[i].ConType, kind);
      }
    EXPECT_EQ(holes, 1);
  }
}

TEST(MergeOverlappingContours, IslandPassesAreCutOutOfOuterPasses) {
  for (bool drawn : {true, false}) {
    Contours s = SetOf({Rect(-10, -10, 50, 30, drawn ? "ExternalBase" : "External"),
                        Rect(0, 0, 40, 20, "External"), Rect(15, -5, 25, 25, "Internal")});
    s.Cont[0].TakePart = true;
    s.Cont[1].ParentIndex = 0;
    EXPECT_TRUE(MergeOverlappingContours(s));
    // The parent is renamed to record the split, and a base contour keeps a name different from
    // that of an ordinary pass.
    EXPECT_EQ(s.Cont[0].ConType, drawn ? "ExternalBaseDivided" : "Divided");
    // The island pass from x = 15 to 25 cuts right through the outer pass from 0 to 40. Two pieces
    // remain beside the parent, and the island pass itself is used up.
    ASSERT_EQ(s.NumCont, 3);
    for (int32_t i = 1; i < 3; ++i) {
      EXPECT_EQ(s.Cont[i].ConType, "External");
      EXPECT_EQ(s.Cont[i].ParentIndex, 0);
    }
  }
}

// The same clockwise outline is given twice and only TakePart differs. The taken one must keep its
// direction, while the other is turned to counter-clockwise.
TEST(MergeOverlappingContours, UntakenContoursComeBackCounterClockwise) {
  Contour cw = Rect(0, 0, 10, 10, "External");
  geometry::ReverseContour(cw);
  Contour taken = cw;
  taken.TakePart = true;
  Contours s = SetOf({taken, cw});
  EXPECT_TRUE(MergeOverlappingContours(s));
  EXPECT_EQ(geometry::ContourOrientation(s.Cont[0]), -1);
  EXPECT_EQ(geometry::ContourOrientation(s.Cont[1]), 1);
}

TEST(MergeOverlappingContours, APairWithAnOddCrossingCountEndsUnchangedOrMerged) {
  // An island pass with a vertex on the other's corner that also crosses it: the
  // crossing routine lists three points.
  const Contour a = Rect(0, 0, 10, 10, "Internal");
  const Contour b = Poly({{10, 0}, {-5, -5}, {5, 10}}, "Internal");
  geometry::IntersTwoCont at;
  geometry::DefineIntersections().RunIntersect(a, b, at);
  // Makes sure that the input really is the awkward case; with an even count the test would prove
  // nothing.
  ASSERT_EQ(at.NumInt % 2, 1);
  Contours s = SetOf({a, b});
  MergeOverlappingContours(s);
  ASSERT_GE(s.NumCont, 1);
  // Both outcomes are allowed. If two contours remain, however, their segments must be exactly
  // those given, so a half-done merge is caught.
  if (s.NumCont == 2) {
    EXPECT_EQ(s.Cont[0].Segm, a.Segm);
    EXPECT_EQ(s.Cont[1].Segm, b.Segm);
  }
}

TEST(RemoveContours, ParentLinksFollowTheirContours) {
  Contours s = SetOf({Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Rect(0, 0, 3, 3), Rect(0, 0, 4, 4)});
  s.Cont[2].ParentIndex = 1;
  s.Cont[3].ParentIndex = 0;
  // The contours behind the removed one move down by one place, so a link left unchanged would
  // point at the wrong contour.
  RemoveContours(s, [](int32_t i) { return i == 0; });
  ASSERT_EQ(s.NumCont, 3);
  EXPECT_EQ(s.Cont[1].ParentIndex, 0);   // was 1, which moved to 0
  EXPECT_EQ(s.Cont[2].ParentIndex, -1);  // its parent is gone
}

}  // namespace
}  // namespace sidemill::testing::passtests

namespace sidemill::testing::passtests {
namespace {

using geometry::Contour;
using geometry::Contours;

TEST(Cleanup, ArcsBecomeLinesOnlyWhenFlatEnough) {
  namespace gt = geometry::testing;
  // A half circle of radius r: its mid point lies r from the chord.
  for (const auto& [r, straight] : {std::pair{0.00009, true}, std::pair{0.00011, false}}) {
    Contours s;
    // The two radii lie on either side of a limit of 0.0001 for the height above the chord.
    s.AddContour(gt::FromSegments({gt::MakeArc(0, 0, r, 0, -r, 0, r, 1)}));
    StraightenFlatArcs(s);
    EXPECT_EQ(s.Cont[0].Segm[0].SegType, straight ? "Line" : "Arc") << r;
  }
  // Sagitta against a twentieth of the diameter 10.
  for (const auto& [sagitta, straight] : {std::pair{0.49, true}, std::pair{0.5, false}}) {
    // A chord of 20 whose arc rises by `sagitta`.
    const double half = 10, r = (half * half + sagitta * sagitta) / (2 * sagitta);
    // The centre lies at sagitta - r, which puts both ends at y = 0 and the top at `sagitta`. For
    // 0.5 the radius is 100.25 and the centre is at -99.75. The limit is 10 / 20 = 0.5, and an arc
    // exactly at the limit stays an arc.
    Contour c = gt::FromSegments({gt::MakeArc(0, sagitta - r, -half, 0, half, 0, r, -1)});
    FlattenShallowArcs(c, 10);
    EXPECT_EQ(c.Segm[0].SegType, straight ? "Line" : "Arc") << sagitta;
    if (straight) {
      // The length must become that of the chord, not remain that of the arc.
      EXPECT_NEAR(c.Segm[0].L, 20, 1e-9);
    }
  }
}

TEST(Cleanup, DegenerateSegmentsAreDropped) {
  namespace gt = geometry::testing;
  // Each line is only 5e-7 long, so both go and the contour ends up empty.
  Contour c = gt::FromSegments({gt::MakeLine(0, 0, 0, 5e-7), gt::MakeLine(0, 5e-7, 0, 1e-6)});
  DropDegenerateSegments(c);
  EXPECT_EQ(c.NumSegm, 0);
  Contour mixed = gt::FromSegments(
      {gt::MakeLine(0, 0, 10, 0), gt::MakeLine(10, 0, 10, 0), gt::MakeCircle(0, 0, 5)});
  DropDegenerateSegments(mixed);
  // Only the line without length is dropped. A circle also ends where it starts, so coinciding
  // ends alone must not remove a segment.
  EXPECT_EQ(mixed.NumSegm, 2);
  EXPECT_EQ(mixed.Segm[1].SegType, "Circle");
}

TEST(Cleanup, CollinearLinesJoinWithinTheDeviation) {
  namespace gt = geometry::testing;
  // The middle point is 0.00005 off the straight line, within the tolerance of 0.0001, so two
  // lines become one and the corner at (10,0) stays. In the second contour it is 0.0002 off, and
  // both lines are kept.
  Contour c = gt::Polyline({{0, 0}, {5, 0.00005}, {10, 0}, {10, 10}}, false);
  MergeCollinearSegments(c, 1e-4);
  EXPECT_EQ(c.NumSegm, 2);
  Contour kept = gt::Polyline({{0, 0}, {5, 0.0002}, {10, 0}}, false);
  MergeCollinearSegments(kept, 1e-4);
  EXPECT_EQ(kept.NumSegm, 2);
}

class LetterHoleTest : public PassTest {};

// Records the machining kind each toolpath is built under.
class KindRecorder : public TrajectoryBuilder {
 public:
  // Returns a fixed path of one line, so the number of segments in the finished path shows how
  // many toolpaths were joined.
  com::Expected<Contour> MakeTrajectory(const AreaParams&, const SideWork& work) override {
    kinds.push_back(work.machiningKind);
    Contour path;
    path.AddSegment(geometry::testing::MakeLine(0, 0, 1, 0));
    return path;
  }
  std::vector<std::string> kinds;
};

TEST_F(LetterHoleTest, HolesAreMilledAsWalledPocketsAfterTheOperation) {
  KindRecorder recorder;
  auto services = MakeSideServices();
  PlanSteps e(JobFor(2, 1), recorder, *services);
  const PickedShape letterO = Letters({{{{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}},
                                        {{25, 25}, {25, 35}, {35, 35}, {35, 25}, {25, 25}}}});
  Contour path;
  ASSERT_TRUE(e.ComputePath(Picked({Rectangle(0, 0, 100, 60), letterO}), path));
  // The letter's outer shape is milled first, under the operation's own kind; its hole follows as
  // a pocket.
  EXPECT_EQ(recorder.kinds, (std::vector<std::string>{"Boss", "Pocket"}));
  // The kind is switched only while the hole is planned and must be back afterwards.
  EXPECT_EQ(e.machiningKind, "Boss");
  // The hole's path follows a rapid link.
  ASSERT_EQ(path.NumSegm, 3);
  EXPECT_EQ(path.Segm[1].UpDown, 0);
}

}  // namespace
}  // namespace sidemill::testing::passtests

namespace sidemill::testing::passtests {
namespace {

using geometry::Contour;
using geometry::Contours;

TEST(Cleanup, ShortArcsBecomeLinesKeepingTheirArcFields) {
  namespace gt = geometry::testing;
  for (const auto& [degrees, straight] : {std::pair{7.0, true}, std::pair{8.0, false}}) {
    for (int16_t rot : {1, -1}) {
      const double a = degrees * kPi / 180 * rot;
      // A negative rotation mirrors the end point below the axis, so both directions sweep the
      // same angle.
      const auto arc = gt::MakeArc(0, 0, 10, 0, 10 * std::cos(a), 10 * std::sin(a), 10, rot);
      Contours s;
      s.AddContour(gt::FromSegments({arc}));
      StraightenShortArcs(s);
      const auto& got = s.Cont[0].Segm[0];
      EXPECT_EQ(got.SegType, straight ? "Line" : "Arc") << degrees << " " << rot;
      // Only SegType changes. A segment marked "Line" can still carry a centre, a radius and a
      // rotation, so code must decide by SegType and not by whether R is set.
      EXPECT_EQ(got.xyCent, arc.xyCent);
      EXPECT_EQ(got.xyMid, arc.xyMid);
      EXPECT_EQ(got.R, arc.R);
      EXPECT_EQ(got.Rot, arc.Rot);
    }
  }
}

TEST(Cleanup, SegmentsThatRunBackAreRemoved) {
  namespace gt = geometry::testing;
  Contour out;
  // The second line goes straight back over the first. Both vanish, and only the line from (0,0)
  // to (0,7) is left.
  RemoveBacktrackSegments(gt::Polyline({{0, 0}, {5, 0}, {0, 0}, {0, 7}}, false), out);
  ASSERT_EQ(out.NumSegm, 1);
  EXPECT_EQ(out.Segm[0].xyEnd[1], 7);

  // A closed contour whose last segment retraces its first: a stub to a triangle.
  Contour closed = gt::Polyline({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {5, 0}}, true);
  // The closing line from (5,0) to (0,0) cancels the first one across the contour's seam. Three of
  // five segments remain, and the contour now starts at (5,0). `out` is reused, so each call has
  // to replace what it held.
  RemoveBacktrackSegments(closed, out);
  ASSERT_EQ(out.NumSegm, 3);
  EXPECT_EQ(out.Segm[0].xyBeg[0], 5);

  const auto up = gt::MakeArc(0, 0, 5, 0, -5, 0, 5, 1), down = gt::MakeArc(0, 0, -5, 0, 5, 0, 5, 1);
  // Two arcs with swapped ends and the same rotation make a full circle, so neither is removed.
  // With the opposite rotation, as in `back`, the second arc runs over the first and both go.
  RemoveBacktrackSegments(gt::FromSegments({up, down}), out);
  EXPECT_EQ(out.NumSegm, 2);
  const auto back = gt::MakeArc(0, 0, -5, 0, 5, 0, 5, -1);
  RemoveBacktrackSegments(gt::FromSegments({up, back}), out);
  EXPECT_EQ(out.NumSegm, 0);

  RemoveBacktrackSegments(Contour(), out);
  EXPECT_EQ(out.NumSegm, 0);
}

}  // namespace
}  // namespace sidemill::testing::passtests

namespace sidemill::testing::passtests {
namespace {

class AreaPassTest : public PassTest {};

TEST_F(AreaPassTest, LevelsAndRefusals) {
  {
    auto e = Engine({Rect(0, 0, 10, 4)}, 1, 1);
    // Called directly on a planner of kind "Pocket". The passes of this road start at the radius
    // plus 1e-5, where BuildOffsetPasses starts a pocket at the radius itself.
    ASSERT_TRUE(e->MakeBossPasses());
    EXPECT_EQ(e->lists.MaxPassLevels, 22);
    // Passes keep 1e-5 more from the wall than the radius.
    ExpectBox(e->lists.PartContours.Cont[1], {0.50001, 0.50001, 9.49999, 3.49999});
  }
  {
    auto e = Engine({Rect(0, 0, 8, 8)}, 10, 4);
    ExpectRefused(*e, true);
    // A second try on the same planner must fail with the same message and still leave only the
    // base in the list.
    EXPECT_FALSE(e->MakeBossPasses());
    EXPECT_EQ(Message(*e), msg::kToolTooLarge);
    EXPECT_EQ(e->lists.PartContours.NumCont, 1);
  }
  for (bool finish : {false, true}) {
    auto e = Engine({Rect(0, 0, 100, 60)}, 10, 4, "HorStraight", finish ? 1 : 0, finish);
    ASSERT_TRUE(e->MakeBossPasses());
    // A zig-zag has the base and one boundary pass; the finish pass adds a third contour.
    EXPECT_EQ(e->lists.PartContours.NumCont, finish ? 3 : 2);
  }
}

TEST_F(AreaPassTest, ADumbbellFallsApartIntoOneAreaPerSquare) {
  // Two squares of 30 joined by a neck 10 high. The tool has a diameter of 12, so it cannot pass
  // through the neck, and the area falls into two parts.
  const Contour dumbbell = Poly({{0, 0},
                                 {30, 0},
                                 {30, 10},
                                 {50, 10},
                                 {50, 0},
                                 {80, 0},
                                 {80, 30},
                                 {50, 30},
                                 {50, 20},
                                 {30, 20},
                                 {30, 30},
                                 {0, 30}},
                                "ExternalBase");
  auto e = Engine({dumbbell}, 12, 4);
  ASSERT_TRUE(e->MakeBossPasses());
  const auto& part = e->lists.PartContours;
  EXPECT_EQ(part.Cont[0].ConType, "ExternalBaseDivided");
  std::vector<Box> pieces;
  // Collects only the passes hanging directly on the base, which are the first pass of each
  // square.
  for (int32_t i = 0; i < part.NumCont; ++i)
    if (part.Cont[i].ParentIndex == 0) {
      EXPECT_TRUE(part.Cont[i].ConType == "External" || part.Cont[i].ConType == "Last")
          << part.Cont[i].ConType;
      pieces.push_back(BoxOf(part.Cont[i]));
    }
  ASSERT_EQ(pieces.size(), 2u);
  // The left square comes first. Neither piece may reach into the neck between x = 30 and 50.
  EXPECT_LT(pieces[0].x1, 30);
  EXPECT_GT(pieces[1].x0, 50);
  ExpectParentsBehind(part);
}

}  // namespace
}  // namespace sidemill::testing::passtests

namespace sidemill::testing::passtests {
namespace {

// The planner keeps nothing between calls: over generated jobs (a wall with an island, a
// boss circle, a ring, a wall with an open side border, with every trajectory, entry and
// direction), the same job planned twice, with another job planned between, gives the same
// plan move for move and the same first passes. One trajectory builder and one set of
// services plan them all, as an engine keeps them.
TEST(PlanTest, APlanDependsOnlyOnItsJob) {
  // Compares without a tolerance: the same job must repeat the same arithmetic, so any difference
  // at all points to state carried over.
  auto samePath = [](const Contour& a, const Contour& b) {
    if (a.NumSegm != b.NumSegm) return false;
    for (int32_t i = 0; i < a.NumSegm; ++i) {
      const auto &s = a.Segm[i], &t = b.Segm[i];
      if (s.SegType != t.SegType || s.UpDown != t.UpDown || s.xyBeg != t.xyBeg ||
          s.xyEnd != t.xyEnd || s.xyMid != t.xyMid || s.xyCent != t.xyCent || s.R != t.R ||
          s.Rot != t.Rot)
        return false;
    }
    return true;
  };
  auto samePasses = [&](const Contours& a, const Contours& b) {
    if (a.NumCont != b.NumCont) return false;
    for (int32_t i = 0; i < a.NumCont; ++i)
      if (a.Cont[i].ConType != b.Cont[i].ConType || !samePath(a.Cont[i], b.Cont[i])) return false;
    return true;
  };
  std::vector<SideJob> jobs;
  auto withContours = [](SideJob job, std::vector<PickedShape> shapes) {
    job.contours = Picked(std::move(shapes));
    return job;
  };
  // Four sizes with four shapes each give 16 jobs, and a job's index is 4 * k plus the position of
  // its shape.
  for (int k = 0; k < 4; ++k) {
    SideJob job;
    AreaParams& a = job.area;
    a.toolDiameter = 6;
    a.rapidZ = 10;
    a.clearZ = 2;
    a.topZ = 0;
    a.finalZ = -4 - k;
    // Has to agree with topZ - finalZ, since the job is filled by hand and no reader derives the
    // depth.
    a.totalDepth = 4 + k;
    a.depthPerPass = 2 + 0.5 * k;
    a.stepover = 2 + 0.5 * k;
    a.finishThickness = k == 2 ? 0.5 : 0;
    a.finishPass = k == 2;
    // k = 0 and 3 give a spiral, 1 a horizontal and 2 a vertical zig-zag. Entry and direction both
    // follow k % 2, so they change together.
    a.trajectory = k % 3 == 0   ? TrajectoryKind::Spiral
                   : k % 3 == 1 ? TrajectoryKind::HorizontalZigZag
                                : TrajectoryKind::VerticalZigZag;
    a.entry = k % 2 ? EntryKind::ZigZag : EntryKind::Plunge;
    a.direction = k % 2 ? CutDirection::Climb : CutDirection::Conventional;
    job.tool.CurToolDiameter = 6;
    const double w = 60 + 17 * k, h = 40 + 9 * k;
    // Places an island of 8 by 8 near the middle of the wall; for k = 0 its corner is at (25,16)
    // in a rectangle of 60 by 40.
    const double ix = w / 2 - 5 - k, iy = h / 2 - 4;
    jobs.push_back(withContours(job, {Rectangle(0, 0, w, h), Rectangle(ix, iy, ix + 8, iy + 8)}));
    jobs.push_back(withContours(job, {Circle(50, 50, 15 + 3 * k)}));
    jobs.push_back(withContours(job, {Circle(50, 50, 30 + 3 * k), Circle(50, 50, 8)}));
    jobs.push_back(withContours(job, {Rectangle(0, 0, w, h), Border({{10, 0}, {w - 10, 0}})}));
  }
  // Shared by all the jobs on purpose: anything the builder or the services remembered from one
  // job would show up in the next.
  auto trajectories = MakeAreaTrajectoryBuilder();
  auto services = MakeSideServices();
  std::vector<SidePlan> first;
  for (const SideJob& j : jobs) {
    auto plan = PlanSide(j, *trajectories, *services);
    ASSERT_TRUE(plan) << plan.Error().Text() << " " << plan.Error().messageId;
    ASSERT_GT(plan->path.NumSegm, 0);
    first.push_back(*plan);
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    // Another job between, then this one again.
    ASSERT_TRUE(PlanSide(jobs[(i + 1) % jobs.size()], *trajectories, *services));
    // The job planned in between is the next in the list, with the last one wrapping round to the
    // first, so the shared objects have just worked on other contours.
    auto again = PlanSide(jobs[i], *trajectories, *services);
    ASSERT_TRUE(again);
    EXPECT_TRUE(samePath(again->path, first[i].path));
    EXPECT_TRUE(samePasses(again->firstPasses, first[i].firstPasses));
    // And the same as a planner with builders of its own.
    auto alone = PlanSide(jobs[i]);
    // A plan made without the shared builder and services rules out that both shared runs were
    // altered in the same way.
    ASSERT_TRUE(alone);
    EXPECT_TRUE(samePath(alone->path, first[i].path));
  }
  // Distinct jobs make distinct plans: the check above compares something.
  EXPECT_FALSE(samePath(first[0].path, first[4].path));
}

}  // namespace
}  // namespace sidemill::testing::passtests
