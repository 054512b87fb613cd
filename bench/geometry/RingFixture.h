#pragma once
// The ring: a closed contour of 2,000 segments, the 1,000 sides of a regular 1,000-gon of
// circumradius 1,000 (counter-clockwise), each side's first half a Line and its second
// half a semicircular Arc bulging outwards. Shared by the geometry benchmarks.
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

}  // namespace geometry::bench
