// The helical path and its "Trajectory" graphic: the worked examples, the four variants,
// the turn count, and property checks over variants, depths and hole counts.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "MillThread.h"
#include "ThreadFixture.h"

namespace threadmill::testing {
namespace {

using enginekit::CircleParam;
using geometry::Contour;
using geometry::Segment;

// Expected coordinates are typed to seven decimals, so their rounding error is at most 5e-8 and
// stays inside this tolerance.
constexpr double kTol = 1e-7;

// An external thread 22.5 deep at pitch 1.5, so exactly 15 turns. The path radius is half the
// minor diameter plus the tool radius: (20 - 2 * 1.5 * sin 60) / 2 + 6 = 14.7009619.
ThreadInputs Example() {
  ThreadInputs in;
  in.Zr = 20, in.Zc = 2.5, in.Zf = -20, in.D = 20, in.p = 1.5, in.d = 12;
  in.hand = "Right Hand", in.side = "External";
  return in;
}

// The default depth of 3 is two whole turns at pitch 1.5, so a path for one hole has 2 * 2 + 4 = 8
// segments. Hand and side are passed through unchecked, which lets tests feed in invalid
// spellings.
ThreadInputs Small(const char* hand, const char* side, double zf = -3, double d = 8) {
  ThreadInputs in;
  in.Zr = 20, in.Zc = 0, in.Zf = zf, in.D = 20, in.p = 1.5, in.d = d;
  in.hand = hand, in.side = side;
  return in;
}

void ExpectPoint(const std::array<double, 3>& p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, kTol);
  EXPECT_NEAR(p[1], y, kTol);
  EXPECT_NEAR(p[2], z, kTol);
}

// A refused path is recorded as a failure but does not stop the test, so the contour handed back
// may be empty. Assert NumSegm before indexing into it.
Contour PathOf(const ThreadInputs& in, std::vector<CircleParam> holes = {{0, 0}}) {
  Contour path;
  EXPECT_TRUE(MakeThreadPath(in, holes, path));
  return path;
}

TEST(ThreadPath, TheWorkedExampleGivesItsThirtyFourSegments) {
  const ThreadGeometry g = ThreadGeometryOf(Example());
  EXPECT_NEAR(g.Dm, 17.4019238, kTol);
  EXPECT_NEAR(g.Rp, 14.7009619, kTol);
  EXPECT_NEAR(g.a, 3, kTol);
  EXPECT_EQ(g.n, 15);
  const Contour path = PathOf(Example());
  ASSERT_EQ(path.NumSegm, 34);
  // Segment 0 is the plunge, 1 the lead-in arc, 2 to 31 the half turns, 32 the lead-out arc and 33
  // the retract. The lead-in starts a quarter pitch before the thread, at 2.5 + 0.375 = 2.875, and
  // each half turn falls 0.75.
  const Segment* s = path.Segm.data();
  EXPECT_EQ(s[0].SegType, "Line");
  ExpectPoint(s[0].xyBeg, 17.7009619, 3, 20);
  ExpectPoint(s[0].xyEnd, 17.7009619, 3, 2.875);
  EXPECT_EQ(s[1].SegType, "Ellipse");
  ExpectPoint(s[1].xyEnd, 14.7009619, 0, 2.5);
  ExpectPoint(s[1].xyCent, 17.7009619, 0, 2.875);
  EXPECT_NEAR(s[1].R, 3, kTol);
  EXPECT_EQ(s[1].Rot, 1);
  ExpectPoint(s[2].xyBeg, 14.7009619, 0, 2.5);
  ExpectPoint(s[2].xyEnd, -14.7009619, 0, 1.75);
  ExpectPoint(s[2].xyCent, 0, 0, 2.125);
  EXPECT_NEAR(s[2].R, 14.7009619, kTol);
  EXPECT_EQ(s[2].Rot, -1);
  ExpectPoint(s[31].xyEnd, 14.7009619, 0, -20);
  ExpectPoint(s[32].xyEnd, 17.7009619, -3, -20.375);
  EXPECT_EQ(s[33].SegType, "Line");
  ExpectPoint(s[33].xyEnd, 17.7009619, -3, 20);
}

// One row of expected values: the plunge ends at (px, py, down), the first half turn runs from b
// to e, and rot is its direction, 1 for counter-clockwise and -1 for clockwise.
struct Variant4 {
  const char* hand;
  const char* side;
  double px, py, down;
  std::array<double, 3> b, e;
  int rot;
};

// The side fixes the radius and the rotation, while hand and side together fix whether the helix
// falls or climbs. Right Hand External and Left Hand Internal start at 0 and fall; the other two
// start at -3 and climb. The plunge stops 0.375 short of the helix start, above it when falling
// and below it when climbing.
TEST(ThreadPath, TheFourVariantsStartWhereTheirHandAndSideSay) {
  const Variant4 cases[] = {
      {"Right Hand",
       "External",
       14.7009619,
       2,
       0.375,
       {12.7009619, 0, 0},
       {-12.7009619, 0, -0.75},
       -1},
      {"Left Hand",
       "External",
       14.7009619,
       2,
       -3.375,
       {12.7009619, 0, -3},
       {-12.7009619, 0, -2.25},
       -1},
      {"Right Hand", "Internal", 4, -2, -3.375, {6, 0, -3}, {-6, 0, -2.25}, 1},
      {"Left Hand", "Internal", 4, -2, 0.375, {6, 0, 0}, {-6, 0, -0.75}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " " + c.side);
    const Contour path = PathOf(Small(c.hand, c.side));
    ASSERT_EQ(path.NumSegm, 8);
    ExpectPoint(path.Segm[0].xyEnd, c.px, c.py, c.down);
    ExpectPoint(path.Segm[2].xyBeg, c.b[0], c.b[1], c.b[2]);
    ExpectPoint(path.Segm[2].xyEnd, c.e[0], c.e[1], c.e[2]);
    EXPECT_EQ(path.Segm[2].Rot, c.rot);
    // The last helix arc ends on S at the far level.
    const double far = c.b[2] == 0 ? -3 : 0;
    ExpectPoint(path.Segm[5].xyEnd, c.b[0], 0, far);
  }
}

// A depth that is not a whole number of pitches rounds up to the next turn, and the excess goes
// above the thread. For -3.75 that is 2.5 pitches, so 3 turns or 4.5 of height, reaching -3.75 +
// 4.5 = 0.75. The falling path begins at that height and the climbing one ends there.
TEST(ThreadPath, TheTurnsCoverTheThreadAndNeverRunBelowTheFinalDepth) {
  struct Case {
    double zf;
    int n;
    double fallStart;
  } cases[] = {{-3.75, 3, 0.75}, {-5.25, 4, 0.75}, {-4.5, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zf);
    const Contour fall = PathOf(Small("Right Hand", "External", c.zf));
    EXPECT_EQ(fall.NumSegm, 2 * c.n + 4);
    EXPECT_NEAR(fall.Segm[2].xyBeg[2], c.fallStart, kTol);
    EXPECT_NEAR(fall.Segm[2 * c.n + 1].xyEnd[2], c.zf, kTol);
    const Contour climb = PathOf(Small("Right Hand", "Internal", c.zf));
    EXPECT_NEAR(climb.Segm[2].xyBeg[2], c.zf, kTol);
    EXPECT_NEAR(climb.Segm[2 * c.n + 1].xyEnd[2], c.fallStart, kTol);
  }
}

// With the tool of 8 the lead radius is half the tool radius, 4 / 2 = 2. The tool of 12 would get
// 3 by the same rule, but its centre circle has a radius of only 10 - 6 = 4, and the lead comes
// down to 2.35.
TEST(ThreadPath, AnInternalLeadArcShrinksWhenTheToolFillsTheHole) {
  EXPECT_NEAR(ThreadGeometryOf(Small("Right Hand", "Internal", -3, 8)).Rp, 6, kTol);
  EXPECT_NEAR(ThreadGeometryOf(Small("Right Hand", "Internal", -3, 8)).a, 2, kTol);
  EXPECT_NEAR(ThreadGeometryOf(Small("Right Hand", "Internal", -3, 12)).Rp, 4, kTol);
  EXPECT_NEAR(ThreadGeometryOf(Small("Right Hand", "Internal", -3, 12)).a, 2.35, kTol);
}

// With 8 segments per hole and one link between neighbours, three holes give 3 * 8 + 2 = 26
// segments. The links sit at indexes 8 and 17, and hole k starts at 9 * k.
TEST(ThreadPath, FurtherHolesAreCopiesJoinedOnTheRapidPlane) {
  const ThreadInputs in = Small("Right Hand", "Internal");
  const Contour one = PathOf(in);
  const Contour three = PathOf(in, {{0, 0}, {30, 0}, {60, 0}});
  const int per = one.NumSegm;
  ASSERT_EQ(three.NumSegm, 3 * per + 2);
  for (int k = 1; k < 3; ++k) {
    const Segment& link = three.Segm[k * (per + 1) - 1];
    EXPECT_EQ(link.SegType, "Line");
    EXPECT_EQ(link.UpDown, 0);
    EXPECT_EQ(link.xyBeg, three.Segm[k * (per + 1) - 2].xyEnd);
    EXPECT_EQ(link.xyEnd, three.Segm[k * (per + 1)].xyBeg);
    EXPECT_NEAR(link.xyBeg[2], 20, kTol);
    EXPECT_NEAR(link.xyEnd[2], 20, kTol);
    for (int i = 0; i < per; ++i) {
      Segment copy = three.Segm[k * (per + 1) + i];
      // Only X is shifted back, since the holes lie in a row along it. The X values here are the
      // whole numbers 4, 6, -6 and 0, so moving by 30 or 60 and back loses nothing and the points
      // can be compared exactly.
      for (auto* p : {&copy.xyBeg, &copy.xyEnd, &copy.xyCent}) (*p)[0] -= 30 * k;
      EXPECT_EQ(copy.xyBeg, one.Segm[i].xyBeg);
      EXPECT_EQ(copy.xyEnd, one.Segm[i].xyEnd);
      EXPECT_EQ(copy.xyCent, one.Segm[i].xyCent);
      EXPECT_EQ(copy.Rot, one.Segm[i].Rot);
    }
  }
}

// Hand and side are matched with their exact case. The last check has a valid pair, so the zero
// pitch alone must cause the refusal.
TEST(ThreadPath, AHandOrSideOutsideTheFourBuildsNothing) {
  Contour path;
  auto in = Small("right hand", "Internal");
  EXPECT_FALSE(MakeThreadPath(in, std::vector<CircleParam>{{0, 0}}, path));
  EXPECT_EQ(path.NumSegm, 0);
  in = Small("Right Hand", "external");
  EXPECT_FALSE(MakeThreadPath(in, std::vector<CircleParam>{{0, 0}}, path));
  in = Small("Right Hand", "External");
  in.p = 0;
  EXPECT_FALSE(MakeThreadPath(in, std::vector<CircleParam>{{0, 0}}, path));
}

// The sine comes first and the cosine second, and angles run from 0 up to a full turn: (-0.5,
// 0.866) gives 330 degrees, not -30. The 1e-15 tolerance is tighter than it looks, because half of
// pi in full double precision, 1.5707963267948966, would miss the first expected value by 1.6e-15.
// The zero vector has no direction and gives 0.
TEST(ThreadPath, SinCosAngleGivesTheDirectionsAngle) {
  EXPECT_NEAR(SinCosAngle(1, 0), 1.570796326794895, 1e-15);
  EXPECT_NEAR(SinCosAngle(-1, 0), 4.712388980384685, 1e-15);
  EXPECT_NEAR(SinCosAngle(0, -1), 3.14159265358979, 1e-15);
  EXPECT_EQ(SinCosAngle(0, 0), 0);
  EXPECT_NEAR(SinCosAngle(-0.5, 0.8660254037844386), 5.759586531581281, 1e-12);
}

// ---- Properties over variants, depths and hole counts -----------------------------------

double PlanDistance(const std::array<double, 3>& p, double x, double y) {
  return std::hypot(p[0] - x, p[1] - y);
}

TEST(ThreadPath, EveryGeneratedPathKeepsTheHelixOnItsCircleAndWithinTheThread) {
  const std::pair<const char*, const char*> variants[] = {{"Right Hand", "External"},
                                                          {"Left Hand", "External"},
                                                          {"Right Hand", "Internal"},
                                                          {"Left Hand", "Internal"}};
  const std::vector<std::vector<CircleParam>> holeSets = {{{5, -7}}, {{0, 0}, {40, 5}, {-30, 60}}};
  for (const auto& [hand, side] : variants)
    for (const double ratio : {1.0, 2.5, 3.5, 15.0})
      for (const auto& holes : holeSets) {
        SCOPED_TRACE(std::string(hand) + " " + side + " ratio " + std::to_string(ratio) +
                     " holes " + std::to_string(holes.size()));
        // The final depth of 0 is a filler, replaced below once the pitch and top are set. With
        // top 1 and pitch 2.5, a ratio of 2.5 puts it at 1 - 6.25 = -5.25.
        ThreadInputs in = Small(hand, side, 0, side == std::string("External") ? 9 : 8);
        in.p = 2.5;
        in.Zc = 1;
        in.Zf = in.Zc - ratio * in.p;
        const ThreadGeometry g = ThreadGeometryOf(in);
        ASSERT_GE(g.n, 1);
        // Together these two say that n is the smallest turn count covering the depth: for a ratio
        // of 2.5, 2 * 2.5 = 5 falls short of 6.25 and 3 * 2.5 = 7.5 covers it. The 1e-6 allowance
        // keeps rounding in a whole ratio from adding a turn.
        EXPECT_LT((g.n - 1) * in.p, in.Zc - in.Zf - 1e-6);
        EXPECT_LE(in.Zc - in.Zf - 1e-6, g.n * in.p);
        const Contour path = PathOf(in, holes);
        // Two half turns per turn, plus the plunge, the retract and two lead arcs. The total then
        // counts one link per hole except the last, so three holes of 3 turns have 3 * 11 - 1 = 32
        // segments.
        const int per = 2 * g.n + 4;
        ASSERT_EQ(path.NumSegm, static_cast<int>(holes.size()) * (per + 1) - 1);
        double helixLow = 1e300, helixHigh = -1e300;
        for (int i = 0; i < path.NumSegm; ++i) {
          const Segment& s = path.Segm[i];
          // The division groups a link with the hole it leaves: segment per still gives 0 and
          // segment per + 1 is the first of the next hole.
          const CircleParam& h = holes[static_cast<size_t>(i / (per + 1))];
          if (i > 0) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.xyBeg[k], path.Segm[i - 1].xyEnd[k], 1e-9);
          }
          // Only a lead arc may pass the final depth, and by no more than the quarter pitch it
          // travels in Z.
          for (const auto* p : {&s.xyBeg, &s.xyEnd}) EXPECT_GE((*p)[2], in.Zf - in.p / 4 - 1e-9);
          // Lead arcs share the segment type with the helix, so the radius tells them apart. That
          // works because the lead radius differs from Rp in every case tried here.
          if (s.SegType == kHelixSegType && std::fabs(s.R - g.Rp) < 1e-9) {
            EXPECT_NEAR(PlanDistance(s.xyBeg, h.xc, h.yc), g.Rp, 1e-9);
            EXPECT_NEAR(PlanDistance(s.xyEnd, h.xc, h.yc), g.Rp, 1e-9);
            EXPECT_EQ(s.Rot, side == std::string("Internal") ? 1 : -1);
            helixLow = std::min({helixLow, s.xyBeg[2], s.xyEnd[2]});
            helixHigh = std::max({helixHigh, s.xyBeg[2], s.xyEnd[2]});
          }
          if (s.IsLine()) {
            EXPECT_EQ(s.UpDown, 0);
            const bool vertical = s.xyBeg[0] == s.xyEnd[0] && s.xyBeg[1] == s.xyEnd[1];
            const bool onRapid = s.xyBeg[2] == in.Zr && s.xyEnd[2] == in.Zr;
            EXPECT_TRUE(vertical || onRapid);
            if (vertical) {
              const double dx = s.xyBeg[0] - h.xc - g.Lx;
              EXPECT_NEAR(dx, 0, 1e-9);
            }
            if (side == std::string("External") && vertical) {
              // Outside a stud the tool must plunge and retract clear of the full diameter, not
              // just the minor one. Here that is 10 + 4.5 = 14.5 from the centre, and checking one
              // end is enough because the move is vertical.
              EXPECT_GE(PlanDistance(s.xyBeg, h.xc, h.yc), in.D / 2 + g.r - 1e-9);
            }
          }
        }
        EXPECT_NEAR(helixLow, in.Zf, 1e-9);
        EXPECT_NEAR(helixHigh, in.Zf + g.n * in.p, 1e-9);
      }
}

// ---- The "Trajectory" graphic -----------------------------------------------------------

class TrajectoryTest : public ThreadTest {
 protected:
  // The limit is given in degrees and passed on in radians; an arc that sweeps more than this is
  // written as several pieces.
  host::GraphicPtr Write(const Contour& path, double maxArcDegrees) {
    return WriteThreadTrajectory(path, *d_, maxArcDegrees * geometry::kPi / 180);
  }
};

// A line has its start at vertex 0 and its end at 1. An arc has its centre at 0, start at 1, end
// at 2 and the point halfway along the sweep at 3.
host::Point3 V(const host::GraphicPtr& g, int i) {
  return g->Vertices().Point(i);
}

void ExpectVertex(const host::GraphicPtr& g, int i, double x, double y, double z) {
  const auto p = V(g, i);
  EXPECT_NEAR(p.x, x, kTol) << "vertex " << i;
  EXPECT_NEAR(p.y, y, kTol) << "vertex " << i;
  EXPECT_NEAR(p.z, z, kTol) << "vertex " << i;
}

// What every "ARC" child must be for the G-code machine to write the right helix.
void ExpectWellFormedArcs(const host::GraphicPtr& toolpath, const Contour& path) {
  auto children = toolpath->Graphics().Live();
  // Cursor into the children, advanced alongside the segments: a line takes one child, while an
  // arc segment takes as many as it was split into.
  size_t c = 0;
  for (int i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (s.IsLine()) {
      ++c;
      continue;
    }
    const auto pieceStart = c;
    while (c < children.size() && children[c]->TypeName() == "ARC") {
      const auto& g = children[c];
      const auto v0 = V(g, 0), v1 = V(g, 1), v2 = V(g, 2), v3 = V(g, 3);
      EXPECT_NEAR(std::hypot(v1.x - v0.x, v1.y - v0.y), s.R, 1e-9);
      EXPECT_NEAR(std::hypot(v2.x - v0.x, v2.y - v0.y), s.R, 1e-9);
      EXPECT_NEAR(std::hypot(v3.x - v0.x, v3.y - v0.y), s.R, 1e-9);
      EXPECT_EQ(v0.z, v1.z);
      EXPECT_NEAR(v3.z, (v1.z + v2.z) / 2, 1e-9);
      // The turn from start to middle gives the direction. The end point would not do, since on a
      // half turn it lies opposite the start and the cross product vanishes. For a start of (14.7,
      // 0) and a middle of (0, -14.7) the result is negative, so clockwise.
      const double cross = (v1.x - v0.x) * (v3.y - v0.y) - (v1.y - v0.y) * (v3.x - v0.x);
      EXPECT_EQ(cross > 0 ? 1 : -1, s.Rot);
      ++c;
      // The piece that reaches the segment's own end closes it. Without this stop the loop would
      // run on into the arcs of the next segment, which have another centre or height.
      if (std::fabs(v2.x - s.xyEnd[0]) < 1e-9 && std::fabs(v2.y - s.xyEnd[1]) < 1e-9 &&
          std::fabs(v2.z - s.xyEnd[2]) < 1e-9)
        break;
    }
    ASSERT_GT(c, pieceStart) << "segment " << i << " wrote no arc";
  }
  // Leftover children would mean graphics that no segment accounts for.
  EXPECT_EQ(c, children.size());
  // Consecutive children join.
  for (size_t k = 1; k < children.size(); ++k) {
    const auto& prev = children[k - 1];
    const auto end = V(prev, prev->TypeName() == "ARC" ? 2 : 1);
    const auto start = V(children[k], children[k]->TypeName() == "ARC" ? 1 : 0);
    EXPECT_NEAR(end.x, start.x, 1e-9);
    EXPECT_NEAR(end.y, start.y, 1e-9);
    EXPECT_NEAR(end.z, start.z, 1e-9);
  }
}

TEST_F(TrajectoryTest, TheWorkedExampleGoesOutAsLinesAndHelicalArcs) {
  const Contour path = PathOf(Example());
  const size_t before = d_->Graphics().Count();
  auto t = Write(path, 180);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Name(), "Trajectory");
  auto children = t->Graphics().Live();
  ASSERT_EQ(children.size(), 34u);
  for (size_t i = 1; i < 33; ++i) EXPECT_EQ(children[i]->TypeName(), "ARC");
  ExpectVertex(children[0], 0, 17.7009619, 3, 20);
  ExpectVertex(children[0], 1, 17.7009619, 3, 2.875);
  EXPECT_EQ(children[0]->PenColor(), 65535);
  EXPECT_TRUE(children[0]->GetProperty("Calculated").ToBool());
  ExpectVertex(children[1], 0, 17.7009619, 0, 2.875);
  ExpectVertex(children[1], 1, 17.7009619, 3, 2.875);
  ExpectVertex(children[1], 2, 14.7009619, 0, 2.5);
  // The middle of the quarter-circle lead lies at 135 degrees on a radius of 3: 17.7009619 -
  // 2.1213203 in X, 2.1213203 in Y, and halfway between 2.875 and 2.5 in Z.
  ExpectVertex(children[1], 3, 15.5796416, 2.1213203, 2.6875);
  ExpectVertex(children[2], 0, 0, 0, 2.5);
  ExpectVertex(children[2], 1, 14.7009619, 0, 2.5);
  ExpectVertex(children[2], 2, -14.7009619, 0, 1.75);
  ExpectVertex(children[2], 3, 0, -14.7009619, 2.125);
  ExpectVertex(children[32], 0, 17.7009619, 0, -20);
  ExpectVertex(children[32], 1, 14.7009619, 0, -20);
  ExpectVertex(children[32], 2, 17.7009619, -3, -20.375);
  ExpectVertex(children[32], 3, 15.5796416, -2.1213203, -20.1875);
  ExpectVertex(children[33], 0, 17.7009619, -3, -20.375);
  ExpectVertex(children[33], 1, 17.7009619, -3, 20);
  for (size_t i = 1; i < 33; ++i) {
    EXPECT_EQ(children[i]->PenColor(), 255);
    EXPECT_TRUE(children[i]->GetProperty("Calculated").ToBool());
  }
  ExpectWellFormedArcs(t, path);
  // The trajectory is the one graphic the writer leaves in the drawing.
  EXPECT_EQ(d_->Graphics().Count(), before);
  t->Delete();
}

TEST_F(TrajectoryTest, ANinetyDegreeLimitSplitsEveryHalfTurn) {
  const Contour path = PathOf(Example());
  auto t = Write(path, 90);
  ASSERT_TRUE(t);
  auto children = t->Graphics().Live();
  // The 30 half turns become 60 quarter turns, while the two leads are already 90 degrees and stay
  // whole. With the plunge and the retract that makes 64, the split pieces being children 2 to 61.
  ASSERT_EQ(children.size(), 64u);
  for (size_t i = 2; i < 62; ++i)
    EXPECT_NEAR(V(children[i], 1).z - V(children[i], 2).z, 0.375, 1e-9);
  ExpectVertex(children[2], 2, 0, -14.7009619, 2.125);
  ExpectWellFormedArcs(t, path);
}

TEST_F(TrajectoryTest, LinksAreLevelRapidsAndEveryVariantsArcsAreWellFormed) {
  for (const char* side : {"External", "Internal"})
    for (const char* hand : {"Right Hand", "Left Hand"}) {
      SCOPED_TRACE(std::string(hand) + side);
      const Contour path = PathOf(Small(hand, side), {{0, 0}, {30, 0}, {60, 0}});
      auto t = Write(path, 180);
      ASSERT_TRUE(t);
      ExpectWellFormedArcs(t, path);
      // At 180 degrees nothing is split, so the first hole takes children 0 to 7 and number 8 is
      // the first link. Unlike the plunge and the arcs, a link is not flagged as Calculated.
      const auto link = t->Graphics().Live()[8];
      EXPECT_EQ(link->PenColor(), 65535);
      EXPECT_FALSE(link->GetProperty("Calculated").ToBool());
      t->Delete();
    }
}

}  // namespace
}  // namespace threadmill::testing
