// The reader mends polyline defects below the drawing's accuracy and records them; what
// lies above it (a figure eight, a gap of ten accuracies) reaches the engines as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ContourGeometry.h"
#include "ContourHealing.h"
#include "ContourSelfIntersects.h"
#include "DrawingDefects.h"
#include "InitFixtures.h"
#include "SelfIntersections.h"

namespace geometry {
namespace {

using testing::Defect;
using testing::DrawnPolyline;
using O = InitializeOptions;

constexpr double kAccuracy = 0.001;

host::GraphicPtr Draw(host::Drawing& d, const DrawnPolyline& p) {
  std::vector<testing::V> v;
  for (const auto& q : p) v.push_back({q.x, q.y, q.arc});
  return testing::AddPolyline(d, v);
}

bool Closed(const Contour& c) {
  return std::hypot(c.Segm.front().xyBeg[0] - c.Segm.back().xyEnd[0],
                    c.Segm.front().xyBeg[1] - c.Segm.back().xyEnd[1]) == 0;
}

// How far the vertices of `c` lie from the nearest vertex of `clean`, at most.
double FarthestVertex(const Contour& c, const Contour& clean) {
  double worst = 0;
  for (const Segment& s : c.Segm) {
    double best = 1e300;
    for (const Segment& t : clean.Segm)
      best = std::min(best, std::hypot(s.xyBeg[0] - t.xyBeg[0], s.xyBeg[1] - t.xyBeg[1]));
    worst = std::max(worst, best);
  }
  return worst;
}

class Healing : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
};

// Every defect at random vertices and sizes from 1e-9 to half the accuracy: each reader
// gets a closed outline that neither crosses nor touches itself, with the clean outline's
// pieces and vertices within the accuracy of its own, and a record of what was mended.
TEST_F(Healing, DefectsBelowTheAccuracyGiveTheCleanOutline) {
  const DrawnPolyline clean = testing::Oval(266, 10, 20, 40, 0.6);
  std::mt19937 rng(116);
  std::uniform_int_distribution<size_t> at(2, clean.size() - 3);
  std::uniform_real_distribution<double> exponent(-9, std::log10(kAccuracy / 2));
  for (const auto& [name, options] : {std::pair{"SideMill", O::ForSideMill()},
                                      std::pair{"ChainMill", O::ForChainMill()},
                                      std::pair{"PocketMill", O::ForPocketMill()},
                                      std::pair{"ContourOffsetCmd", O::ForContourOffsetCmd()}}) {
    const Contour reference = testing::Read(*Draw(*d, clean), options).cont;
    ASSERT_TRUE(reference.Heals.empty()) << name;
    for (Defect defect : testing::kAllDefects)
      for (int round = 0; round < 6; ++round) {
        const size_t k = at(rng);
        const double size = std::pow(10.0, exponent(rng));
        const std::string label = std::string(name) + " " + testing::DefectName(defect) + " of " +
                                  std::to_string(size) + " at vertex " + std::to_string(k);
        auto r = testing::Read(*Draw(*d, testing::WithDefect(clean, defect, k, size)), options);
        Contour c = r.cont;
        EXPECT_TRUE(c.Closed) << label;
        EXPECT_TRUE(Closed(c)) << label;
        EXPECT_EQ(r.drawn, 1) << label;
        EXPECT_EQ(c.NumSegm, reference.NumSegm) << label;
        EXPECT_LT(FarthestVertex(c, reference), kAccuracy) << label;
        EXPECT_FALSE(FindSelfIntersections(c)) << label;
        EXPECT_FALSE(ContourSelfIntersects(c)) << label;
        EXPECT_FALSE(c.Heals.empty()) << label;
        EXPECT_FALSE(DescribeHeals(c.Heals).empty()) << label;
      }
  }
}

// The reported outline: 266 vertices, one 1.5e-4 behind its predecessor on the same edge.
TEST_F(Healing, TheReportedBackStepIsTakenOutAndNamed) {
  const DrawnPolyline clean = testing::Oval(266, 0, 0, 50);
  auto r = testing::Read(*Draw(*d, testing::WithDefect(clean, Defect::BackStep, 100, 1.5e-4)),
                         O::ForChainMill());
  EXPECT_EQ(r.cont.NumSegm, 265);
  ASSERT_EQ(r.cont.Heals.size(), 1u);
  EXPECT_EQ(r.cont.Heals[0].kind, ContourHeal::Kind::ShortPiece);
  EXPECT_NEAR(r.cont.Heals[0].size, 1.5e-4, 1e-12);
  EXPECT_NEAR(r.cont.Heals[0].x, clean[100].x, 1e-9);
  EXPECT_EQ(DescribeHeals(r.cont.Heals).rfind("healed below the drawing's accuracy: a piece of 0.00015 at (", 0),
            0u)
      << DescribeHeals(r.cont.Heals);
}

// Arcs stay arcs: a rounded plate with a back-step on a straight side and a spike keeps
// its four corner arcs, exactly as drawn.
TEST_F(Healing, ArcsStayArcs) {
  auto sound = host::testing::AddRoundedRectangle(d->Graphics(), 0, 0, 60, 40, 5);
  DrawnPolyline p;
  const auto& v = sound->Vertices();
  for (int32_t i = 0; i < v.Count(); ++i)
    p.push_back({v.Point(i).x, v.Point(i).y, (v.Flags(i) & host::VertexArcControl) != 0});
  // A vertex half-way along the first straight side, which runs from vertex 0 to 1.
  ASSERT_FALSE(p[0].arc || p[1].arc);
  p.insert(p.begin() + 1, {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2});
  const size_t straight = 1;
  ASSERT_TRUE(testing::StraightVertex(p, straight));
  const Contour reference = testing::Read(*Draw(*d, p), O::ForSideMill()).cont;
  DrawnPolyline bad = testing::WithDefect(p, Defect::BackStep, straight, 2e-4);
  Contour c = testing::Read(*Draw(*d, bad), O::ForSideMill()).cont;
  ASSERT_EQ(c.NumSegm, reference.NumSegm);
  int arcs = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    if (c.Segm[i].IsArc()) {
      ++arcs;
      EXPECT_EQ(c.Segm[i], reference.Segm[i]) << i;
    }
  EXPECT_EQ(arcs, 4);
}

// What lies above the accuracy is not touched: a figure eight still crosses itself, a
// closing gap of ten accuracies leaves the outline open, and in an inch drawing the
// accuracy is 0.001 mm in inch.
TEST_F(Healing, WhatLiesAboveTheAccuracyStaysAsDrawn) {
  auto eight = testing::AddPolyline(*d, {{0, 0}, {20, 20}, {20, 0}, {0, 20}, {0, 0}});
  Contour c8 = testing::Read(*eight, O::ForSideMill()).cont;
  EXPECT_TRUE(FindSelfIntersections(c8));
  EXPECT_TRUE(c8.Heals.empty());

  const DrawnPolyline clean = testing::Oval(64, 0, 0, 30);
  Contour gap = testing::Read(*Draw(*d, testing::WithDefect(clean, Defect::ClosingGap, 0, 10 * kAccuracy)),
                              O::ForSideMill())
                    .cont;
  EXPECT_FALSE(gap.Closed);
  EXPECT_TRUE(gap.Heals.empty());

  auto inch = host::Drawing::Create();
  inch->Properties().Set("$LUNITSYS", int16_t{1});
  const double inchAccuracy = kAccuracy / 25.4;
  for (const auto& [size, healed] : {std::pair{0.8 * inchAccuracy, true}, std::pair{1.5 * inchAccuracy, false}}) {
    Contour c = testing::Read(*Draw(*inch, testing::WithDefect(clean, Defect::NearlyDoubled, 20, size)),
                              O::ForSideMill())
                    .cont;
    EXPECT_EQ(!c.Heals.empty(), healed) << size;
    EXPECT_EQ(c.NumSegm, healed ? 63 : 64) << size;
    EXPECT_EQ(c.Closed, true) << size;
  }
}

// The steps on segments: two lines folding back by a long collinear overlap merge into one
// line, and a chain no longer than a few accuracies is left alone.
TEST(HealBelowAccuracy, MergesLongCollinearOverlapsAndLeavesTinyChains) {
  std::vector<Segment> folded = {LineSegment(0, 0, 10, 0), LineSegment(10, 0, 7, 1e-5),
                                 LineSegment(7, 1e-5, 20, 0), LineSegment(20, 0, 10, 10),
                                 LineSegment(10, 10, 0, 0)};
  const auto heals = HealBelowAccuracy(folded, kAccuracy);
  ASSERT_EQ(folded.size(), 4u);
  EXPECT_EQ(folded[0].xyEnd[0], 7);
  EXPECT_NEAR(folded[0].L, 7, 1e-9);
  EXPECT_EQ(folded[1].xyEnd[0], 20);
  ASSERT_FALSE(heals.empty());
  EXPECT_EQ(heals[0].kind, ContourHeal::Kind::Overlap);
  EXPECT_NEAR(heals[0].size, 3, 1e-6);

  std::vector<Segment> tiny = {LineSegment(0, 0, 1e-3, 0), LineSegment(1e-3, 0, 1e-3, 1e-3),
                               LineSegment(1e-3, 1e-3, 0, 0)};
  const std::vector<Segment> before = tiny;
  EXPECT_TRUE(HealBelowAccuracy(tiny, kAccuracy).empty());
  EXPECT_EQ(tiny, before);
}

}  // namespace
}  // namespace geometry
