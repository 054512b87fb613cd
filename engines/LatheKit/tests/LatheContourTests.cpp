// The shared lathe contour routines on small hand-made profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "LatheKit.h"

namespace {

using geometry::Contour;
using geometry::Segment;
using geometry::lathe::LineMove;

// Joins n points by n - 1 lines. The contour is closed only when the list repeats its first point
// at the end, and a single point gives an empty contour.
Contour Chain(const std::vector<std::pair<double, double>>& pts) {
  Contour c;
  for (size_t i = 1; i < pts.size(); ++i)
    c.AddSegment(LineMove(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, 0));
  return c;
}

TEST(LatheSelfIntersections, Cases) {
  // The two touch cases show that the run's direction matters: a last end landing on an earlier
  // segment counts as a crossing, while a first start lying on a later segment does not.
  struct Case {
    std::vector<std::pair<double, double>> pts;
    bool crosses;
  } cases[] = {
      {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, false},  // closed square
      {{{0, 0}, {4, 0}, {4, 3}}, false},                  // open L
      {{{0, 0}, {4, 0}}, false},                          // one segment
      {{{0, 0}, {4, 0}, {2, 0}}, false},                  // collinear overlap
      {{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, true},   // bow tie
      {{{0, 0}, {4, 0}, {4, 3}, {2, 3}, {2, 0}}, true},   // end touch
      {{{2, 0}, {2, 3}, {0, 3}, {0, 0}, {4, 0}}, false},  // start touch
      // crossings far along a long line from its start, among short segments
      {{{0, 0}, {10, 0}, {10, 1}, {9.99, 1}, {9.99, -1}}, true},
      {{{0, 5}, {0, 0}, {0.01, 0.05}, {0.02, 0}, {0.03, 0.05}, {-0.01, 0.1}}, true},
      {{{0, 5}, {0, 0}, {0.01, 0.05}, {0.02, 0}, {0.03, 0.05}, {0.04, 0}, {0.04, 5}}, false},
  };
  for (auto& c : cases) {
    Contour cont = Chain(c.pts);
    // Set beforehand so that the check below proves the search clears the flags, whether or not it
    // finds a crossing.
    for (auto& s : cont.Segm) s.TakePart = true;
    EXPECT_EQ(lathekit::FindSelfIntersections(cont), c.crosses) << c.pts.size();
    for (auto& s : cont.Segm) EXPECT_FALSE(s.TakePart);
  }
}

TEST(LatheSelfIntersections, LineTangentToArcIsNoCrossing) {
  Segment arc;
  arc.SegType = "Arc";
  arc.xyCent = {0, 0, 0};
  arc.R = 1;
  // Rot 1 runs counter-clockwise, so this half circle goes from (1, 0) over (0, 1) to (-1, 0).
  arc.Rot = 1;
  arc.xyBeg = {1, 0, 0};
  arc.xyEnd = {-1, 0, 0};
  // The last line runs along the top of the circle, touching it at (-1, 1)'s neighbourhood
  // only within 0.0001 along the line.
  Contour cont;
  // This line and the one on x = -1 are tangent to the circle exactly where they join the arc, so
  // neither shared end may count as a crossing.
  cont.AddSegment(LineMove(1, -3, 1, 0, 0));
  cont.AddSegment(arc);
  cont.AddSegment(LineMove(-1, 0, -1, 0.99999, 0));
  cont.AddSegment(LineMove(-1, 0.99999, -3, 1.00001, 0));
  EXPECT_FALSE(lathekit::FindSelfIntersections(cont));
}

TEST(RecenterArc, WorkedExampleAndSides) {
  Segment s;
  s.SegType = "Arc";
  s.xyBeg = {0, 0, 0};
  s.xyEnd = {2, 0, 0};
  // This centre is not equally far from both ends (√1.25 and √3.25). The chord's bisector is x =
  // 1, so the centre moves straight across to (1, 1), which gives R = √(1 + 1).
  s.xyCent = {0.5, 1, 0};
  s.Rot = 1;
  lathekit::RecenterArcSegment(s);
  EXPECT_NEAR(s.xyCent[0], 1, 1e-12);
  EXPECT_NEAR(s.xyCent[1], 1, 1e-12);
  EXPECT_NEAR(s.R, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(s.xyMid[0], 1, 1e-9);
  EXPECT_NEAR(s.xyMid[1], 1 - std::sqrt(2.0), 1e-9);
  // Alp holds the running direction at each end, not the angle seen from the centre: the start
  // lies at 5π/4 around the centre, and a quarter turn more gives 7π/4. The length is the quarter
  // circle √2 · π/2.
  EXPECT_NEAR(s.Alp[0], 7 * geometry::kPi / 4, 1e-9);
  EXPECT_NEAR(s.Alp[1], geometry::kPi / 4, 1e-9);
  EXPECT_NEAR(s.L, 2.221441469, 1e-8);

  Segment r = s;
  // A centre below the chord stays below it; only its x is corrected.
  r.xyCent = {1.5, -1, 0};
  lathekit::RecenterArcSegment(r);
  EXPECT_NEAR(r.xyCent[0], 1, 1e-12);
  EXPECT_NEAR(r.xyCent[1], -1, 1e-12);

  Segment same = s;
  // Coinciding ends leave no chord to take a bisector of, so the call must throw and leave the
  // segment as it was.
  same.xyEnd = same.xyBeg;
  const Segment before = same;
  EXPECT_THROW(lathekit::RecenterArcSegment(same), com::ComError);
  EXPECT_EQ(same, before);
}

TEST(FitWorkContour, EndsAndEdges) {
  const Contour blank = Chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  {
    // The start lies exactly on the top edge, so it is pushed out by 0.0001 along its own line,
    // which lengthens the segment by the same amount.
    Contour w = Chain({{5, 10}, {5, 2}, {12, 2}});
    const double l0 = w.Segm[0].L;
    lathekit::FitWorkContourToBlank(w, blank);
    EXPECT_NEAR(w.Segm[0].xyBeg[1], 10.0001, 1e-12);
    EXPECT_NEAR(w.Segm[0].L, l0 + 0.0001, 1e-12);
  }
  {
    // Both ends are already outside the blank, so nothing may move.
    Contour w = Chain({{5, 12}, {5, 2}, {12, 2}});
    const Contour before = w;
    lathekit::FitWorkContourToBlank(w, blank);
    EXPECT_EQ(w, before);
  }
  {
    // The first segment runs along the top edge. It is lifted out by 0.00002 as a whole, and the
    // next segment's start must follow or the contour would come apart.
    Contour w = Chain({{8, 10}, {3, 10}, {3, 2}, {12, 2}});
    lathekit::FitWorkContourToBlank(w, blank);
    EXPECT_NEAR(w.Segm[0].xyBeg[0], 8, 1e-12);
    EXPECT_NEAR(w.Segm[0].xyBeg[1], 10.00002, 1e-12);
    EXPECT_NEAR(w.Segm[0].xyEnd[1], 10.00002, 1e-12);
    EXPECT_NEAR(w.Segm[1].xyBeg[1], 10.00002, 1e-12);
  }
  {
    // A wall whose middle lies on the outline crosses it and stays where it is drawn.
    Contour w = Chain({{5, 13}, {5, 7}, {12, 7}});
    const Contour before = w;
    lathekit::FitWorkContourToBlank(w, blank);
    EXPECT_EQ(w, before);
  }
}

TEST(TrimWorkContour, SplitsBlankIntoTwoClosedPieces) {
  const Contour blank = Chain({{0, 0}, {100, 0}, {100, 25}, {0, 25}, {0, 0}});
  // Enters through the top edge at (40, 25) and leaves through the right one at (100, 15), so the
  // cut-off corner is 60 by 10 and the rest of the 100 by 25 bar is the other piece.
  const Contour work = Chain({{40, 30}, {40, 15}, {110, 15}});
  lathekit::BlankSplit split;
  ASSERT_TRUE(lathekit::TrimWorkContourToBlank(work, blank, split));
  ASSERT_EQ(split.work.NumSegm, 2);
  EXPECT_NEAR(split.work.Segm[0].xyBeg[1], 25, 1e-9);
  EXPECT_NEAR(split.work.Segm[1].xyEnd[0], 100, 1e-9);
  // The checks treat both pieces alike, so this test does not fix which of them is piece A.
  for (const Contour* p : {&split.pieceA, &split.pieceB}) {
    ASSERT_GT(p->NumSegm, 2);
    EXPECT_TRUE(geometry::IsContourClosed(*p));
  }
}

TEST(StartPoint, OutsideBlankAndMirrorWithClearance) {
  const Contour blank = Chain({{0, 0}, {100, 0}, {100, 25}, {0, 25}, {0, 0}});
  EXPECT_TRUE(lathekit::StartPointClear(blank, 101, 25.5, 0));
  EXPECT_FALSE(lathekit::StartPointClear(blank, 50, 20, 0));
  // A corner of the outline counts as touching the blank, even with no clearance asked for.
  EXPECT_FALSE(lathekit::StartPointClear(blank, 100, 25, 0));
  // This point lies below the blank, but its mirror image across the axis, (50, 10), is inside it.
  EXPECT_FALSE(lathekit::StartPointClear(blank, 50, -10, 0));
  // The nearest corner (100, 25) is √(0.09 + 0.01) ≈ 0.32 away: too close for a clearance of 0.8,
  // yet clear when none is asked for.
  EXPECT_FALSE(lathekit::StartPointClear(blank, 100.3, 25.1, 0.8));
  EXPECT_TRUE(lathekit::StartPointClear(blank, 100.3, 25.1, 0));
}

}  // namespace
