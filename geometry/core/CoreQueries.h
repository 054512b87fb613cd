#pragma once
// The questions every routine asks of segments and paths: length, direction, whether a
// point lies inside, and where two segments meet. Free functions over plain values; none
// throws. Angles are radians in [0, 2π); callers give finite coordinates and, for arcs and
// circles, a radius above 0.
#include <cstdint>
#include <vector>

#include "CorePath.h"

namespace geometry::core {

// Angle in [0, 2π) of a direction given by its sine and cosine; a sine or cosine within
// 1e-13 of 0 counts as 0.
double AngleFromSinCos(double s, double c);
// An angle brought into [0, 2π).
double ReduceAngle(double a);
// Angle swept from `from` to `to` turning `sense`, in [0, 2π).
double SweepBetween(double from, double to, Sense sense);
// Angle of p about the centre c on a circle of radius R.
double AngleAbout(Point2 c, double R, Point2 p);

// Length of a line, an arc (radius times sweep) or a whole circle.
double Length(const Segment& s);
double Length(const Path& path);

enum class End { Start, Finish };
// Direction of travel at the segment's start or end, in [0, 2π); 0 for a line shorter
// than 1e-6.
double Direction(const Segment& s, End at);

enum class Containment : int16_t { Outside = -1, OnOutline = 0, Inside = 1 };
// Where p lies against the closed path: on its outline within 1e-10, else inside or
// outside by the parity of crossings, whatever the running direction. A path whose first
// segment is a circle is that circle alone; circles further on are outlines of their own.
// An empty path holds nothing.
Containment Contains(const Path& path, Point2 p);

// The points where two segments meet, at most two. Segments on one carrier (one line, one
// circle) give none: they overlap or miss, they do not cross.
std::vector<Point2> Intersections(const Segment& a, const Segment& b);

// The pieces of the containment test, for indexes that cull pieces before asking.
namespace containment {
// Distance from p to the straight piece a-b.
double DistanceToLine(Point2 a, Point2 b, Point2 p);
// Whether p lies within the on-outline margin of the arc between its own ends.
bool NearArc(const Segment& arc, Point2 p);
// Crossings of the ray from p towards +x with the straight piece a-b; an end counts when
// it lies above the ray (the half-open rule), so a vertex on the ray counts once for two
// pieces that cross there.
int LineCrossings(Point2 a, Point2 b, Point2 p);
// Crossings with the arc's piece from a to b (the chain's own vertices, so that
// neighbouring pieces share them exactly).
int ArcCrossings(const Segment& arc, Point2 a, Point2 b, Point2 p);
// Crossings with a whole circle.
int CircleCrossings(const Segment& circle, Point2 p);
// Whether p lies within the on-outline margin of a whole circle.
bool NearCircle(const Segment& circle, Point2 p);
}  // namespace containment

}  // namespace geometry::core
