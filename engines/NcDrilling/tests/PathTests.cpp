// The hole paths of the cycles: the worked examples and properties over random hole sets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "HolePaths.h"

namespace drilling {
namespace {

using enginekit::CircleParam;

// One segment reduced to its start height, end height and kind. Kind is the segment's UpDown: 1
// for a feed move, 0 for the moves between feeds.
struct Move {
  double z0, z1;
  int kind;
};

std::vector<Move> Zs(const geometry::Contour& p) {
  std::vector<Move> out;
  // NumSegm, not the size of Segm, says how many segments are read.
  for (int32_t i = 0; i < p.NumSegm; ++i)
    out.push_back({p.Segm[i].xyBeg[2], p.Segm[i].xyEnd[2], p.Segm[i].UpDown});
  return out;
}

void ExpectMoves(const geometry::Contour& p, const std::vector<Move>& want) {
  const auto got = Zs(p);
  // A failed ASSERT leaves only this helper, not the test that called it. It is still needed here,
  // because the loop indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].z0, want[i].z0, 1e-12) << "segment " << i;
    EXPECT_NEAR(got[i].z1, want[i].z1, 1e-12) << "segment " << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << "segment " << i;
  }
}

// The levels are in the order R, C, F: start and end height 20, clear plane 2.5, bottom -20. The
// depth to feed through is therefore 22.5.
const HoleLevels kZ{20, 2.5, -20};
const std::vector<CircleParam> kOne{{10, 20}};

TEST(HolePath, G81DrillsEachHoleWithOneFeedAndOneRetract) {
  // The peck sizes 5 and 8 are passed but have no effect on G81: one feed covers the whole 22.5.
  auto p = DrillPath(DrillCycle::G81, kOne, kZ, 5, 8);
  ExpectMoves(p, {{20, 2.5, 0}, {2.5, -20, 1}, {-20, 2.5, 0}, {2.5, 20, 0}});
  // Only the moves from and to the R level carry the type "Line"; the moves inside the hole leave
  // it empty.
  EXPECT_EQ(p.Segm[0].SegType, "Line");
  EXPECT_EQ(p.Segm[1].SegType, "");
  EXPECT_EQ(p.Segm[2].SegType, "");
  EXPECT_EQ(p.Segm[3].SegType, "Line");
  for (const auto& s : p.Segm) {
    EXPECT_EQ(s.xyBeg[0], 10);
    EXPECT_EQ(s.xyEnd[1], 20);
  }
}

TEST(HolePath, G83RetractsToTheClearPlaneAfterEveryPeck) {
  // The first peck is 5 (2.5 to -2.5), the next ones are 8 (-10.5, -18.5), and the last is cut
  // short to 1.5 so that it ends on -20. Between pecks the tool returns to 2.5 and then goes back,
  // without feed, to the depth already reached.
  ExpectMoves(DrillPath(DrillCycle::G83, kOne, kZ, 5, 8), {{20, 2.5, 0},
                                                           {2.5, -2.5, 1},
                                                           {-2.5, 2.5, 0},
                                                           {2.5, -2.5, 0},
                                                           {-2.5, -10.5, 1},
                                                           {-10.5, 2.5, 0},
                                                           {2.5, -10.5, 0},
                                                           {-10.5, -18.5, 1},
                                                           {-18.5, 2.5, 0},
                                                           {2.5, -18.5, 0},
                                                           {-18.5, -20, 1},
                                                           {-20, 2.5, 0},
                                                           {2.5, 20, 0}});
}

TEST(HolePath, G73BacksOffByHalfAPeck) {
  // The depths are those of G83, but from the second peck on the tool rises by 8 / 2 = 4, as from
  // -10.5 to -6.5. After the first peck it goes up to the clear plane at 2.5 instead. The last
  // back-off, -20 to -16, is followed by a separate move out to 2.5.
  ExpectMoves(DrillPath(DrillCycle::G73, kOne, kZ, 5, 8), {{20, 2.5, 0},
                                                           {2.5, -2.5, 1},
                                                           {-2.5, 2.5, 0},
                                                           {2.5, -2.5, 0},
                                                           {-2.5, -10.5, 1},
                                                           {-10.5, -6.5, 0},
                                                           {-6.5, -10.5, 0},
                                                           {-10.5, -18.5, 1},
                                                           {-18.5, -14.5, 0},
                                                           {-14.5, -18.5, 0},
                                                           {-18.5, -20, 1},
                                                           {-20, -16, 0},
                                                           {-16, 2.5, 0},
                                                           {2.5, 20, 0}});
}

TEST(HolePath, PeckEdgeCases) {
  // A first peck of 22.5 equals the whole depth, so both pecking cycles shrink to the four moves
  // of G81.
  for (auto cycle : {DrillCycle::G83, DrillCycle::G73})
    ExpectMoves(DrillPath(cycle, kOne, kZ, 22.5, 8),
                {{20, 2.5, 0}, {2.5, -20, 1}, {-20, 2.5, 0}, {2.5, 20, 0}});
  // With no first peck the second size is used from the start: 2.5 - 8 = -5.5.
  auto noFirst = DrillPath(DrillCycle::G83, kOne, kZ, 0, 8);
  EXPECT_EQ(noFirst.Segm[1].xyBeg[2], 2.5);
  EXPECT_EQ(noFirst.Segm[1].xyEnd[2], -5.5);
  // A peck as tiny as 0.00005 is not used as a step. After the first peck the rest of the hole,
  // -2.5 to -20, is fed in one move.
  ExpectMoves(DrillPath(DrillCycle::G83, kOne, kZ, 5, 0.00005), {{20, 2.5, 0},
                                                                 {2.5, -2.5, 1},
                                                                 {-2.5, 2.5, 0},
                                                                 {2.5, -2.5, 0},
                                                                 {-2.5, -20, 1},
                                                                 {-20, 2.5, 0},
                                                                 {2.5, 20, 0}});
}

TEST(HolePath, TappingFeedsDownAndBackUp) {
  auto p = TapPath(kOne, kZ);
  // Unlike drilling, the way up is a feed as well (kind 1), since a tap has to turn back out along
  // its thread.
  ExpectMoves(p, {{20, 2.5, 0}, {2.5, -20, 1}, {-20, 2.5, 1}, {2.5, 20, 0}});
  EXPECT_EQ(p.Segm[1].SegType, "");
  // Three holes give 10 moves: one in, two for each hole, two links and one out.
  EXPECT_EQ(TapPath(std::vector<CircleParam>{{1, 1}, {2, 2}, {3, 3}}, kZ).NumSegm, 10);
  // R equal to C: only the two tapping moves stay.
  EXPECT_EQ(TapPath(kOne, {2.5, 2.5, -20}).NumSegm, 2);
}

TEST(HolePath, LinksRunAtTheClearPlane) {
  auto p = DrillPath(DrillCycle::G83, std::vector<CircleParam>{{15, 25}, {35, 40}}, kZ, 5, 8);
  // Each hole takes 11 moves between the clear plane and the clear plane, so the total is 1 + 11 +
  // 1 + 11 + 1 = 25 and the link has index 12.
  ASSERT_EQ(p.NumSegm, 25);
  const auto& link = p.Segm[12];
  EXPECT_EQ(link.xyBeg, (std::array<double, 3>{15, 25, 2.5}));
  EXPECT_EQ(link.xyEnd, (std::array<double, 3>{35, 40, 2.5}));
  EXPECT_EQ(link.UpDown, 0);
  // Two holes at one place lose their link and keep both patterns.
  EXPECT_EQ(DrillPath(DrillCycle::G81, std::vector<CircleParam>{{5, 5}, {5, 5}}, kZ, 0, 1).NumSegm,
            2 + 2 * 2);
}

TEST(HolePath, CycleTextsAndPeckCounts) {
  EXPECT_EQ(DrillCycleOf("g81"), DrillCycle::G81);
  EXPECT_EQ(DrillCycleOf("G83"), DrillCycle::G83);
  // Case is ignored, but the text must match exactly otherwise: a trailing space is already
  // refused.
  for (const char* bad : {"", "G99", "G81 ", "G82"}) EXPECT_FALSE(DrillCycleOf(bad)) << bad;
  EXPECT_TRUE(IsTapCycle("g84"));
  EXPECT_FALSE(IsTapCycle("G85"));
  // After the first 5, 17.5 remain. Pecks of 0.0011 need over 15900 steps and exceed the limit;
  // pecks of 0.002 need 8750 more and stay within it.
  EXPECT_GT(PecksPerHole(kZ, 5, 0.0011), kMaxPecksPerHole);
  EXPECT_LE(PecksPerHole(kZ, 5, 0.002), kMaxPecksPerHole);
  // A peck too small to be a step counts as the first peck plus one feed for the rest. The normal
  // case below counts 5, 8, 8 and 1.5.
  EXPECT_EQ(PecksPerHole(kZ, 5, 0.00005), 2);
  EXPECT_EQ(PecksPerHole(kZ, 5, 8), 4);
}

// Properties of every path over random hole sets and levels.
TEST(HolePath, PropertiesOverRandomHoleSets) {
  // The fixed seed makes a failing trial repeatable. Adding or reordering a draw changes all the
  // later trials.
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(0, 1);
  for (int cycleIndex = 0; cycleIndex < 5; ++cycleIndex) {
    for (int trial = 0; trial < 1000; ++trial) {
      const int n = 1 + static_cast<int>(u(rng) * 20);
      std::vector<CircleParam> c;
      for (int k = 0; k < n; ++k) c.push_back({u(rng) * 200 - 100, u(rng) * 200 - 100});
      // The draws keep F < T <= C < R, so there is always depth to feed through and the moves from
      // and to R never have zero length. P1 may be 0, while P starts at 0.01 to keep the number of
      // pecks bounded.
      const double F = -u(rng) * 50 - 0.01, T = F + 0.01 + u(rng) * 20, C = T + u(rng) * 5;
      const double R = C + 0.001 + u(rng) * 20;
      const double span = C - F, P1 = u(rng) * span, P = 0.01 + u(rng) * (span - 0.01);
      const HoleLevels z{R, C, F};
      const bool tap = cycleIndex >= 3;
      const auto path =
          tap ? TapPath(c, z) : DrillPath(static_cast<DrillCycle>(cycleIndex), c, z, P1, P);
      SCOPED_TRACE("cycle " + std::to_string(cycleIndex) + " trial " + std::to_string(trial));
      ASSERT_GE(path.NumSegm, 1);
      const auto& first = path.Segm[0];
      EXPECT_EQ(first.xyBeg, (std::array<double, 3>{c[0].xc, c[0].yc, R}));
      const auto& last = path.Segm[path.NumSegm - 1];
      EXPECT_EQ(last.xyEnd, (std::array<double, 3>{c.back().xc, c.back().yc, R}));
      std::vector<int> reachedF(n, 0);
      for (int32_t i = 0; i < path.NumSegm; ++i) {
        const auto& s = path.Segm[i];
        if (i > 0) {
          for (int a = 0; a < 3; ++a)
            ASSERT_NEAR(s.xyBeg[a], path.Segm[i - 1].xyEnd[a], 1e-9) << "segment " << i;
        }
        // The comparison has no tolerance: the last peck has to land on F itself, not on a sum of
        // pecks that rounding may push below it.
        ASSERT_GE(std::min(s.xyBeg[2], s.xyEnd[2]), F) << "segment " << i;
        const bool sideways = s.xyBeg[0] != s.xyEnd[0] || s.xyBeg[1] != s.xyEnd[1];
        // Any sideways move must lie exactly on the clear plane, or the tool would travel through
        // material or at the wrong height.
        if (sideways) {
          ASSERT_EQ(s.xyBeg[2], C);
          ASSERT_EQ(s.xyEnd[2], C);
        }
        if (s.UpDown == 1) {
          ASSERT_FALSE(sideways);
          ASSERT_LE(std::max(s.xyBeg[2], s.xyEnd[2]), C);
          int hole = -1;
          for (int k = 0; k < n && hole < 0; ++k)
            if (c[k].xc == s.xyBeg[0] && c[k].yc == s.xyBeg[1]) hole = k;
          ASSERT_GE(hole, 0);
          // Counts only feeds that arrive at the bottom. The upward feed of a tap starts at F and
          // is left out.
          if (s.xyEnd[2] == F && s.xyBeg[2] > F) {
            // Holes at one place are told apart by their order along the path.
            int k = hole;
            while (k + 1 < n && reachedF[k] > 0 && c[k + 1].xc == c[k].xc && c[k + 1].yc == c[k].yc)
              ++k;
            ++reachedF[k];
          }
        }
      }
      // Exactly one arrival for each hole rules out both skipped holes and bottoms fed twice.
      for (int k = 0; k < n; ++k) EXPECT_EQ(reachedF[k], 1) << "hole " << k;
      // Without pecks the count is fixed: one move in, 2n in the holes, n - 1 links and one out,
      // so 3n + 1. Index 1 must therefore be a cycle with one feed and one retract. Holes at one
      // place are excluded because neighbours there lose their link.
      if ((tap || cycleIndex == 1) && R > C) {
        bool distinct = true;
        for (int a = 0; a < n; ++a)
          for (int b = a + 1; b < n; ++b)
            distinct = distinct && (c[a].xc != c[b].xc || c[a].yc != c[b].yc);
        if (distinct) {
          EXPECT_EQ(path.NumSegm, 3 * n + 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace drilling
