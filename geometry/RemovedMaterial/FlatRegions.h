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
// regions, when `stop` (asked between pieces) answers true. With `split` above 0 the halves
// of the first `split` divisions (at most kMostSplits) are found on threads side by side,
// to the same regions; `stop` is then asked from those threads too.
constexpr int kMostSplits = 3;
bool SweptRegions(const Contour& Cont, Contours& Regions, double D,
                  const std::function<bool()>& stop = {}, int split = 0);
// True when every arc and circle of the path gets an envelope of the same kind for a tool
// of diameter D0 as for one of D1, so that the regions of the wider tool are those of the
// narrower one grown by half the difference (what GrownRegions finds).
bool SameEnvelopes(const Contour& Cont, double D0, double D1);
// A growth below this leaves the regions as they are.
constexpr double kLeastGrowth = 1e-9;
// The regions within `grow` of `base`: from regions that SweptRegions found along a path for
// a diameter d, the regions it finds along the same path for d + 2·grow, when SameEnvelopes
// holds for the two (the same area, as the outlines' outward offset, so in time that grows
// with the outlines rather than with the path). False, with no regions, when the base holds
// anything but outer outlines, when the growth is negative or not finite, when an outline's
// offset fails or is out of bounds, or when islands of the grown outlines meet other
// regions.
bool GrownRegions(const Contours& base, double grow, Contours& Regions);
// A "Circle" segment of the contour replaced by its two half arcs, so that a full circle
// of the toolpath sweeps its groove too.
void SplitCircles(Contour& cont);

}  // namespace geometry
