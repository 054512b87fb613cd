// Contours drawn as host polylines, and the joining of continuing lines and arcs of a chained
// segment list with the splitting of closed circles.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "ContourMerge.h"
#include "ContourPolyline.h"
#include "Drawing.h"

namespace geometry::polyline {
namespace {

using testing::FromSegments;
using testing::MakeLine;

Segment Arc(double x0, double y0, double x1, double y1, int rot, double cx = 0, double cy = 0) {
  return testing::MakeArc(cx, cy, x0, y0, x1, y1, std::hypot(x0 - cx, y0 - cy),
                          static_cast<int16_t>(rot));
}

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
  Contour c = FromSegments({MakeLine(0, 0, 1, 0), MakeLine(1, 0, 2, 0), MakeLine(2, 0, 3, 0)});
  MergeContinuingSegments(c);
  ASSERT_EQ(c.NumSegm, 1);
  ExpectPoint(c.Segm[0].xyEnd, 3, 0);
  EXPECT_NEAR(c.Segm[0].L, 3, 1e-12);

  const Contour corner = FromSegments({MakeLine(0, 0, 1, 0), MakeLine(1, 0, 1, 1)});
  Contour same = corner;
  MergeContinuingSegments(same);
  EXPECT_EQ(same, corner);

  Contour wrap = FromSegments({MakeLine(0, 0, 1, 0), MakeLine(1, 0, 2, 0)});
  wrap.Segm[1].Alp = {2 * kPi - 5e-7, 2 * kPi - 5e-7, 0};
  const Contour before = wrap;
  MergeContinuingSegments(wrap);
  EXPECT_EQ(wrap, before);
}

// A tighter direction tolerance keeps lines 5e-7 apart as two; the default joins them.
TEST(MergeContinuingSegments, LineToleranceIsAnOption) {
  Contour bent = FromSegments({MakeLine(0, 0, 1, 0), MakeLine(1, 0, 2, 0)});
  bent.Segm[1].Alp = {5e-7, 5e-7, 0};
  Contour tight = bent;
  MergeContinuingSegments(tight, MergeOptions{1e-7});
  EXPECT_EQ(tight.NumSegm, 2);
  MergeContinuingSegments(bent);
  EXPECT_EQ(bent.NumSegm, 1);
}

TEST(MergeContinuingSegments, ArcsOfOneCircle) {
  Contour q = FromSegments({Arc(5, 0, 0, 5, 1), Arc(0, 5, -5, 0, 1)});
  MergeContinuingSegments(q);
  ASSERT_EQ(q.NumSegm, 1);
  ExpectPoint(q.Segm[0].xyEnd, -5, 0);
  ExpectPoint(q.Segm[0].xyMid, 0, 5);
  EXPECT_NEAR(q.Segm[0].Alp[0], kPi / 2, 1e-9);
  EXPECT_NEAR(q.Segm[0].Alp[1], 3 * kPi / 2, 1e-9);
  EXPECT_EQ(q.Segm[0].Distinct, 1);

  Contour closing = FromSegments({Arc(5, 0, 0, 5, 1), Arc(0, 5, 5, 0, 1)});
  MergeContinuingSegments(closing);
  ASSERT_EQ(closing.NumSegm, 2);
  ExpectPoint(closing.Segm[0].xyEnd, -5, 0);
  ExpectPoint(closing.Segm[0].xyMid, 0, 5);
  ExpectPoint(closing.Segm[1].xyBeg, -5, 0);
  ExpectPoint(closing.Segm[1].xyMid, 0, -5);

  Contour whole = FromSegments({Arc(5, 0, 5, 0, 1)});
  MergeContinuingSegments(whole);
  ASSERT_EQ(whole.NumSegm, 2);
  ExpectPoint(whole.Segm[0].xyEnd, -5, 0);
  ExpectPoint(whole.Segm[1].xyEnd, 5, 0);

  const Contour opposite = FromSegments({Arc(5, 0, 0, 5, 1), Arc(0, 5, 5, 0, -1)});
  Contour o = opposite;
  MergeContinuingSegments(o);
  EXPECT_EQ(o, opposite);

  Segment circle;
  circle.SegType = segtype::kCircle;
  circle.R = 5;
  const Contour withCircle = FromSegments({circle, Arc(5, 0, 0, 5, 1)});
  Contour w = withCircle;
  MergeContinuingSegments(w);
  EXPECT_EQ(w, withCircle);
}

TEST(MergeContinuingSegments, NoTurnOfThePathIsLost) {
  // 180, 180 and 90 degrees round one circle: 450 degrees before and after.
  Contour c = FromSegments({Arc(5, 0, -5, 0, 1), Arc(-5, 0, 5, 0, 1), Arc(5, 0, 0, 5, 1)});
  double before = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) before += Sweep(c.Segm[i]);
  MergeContinuingSegments(c);
  double after = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) after += Sweep(c.Segm[i]);
  EXPECT_NEAR(before, 2.5 * kPi, 1e-9);
  EXPECT_NEAR(after, before, 1e-9);
  for (int32_t i = 1; i < c.NumSegm; ++i) EXPECT_EQ(c.Segm[i].xyBeg, c.Segm[i - 1].xyEnd);
}

TEST(Polyline, ClosesNearlyClosedContoursAndDrawsArcsInFourVertices) {
  auto d = host::Drawing::Create();
  auto container = d->Graphics().Add(7);
  Contour c = FromSegments({MakeLine(0, 0, 10, 0), MakeLine(10, 0, 0.000005, 0.000005)});
  auto g = ContourToPolyline(c, container->Graphics());
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->IsFree());
  EXPECT_TRUE(g->Closed());
  EXPECT_EQ(c.Segm[1].xyEnd[0], 0);
  EXPECT_EQ(container->Graphics().Count(), 0);

  Contour arc = FromSegments({Arc(5, 0, -5, 0, 1)});
  auto p = ContourToPolyline(arc, container->Graphics());
  EXPECT_EQ(p->PenColor(), 255);
  const auto& v = p->Vertices().Data();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].x, 5);
  EXPECT_TRUE(v[1].flags & host::VertexArcControl);
  EXPECT_NEAR(v[2].x, 0, 1e-12);
  EXPECT_NEAR(v[2].y, 5, 1e-12);
  EXPECT_TRUE(v[2].flags & host::VertexArcControl);
  EXPECT_EQ(v[3].x, -5);

  Segment circle;
  circle.SegType = segtype::kCircle;
  circle.xyCent = {1, 2, 0};
  circle.R = 3;
  Contour o = FromSegments({circle});
  auto ring = ContourToPolyline(o, container->Graphics());
  EXPECT_EQ(ring->TypeName(), "CIRCLE");
  EXPECT_EQ(ring->PenColor(), 0);
}

}  // namespace
}  // namespace geometry::polyline
