#pragma once
// Lines, arcs and whole circles in the plane, and paths of them: the typed form of a
// contour, without the record's texts, counts and cached fields.
#include <vector>

#include "CorePoint.h"

namespace geometry::core {

enum class SegmentKind { Line, Arc, Circle };

// The way an arc or circle turns.
enum class Sense { CounterClockwise, Clockwise };

// A line from `from` to `to`; an arc about `centre` of `radius` from `from` to `to` turning
// `sense`; a whole circle about `centre` of `radius` that starts and ends at `from`.
struct Segment {
  SegmentKind kind = SegmentKind::Line;
  Point2 from;
  Point2 to;
  Point2 centre;
  double radius = 0;
  Sense sense = Sense::CounterClockwise;
  bool operator==(const Segment&) const = default;
};

// Segments in running order. A path is read as closed: when the last end does not meet
// the first start, a straight chord joins them.
struct Path {
  std::vector<Segment> segments;
  bool operator==(const Path&) const = default;
};

inline Segment Line(Point2 from, Point2 to) {
  return {SegmentKind::Line, from, to, {}, 0, Sense::CounterClockwise};
}
inline Segment Arc(Point2 centre, double radius, Point2 from, Point2 to, Sense sense) {
  return {SegmentKind::Arc, from, to, centre, radius, sense};
}
inline Segment Circle(Point2 centre, double radius, Point2 from) {
  return {SegmentKind::Circle, from, from, centre, radius, Sense::CounterClockwise};
}

}  // namespace geometry::core
