#pragma once
// The area a flat-bottomed tool sweeps along a toolpath at the final depth, as closed
// "External" outlines and the "Internal" islands the tool never reached: each segment's
// envelope and a disc at each of its ends, united one by one with the contour booleans.
#include <functional>

#include "ContourRecords.h"

namespace geometry {

// The envelope of one segment for a tool of diameter D (without its round ends).
void SegmentEnvelope(const Segment& Seg, Contour& Env, double D);
// The swept area of a flat tool of diameter D along Cont.
void FlatToolRegions(const Contour& Cont, Contours& Regions, double D);
// The same area found by halves of the path, each half's regions added to the other's, so
// that the time grows with the path's length rather than with its square. False, with no
// regions, when `stop` (asked between pieces) answers true.
bool SweptRegions(const Contour& Cont, Contours& Regions, double D,
                  const std::function<bool()>& stop = {});
// A "Circle" segment of the contour replaced by its two half arcs, so that a full circle
// of the toolpath sweeps its groove too.
void SplitCircles(Contour& cont);

}  // namespace geometry
