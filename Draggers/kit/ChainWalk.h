#pragma once
// What the two chain commands (contour by chain, chain-offset milling) share when they walk
// a chain over the drawing's graphics: a segment's length and the distance of its points
// along it, a graphic's end vertices, and the walk over one graphic's contour up to its
// first stop. Where the commands differ (what stops a walk, how a stopped segment is cut,
// whether coming back to the chain's start ends it) the caller says so in a `WalkPolicy`.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ContourGeometry.h"
#include "ContourRecords.h"
#include "Drawing.h"

namespace cmdkit {

// The length of a segment along its travel: a line's distance from start to end; a full
// circle's circumference, and so an arc's whose ends meet; else its sweep times R.
double PathLength(const geometry::Segment& s);
// How far along the segment's travel from its start the point (x, y), on its line or
// circle, lies: 0 at its start; for an arc the sweep from its start radius in its sense,
// in [0, 2π), times R.
double DistanceAlong(const geometry::Segment& s, double x, double y);

// The indices of a graphic's end vertices: an "ARC"'s start and end (1 and 2); a
// "CIRCLE"'s point on it (1), where it begins and ends, since its vertex 0 is its centre;
// any other graphic's first and last vertex.
std::pair<int32_t, int32_t> EndVertices(const host::Graphic& g);

// How one walk runs.
struct WalkPolicy {
  // The nearest point after the segment's start where the walk stops on it, or nothing.
  std::function<std::optional<geometry::Point>(const geometry::Segment&)> nextStop;
  // The piece of the segment walked up to a stop at (x, y).
  std::function<geometry::Segment(const geometry::Segment&, double x, double y)> cut;
  // A stop at a segment's own end keeps the segment whole (else it is cut there too).
  bool wholeAtEnd = false;
  // The walk ends where a walked segment or a stop comes back to this point; nothing: the
  // caller judges where the chain closes.
  std::optional<geometry::Point> chainStart;
};

// Where a walk ended.
struct WalkStop {
  enum class Kind { RanOut, Closed, Stopped };
  Kind kind = Kind::RanOut;
  int32_t index = 0;      // the segment of a stop or of the closing
  bool inside = false;    // a stop inside the segment: its rest is not walked
  geometry::Point at{};   // where a stop lies
};

// Walks `c` from segment `from`, appending what it walks to `chain`, up to the first stop,
// the chain's start or the contour's end.
WalkStop WalkContour(const geometry::Contour& c, int32_t from, const WalkPolicy& policy, geometry::Contour& chain);

}  // namespace cmdkit
