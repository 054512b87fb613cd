#pragma once
// The geometry of a lathe thread on the work contour (drawing X is the lathe's Z, drawing Y
// the radius): the line of the contour under a point that can carry a thread, where a
// position along the spindle meets the line through the picked stretch, and the checks of
// a thread before it is made.
#include <cstdint>
#include <optional>

#include "ContourRecords.h"
#include "CorePoint.h"

namespace lathethreadcmd {

// A point of the drawing's plane (the geometry core's point).
using geometry::core::Point2;

// The two ends of a thread line: `a` has the larger X.
struct ThreadEnds {
  Point2 a, b;
};

// The first line of `work` (in segment order) that can carry a thread and lies within
// `aperture` of (x, y): above the axis, nearly level (sine below 0.0001), and, when it runs
// towards larger X, not falling by 1e-6 or more. A line shorter than 1e-6 is never found.
std::optional<ThreadEnds> FindThreadLine(const geometry::Contour& work, double aperture, double x, double y);

// Where the line through `from` and `to` meets the drawing X `z`, when that is above the
// axis (y above 1e-6); none for a line parallel to the axis of the drawing's Y.
std::optional<double> CrossingAt(Point2 from, Point2 to, double z);

enum class ThreadRefusal { None, TooShort, StartOnStock, TooSteep };

// What Finish derives from the thread line and the picked stretch of the contour.
struct ThreadGeometry {
  Point2 start, end;  // S has the larger X
  double length = 0;
  double diameter = 0;
  double taper = 0;
  bool internal = false;
  ThreadRefusal refusal = ThreadRefusal::None;
};

// The thread from its line (either end first) and the picked stretch (`pickA` with the
// larger X) against the work contour: the start must lie off the blank, and the taper may
// be at most 1 for an external thread and must not rise for an internal one.
ThreadGeometry DeriveThread(const geometry::Contour& work, Point2 lineA, Point2 lineB, Point2 pickA,
                            Point2 pickB);

}  // namespace lathethreadcmd
