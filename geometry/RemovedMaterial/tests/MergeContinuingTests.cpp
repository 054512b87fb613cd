// Joining continuing lines and arcs of a chained segment list, and splitting closed circles.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "RunCleanup.h"

namespace geometry {
namespace {

// A line has one heading, so both entries of Alp get the same angle. They must be filled in: the
// case with a changed Alp below is decided by them.
Segment Line(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  double a = 0;
  LineLengthAngle(x0, y0, x1, y1, s.L, a);
  s.Alp = {a, a, 0};
  return s;
}

// R comes from the start and the centre alone, so the end must lie on the same circle. Equal start
// and end stand for a full turn, not for an empty arc.
Segment Arc(double x0, double y0, double x1, double y1, int rot, double cx = 0, double cy = 0) {
  Segment s;
  s.SegType = segtype::kArc;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  s.xyCent = {cx, cy, 0};
  s.R = std::hypot(x0 - cx, y0 - cy);
  s.Rot = static_cast<int16_t>(rot);
  ArcMidPoint(cx, cy, x0, y0, x1, y1, s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(x0, y0, x1, y1, cx, cy, s.R, s.Rot, s.Alp[0], s.Alp[1]);
  return s;
}

Contour Of(std::initializer_list<Segment> segs) {
  Contour c;
  for (const auto& s : segs) c.AddSegment(s);
  return c;
}

// Angles are taken about the origin, so this holds only for arcs centred there. The loop lifts the
// difference to a positive turn: (-5, 0) to (5, 0) with Rot 1 gives 0 - pi, then pi; equal ends
// give 2 pi.
double Sweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1], s.xyBeg[0]), a1 = std::atan2(s.xyEnd[1], s.xyEnd[0]);
  double t = s.Rot == -1 ? a0 - a1 : a1 - a0;
  while (t <= 1e-9) t += 2 * kPi;
  return t;
}

void ExpectPoint(const std::array<double, 3>& p, double x, double y) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
}

TEST(MergeContinuingSegments, Lines) {
  Contour c = Of({Line(0, 0, 1, 0), Line(1, 0, 2, 0), Line(2, 0, 3, 0)});
  MergeContinuingSegments(c);
  ASSERT_EQ(c.NumSegm, 1);
  ExpectPoint(c.Segm[0].xyEnd, 3, 0);
  EXPECT_NEAR(c.Segm[0].L, 3, 1e-12);

  const Contour corner = Of({Line(0, 0, 1, 0), Line(1, 0, 1, 1)});
  Contour same = corner;
  MergeContinuingSegments(same);
  EXPECT_EQ(same, corner);

  Contour wrap = Of({Line(0, 0, 1, 0), Line(1, 0, 2, 0)});
  // Headings 0 and 2 pi - 5e-7 are 5e-7 apart round the circle but almost 2 pi apart as numbers;
  // such a pair must stay unjoined.
  wrap.Segm[1].Alp = {2 * kPi - 5e-7, 2 * kPi - 5e-7, 0};
  const Contour before = wrap;
  MergeContinuingSegments(wrap);
  EXPECT_EQ(wrap, before);
}

TEST(MergeContinuingSegments, ArcsOfOneCircle) {
  Contour q = Of({Arc(5, 0, 0, 5, 1), Arc(0, 5, -5, 0, 1)});
  MergeContinuingSegments(q);
  ASSERT_EQ(q.NumSegm, 1);
  ExpectPoint(q.Segm[0].xyEnd, -5, 0);
  ExpectPoint(q.Segm[0].xyMid, 0, 5);
  EXPECT_NEAR(q.Segm[0].Alp[0], kPi / 2, 1e-9);
  EXPECT_NEAR(q.Segm[0].Alp[1], 3 * kPi / 2, 1e-9);
  EXPECT_EQ(q.Segm[0].Distinct, 1);

  // 90 and 270 degrees close the circle. The count stays 2, but the joint moves from (0, 5) to
  // (-5, 0), opposite the start.
  Contour closing = Of({Arc(5, 0, 0, 5, 1), Arc(0, 5, 5, 0, 1)});
  MergeContinuingSegments(closing);
  ASSERT_EQ(closing.NumSegm, 2);
  ExpectPoint(closing.Segm[0].xyEnd, -5, 0);
  ExpectPoint(closing.Segm[0].xyMid, 0, 5);
  ExpectPoint(closing.Segm[1].xyBeg, -5, 0);
  ExpectPoint(closing.Segm[1].xyMid, 0, -5);

  Contour whole = Of({Arc(5, 0, 5, 0, 1)});
  MergeContinuingSegments(whole);
  ASSERT_EQ(whole.NumSegm, 2);
  ExpectPoint(whole.Segm[0].xyEnd, -5, 0);
  ExpectPoint(whole.Segm[1].xyEnd, 5, 0);

  // The second arc retraces the first; the pair is neither joined nor cancelled.
  const Contour opposite = Of({Arc(5, 0, 0, 5, 1), Arc(0, 5, 5, 0, -1)});
  Contour o = opposite;
  MergeContinuingSegments(o);
  EXPECT_EQ(o, opposite);

  Segment circle;
  circle.SegType = segtype::kCircle;
  circle.R = 5;
  const Contour withCircle = Of({circle, Arc(5, 0, 0, 5, 1)});
  Contour w = withCircle;
  MergeContinuingSegments(w);
  EXPECT_EQ(w, withCircle);
}

TEST(MergeContinuingSegments, NoTurnOfThePathIsLost) {
  // 180, 180 and 90 degrees round one circle: 450 degrees before and after.
  Contour c = Of({Arc(5, 0, -5, 0, 1), Arc(-5, 0, 5, 0, 1), Arc(5, 0, 0, 5, 1)});
  double before = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) before += Sweep(c.Segm[i]);
  MergeContinuingSegments(c);
  double after = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) after += Sweep(c.Segm[i]);
  EXPECT_NEAR(before, 2.5 * kPi, 1e-9);
  EXPECT_NEAR(after, before, 1e-9);
  // Compared exactly, without a tolerance: neighbours must share the very same joint coordinates.
  for (int32_t i = 1; i < c.NumSegm; ++i) EXPECT_EQ(c.Segm[i].xyBeg, c.Segm[i - 1].xyEnd);
}

}  // namespace
}  // namespace geometry
