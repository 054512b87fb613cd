// The circular chains and their entries: the worked fixtures, the refusals, and a sweep
// that no cutting move comes nearer a wall or island than the tool radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CircleBuilders.h"
#include "MillSide.h"

namespace sidemill {
namespace {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

CircleData Circle(double R, double cx = 0, double cy = 0) {
  CircleData c;
  EXPECT_TRUE(MakeCircleData(cx, cy, cx + R, cy, c));
  return c;
}

CircleCut Cut(int16_t d = 1, double t = 0, double step = 0, bool pocketEngine = false) {
  CircleCut c;
  c.D = 10;
  c.d = d;
  c.finish = t > 0;
  c.t = t;
  c.options.spiralStep = step;
  c.options.capFinish = pocketEngine;
  c.options.shallowRamp = pocketEngine;
  return c;
}

// Nearest and farthest distance of a segment's points from (cx, cy).
void DistanceRange(const Segment& s, double cx, double cy, double& lo, double& hi) {
  const double bx = s.xyBeg[0] - cx, by = s.xyBeg[1] - cy, ex = s.xyEnd[0] - cx,
               ey = s.xyEnd[1] - cy;
  lo = std::min(std::hypot(bx, by), std::hypot(ex, ey));
  hi = std::max(std::hypot(bx, by), std::hypot(ex, ey));
  if (s.IsLine()) {
    const double dx = ex - bx, dy = ey - by, L2 = dx * dx + dy * dy;
    if (L2 > 0) {
      const double u = std::clamp(-(bx * dx + by * dy) / L2, 0.0, 1.0);
      lo = std::min(lo, std::hypot(bx + u * dx, by + u * dy));
    }
    return;
  }
  // An arc: the points of its circle in line with (cx, cy), where they lie in the sweep.
  const double ax = s.xyCent[0] - cx, ay = s.xyCent[1] - cy, da = std::hypot(ax, ay);
  auto turn = [&](double from, double to) {
    double v = std::remainder((to - from) * s.Rot, 2 * kPi);
    return v < 0 ? 0 : v;
  };
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double am = std::atan2(s.xyMid[1] - s.xyCent[1], s.xyMid[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  const double sweep = turn(a0, am) + turn(am, a1);
  auto inSweep = [&](double ang) {
    const double v = std::fmod((ang - a0) * s.Rot + 8 * kPi, 2 * kPi);
    return v <= sweep;
  };
  if (da < 1e-12) return;
  const double far = std::atan2(ay, ax), near = far + kPi;
  if (inSweep(far)) hi = std::max(hi, da + s.R);
  if (inSweep(near)) lo = std::min(lo, std::fabs(da - s.R));
}

// Every segment starts where the one before it ended.
void ExpectJoined(const Contour& c, double tol = 1e-6) {
  for (int32_t k = 1; k < c.NumSegm; ++k) {
    const auto& a = c.Segm[k - 1].xyEnd;
    const auto& b = c.Segm[k].xyBeg;
    ASSERT_LT(std::hypot(a[0] - b[0], a[1] - b[1]), tol) << "gap before segment " << k;
  }
}

double ExitRadius(const Contour& c) {
  return c.Segm[c.NumSegm - 1].R;
}

TEST(CirclePocket, WorkedFixtures) {
  struct Case {
    const char* name;
    double R, t, step;
    int16_t d;
    int segments;
    double exitR, p0x, p0y;  // p0x NAN: not checked
  };
  const Case cases[] = {
      {"R20 side", 20, 0, 0, 1, 11, 4.6721, -4.9318, -0.8230},
      {"R20 finish 1", 20, 1, 0, 1, 13, NAN, NAN, NAN},
      {"R20 conventional", 20, 0, 0, -1, 11, 4.6721, -4.9318, 0.8230},
      {"R9 small", 9, 0, 0, 1, 4, 1.8824, NAN, NAN},
      {"R12 finish 3", 12, 3, 0, 1, 7, 3.3793, NAN, NAN},
      {"R20 stepover 3", 20, 0, 1.5, 1, 20, 1.2162, -2.5, -4.3301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Contours first;
    Contour chain;
    ASSERT_TRUE(CirclePocketPasses(Cut(c.d, c.t, c.step, c.step > 0), Circle(c.R), first, chain));
    EXPECT_EQ(chain.NumSegm, c.segments);
    ExpectJoined(chain);
    if (!std::isnan(c.exitR)) {
      EXPECT_NEAR(ExitRadius(chain), c.exitR, 1e-4);
    }
    if (!std::isnan(c.p0x)) {
      EXPECT_NEAR(chain.Segm[1].xyBeg[0], c.p0x, 1e-4);
      EXPECT_NEAR(chain.Segm[1].xyBeg[1], c.p0y, 1e-4);
    }
    for (int32_t k = 0; k < chain.NumSegm; ++k)
      if (chain.Segm[k].IsArc()) {
        EXPECT_EQ(chain.Segm[k].Rot, c.d);
      }
    ASSERT_EQ(first.NumCont, 1);
    EXPECT_EQ(first.Cont[0].Segm[0].SegType, "Circle");
    EXPECT_NEAR(first.Cont[0].Segm[0].R, c.R - 5, 1e-12);
    EXPECT_EQ(first.Cont[0].ConType, "External");
  }
}

TEST(CirclePocket, LeadInAndSmallPocketShapes) {
  Contours first;
  Contour chain;
  ASSERT_TRUE(CirclePocketPasses(Cut(1, 1), Circle(20), first, chain));
  // N 3 quarter arcs and a closing arc, then the roughing circle and the lead-in.
  EXPECT_NEAR(chain.Segm[9].R, 1.5428, 1e-4);

  ASSERT_TRUE(CirclePocketPasses(Cut(), Circle(9), first, chain));
  EXPECT_EQ(chain.Segm[0].SegType, "Line");
  EXPECT_NEAR(chain.Segm[0].xyEnd[0], 4, 1e-12);
  EXPECT_NEAR(chain.Segm[1].R, 4, 1e-12);
  EXPECT_NEAR(chain.Segm[2].R, 4, 1e-12);

  // A finish allowance that would run the spiral backwards takes the small-pocket road.
  ASSERT_TRUE(CirclePocketPasses(Cut(1, 3), Circle(12), first, chain));
  const double xs[] = {4, 4, 4, 7, 7, 7};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(std::hypot(chain.Segm[k].xyEnd[0], chain.Segm[k].xyEnd[1]), xs[k], 1e-9);
  EXPECT_EQ(chain.Segm[3].SegType, "Line");
}

TEST(CirclePocket, ToolAsWideAsTheCircleAndTooWide) {
  Contours first;
  Contour chain;
  ASSERT_TRUE(CirclePocketPasses(Cut(), Circle(5), first, chain));
  ASSERT_EQ(chain.NumSegm, 1);
  EXPECT_EQ(chain.Segm[0].SegType, "Line");
  EXPECT_EQ(chain.Segm[0].xyBeg, chain.Segm[0].xyEnd);
  EXPECT_FALSE(CirclePocketPasses(Cut(), Circle(4.9), first, chain));
  EXPECT_EQ(chain.NumSegm, 0);
}

// The pocket engine counts the spiral's quarter turns in 16 bits: a stepover so fine that
// the spiral would need more is refused (the general passes take over), not built turn by
// turn for ever.
TEST(CirclePocket, PocketEngineRefusesMoreQuarterTurnsThanItCounts) {
  Contours first;
  Contour chain;
  // N = 2 (a - rt) / q: R 100, D 10, a 95, q 90 / 16383.5 gives 32767 quarter turns.
  CircleCut cut = Cut(1, 0, 90 / 16383.5, true);
  cut.options.maxQuarterTurns = 32767;
  EXPECT_TRUE(CirclePocketPasses(cut, Circle(100), first, chain));
  cut.options.spiralStep = 90 / 16384.5;
  EXPECT_FALSE(CirclePocketPasses(cut, Circle(100), first, chain));
  EXPECT_EQ(chain.NumSegm, 0);
  cut.options.spiralStep = 5e-7;  // would be 3.6e8 arcs
  EXPECT_FALSE(CirclePocketPasses(cut, Circle(100), first, chain));
  EXPECT_FALSE(RingPocketPasses(cut, Circle(100), Circle(20), first, chain));
  EXPECT_EQ(chain.NumSegm, 0);
}

TEST(RingPocket, WorkedFixtures) {
  struct Case {
    const char* name;
    double R1, R2, t, step;
    int segments;
    double exitR;
  };
  const Case cases[] = {
      {"50/20", 50, 20, 0, 0, 14, 4.7238},
      {"50/20 finish 1", 50, 20, 1, 0, 20, NAN},
      {"50/20 stepover 4", 50, 20, 0, 2, 25, 1.875},
      {"31/20 narrow", 31, 20, 0, 0, 6, 1.0209},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Contours first;
    Contour chain;
    ASSERT_TRUE(RingPocketPasses(Cut(1, c.t, c.step), Circle(c.R1), Circle(c.R2), first, chain));
    EXPECT_EQ(chain.NumSegm, c.segments);
    ExpectJoined(chain);
    if (!std::isnan(c.exitR)) {
      EXPECT_NEAR(ExitRadius(chain), c.exitR, 1e-4);
    }
    ASSERT_EQ(first.NumCont, 2);
    EXPECT_EQ(first.Cont[0].ConType, "External");
    EXPECT_EQ(first.Cont[1].ConType, "Internal");
  }
  Contours first;
  Contour chain;
  ASSERT_TRUE(RingPocketPasses(Cut(), Circle(50), Circle(20), first, chain));
  EXPECT_NEAR(chain.Segm[0].xyBeg[0], -16.932, 1e-3);
  EXPECT_NEAR(chain.Segm[0].xyBeg[1], -18.393, 1e-3);
  ASSERT_TRUE(RingPocketPasses(Cut(1, 1), Circle(50), Circle(20), first, chain));
  EXPECT_NEAR(chain.Segm[chain.NumSegm - 4].R, 2.0731, 1e-4);  // the lead-in
  // The narrow ring's exit ends on the island's tool-centre circle.
  ASSERT_TRUE(RingPocketPasses(Cut(), Circle(31), Circle(20), first, chain));
  const auto& e = chain.Segm[chain.NumSegm - 1].xyEnd;
  EXPECT_NEAR(std::hypot(e[0], e[1]), 25, 1e-9);
}

TEST(RingPocket, IslandFirstOrTooNarrowIsRefused) {
  Contours first;
  Contour chain;
  EXPECT_FALSE(RingPocketPasses(Cut(), Circle(20), Circle(50), first, chain));
  EXPECT_EQ(chain.NumSegm, 0);
  EXPECT_FALSE(RingPocketPasses(Cut(), Circle(30 + 1e-7), Circle(20), first, chain));
  EXPECT_TRUE(RingPocketPasses(Cut(), Circle(30 + 1e-5), Circle(20), first, chain));
}

TEST(CircleBoss, WorkedFixtures) {
  Contours first;
  Contour chain;
  ASSERT_TRUE(OneCircleBossPasses(Cut(), 2, Circle(10), first, chain));
  EXPECT_EQ(chain.NumSegm, 23);
  ExpectJoined(chain);
  EXPECT_NEAR(chain.Segm[0].xyBeg[0], 15.5, 1e-9);
  EXPECT_NEAR(chain.Segm[0].xyBeg[1], 5.5, 1e-9);
  EXPECT_NEAR(chain.Segm[22].xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(chain.Segm[22].xyEnd[1], 0, 1e-9);
  ASSERT_TRUE(OneCircleBossPasses(Cut(), 3, Circle(10), first, chain));
  EXPECT_EQ(chain.NumSegm, 17);

  ASSERT_TRUE(TwoCircleBossPasses(Cut(), 4, Circle(30), Circle(10), first, chain));
  EXPECT_EQ(chain.NumSegm, 21);
  ExpectJoined(chain);
  EXPECT_NEAR(ExitRadius(chain), 2.5, 1e-12);
  EXPECT_EQ(chain.Segm[20].Rot, 1);
  ASSERT_EQ(first.NumCont, 2);
  EXPECT_NEAR(first.Cont[1].Segm[0].R, 15, 1e-12);
  ASSERT_TRUE(TwoCircleBossPasses(Cut(1, 1), 4, Circle(30), Circle(10), first, chain));
  EXPECT_EQ(chain.NumSegm, 23);
  ExpectJoined(chain);

  EXPECT_FALSE(TwoCircleBossPasses(Cut(), 4, Circle(14), Circle(10), first, chain));
  EXPECT_FALSE(TwoCircleBossPasses(Cut(), 4, Circle(10), Circle(30), first, chain));
}

// The full circle on the first circle sweeps only the ring the contact circle sweeps too
// when the ring is no wider than the tool: it is left out and the lead arc joins the
// spiral. A first circle on the roughing circle of a finish allowance goes as well.
TEST(CircleBoss, AFirstCircleTheCirclesRoundTheBossCoverIsLeftOut) {
  Contours first;
  Contour chain;
  auto halves = [&](double R) {
    int n = 0;
    for (const Segment& s : chain.Segm)
      if (s.IsArc() && std::fabs(s.R - R) < 1e-9 && std::hypot(s.xyCent[0], s.xyCent[1]) < 1e-9)
        ++n;
    return n;
  };
  ASSERT_TRUE(TwoCircleBossPasses(Cut(), 4, Circle(18), Circle(10), first, chain));
  ExpectJoined(chain);
  EXPECT_EQ(halves(18), 0);
  EXPECT_EQ(halves(15), 2);
  EXPECT_GT(std::hypot(chain.Segm[0].xyBeg[0], chain.Segm[0].xyBeg[1]), 18);
  ASSERT_TRUE(TwoCircleBossPasses(Cut(), 4, Circle(21), Circle(10), first, chain));
  EXPECT_EQ(halves(21), 2);
  ASSERT_TRUE(TwoCircleBossPasses(Cut(1, 1), 4, Circle(16), Circle(10), first, chain));
  ExpectJoined(chain);
  EXPECT_EQ(halves(16), 2);
  EXPECT_EQ(halves(15), 2);
}

// Every cutting and feed move of a chain and its entries keeps the tool radius off the
// walls and islands.
TEST(CircleChains, NoMoveComesNearerAWallThanTheToolRadius) {
  const double rt = 5;
  int checked = 0;
  auto check = [&](const Contour& chain, const CircleCut& cut, const CircleRegion& region,
                   double inner, double outer, const std::string& what) {
    CircleLevels z{0, -5, 2, 10, 2, true};
    Contour path;
    ASSERT_TRUE(MakeCircleEntry(cut, z, region, chain, path)) << what;
    for (const Contour* c : {&chain, static_cast<const Contour*>(&path)})
      for (int32_t k = 0; k < c->NumSegm; ++k) {
        const Segment& s = c->Segm[k];
        if (c == &path && s.UpDown == 0) continue;
        double lo, hi;
        DistanceRange(s, 0, 0, lo, hi);
        ASSERT_GE(lo, inner - 1e-6) << what << " segment " << k;
        ASSERT_LE(hi, outer + 1e-6) << what << " segment " << k;
        ++checked;
      }
  };
  const double steps[] = {0, 0.25, 1.3, 3.7, 5};  // spiral step q; 0 the side rule
  for (int16_t d : {1, -1})
    for (double t : {0.0, 1.0, 4.0, 10.0})
      for (double q : steps) {
        const CircleCut cut = Cut(d, t, q, q > 0);
        for (double R : {5.0, 5.5, 9.0, 10.0, 10.2, 12.0, 20.0, 37.3, 120.0, 500.0}) {
          Contours first;
          Contour chain;
          CircleRegion region;
          if (!CirclePocketPasses(cut, Circle(R), first, chain, &region)) continue;
          check(chain, cut, region, 0, R - rt,
                "pocket R " + std::to_string(R) + " q " + std::to_string(q));
        }
        for (double R2 : {0.5, 20.0, 100.0})
          for (double w : {10 + 1e-5, 10.5, 11.0, 17.0, 40.0, 150.0, 400.0}) {
            const double R1 = R2 + w + 2 * t;
            Contours first;
            Contour chain;
            CircleRegion region;
            ASSERT_TRUE(RingPocketPasses(cut, Circle(R1), Circle(R2), first, chain, &region));
            check(chain, cut, region, R2 + rt, R1 - rt,
                  "ring " + std::to_string(R1) + "/" + std::to_string(R2));
          }
        for (double s : {0.5, 2.5, 7.0, 10.0})
          for (double RB : {3.0, 10.0})
            for (double extra : {0.0, 0.3, 12.0, 57.0, 300.0 - RB}) {
              const double RA = rt + RB + t + extra;
              Contours first;
              Contour chain;
              ASSERT_TRUE(TwoCircleBossPasses(cut, s, Circle(RA), Circle(RB), first, chain));
              check(chain, cut, {}, RB + rt, 1e300,
                    "boss " + std::to_string(RA) + "/" + std::to_string(RB));
            }
      }
  EXPECT_GT(checked, 0);
}

// Distance from (x, y) to a line or arc segment of a chain.
double DistanceToSegment(const Segment& s, double x, double y) {
  const double bx = s.xyBeg[0], by = s.xyBeg[1], ex = s.xyEnd[0], ey = s.xyEnd[1];
  const double ends = std::min(std::hypot(x - bx, y - by), std::hypot(x - ex, y - ey));
  if (s.IsLine()) {
    const double dx = ex - bx, dy = ey - by, L2 = dx * dx + dy * dy;
    if (L2 <= 0) return ends;
    const double u = std::clamp(((x - bx) * dx + (y - by) * dy) / L2, 0.0, 1.0);
    return std::hypot(x - bx - u * dx, y - by - u * dy);
  }
  const double cx = s.xyCent[0], cy = s.xyCent[1];
  auto turn = [&](double from, double to) {
    return std::fmod((to - from) * s.Rot + 8 * kPi, 2 * kPi);
  };
  const double a0 = std::atan2(by - cy, bx - cx), am = std::atan2(s.xyMid[1] - cy, s.xyMid[0] - cx),
               a1 = std::atan2(ey - cy, ex - cx);
  const double sweep = turn(a0, am) + turn(am, a1);
  const double rho = std::hypot(x - cx, y - cy);
  if (rho > 0 && turn(a0, std::atan2(y - cy, x - cx)) <= sweep) return std::fabs(rho - s.R);
  return ends;
}

// The largest distance from a point of the annulus between rIn and rOut about the origin
// to the nearest point of the chain: the whole annulus is swept when it is at most the
// tool radius.
double FarthestUnsweptDistance(const Contour& chain, double rIn, double rOut) {
  double worst = 0;
  for (double r = rIn; r <= rOut + 1e-9; r += std::max((rOut - rIn) / 20, 0.05))
    for (int k = 0; k < 72; ++k) {
      const double x = r * std::cos(k * kPi / 36), y = r * std::sin(k * kPi / 36);
      double best = 1e300;
      for (int32_t j = 0; j < chain.NumSegm; ++j)
        best = std::min(best, DistanceToSegment(chain.Segm[j], x, y));
      worst = std::max(worst, best);
    }
  return worst;
}

// Every chain sweeps the whole region it is meant to clear: the pocket's disc, the ring,
// the disc of a lone boss circle widened by the tool, the annulus round a boss.
TEST(CircleChains, TheWholeRegionIsSwept) {
  const double rt = 5, tol = 0.02;
  for (int16_t d : {1, -1})
    for (double t : {0.0, 4.0, 10.0})
      for (double q : {0.0, 5.0}) {
        const CircleCut cut = Cut(d, t, q, q > 0);
        const std::string what =
            " d " + std::to_string(d) + " t " + std::to_string(t) + " q " + std::to_string(q);
        for (double R : {5.0, 5.5, 9.0, 10.0, 10.2, 12.0, 14.0, 20.0, 37.3}) {
          Contours first;
          Contour chain;
          if (!CirclePocketPasses(cut, Circle(R), first, chain)) continue;
          EXPECT_LE(FarthestUnsweptDistance(chain, 0, R - tol), rt + tol)
              << "pocket R " << R << what;
        }
        for (double R2 : {0.5, 20.0})
          for (double w : {10.5, 11.0, 17.0, 40.0}) {
            const double R1 = R2 + w + 2 * t;
            Contours first;
            Contour chain;
            ASSERT_TRUE(RingPocketPasses(cut, Circle(R1), Circle(R2), first, chain));
            EXPECT_LE(FarthestUnsweptDistance(chain, R2 + tol, R1 - tol), rt + tol)
                << "ring " << R1 << "/" << R2 << what;
          }
        for (double s : {2.5, 10.0}) {
          for (double R : {0.5, 4.0, 10.0, 23.0}) {
            Contours first;
            Contour chain;
            ASSERT_TRUE(OneCircleBossPasses(cut, s, Circle(R), first, chain));
            EXPECT_LE(FarthestUnsweptDistance(chain, 0, R + rt - tol), rt + tol)
                << "lone boss " << R << " s " << s << what;
          }
          for (double RB : {3.0, 10.0})
            for (double extra : {0.0, 0.3, 7.0, 12.0, 31.0}) {
              const double RA = rt + RB + t + extra;
              Contours first;
              Contour chain;
              ASSERT_TRUE(TwoCircleBossPasses(cut, s, Circle(RA), Circle(RB), first, chain));
              // The first circle is the stock's edge: the full circle on it, which sweeps a
              // tool radius beyond, is cut only where the circles round the boss leave
              // some of the ring to it.
              const double reach = extra <= rt ? RA : RA + rt;
              EXPECT_LE(FarthestUnsweptDistance(chain, RB + tol, reach - tol), rt + tol)
                  << "boss " << RA << "/" << RB << " s " << s << what;
            }
        }
      }
}

TEST(CircleEntry, LevelsPlungeAndRamp) {
  Contours first;
  Contour chain;
  CircleRegion region;
  ASSERT_TRUE(CirclePocketPasses(Cut(), Circle(20), first, chain, &region));
  CircleLevels z{0, -5, 2, 10, 2, false};
  Contour path;
  std::vector<double> levels;
  ASSERT_TRUE(MakeCircleEntry(Cut(), z, region, chain, path, &levels));
  EXPECT_EQ(levels, (std::vector<double>{-2, -4, -5}));
  EXPECT_EQ(path.NumSegm, 47);
  ExpectJoined(path);
  for (int32_t k = 1; k < path.NumSegm; ++k)
    EXPECT_NEAR(path.Segm[k - 1].xyEnd[2], path.Segm[k].xyBeg[2], 1e-12) << k;

  // The pocket engine's ramp: legs of length D, 0.5 lower each at the first level.
  CircleCut pocket = Cut(1, 0, 0, true);
  pocket.options.spiralStep = 0;
  z.zigZag = true;
  ASSERT_TRUE(MakeCircleEntry(pocket, z, region, chain, path));
  EXPECT_EQ(path.NumSegm, 70);
  ExpectJoined(path);
  for (int k = 1; k <= 8; ++k) {
    const Segment& s = path.Segm[k];
    EXPECT_NEAR(std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 10, 1e-9);
    EXPECT_NEAR(s.xyBeg[2] - s.xyEnd[2], 0.5, 1e-9);
  }
  EXPECT_NEAR(path.Segm[8].xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(path.Segm[8].xyEnd[1], 0, 1e-9);
  EXPECT_NEAR(path.Segm[8].xyEnd[2], -2, 1e-9);

  // No descents or climbs when the rapid and clear planes agree.
  z.zigZag = false;
  z.zClear = z.zRapid = 10;
  ASSERT_TRUE(MakeCircleEntry(Cut(), z, region, chain, path));
  EXPECT_EQ(path.NumSegm, 47 - 6);
  // Only the climbs out of the cut rise, at rapid, and they end at the planes.
  for (int32_t k = 0; k < path.NumSegm; ++k)
    if (path.Segm[k].UpDown == 0 && path.Segm[k].xyBeg[2] >= 10) {
      EXPECT_EQ(path.Segm[k].xyBeg[2], path.Segm[k].xyEnd[2]) << k;
    } else if (path.Segm[k].UpDown == 0) {
      EXPECT_EQ(path.Segm[k].xyEnd[2], 10) << k;
    }

  // A ramp leg that would leave the small pocket: a plunge instead.
  ASSERT_TRUE(CirclePocketPasses(Cut(), Circle(9), first, chain, &region));
  z = {0, -5, 5, 10, 2, true};
  ASSERT_TRUE(MakeCircleEntry(pocket, z, region, chain, path));
  EXPECT_EQ(path.NumSegm, 1 + 1 + 4 + 2);

  EXPECT_FALSE(MakeCircleEntry(Cut(), z, region, Contour(), path));
}

TEST(CircleEntry, DepthLevelsEndExactlyAtTheBottom) {
  std::vector<double> levels;
  ASSERT_TRUE(CircleDepthLevels({0, -6, 2, 10, 2, false}, levels));
  EXPECT_EQ(levels, (std::vector<double>{-2, -4, -6}));
  ASSERT_TRUE(CircleDepthLevels({0, -5, 0, 10, 2, false}, levels));
  EXPECT_EQ(levels, (std::vector<double>{-5}));
  ASSERT_TRUE(CircleDepthLevels({0, -50000, 1, 10, 2, false}, levels));
  EXPECT_EQ(levels.size(), 50000u);  // beyond a 16-bit count
  EXPECT_FALSE(CircleDepthLevels({0, NAN, 1, 10, 2, false}, levels));
}

TEST(CircleData, UnreadableCirclesAreRefused) {
  CircleData c;
  EXPECT_FALSE(MakeCircleData(0, 0, 0, 0, c));
  EXPECT_FALSE(MakeCircleData(NAN, 0, 1, 0, c));
  EXPECT_FALSE(MakeCircleData(0, 0, INFINITY, 0, c));
  EXPECT_TRUE(MakeCircleData(1, 1, 1, 3, c));
  EXPECT_DOUBLE_EQ(c.R, 2);
}

}  // namespace
}  // namespace sidemill
