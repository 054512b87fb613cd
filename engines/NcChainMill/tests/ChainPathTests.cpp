// The path builder on the worked examples: passes, entries, links, lead arcs and levels.
#include <cmath>

#include "ChainFixture.h"
#include "ContourGeometry.h"

namespace chainmill::testing {
namespace {

using geometry::Contour;
using geometry::Segment;

// Most expected coordinates are exact decimals, so only rounding error is allowed for; values
// typed with seven decimals are compared at 1e-7 instead.
constexpr double kTol = 1e-9;

// k is the expected UpDown: 0 for rapids and retracts, 2 for plunges and ramp legs, 1 for moves at
// cutting depth, links between passes included.
void ExpectLine(const Segment& s, double x0, double y0, double z0, double x1, double y1, double z1,
                int k) {
  EXPECT_EQ(s.SegType, "Line");
  EXPECT_NEAR(s.xyBeg[0], x0, kTol);
  EXPECT_NEAR(s.xyBeg[1], y0, kTol);
  EXPECT_NEAR(s.xyBeg[2], z0, kTol);
  EXPECT_NEAR(s.xyEnd[0], x1, kTol);
  EXPECT_NEAR(s.xyEnd[1], y1, kTol);
  EXPECT_NEAR(s.xyEnd[2], z1, kTol);
  EXPECT_EQ(s.UpDown, k);
}

// Checks the arc in plan only: Z, R and UpDown are not compared. Rot 1 is counter-clockwise, as
// from (40,-5) to (45,0) about (40,0); -1 is clockwise.
void ExpectArc(const Segment& s, double x0, double y0, double x1, double y1, double cx, double cy,
               int rot) {
  EXPECT_EQ(s.SegType, "Arc");
  EXPECT_NEAR(s.xyBeg[0], x0, kTol);
  EXPECT_NEAR(s.xyBeg[1], y0, kTol);
  EXPECT_NEAR(s.xyEnd[0], x1, kTol);
  EXPECT_NEAR(s.xyEnd[1], y1, kTol);
  EXPECT_NEAR(s.xyCent[0], cx, kTol);
  EXPECT_NEAR(s.xyCent[1], cy, kTol);
  EXPECT_EQ(s.Rot, rot);
}

// Each move must start where the one before it ended, in X, Y and Z; a path of one move or none
// passes.
void ExpectJoined(const Contour& t) {
  for (int32_t i = 1; i < t.NumSegm; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(t.Segm[i].xyBeg[k], t.Segm[i - 1].xyEnd[k], 1e-5) << "move " << i;
}

TEST(ChainPath, OnTheContourTwoLevelsPlunge) {
  const Built b = Build(Rect(), State({-4, -8}));
  ASSERT_TRUE(b.ok);
  // Rapid down, plunge, four cuts, step down, four cuts, then two moves up: 1 + 1 + 4 + 1 + 4 + 2
  // = 13.
  ASSERT_EQ(b.traj.NumSegm, 13);
  ExpectLine(b.traj.Segm[0], 0, 0, 5, 0, 0, 1, 0);
  ExpectLine(b.traj.Segm[1], 0, 0, 1, 0, 0, -4, 2);
  ExpectLine(b.traj.Segm[2], 0, 0, -4, 40, 0, -4, 1);
  // The closed chain's second level starts where the first ended: the tool steps down there,
  // and climbs out at rapid after it.
  ExpectLine(b.traj.Segm[6], 0, 0, -4, 0, 0, -8, 2);
  ExpectLine(b.traj.Segm[10], 0, 30, -8, 0, 0, -8, 1);
  ExpectLine(b.traj.Segm[11], 0, 0, -8, 0, 0, 1, 0);
  ExpectLine(b.traj.Segm[12], 0, 0, 1, 0, 0, 5, 0);
  // The pass is kept once, not once per level, so two levels still give one contour of four sides.
  ASSERT_EQ(b.passes.NumCont, 1);
  EXPECT_EQ(b.passes.Cont[0].NumSegm, 4);
  EXPECT_TRUE(b.state.ContourClosed);
}

TEST(ChainPath, ExternalOffsetOfTheRectangle) {
  const Built b = Build(Rect(), State({-5}, "External", 5));
  ASSERT_TRUE(b.ok);
  // Four sides and four corner arcs make a pass of 8; the rapid, the plunge and the two moves up
  // bring it to 12.
  ASSERT_EQ(b.traj.NumSegm, 12);
  // The start (0,0) is shifted by 5 to the outer side of the first edge, which gives (0,-5).
  ExpectLine(b.traj.Segm[0], 0, -5, 5, 0, -5, 1, 0);
  ExpectLine(b.traj.Segm[1], 0, -5, 1, 0, -5, -5, 2);
  ExpectLine(b.traj.Segm[2], 0, -5, -5, 40, -5, -5, 1);
  ExpectArc(b.traj.Segm[3], 40, -5, 45, 0, 40, 0, 1);
  EXPECT_NEAR(b.traj.Segm[3].R, 5, kTol);
  ExpectArc(b.traj.Segm[5], 45, 30, 40, 35, 40, 30, 1);
  ExpectArc(b.traj.Segm[9], -5, 0, 0, -5, 0, 0, 1);
  ExpectLine(b.traj.Segm[10], 0, -5, -5, 0, -5, 1, 0);
  ExpectLine(b.traj.Segm[11], 0, -5, 1, 0, -5, 5, 0);
  // The mark is set on the source contour and names the opposite side: an external offset gives
  // InternalBase, an internal one ExternalBase.
  EXPECT_EQ(b.contour.ConType, "InternalBase");
  ASSERT_EQ(b.passes.NumCont, 1);
  EXPECT_EQ(b.passes.Cont[0].NumSegm, 8);
}

TEST(ChainPath, InternalOffsetAndAClockwiseContour) {
  const Built in = Build(Rect(), State({-5}, "Internal", 5));
  ASSERT_TRUE(in.ok);
  EXPECT_EQ(in.contour.ConType, "ExternalBase");
  // Inside, the neighbouring sides are cut back to where they meet, so no corner arcs appear and
  // four lines remain.
  ASSERT_EQ(in.passes.Cont[0].NumSegm, 4);
  const double corners[][2] = {{5, 5}, {35, 5}, {35, 25}, {5, 25}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(in.passes.Cont[0].Segm[i].xyBeg[0], corners[i][0], kTol);
    EXPECT_NEAR(in.passes.Cont[0].Segm[i].xyBeg[1], corners[i][1], kTol);
  }

  Contour cw = Rect();
  geometry::ReverseContour(cw);
  const Built b = Build(cw, State({-5}, "External", 5));
  ASSERT_TRUE(b.ok);
  // The path keeps the clockwise direction of the contour. It still starts at (0,-5), so the arc
  // round (0,0) now comes first and the bottom side, move 9, closes the loop.
  ExpectArc(b.traj.Segm[2], 0, -5, -5, 0, 0, 0, -1);
  EXPECT_NEAR(b.traj.Segm[9].xyEnd[0], 0, kTol);
  EXPECT_NEAR(b.traj.Segm[9].xyEnd[1], -5, kTol);
  EXPECT_EQ(geometry::ContourOrientation(b.contour), 1);
  EXPECT_EQ(b.contour.ConType, "InternalBase");
  EXPECT_EQ(geometry::ContourOrientation(b.passes.Cont[0]), 1);
}

TEST(ChainPath, FinishPassLinkedAtDepth) {
  ChainMillState s = State({-5}, "External", 5);
  s.FinishThickness = 1;
  s.FinishPass = true;
  const Built b = Build(Rect(), s);
  ASSERT_TRUE(b.ok);
  // The rough pass runs at 5 + 1 = 6 from the contour and the finish pass at 5. Two passes of 8,
  // one link, the rapid, the plunge and two moves up make 21.
  ASSERT_EQ(b.traj.NumSegm, 21);
  ExpectLine(b.traj.Segm[1], 0, -6, 1, 0, -6, -5, 2);
  // A closed pass ends beside the start of the next one, so the tool crosses the 1 unit of stock
  // at depth, as a cut, without a retract.
  ExpectLine(b.traj.Segm[10], 0, -6, -5, 0, -5, -5, 1);
  EXPECT_NEAR(b.traj.Segm[10].L, 1, kTol);
  EXPECT_NEAR(b.traj.Segm[10].Alp[0], geometry::kPi / 2, kTol);
  ExpectLine(b.traj.Segm[19], 0, -5, -5, 0, -5, 1, 0);
  ASSERT_EQ(b.passes.NumCont, 2);
  ExpectJoined(b.traj);

  s.FinishKind = "ReverseToolPath";
  const Built r = Build(Rect(), s);
  ASSERT_TRUE(r.ok);
  // Only the finish pass is turned round: it leaves the same point (0,-5) but goes clockwise, with
  // the closing arc first.
  ExpectArc(r.traj.Segm[11], 0, -5, -5, 0, 0, 0, -1);
}

TEST(ChainPath, OpenChainSides) {
  const Contour open = Chain({{0, 0}, {50, 0}, {50, 30}});
  // On an open chain, Internal means left of the direction of travel, and a name that is unknown
  // or in another case is treated the same way.
  for (const char* side : {"Internal", "Foo", "internal"}) {
    const Built b = Build(open, State({-5}, side, 5));
    ASSERT_TRUE(b.ok) << side;
    ASSERT_EQ(b.passes.Cont[0].NumSegm, 2) << side;
    // The left side is the inside of this corner, so both lines are trimmed to meet at (45,5); on
    // the right, an arc round (50,0) joins them.
    ExpectLine(b.traj.Segm[2], 0, 5, -5, 45, 5, -5, 1);
    ExpectLine(b.traj.Segm[3], 45, 5, -5, 45, 30, -5, 1);
  }
  const Built e = Build(open, State({-5}, "External", 5));
  ASSERT_TRUE(e.ok);
  ExpectLine(e.traj.Segm[2], 0, -5, -5, 50, -5, -5, 1);
  ExpectArc(e.traj.Segm[3], 50, -5, 55, 0, 50, 0, 1);
  ExpectLine(e.traj.Segm[4], 55, 0, -5, 55, 30, -5, 1);
  // With no side, the offset of 5, the finish pass and the arc entry all have no effect, and the
  // tool runs on the chain itself.
  for (const char* side : {"None", ""}) {
    ChainMillState s = State({-5}, side, 5, "Arc");
    s.FinishThickness = 1;
    s.FinishPass = true;
    const Built n = Build(open, s);
    ASSERT_TRUE(n.ok);
    ASSERT_EQ(n.traj.NumSegm, 6);  // rapid, plunge, two cuts, retract, rapid: no arcs
    ExpectLine(n.traj.Segm[2], 0, 0, -5, 50, 0, -5, 1);
  }
}

TEST(ChainPath, OpenChainFinishReturnRisesAtEveryLevel) {
  ChainMillState s = State({-2, -4}, "External", 5);
  s.FinishThickness = 1;
  s.FinishPass = true;
  const Built b = Build(Chain({{0, 0}, {50, 0}, {50, 30}}), s);
  ASSERT_TRUE(b.ok);
  // Each of the four passes takes 7 moves: down, plunge, three cuts and two up. Three crossings at
  // the rapid plane join them: 4 x 7 + 3 = 31.
  ASSERT_EQ(b.traj.NumSegm, 31);
  ExpectJoined(b.traj);
  ExpectLine(b.traj.Segm[5], 56, 30, -2, 56, 30, 1, 0);
  ExpectLine(b.traj.Segm[6], 56, 30, 1, 56, 30, 5, 0);
  // The pass ends far from the next start, and a straight link from (56,30) to (0,-5) at depth
  // would cut through the chain near (50,26) and (8,0), so the tool crosses at Z 5.
  ExpectLine(b.traj.Segm[7], 56, 30, 5, 0, -5, 5, 0);
  ExpectLine(b.traj.Segm[8], 0, -5, 5, 0, -5, 1, 0);
  ExpectLine(b.traj.Segm[9], 0, -5, 1, 0, -5, -2, 2);
  ExpectLine(b.traj.Segm[13], 55, 30, -2, 55, 30, 1, 0);
  ExpectLine(b.traj.Segm[14], 55, 30, 1, 55, 30, 5, 0);
  // The second level starts again with the rough pass at 6, so both passes are done at one level
  // before the next.
  ExpectLine(b.traj.Segm[15], 55, 30, 5, 0, -6, 5, 0);
  ExpectLine(b.traj.Segm[17], 0, -6, 1, 0, -6, -4, 2);
  ExpectLine(b.traj.Segm[21], 56, 30, -4, 56, 30, 1, 0);
  ExpectLine(b.traj.Segm[25], 0, -5, 1, 0, -5, -4, 2);
  ExpectLine(b.traj.Segm[29], 55, 30, -4, 55, 30, 1, 0);
  ExpectLine(b.traj.Segm[30], 55, 30, 1, 55, 30, 5, 0);
}

TEST(ChainPath, ZigZagRampAndItsGuard) {
  ChainMillState s = State({-0.05}, "None", 0, "ZigZag");
  s.ToolDiameter = 0.5;
  const Built t = Build(Chain({{0, 0}, {10, 0}}), s);
  ASSERT_TRUE(t.ok);
  // Each leg is one tool diameter long. The ramp starts at the clear plane, so it falls 1 + 0.05 =
  // 1.05 in 40 legs of 0.02625; the even count brings the tool back to the start of the cut.
  for (int k = 0; k < 40; ++k) {
    const Segment& leg = t.traj.Segm[1 + k];
    EXPECT_NEAR(std::abs(leg.xyEnd[0] - leg.xyBeg[0]), 0.5, kTol);
    EXPECT_NEAR(leg.xyBeg[2] - leg.xyEnd[2], 0.02625, kTol);
    EXPECT_EQ(leg.UpDown, 2);
  }
  ExpectLine(t.traj.Segm[41], 0, 0, -0.05, 10, 0, -0.05, 1);

  const Built r = Build(Rect(), State({-5}, "Internal", 5, "ZigZag"));
  ASSERT_TRUE(r.ok);
  // Twelve legs of 0.5 fall from 1 to -5, swinging between x = 5 and x = 15 along the first side.
  for (int k = 0; k < 12; ++k) {
    const Segment& leg = r.traj.Segm[1 + k];
    EXPECT_NEAR(leg.xyEnd[0], k % 2 == 0 ? 15 : 5, kTol);
    EXPECT_NEAR(leg.xyEnd[2], 1 - 0.5 * (k + 1), kTol);
  }
  ExpectLine(r.traj.Segm[13], 5, 5, -5, 35, 5, -5, 1);

  // A leg of 10 from (5, 5) would end 3 beyond the wall at x = 12: plunge instead.
  const Built p = Build(Rect(0, 0, 12, 30), State({-5}, "Internal", 5, "ZigZag"));
  ASSERT_TRUE(p.ok);
  ExpectLine(p.traj.Segm[1], 5, 5, 1, 5, 5, -5, 2);
  EXPECT_EQ(p.traj.Segm[2].UpDown, 1);

  // Too many legs are refused, a tool of no size plunges.
  ChainMillState tiny = State({-5}, "None", 0, "ZigZag");
  // Legs of 0.00001 at the slope above, about 0.05, fall 5e-7 each, so a descent of 6 would take
  // some 12 million moves.
  tiny.ToolDiameter = 0.00001;
  EXPECT_FALSE(Build(Chain({{0, 0}, {10, 0}}), tiny).ok);
  tiny.ToolDiameter = 1e-7;
  const Built z = Build(Chain({{0, 0}, {10, 0}}), tiny);
  ASSERT_TRUE(z.ok);
  ExpectLine(z.traj.Segm[1], 0, 0, 1, 0, 0, -5, 2);
}

TEST(ChainPath, LeadArcsWhereTheyKeepClear) {
  const Built b = Build(Rect(), State({-5}, "External", 5, "Arc"));
  ASSERT_TRUE(b.ok);
  // The 12 moves of the plain external path plus one arc in and one arc out.
  ASSERT_EQ(b.traj.NumSegm, 14);
  ExpectLine(b.traj.Segm[0], -5.5, -10.5, 5, -5.5, -10.5, 1, 0);
  ExpectLine(b.traj.Segm[1], -5.5, -10.5, 1, -5.5, -10.5, -5, 2);
  // A quarter circle of radius 5.5 that meets the pass at (0,-5) heading along +X, the direction
  // of the first cut. The plunge is thus made away from the finished wall.
  ExpectArc(b.traj.Segm[2], -5.5, -10.5, 0, -5, 0, -10.5, -1);
  // The midpoint lies 5.5 x sin 45° = 3.889 to the left of the centre (0,-10.5) and as far above
  // it.
  EXPECT_NEAR(b.traj.Segm[2].xyMid[0], -3.8890873, 1e-7);
  EXPECT_NEAR(b.traj.Segm[2].xyMid[1], -6.6109127, 1e-7);
  ExpectArc(b.traj.Segm[11], 0, -5, 5.5, -10.5, 0, -10.5, -1);
  EXPECT_NEAR(b.traj.Segm[11].xyMid[0], 3.8890873, 1e-7);
  ExpectLine(b.traj.Segm[12], 5.5, -10.5, -5, 5.5, -10.5, 1, 0);
  EXPECT_EQ(b.passes.Cont[0].NumSegm, 8);  // the pass before its arcs

  Contour cw = Rect();
  geometry::ReverseContour(cw);
  const Built r = Build(cw, State({-5}, "External", 5, "Arc"));
  ASSERT_TRUE(r.ok);
  // For the reversed contour the arcs are mirrored, because the pass now leaves (0,-5) along -X.
  ExpectArc(r.traj.Segm[2], 5.5, -10.5, 0, -5, 0, -10.5, 1);
  ExpectArc(r.traj.Segm[11], 0, -5, -5.5, -10.5, 0, -10.5, 1);

  const Built in = Build(Rect(), State({-5}, "Internal", 5, "Arc"));
  ASSERT_TRUE(in.ok);
  // From the corner (5,5) an arc of 5.5 would have to begin at (-0.5,10.5), outside the rectangle,
  // so the entry falls back to a plain plunge and the exit to a plain retract.
  ExpectLine(in.traj.Segm[1], 5, 5, 1, 5, 5, -5, 2);
  ExpectLine(in.traj.Segm[2], 5, 5, -5, 35, 5, -5, 1);
  ExpectLine(in.traj.Segm[6], 5, 5, -5, 5, 5, 1, 0);

  // The same rectangle started in the middle of a side: the arcs reach only x = 14.5 and 25.5,
  // which leaves room for the tool's radius of 5, so they are kept.
  const Built mid = Build(Chain({{20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}, {20, 0}}),
                          State({-5}, "Internal", 5, "Arc"));
  ASSERT_TRUE(mid.ok);
  ExpectArc(mid.traj.Segm[2], 14.5, 10.5, 20, 5, 20, 10.5, 1);
  // The last two moves climb to the clear and rapid planes, so the exit arc is third from the end.
  const Segment& out = mid.traj.Segm[mid.traj.NumSegm - 3];
  ExpectArc(out, 20, 5, 25.5, 10.5, 20, 10.5, 1);
}

TEST(ChainPath, AFigureEightIsOpenedBeforeItIsOffset) {
  const Contour eight = Chain({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  const Built b = Build(eight, State({-1}, "External", 1));
  // The outline crosses itself at (5,5). Its last line, from (0,10) to (0,0), is shortened by
  // 0.0001, so the ends no longer meet and the chain counts as open.
  const Segment& last = b.contour.Segm[3];
  EXPECT_NEAR(last.xyEnd[0], 0, kTol);
  EXPECT_NEAR(last.xyEnd[1], 0.0001, kTol);
  EXPECT_NEAR(last.L, 9.9999, kTol);
  EXPECT_FALSE(b.state.ContourClosed);
  // A line across an arc: the arc is shortened along its circle.
  Contour arced = Chain({{0, 10}, {0, 0}, {10, 10}, {10, 0}});
  Segment arc;
  arc.SegType = geometry::segtype::kArc;
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {0, 10, 0};
  arc.xyCent = {10, 10, 0};
  arc.R = 10;
  arc.Rot = -1;
  // Chain fills in lines only, so the arc's midpoint and end angles are worked out here before it
  // is added.
  geometry::ArcMidPoint(10, 10, 10, 0, 0, 10, 10, -1, arc.xyMid[0], arc.xyMid[1]);
  geometry::ArcEndTangents(10, 0, 0, 10, 10, 10, 10, -1, arc.Alp[0], arc.Alp[1]);
  arced.AddSegment(arc);
  const Built a = Build(arced, State({-1}, "External", 1));
  const Segment& cut = a.contour.Segm[3];
  // On the circle, y = 9.9999 gives x of about 5e-10, just inside this tolerance; the next check
  // proves that the end has not left the circle.
  EXPECT_NEAR(cut.xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(cut.xyEnd[1], 9.9999, 1e-9);
  EXPECT_NEAR(std::hypot(cut.xyEnd[0] - 10, cut.xyEnd[1] - 10), 10, 1e-12);
  // The old midpoint still lies on the shortened arc and is kept, while the end angle has to
  // follow the new end point.
  EXPECT_EQ(cut.xyMid, arc.xyMid);
  double a0 = 0, a1 = 0;
  geometry::ArcEndTangents(10, 0, cut.xyEnd[0], cut.xyEnd[1], 10, 10, 10, -1, a0, a1);
  EXPECT_NEAR(cut.Alp[1], a1, 1e-12);
  EXPECT_FALSE(a.state.ContourClosed);
  // Opening belongs to offsetting: with no side the contour keeps its exact end point, here and
  // for the figure eight below.
  EXPECT_EQ(Build(arced, State({-1})).contour.Segm[3].xyEnd, arc.xyEnd);

  const Built none = Build(eight, State({-1}));
  EXPECT_EQ(none.contour.Segm[3].xyEnd, eight.Segm[3].xyEnd);
  EXPECT_TRUE(none.state.ContourClosed);
}

TEST(ChainPath, EqualPlanesLeaveNoZeroLengthMoves) {
  ChainMillState s = State({-2, -4}, "External", 5, "ZigZag");
  // With both planes at 1, the moves between them would have no length and must be left out,
  // without breaking the joins checked at the end.
  s.RapidZPlane = s.ClearPlaneHeight = 1;
  const Built b = Build(Rect(), s);
  ASSERT_TRUE(b.ok);
  for (int32_t i = 0; i < b.traj.NumSegm; ++i) {
    const Segment& m = b.traj.Segm[i];
    // Arcs are passed over, as the distance between their ends is not their length.
    if (!m.IsLine()) continue;
    EXPECT_GE(std::hypot(m.xyEnd[0] - m.xyBeg[0], m.xyEnd[1] - m.xyBeg[1], m.xyEnd[2] - m.xyBeg[2]),
              1e-5);
  }
  ExpectJoined(b.traj);
}

TEST(ChainPath, AnUnusableRecordIsRefused) {
  Contour c = Rect();
  // The count claims 9 segments while the contour holds 4, so a loop that relied on it would run
  // past the end; the builder has to return false.
  c.NumSegm = 9;
  EXPECT_FALSE(Build(c, State({-1})).ok);
}

}  // namespace
}  // namespace chainmill::testing
