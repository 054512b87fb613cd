#pragma once
// The walk around a picked point, on contour records without a host. Every segment of
// the graphics that can bound the region is cut where it meets another graphic, or its
// own graphic at one of that graphic's self-crossings (ContourSelfIntersection), so the
// pieces meet only at their ends. The walk starts on the first hit graphic, running in
// the direction of increasing y at the hit point, from the nearest cut behind the hit (or
// the segment's start), and at every junction takes the branch that turns most to the
// right, seen against the arrival; at a loose end it comes back along the same graphic.
// It ends when it reaches its start again.
//
// Cost: the meeting pairs are found through a box index over all segments, so a boundary
// of n segments costs n log n, not n².
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "PickGeometry.h"

namespace pickcmd {

// Seconds of a monotonic clock (std::chrono::steady_clock by default; tests step it).
using WalkClock = std::function<double()>;
WalkClock SteadyClock();

struct WalkLimits {
  int32_t maxPieces = 1000;   // junctions passed before the walk gives up
  double maxSeconds = 30;     // from the click
};

enum class WalkEnd {
  Closed,         // back at the start: the boundary is complete
  NoStart,        // the hit point lies on no segment of the hit graphic
  TooManyPieces,  // more junctions than the limit
  TimeUp,         // the clock passed the limit
  Repeated,       // a piece came round a second time without closing
};

struct WalkResult {
  WalkEnd end = WalkEnd::NoStart;
  Contour boundary;  // the pieces in walk order when Closed
};

struct WalkStart {
  size_t graphic = 0;  // index into the graphics of the walk
  double x = 0, y = 0;  // the hit point; taken onto the graphic's nearest point
  double clickTime = 0;  // the clock at the click
};

// The branch a walk arriving along `arrival` (its end is the junction) takes among
// `branches` (one segment each, starting at the junction): the smallest turn measured
// counter-clockwise from the way back, above 1e-6, the first of equal turns. Nothing
// when every branch leads straight back.
std::optional<size_t> ChooseBranch(const Segment& arrival, const Contours& branches);

WalkResult WalkAroundPoint(const std::vector<Contour>& graphics, const WalkStart& start, const WalkClock& clock,
                           const WalkLimits& limits = {});

}  // namespace pickcmd
