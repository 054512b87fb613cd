// The pick command's host-free contour routines: the closed test, the start rotation,
// the arc-or-ends test, the self-crossing listing, the clean-up and the pruning.
#include <gtest/gtest.h>

#include <cmath>

#include "ComError.h"
#include "PickSegments.h"

namespace pickcmd {
namespace {

using namespace pickcmd::testing;
using geometry::kPi;

// The cases bracket the tolerance: a gap of 1e-7 counts as closed and one of 2e-6 does not. No
// minimum length or number of segments is asked for, so even a tiny single line is closed, but an
// empty contour is not.
TEST(PickIsContourClosed, Cases) {
  struct Case {
    const char* name;
    Contour c;
    bool closed;
  } cases[] = {
      {"empty", Contour{}, false},
      {"line whose ends agree within 1e-7", Of({LineSeg(0, 0, 1e-7, 0)}), true},
      {"single circle", Of({CircleSeg(0, 0, 1)}), true},
      {"ends 2e-6 apart in x", Path({{0, 0}, {1, 0}, {1, 1}, {2e-6, 0}}), false},
      {"square", Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(pickcmd::IsContourClosed(c.c), c.closed) << c.name;
}

TEST(PickRotateContourStart, TwoOfFiveGivesTwoThreeFourZeroOne) {
  Contour c;
  // Each segment starts at x equal to its original index, so the starting x values read back below
  // spell out the new order.
  for (int i = 0; i < 5; ++i) c.AddSegment(LineSeg(i, 0, i + 1, 0));
  RotateContourStart(c, 2);
  ASSERT_EQ(c.NumSegm, 5);
  const double starts[] = {2, 3, 4, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Segm[static_cast<size_t>(i)].xyBeg[0], starts[i]) << i;
  const Contour before = c;
  // Indices count from zero, so 5 is one past the last segment. The range has to be checked before
  // anything moves, because the contour must be unchanged after the throw.
  EXPECT_THROW(RotateContourStart(c, 5), com::ComError);
  EXPECT_EQ(c, before);
}

// The points all lie on the circle, so only the angular range is tested: 45 degrees is inside the
// quarter, 180 degrees is outside, and both ends count as on it.
TEST(PickPointOnArcOrEnds, QuarterArcBothSenses) {
  const Segment ccw = ArcSeg(0, 0, 1, 0, kPi / 2, 1);
  const double h = std::sqrt(0.5);
  EXPECT_TRUE(PointOnArcOrEnds(ccw, h, h));
  EXPECT_FALSE(PointOnArcOrEnds(ccw, -1, 0));
  EXPECT_TRUE(PointOnArcOrEnds(ccw, 1, 0));
  EXPECT_TRUE(PointOnArcOrEnds(ccw, 0, 1));
  // The same quarter run backwards. If the sense were ignored, going from 90 degrees to 0 would
  // cover the other 270 degrees, and both answers below would be reversed.
  const Segment cw = ArcSeg(0, 0, 1, kPi / 2, 0, -1);
  EXPECT_TRUE(PointOnArcOrEnds(cw, h, h));
  EXPECT_FALSE(PointOnArcOrEnds(cw, -h, -h));
}

// One expected crossing: the zero-based indices of the two segments that meet, the lower first,
// and the point where they do.
struct ListedPoint {
  int32_t iPrev, iNext;
  double x, y;
};

// Takes the contour by value because it sets TakePart on every segment; starting from true proves
// that the routine clears them all. The count is asserted before the result arrays are indexed.
void ExpectListing(Contour c, const std::vector<ListedPoint>& expected, const char* name) {
  for (auto& s : c.Segm) s.TakePart = true;
  SelfIntersection si;
  const bool any = ContourSelfIntersection(c, si);
  EXPECT_EQ(any, !expected.empty()) << name;
  ASSERT_EQ(si.NumInt, static_cast<int32_t>(expected.size())) << name;
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(si.iPrev[k], expected[k].iPrev) << name << " point " << k;
    EXPECT_EQ(si.iNext[k], expected[k].iNext) << name << " point " << k;
    EXPECT_NEAR(si.xInt[k], expected[k].x, 1e-9) << name << " point " << k;
    EXPECT_NEAR(si.yInt[k], expected[k].y, 1e-9) << name << " point " << k;
  }
  for (const auto& s : c.Segm) EXPECT_FALSE(s.TakePart) << name;
}

TEST(PickContourSelfIntersection, Cases) {
  // A closed contour of two lines and the arc back to its start.
  const Contour endsInArc = Of({LineSeg(1, 0, 0, 0), LineSeg(0, 0, 0, 1), ArcSeg(0.5, 0.5, std::sqrt(0.5), 3 * kPi / 4,
                                                                                   -kPi / 4, -1)});
  // Segment 0 lies on y = x and segment 2 on x + y = 2, which meet at (1, 1). The corners where
  // consecutive segments join are not listed.
  ExpectListing(Path({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}), {{0, 2, 1, 1}}, "figure eight");
  // The closing point (1, 0) is listed here, between the first line and the last arc, unlike the
  // closing corner of the square at the end.
  ExpectListing(endsInArc, {{0, 2, 1, 0}}, "closed, ending in an arc");
  // A line touching the unit circle's top from above, then an arc below it.
  ExpectListing(Of({LineSeg(-2, 1, 2, 1), LineSeg(2, 1, 2, 0), ArcSeg(0, 0, 1, 0, kPi, 1)}), {}, "tangent line");
  // The last line runs over the first: only the first line's ends, inside it, are listed.
  ExpectListing(Path({{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}, {3, 0}}), {{0, 4, 1, 0}, {1, 4, 2, 0}},
                "collinear overlap");
  // Segment 3 ends at (1, 0), inside segment 0. A touch by an end is listed like a crossing,
  // although nothing passes through.
  ExpectListing(Path({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}), {{0, 3, 1, 0}}, "T contact");
  ExpectListing(Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), {}, "square");
}

TEST(PickRemoveBacktrackPairs, Cases) {
  Contour outAndBack = Of({LineSeg(0, 0, 1, 0), LineSeg(1, 0, 0, 0)});
  // The second line retraces the first, so both go and the contour may end up empty.
  RemoveBacktrackPairs(outAndBack);
  EXPECT_EQ(outAndBack.NumSegm, 0);
  // An open contour with a tail going out and back loses the tail; the last segment is
  // never compared with the first.
  Contour tail = Path({{0, 0}, {1, 0}, {1, 1}, {1, 0}});
  RemoveBacktrackPairs(tail);
  EXPECT_EQ(tail.NumSegm, 1);
  // A square with a spike: only the spike goes.
  Contour spike = Path({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  // Segments 1 and 2 run from (1, 0) to (2, 0) and back; removing them leaves 6 - 2 = 4, and the
  // neighbours still join at (1, 0).
  RemoveBacktrackPairs(spike);
  EXPECT_EQ(spike.NumSegm, 4);
  // Arcs of one circle in opposite senses go too.
  Contour arcs = Of({ArcSeg(0, 0, 1, 0, kPi / 2, 1), ArcSeg(0, 0, 1, kPi / 2, 0, -1)});
  RemoveBacktrackPairs(arcs);
  EXPECT_EQ(arcs.NumSegm, 0);
}

TEST(PickMergeContourSegments, Cases) {
  Contour lines = Path({{0, 0}, {1, 0}, {3, 0}, {6, 0}});
  // Lengths 1, 2 and 3 become one line of length 6, so merging goes on past the first pair, and L
  // has to be updated together with the end point.
  MergeContourSegments(lines);
  ASSERT_EQ(lines.NumSegm, 1);
  EXPECT_DOUBLE_EQ(lines.Segm[0].L, 6);
  EXPECT_DOUBLE_EQ(lines.Segm[0].xyEnd[0], 6);

  // Two halves in one sense stay apart: joined, they would start and end at the same point, which
  // is the form that the closed arc below is split out of.
  Contour halves = Of({ArcSeg(0, 0, 1, 0, kPi, 1), ArcSeg(0, 0, 1, kPi, 0, 1)});
  const Contour before = halves;
  MergeContourSegments(halves);
  EXPECT_EQ(halves, before);

  Contour quarterPair = Of({ArcSeg(0, 0, 1, 0, kPi / 2, 1), ArcSeg(0, 0, 1, kPi / 2, kPi, 1)});
  MergeContourSegments(quarterPair);
  ASSERT_EQ(quarterPair.NumSegm, 1);
  // The middle point has to be computed anew for the joined half circle: it is (0, 1), the point
  // where the two quarters met.
  EXPECT_NEAR(quarterPair.Segm[0].xyMid[0], 0, 1e-12);
  EXPECT_NEAR(quarterPair.Segm[0].xyMid[1], 1, 1e-12);

  // The second arc runs back over the first, so they share a circle but not a sense and are not
  // merged. Such a pair is what RemoveBacktrackPairs takes out.
  Contour opposite = Of({ArcSeg(0, 0, 1, 0, kPi / 2, 1), ArcSeg(0, 0, 1, kPi / 2, 0, -1)});
  MergeContourSegments(opposite);
  EXPECT_EQ(opposite.NumSegm, 2);

  // Start and end are both (2, 0), a full turn. It is cut at the opposite point (-2, 0) into two
  // halves with middles (0, 2) and (0, -2), so merging can also raise the segment count.
  Contour closedArc = Of({ArcSeg(0, 0, 2, 0, 0, 1)});
  MergeContourSegments(closedArc);
  ASSERT_EQ(closedArc.NumSegm, 2);
  EXPECT_NEAR(closedArc.Segm[0].xyEnd[0], -2, 1e-12);
  EXPECT_NEAR(closedArc.Segm[1].xyBeg[0], -2, 1e-12);
  EXPECT_NEAR(closedArc.Segm[1].xyEnd[0], 2, 1e-12);
  EXPECT_NEAR(closedArc.Segm[0].xyMid[1], 2, 1e-12);
  EXPECT_NEAR(closedArc.Segm[1].xyMid[1], -2, 1e-12);
}

// A candidate of one segment; its key is carried in ConType so that the survivors can be told
// apart afterwards.
Contour Branch(const Segment& s, const char* key) {
  Contour c = Of({s});
  c.ConType = key;
  return c;
}
Contours List(std::initializer_list<Contour> items) {
  Contours out;
  for (const auto& c : items) out.Cont.push_back(c);
  // The count is kept beside the vector and has to agree with its size, since the results are read
  // by NumCont.
  out.NumCont = static_cast<int32_t>(out.Cont.size());
  return out;
}

// Of two candidates that run over each other the longer stays, whether or not it is the current
// one, and the earlier stays when they are equal. Sharing a start is not enough: the line and the
// arc from (1, 0) both set off upwards, yet neither is dropped.
TEST(PickPruneOverlappingCandidates, Cases) {
  struct Case {
    const char* name;
    Contours in;
    std::vector<std::string> kept;
  } cases[] = {
      {"short current, long other", List({Branch(LineSeg(0, 0, 2, 0), "Current"), Branch(LineSeg(0, 0, 5, 0), "Dir0")}),
       {"Dir0"}},
      {"long current, short other", List({Branch(LineSeg(0, 0, 5, 0), "Current"), Branch(LineSeg(0, 0, 2, 0), "Dir0")}),
       {"Current"}},
      {"equal, none current", List({Branch(LineSeg(0, 0, 2, 0), "Dir0"), Branch(LineSeg(0, 0, 2, 0), "Dir1")}), {"Dir0"}},
      {"opposite lines stay", List({Branch(LineSeg(0, 0, 2, 0), "Dir0"), Branch(LineSeg(0, 0, -2, 0), "Dir-0")}),
       {"Dir0", "Dir-0"}},
      {"arcs of one circle, same end", List({Branch(ArcSeg(0, 0, 1, 0, kPi / 2, 1), "Dir0"),
                                             Branch(ArcSeg(0, 0, 1, 0, kPi / 2, 1), "Dir1")}),
       {"Dir0"}},
      {"arcs of opposite sense stay", List({Branch(ArcSeg(0, 0, 1, 0, kPi / 2, 1), "Dir0"),
                                            Branch(ArcSeg(0, 0, 1, 0, -kPi / 2, -1), "Dir1")}),
       {"Dir0", "Dir1"}},
      {"line and arc stay", List({Branch(LineSeg(1, 0, 1, 1), "Dir0"), Branch(ArcSeg(0, 0, 1, 0, kPi / 2, 1), "Dir1")}),
       {"Dir0", "Dir1"}},
  };
  // Taken by non-const reference because the pruning edits the list in place. Survivors are
  // expected at the front in their old order, with none still marked Deleted.
  for (auto& c : cases) {
    PruneOverlappingCandidates(c.in);
    std::vector<std::string> kept;
    for (int32_t i = 0; i < c.in.NumCont; ++i) {
      kept.push_back(c.in.Cont[static_cast<size_t>(i)].ConType);
      EXPECT_FALSE(c.in.Cont[static_cast<size_t>(i)].Deleted) << c.name;
    }
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

}  // namespace
}  // namespace pickcmd
