#pragma once
// The ring: a closed contour of 2,000 segments, the 1,000 sides of a regular 1,000-gon of
// circumradius 1,000 (counter-clockwise), each side's first half a Line and its second
// half a semicircular Arc bulging outwards. And the toothed ring. Shared by the geometry
// benchmarks.
#include <array>
#include <cmath>

#include "ContourGeometry.h"

namespace geometry::bench {

inline Contour MakeRing(double dx = 0, double dy = 0, int sides = 1000, double radius = 1000) {
  Contour ring;
  auto vertex = [&](int i) {
    const double a = kTwoPi * (i % sides) / sides;
    return Point{dx + radius * std::cos(a), dy + radius * std::sin(a)};
  };
  for (int i = 0; i < sides; ++i) {
    const Point v0 = vertex(i);
    const Point v1 = vertex(i + 1);
    const Point m{(v0.x + v1.x) / 2, (v0.y + v1.y) / 2};
    Segment line;
    line.SegType = segtype::kLine;
    line.xyBeg = {v0.x, v0.y, 0};
    line.xyEnd = {m.x, m.y, 0};
    ring.AddSegment(line);
    // Counter-clockwise about the middle of its chord, a half circle bulges to the right
    // of the direction of travel: outwards.
    Segment arc;
    arc.SegType = segtype::kArc;
    arc.xyBeg = line.xyEnd;
    arc.xyEnd = {v1.x, v1.y, 0};
    arc.xyCent = {(m.x + v1.x) / 2, (m.y + v1.y) / 2, 0};
    arc.R = std::hypot(v1.x - m.x, v1.y - m.y) / 2;
    arc.Rot = 1;
    ArcMidPoint(arc.xyCent[0], arc.xyCent[1], m.x, m.y, v1.x, v1.y, arc.R, 1, arc.xyMid[0],
                arc.xyMid[1]);
    ring.AddSegment(arc);
  }
  RecalcSegmentGeometry(ring);
  ring.Closed = true;
  return ring;
}

// The toothed ring: for k = 0 .. teeth - 1 an arc about the origin from angle 2πk/teeth to
// 2π(k+1)/teeth, at radius r0 (k even) or r1 (k odd), turned by `turn`, then a radial line
// at its end angle to the next arc's radius.
inline Contour MakeToothedRing(double r0, double r1, double turn, int teeth) {
  Contour c;
  auto at = [](double r, double a) {
    return std::array<double, 3>{r * std::cos(a), r * std::sin(a), 0};
  };
  for (int k = 0; k < teeth; ++k) {
    const double a0 = turn + kTwoPi * k / teeth;
    const double a1 = turn + kTwoPi * (k + 1) / teeth;
    const double r = k % 2 == 0 ? r0 : r1;
    const double next = k % 2 == 0 ? r1 : r0;
    Segment arc;
    arc.SegType = segtype::kArc;
    arc.xyCent = {0, 0, 0};
    arc.R = r;
    arc.Rot = 1;
    arc.xyBeg = at(r, a0);
    arc.xyEnd = at(r, a1);
    arc.xyMid = at(r, (a0 + a1) / 2);
    c.AddSegment(arc);
    Segment line;
    line.SegType = segtype::kLine;
    line.xyBeg = arc.xyEnd;
    line.xyEnd = k + 1 == teeth ? c.Segm[0].xyBeg : at(next, a1);
    c.AddSegment(line);
  }
  RecalcSegmentGeometry(c);
  c.Closed = true;
  return c;
}

}  // namespace geometry::bench
