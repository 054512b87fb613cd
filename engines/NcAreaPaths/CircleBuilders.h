#pragma once
// Circular pockets and bosses: the spiral chains that clear one circle, the ring between
// two concentric circles, and the outside of one or two circles, and the entry moves and
// depth levels that turn such a chain into a toolpath.
//
// The builders work on plain circle data, so that both area engines share them; each
// engine passes its own options. Every chain is flat (z = 0), made of "Arc" and "Line"
// segments that each start where the one before ended.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"

namespace sidemill {

// A drawn circle: its centre, a point on it and the radius between them.
struct CircleData {
  double cx = 0, cy = 0, px = 0, py = 0, R = 0;
};

// Builds CircleData from the centre and a point; false when a value is not finite or the
// radius is below 1e-9.
bool MakeCircleData(double cx, double cy, double px, double py, CircleData& out);

// Reads a circle graphic of a drawing: vertex 0 the centre, vertex 1 a point on it. False
// for a graphic outside a drawing, with fewer than two vertices, a zero radius or values
// that are not finite; the drawing's own failure to answer is raised with its cause.
bool ReadCircleGraphic(const host::Graphic& g, CircleData& out);

// Where the two engines differ.
struct CircleOptions {
  // Spiral step q (half the advance per turn); 0 takes 0.95·D/2.
  double spiralStep = 0;
  // The one-circle pocket keeps at most 0.95·D/2 of finish stock on the roughing radius.
  bool capFinish = false;
  // Zig-zag entries descend at 3 degrees over as many legs as that takes (else six legs).
  bool shallowRamp = false;
  // The pocket spirals refuse a run of more quarter turns than this (0: no limit).
  int64_t maxQuarterTurns = 0;
};

// The cut of one circular job.
struct CircleCut {
  double D = 0;         // tool diameter
  int16_t d = 1;        // 1, or -1 for conventional cutting
  bool finish = false;  // a finish allowance is left and finished
  double t = 0;         // the finish allowance
  CircleOptions options;
};

// The region a chain clears, for the entry ramp's fit test: a disc of radius `outer`
// (kind Disc), or the ring between `inner` and `outer` (kind Ring), about (cx, cy). Kind
// None means every entry is a plunge.
struct CircleRegion {
  enum Kind { None, Disc, Ring } kind = None;
  double cx = 0, cy = 0, inner = 0, outer = 0;
};

// One circle from the centre out. False when the tool does not fit (first keeps the wall
// pass circle only when it was reached).
bool CirclePocketPasses(const CircleCut& cut, const CircleData& circle, geometry::Contours& first,
                        geometry::Contour& spiral, CircleRegion* region = nullptr);
// The ring between a wall circle and a concentric island circle, from the island out.
// False when the ring is narrower than the tool, which includes an island listed first.
bool RingPocketPasses(const CircleCut& cut, const CircleData& wall, const CircleData& island,
                      geometry::Contours& first, geometry::Contour& spiral,
                      CircleRegion* region = nullptr);
// The tool centre spirals from the drawn circle in to its centre, one stepover `s` a turn.
// False only when s is unusable.
bool OneCircleBossPasses(const CircleCut& cut, double s, const CircleData& circle,
                         geometry::Contours& first, geometry::Contour& spiral);
// The tool centre spirals from the first circle in to the boss and finishes round it.
// False when the first circle does not leave the tool room outside the boss and its
// stock, which includes a boss listed first.
bool TwoCircleBossPasses(const CircleCut& cut, double s, const CircleData& outer,
                         const CircleData& boss, geometry::Contours& first,
                         geometry::Contour& spiral);

// The heights of a circular toolpath.
struct CircleLevels {
  double zTop = 0, zBot = 0, passDepth = 0, zRapid = 0, zClear = 0;
  bool zigZag = false;  // else plunge
};

// The depth levels from the top down; false when there would be more than 1,000,000 or a
// value is not finite.
bool CircleDepthLevels(const CircleLevels& z, std::vector<double>& levels);

// Turns a chain into the toolpath: for every level the approach, the entry, the chain at
// that depth and the retract. False for an empty chain or unusable heights.
bool MakeCircleEntry(const CircleCut& cut, const CircleLevels& z, const CircleRegion& region,
                     const geometry::Contour& spiral, geometry::Contour& path,
                     std::vector<double>* levels = nullptr);

}  // namespace sidemill
