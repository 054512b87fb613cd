#pragma once
// Re-cutting a closed loop where the user dropped an entry marker: the point made a
// segment boundary, the loop turned to start there, and the side the loop's inside lies
// on. They change only the contour record they are given.
#include <cstdint>

#include "ContourRecords.h"

namespace entrytie {

// How a loop that is one "Circle" takes a split point.
enum class CircleSplit {
  Restart,   // the circle stays one "Circle", restarted at the point, counter-clockwise
  TwoArcs,   // the circle becomes two arcs meeting at the point
};

// Makes (x, y) a segment boundary of `cont`. A point already within 1e-6 of a boundary, or
// one that no probe up to a half-length of 2 reaches, leaves the contour as it is. The
// part of an arc whose chord is below 1e-5 becomes a "Line"; a line's parts keep its
// direction; an arc's parts keep the whole arc's length L.
void SplitSegmentAtPoint(geometry::Contour& cont, double x, double y, CircleSplit circle);

// Turns the closed `cont` so that it starts at the segment start nearest to (x, y), or,
// when the point lies closer to the first or last segment itself, at the point on that
// segment nearest to it (the segment split there).
void StartLoopAtPoint(geometry::Contour& cont, double x, double y);

// 1 when the loop's inside lies on its left (counter-clockwise; a "Circle" too), -1 when
// on its right: the orientation every contour routine answers.
int16_t LoopOrientation(const geometry::Contour& cont);

}  // namespace entrytie
