/*
 * Converts segment records one at a time into typed `core` segments, and a contour's used run into
 * a path. A segment that ToCore cannot type is dropped, so path indices may differ from the
 * record's.
 */
#include "CoreRecords.h"

#include <array>

namespace geometry {

namespace {

core::Point2 PlaneOf(const std::array<double, 3>& p) {
  return {p[0], p[1]};
}

}  // namespace

std::optional<core::Segment> ToCore(const Segment& s) {
  const core::Sense sense = s.Rot == 1 ? core::Sense::CounterClockwise : core::Sense::Clockwise;
  if (s.IsLine()) return core::Line(PlaneOf(s.xyBeg), PlaneOf(s.xyEnd));
  if (s.IsArc())
    return core::Arc(PlaneOf(s.xyCent), s.R, PlaneOf(s.xyBeg), PlaneOf(s.xyEnd), sense);
  if (s.IsCircle()) {
    core::Segment c = core::Circle(PlaneOf(s.xyCent), s.R, PlaneOf(s.xyBeg));
    c.sense = sense;
    return c;
  }
  return std::nullopt;
}

core::Path ToCorePath(const Contour& c) {
  core::Path path;
  const size_t used = detail::UsedCount(c.NumSegm);
  path.segments.reserve(used);
  // Stops at the shorter of the used count and the stored segments, so a count past the array
  // reads nothing beyond it.
  for (size_t i = 0; i < used && i < c.Segm.size(); ++i)
    if (auto s = ToCore(c.Segm[i])) path.segments.push_back(*s);
  return path;
}

}  // namespace geometry
