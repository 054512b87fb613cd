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

// A corner arc split in two where one piece is only 0.0005 long, as a drawing program
// that breaks arcs at a grid line leaves it: the short piece goes, the long one stays the
// same arc (centre and radius), and the outline stays closed and sound.
TEST_F(Healing, ASplitArcLosesItsPieceBelowTheAccuracy) {
  const double r = 5, cx = 55, cy = 5;  // the first corner of the plate below
  auto sound = host::testing::AddRoundedRectangle(d->Graphics(), 0, 0, 60, 40, r);
  const Contour reference = testing::Read(*sound, O::ForSideMill()).cont;
  host::testing::PolylineBuilder b(d->Graphics());
  const double cut = -0.0005 / r;  // 0.0005 along the arc before its end, at angle 0
  b.MoveTo(5, 0).LineTo(55, 0).ArcTo(cx + r * std::cos(cut), cy + r * std::sin(cut), cx, cy, true);
  b.ArcTo(60, 5, cx, cy, true).LineTo(60, 35).ArcTo(55, 40, 55, 35, true).LineTo(5, 40);
  b.ArcTo(0, 35, 5, 35, true).LineTo(0, 5).ArcTo(5, 0, 5, 5, true).Close();
  Contour c = testing::Read(*b.Graphic(), O::ForSideMill()).cont;
  ASSERT_EQ(c.NumSegm, reference.NumSegm);
  ASSERT_EQ(c.Heals.size(), 1u);
  EXPECT_EQ(c.Heals[0].kind, ContourHeal::Kind::ShortPiece);
  int arcs = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    const Segment& next = c.Segm[(i + 1) % c.NumSegm];
    EXPECT_EQ(s.xyEnd[0], next.xyBeg[0]) << i;
    EXPECT_EQ(s.xyEnd[1], next.xyBeg[1]) << i;
    if (!s.IsArc()) continue;
    ++arcs;
    EXPECT_NEAR(s.xyCent[0], reference.Segm[i].xyCent[0], 1e-9) << i;
    EXPECT_NEAR(s.xyCent[1], reference.Segm[i].xyCent[1], 1e-9) << i;
    EXPECT_NEAR(s.R, r, 1e-9) << i;
  }
  EXPECT_EQ(arcs, 4);
  EXPECT_FALSE(FindSelfIntersections(c));
}

// The plate's first corner arc, about (55, 5) from (55, 0) to (60, 5), drawn in pieces split
// at the angles given (one piece's centre moved by `shift`, below the accuracy), the rest of
// the plate as drawn whole: the reader gives the plate's own outline, the corner one arc
// again with the drawn arc's centre, radius and ends, and records the split once.
TEST_F(Healing, AnArcSplitIntoPiecesBecomesTheOneArc) {
  const double r = 5, cx = 55, cy = 5, kHalfTurn = 3.14159265358979 / 2;
  auto sound = host::testing::AddRoundedRectangle(d->Graphics(), 0, 0, 60, 40, r);
  const Contour reference = testing::Read(*sound, O::ForSideMill()).cont;
  ASSERT_TRUE(reference.Heals.empty());
  const struct {
    std::vector<double> splits;  // in degrees from the arc's start
    double shift;                // of the last piece's centre
    double within;               // of the drawn arc
  } cases[] = {
      {{45}, 0, 1e-9}, {{30, 60}, 0, 1e-9}, {{1, 10, 89}, 0, 1e-9}, {{50}, 4e-4, kAccuracy}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.splits) + " shift " + std::to_string(k.shift));
    host::testing::PolylineBuilder b(d->Graphics());
    b.MoveTo(5, 0).LineTo(55, 0);
    for (double deg : k.splits) {
      const double a = -kHalfTurn + deg / 90 * kHalfTurn;
      b.ArcTo(cx + r * std::cos(a), cy + r * std::sin(a), cx, cy, true);
    }
    b.ArcTo(60, 5 + k.shift, cx, cy + k.shift, true).LineTo(60, 35).ArcTo(55, 40, 55, 35, true);
    b.LineTo(5, 40).ArcTo(0, 35, 5, 35, true).LineTo(0, 5).ArcTo(5, 0, 5, 5, true).Close();
    Contour c = testing::Read(*b.Graphic(), O::ForSideMill()).cont;
    ASSERT_EQ(c.NumSegm, reference.NumSegm);
    ASSERT_EQ(c.Heals.size(), 1u);
    EXPECT_EQ(c.Heals[0].kind, ContourHeal::Kind::SplitArc);
    EXPECT_EQ(c.Heals[0].pieces, static_cast<int32_t>(k.splits.size() + 1));
    EXPECT_EQ(DescribeHeals(c.Heals),
              "healed below the drawing's accuracy: an arc of radius 5 in " +
                  std::to_string(k.splits.size() + 1) + " pieces from (55, 0)");
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const Segment& s = c.Segm[i];
      const Segment& want = reference.Segm[i];
      ASSERT_EQ(s.SegType, want.SegType) << i;
      EXPECT_EQ(s.Rot, want.Rot) << i;
      for (int axis = 0; axis < 2; ++axis) {
        EXPECT_NEAR(s.xyBeg[axis], want.xyBeg[axis], k.within) << i;
        EXPECT_NEAR(s.xyEnd[axis], want.xyEnd[axis], k.within) << i;
        if (s.IsArc()) {
          EXPECT_NEAR(s.xyCent[axis], want.xyCent[axis], k.within) << i;
          EXPECT_NEAR(s.xyMid[axis], want.xyMid[axis], k.within) << i;
        }
      }
      if (s.IsArc()) {
        EXPECT_NEAR(s.R, want.R, k.within) << i;
      }
      const Segment& next = c.Segm[(i + 1) % c.NumSegm];
      EXPECT_EQ(s.xyEnd[0], next.xyBeg[0]) << i;
      EXPECT_EQ(s.xyEnd[1], next.xyBeg[1]) << i;
    }
    EXPECT_FALSE(FindSelfIntersections(c));
  }
}

// Arcs that only look alike stay as drawn: a circle drawn as two half circles (one arc of it
// would be a whole turn), a corner split where the chain starts (the chain keeps its
// start), and pieces whose radii differ by more than the accuracy.
TEST_F(Healing, ArcsOfOtherCirclesOrAWholeTurnStayInPieces) {
  const double r = 5;
  struct Drawn {
    const char* name;
    host::GraphicPtr g;
    int32_t arcs;
  };
  std::vector<Drawn> drawn;
  {
    host::testing::PolylineBuilder b(d->Graphics());
    b.MoveTo(10, 0).ArcTo(-10, 0, 0, 0, true).ArcTo(10, 0, 0, 0, true).Close();
    drawn.push_back({"two half circles", b.Graphic(), 2});
  }
  {
    const double a = -3.14159265358979 / 4;
    host::testing::PolylineBuilder b(d->Graphics());
    b.MoveTo(55 + r * std::cos(a), 5 + r * std::sin(a)).ArcTo(60, 5, 55, 5, true).LineTo(60, 40);
    b.LineTo(0, 40).LineTo(0, 0).LineTo(55, 0).ArcTo(55 + r * std::cos(a), 5 + r * std::sin(a), 55,
                                                     5, true);
    b.Close();
    drawn.push_back({"split at the start", b.Graphic(), 2});
  }
  {
    host::testing::PolylineBuilder b(d->Graphics());
    b.MoveTo(5, 0).LineTo(55, 0).ArcTo(55 + r * std::sqrt(0.5), 5 - r * std::sqrt(0.5), 55, 5,
                                       true);
    // About a centre 0.01 lower, of the radius that meets the first piece where it ends.
    const double r2 = std::hypot(r * std::sqrt(0.5), -r * std::sqrt(0.5) + 0.01);
    b.ArcTo(55 + r2, 4.99, 55, 4.99, true)
        .LineTo(60, 40)
        .LineTo(0, 40)
        .LineTo(0, 0)
        .LineTo(5, 0)
        .Close();
    drawn.push_back({"two radii", b.Graphic(), 2});
  }
  for (const Drawn& k : drawn) {
    SCOPED_TRACE(k.name);
    const Contour c = testing::Read(*k.g, O::ForSideMill()).cont;
    EXPECT_TRUE(c.Heals.empty()) << DescribeHeals(c.Heals);
    int32_t arcs = 0;
    for (int32_t i = 0; i < c.NumSegm; ++i) arcs += c.Segm[i].IsArc() ? 1 : 0;
    EXPECT_EQ(arcs, k.arcs);
  }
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

// A dense polyline, as a curve exported vertex by vertex leaves it: 100,000 pieces of
// 0.00063 round a circle of radius 10. The pieces are gathered into pieces of at least the
// accuracy, every vertex kept on the circle, in one walk over the outline.
TEST_F(Healing, ADensePolylineIsGatheredIntoPiecesOfTheAccuracy) {
  const DrawnPolyline dense = testing::Oval(100001, 0, 0, 10);
  Contour c = testing::Read(*Draw(*d, dense), O::ForSideMill()).cont;
  EXPECT_TRUE(c.Closed);
  EXPECT_TRUE(Closed(c));
  EXPECT_GT(c.NumSegm, 20000);
  EXPECT_LT(c.NumSegm, 100000);
  for (const Segment& s : c.Segm) {
    ASSERT_GE(s.L, kAccuracy);
    ASSERT_NEAR(std::hypot(s.xyBeg[0], s.xyBeg[1]), 10, 1e-9);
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
