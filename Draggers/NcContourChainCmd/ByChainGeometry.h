#pragma once
// The contour work of the chain command that needs no host: probe lines through a point,
// the segment of a contour that passes through a point, turning a contour so that it
// starts at a point and runs one way (TakeDirection), the arc-length position of a point
// along a segment and the points sampled along it.
//
// Two points are equal when their x and their y each differ by less than 1e-6.
#include <cstdint>
#include <optional>

#include "ChainWalk.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace chaincmd {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

// Half length of a probe line, and the angles it is tried at, in this order.
inline constexpr double kProbeHalfLength = 1e-4;
inline constexpr double kProbeAngle = 0.7;
inline constexpr double kProbeAngleSecond = kProbeAngle + geometry::kHalfPi;

enum class Sense { Along = 1, Against = -1 };

bool SamePoint(double x1, double y1, double x2, double y2);
bool SamePoint(const std::array<double, 3>& a, double x, double y);

// A one-segment "Line" contour of half length `h` centred on (x, y) at `angle` radians.
Contour ProbeLine(double x, double y, double h, double angle);

// Where a probe meets a contour: the first segment it crosses and that crossing.
struct ProbeHit {
  int32_t segment = 0;
  double x = 0, y = 0;
};
// The first segment of `c` that a probe of half length `h` through (x, y) meets, tried at
// 0.7 rad and then at 0.7 + π/2 rad; nothing when neither meets it.
std::optional<ProbeHit> SegmentThrough(const Contour& c, double x, double y, double h = kProbeHalfLength);

// A line's length and direction, an arc's mid point, side and end tangents, after one of
// its ends moved. An arc of zero radius keeps its derived values.
void RebuildDerived(Segment& s);
// The segment run the other way.
Segment ReversedSegment(const Segment& s);

// Prepares `c` for a walk from (x, y), a point on it: reversed when `sense` is Against,
// then cut (open) or rotated and split (closed) so that its first segment starts at the
// point. An open contour whose last segment ends at the point is left without segments.
// A point off the contour leaves it reversed as asked and otherwise unchanged.
void TakeDirection(Contour& c, double x, double y, Sense sense);

// A segment's length and the distance of its points along it, as every chain walk reads
// them.
using cmdkit::DistanceAlong;
using cmdkit::PathLength;
// The point `t` along the segment's path from its start (beyond its end for t > length).
geometry::Point PointAlong(const Segment& s, double t);

// The segment cut at (x, y) on it: ends there, derived values rebuilt; a "Circle" becomes
// an "Arc".
Segment CutAt(const Segment& s, double x, double y);

// The index of the last used segment, and the end of a contour's last segment.
const Segment& LastSegment(const Contour& c);

}  // namespace chaincmd

namespace chaincmd {
// Closed by its flag, or by its last end meeting its first start.
bool IsClosedContour(const Contour& c);
}  // namespace chaincmd
