#pragma once
// A pocket job built as plain values: what the intake (ReadPocketJob) makes of a drawn
// boundary with islands inside it, or of drawn circles, without a drawing. The planner
// tests build their jobs from these; the intake's own test holds them to what it reads of
// the same drawn shapes.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PocketPlan.h"

namespace pocketmill::testing::values {

using Points = std::vector<std::pair<double, double>>;

// One picked contour as the intake reads it, with its circle values when it is a drawn
// true circle.
struct Shape {
  geometry::Contour contour;
  std::optional<sidemill::CircleData> circle;
};

// A closed polyline through the points: lines, counter-clockwise, closed.
Shape Poly(const Points& pts);
// The rectangle (0, 0)-(w, h).
Shape Rect(double w, double h);
// A drawn circle: one whole circle from its point at angle zero, with its values.
Shape Circle(double xc, double yc, double r);

// The main fixture's area values: a flat end mill of diameter 10, planes 20, 2.5 and 0,
// the final depth -5 in one pass, stepover 4, spiral, plunge, climb milling; then `edit`.
PocketArea Area(const std::function<void(PocketArea&)>& edit = {});

// The area the engine reads of a metric block set that sets no area value, for a tool of
// `toolDiameter`: the parameters' defaults, planes 20, 2.5 and 0, the final depth -20 in
// one pass, stepover 12, spiral, plunge, climb milling, no finish allowance, the tool
// set's largest arc; then `edit`.
PocketArea MetricDefaults(double toolDiameter, const std::function<void(PocketArea&)>& edit = {});
// The final depth below the top and the depth per pass as the engine takes them: the
// total depth the difference, a pass at most that deep.
void SetDepth(PocketArea& area, double finalZ, double depthPerPass);

// A text's letters as drawn: each letter its pen-down runs, the first its outline and the
// runs inside it its holes.
using Letters = std::vector<std::vector<Points>>;
// The letters of a text "AB": an A-like outline [0,40] x [0,60] with a 20 x 20 hole, and a
// B-like outline starting at x = bx, 40 wide, with two 20 x 15 holes.
Letters AB(double bx = 50);
// The `n` + 1 vertices of a polygon of `n` sides round a circle, the last back at the first
// within rounding: a finely faceted round wall as drawn.
Points Facets(double xc, double yc, double r, int n);
// That polygon as read: the stretch from its last vertex to its first, far below the
// drawing's accuracy, is no side of it.
Shape Faceted(double xc, double yc, double r, int n);

// The job of a pocket whose first shape is the boundary and the others islands, then the
// outlines of the letters of a text drawn after them (islands too; the letters' holes are
// pockets of their own): those that start outside the boundary left out, none crossing
// another, for a flat end mill of the area's diameter. Its circles are those of a set of
// one or two true circles planned as a spiral.
PocketJob Job(const PocketArea& area, const std::vector<Shape>& shapes, const Letters& text = {});
// The job of a set whose only graphic is a text: each letter a pocket of its own.
PocketJob TextJob(const PocketArea& area, const Letters& text);

// Every value of a job the planner reads as text.
std::string DumpJob(const PocketJob& job);

}  // namespace pocketmill::testing::values
