#pragma once
// The picked contours of a side job built as plain values: what ReadSideContours makes of
// drawn polylines, borders, circles and texts, without a drawing. The planner tests build
// their jobs from these; the reader's own test holds each builder to what it reads of the
// same drawn shape.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SidePlan.h"

namespace sidemill::testing {

using Points = std::vector<std::pair<double, double>>;

// A closed polyline through the points, as read: lines, counter-clockwise whichever way
// the points run, closed.
PickedShape Outline(const Points& pts);
// The axis-parallel rectangle with corners (x0, y0) and (x1, y1).
PickedShape Rectangle(double x0, double y0, double x1, double y1);
// The rectangle with corners (x0, y0) and (x1, y1) whose corners are quarter arcs of
// radius r, drawn as one polyline from (x0 + r, y0) counter-clockwise, as read.
PickedShape RoundedRectangle(double x0, double y0, double x1, double y1, double r);
// An open polyline named "OutBorder": a border of a side contour, as read with the pick at
// the origin.
PickedShape Border(const Points& pts);
// A closed shape named "OutBorder": a border that closes on itself.
PickedShape AsBorder(PickedShape closed);
// A drawn circle: two half arcs from its point at angle zero, a true circle with its
// centre and values.
PickedShape Circle(double xc, double yc, double r);
// A text: each letter its pen-down runs, the first the outline and the runs inside it its
// holes.
PickedShape Letters(const std::vector<std::vector<Points>>& letters);

// The shapes in pick order; `curve`: the first graphic is a curve the borders end on.
SideContours Picked(std::vector<PickedShape> shapes, bool curve = false);

// A spiral job for a tool of that diameter and stepover over `contours`; the other area
// values are left at zero for the test to set.
SideJob JobFor(double toolDiameter, double stepover, SideContours contours = {});

// Every area value as text, in full precision.
std::string DumpArea(const AreaParams& area);
// Every value of a shape as text, without the graphic it was read from.
std::string DumpShape(PickedShape shape);

// Every value of a job the planner reads as text.
std::string DumpJob(const SideJob& job);

}  // namespace sidemill::testing
