#pragma once
// The contour work of the direction command on records, without a host: a lone circle cut
// into halves, the reversal, the start moved to a point, the segment found under a point
// by a growing probe, and the outside point of the entry arrow.
#include <cstdint>
#include <optional>

#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace dircmd {

using geometry::Contour;
using geometry::Segment;

// A contour of one "Circle" becomes two half arcs from the circle's start, the first to
// the opposite point, both in the circle's own sense. Any other contour is left alone.
void SplitLoneCircle(Contour& cont);

// Runs the contour the other way; a lone circle is cut into halves first, so a clockwise
// circle comes back counter-clockwise and the reverse.
void RedirectRecord(Contour& cont);

// Puts first the segment whose start lies nearest (x, y), keeping the cyclic order; of
// equal distances the first.
void StartContourAtPoint(Contour& cont, double x, double y);

// Where a probe through a point crossed the contour: the segment and the crossing.
struct ProbeHit {
  int32_t segment = 0;
  double x = 0, y = 0;
};

// A line probe centred on (x, y), first at `angle` and then turned a right angle, of half
// length 1e-4 growing tenfold while it crosses nothing; nothing when the half length
// reaches `limit` first.
std::optional<ProbeHit> SegmentUnderPoint(const Contour& cont, double x, double y, double angle, double limit);

// Makes (x, y) the start of the closed contour: when it is a segment's start only the
// order changes, otherwise the segment under it (SegmentUnderPoint from the angle 0, up to
// `limit`) is cut there, the contour starts with the piece after the point, and
// continuing segments are joined again (so an earlier cut goes). False, with the contour
// unchanged, when no segment lies under the point.
bool MoveEntryRecord(Contour& cont, double x, double y, double limit);

// The point at `size` beside the contour at its crossing `hit`, square to the contour's
// direction there, on the side outside the closed contour: left of the direction unless
// that lies inside.
geometry::Point EntryArrowTail(const Contour& cont, const ProbeHit& hit, double size);

}  // namespace dircmd
