// Whether a closed contour crosses itself: crossings, a vertex on another side, a line
// across an arc, a mere touch, collinear pieces, and a long contour through the box index.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "ContourSelfIntersects.h"

namespace geometry {
namespace {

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

Segment Arc(double x0, double y0, double x1, double y1, double cx, double cy, int rot) {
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

Contour Poly(std::initializer_list<std::pair<double, double>> pts) {
  Contour c;
  std::vector<std::pair<double, double>> v(pts);
  for (size_t i = 1; i < v.size(); ++i)
    c.AddSegment(Line(v[i - 1].first, v[i - 1].second, v[i].first, v[i].second));
  return c;
}

TEST(ContourSelfIntersects, TheTable) {
  Contour rect = Poly({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
  EXPECT_FALSE(ContourSelfIntersects(rect));
  for (int32_t i = 0; i < rect.NumSegm; ++i) EXPECT_TRUE(rect.Segm[i].TakePart);

  Contour eight = Poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  EXPECT_TRUE(ContourSelfIntersects(eight));

  // A vertex on the inside of the first side: through the side that ends there.
  Contour touch = Poly({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}, {0, 0}});
  EXPECT_TRUE(ContourSelfIntersects(touch));
  Point at;
  EXPECT_TRUE(SegmentsCross(touch.Segm[0], touch.Segm[2], at));
  EXPECT_NEAR(at.x, 2, 1e-9);
  EXPECT_NEAR(at.y, 0, 1e-9);
  EXPECT_FALSE(SegmentsCross(touch.Segm[0], touch.Segm[3], at));

  Contour acrossArc = Of({Line(0, 0, 10, 10), Line(10, 10, 10, 0), Arc(10, 0, 0, 10, 10, 10, -1),
                          Line(0, 10, 0, 0)});
  EXPECT_TRUE(ContourSelfIntersects(acrossArc));
  EXPECT_TRUE(SegmentsCross(acrossArc.Segm[0], acrossArc.Segm[2], at));
  EXPECT_NEAR(at.x, 2.9289322, 1e-7);
  EXPECT_NEAR(at.y, 2.9289322, 1e-7);

  Contour tangent = Of({Line(0, 0, 20, 0), Line(20, 0, 20, 10), Arc(20, 10, 0, 10, 10, 10, -1),
                        Line(0, 10, 0, 0)});
  EXPECT_FALSE(ContourSelfIntersects(tangent));

  EXPECT_FALSE(SegmentsCross(Line(0, 0, 10, 0), Line(5, 0, 15, 0), at));
}

TEST(ContourSelfIntersects, ALongRingThroughTheIndex) {
  // 8,000 segments: a 4,000-gon whose sides are half a line and half an outward semicircle.
  Contour ring;
  const int n = 4000;
  const double R = 4000;
  for (int k = 0; k < n; ++k) {
    const double a0 = 2 * kPi * k / n, a1 = 2 * kPi * (k + 1) / n;
    const double x0 = R * std::cos(a0), y0 = R * std::sin(a0);
    const double x1 = R * std::cos(a1), y1 = R * std::sin(a1);
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    ring.AddSegment(Line(x0, y0, mx, my));
    ring.AddSegment(Arc(mx, my, x1, y1, (mx + x1) / 2, (my + y1) / 2, -1));
  }
  EXPECT_FALSE(ContourSelfIntersects(ring));
  // One vertex pulled across the ring makes it cross.
  ring.Segm[0].xyEnd = {0, 0, 0};
  ring.Segm[0] = Line(ring.Segm[0].xyBeg[0], ring.Segm[0].xyBeg[1], -R * 1.01, 0);
  EXPECT_TRUE(ContourSelfIntersects(ring));
}

}  // namespace
}  // namespace geometry
