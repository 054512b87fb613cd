#pragma once
// Contours as host polylines, and the tidying of a chained segment list before it is drawn:
// the arc group of a polyline, a contour drawn as a free polyline or circle, and the joining
// of segments that continue one another. Engines, the removed-material bodies and the
// commands draw their contours through these, so every drawn arc has one encoding, the one
// the contour reader (InitializeContour) takes back.
#include <array>

#include "ContourRecords.h"
#include "Graphic.h"

namespace geometry {

// The point a quarter turn from an arc's start in the sense of its `Rot`, on its circle.
// R must not be 0.
std::array<double, 3> ArcQuarterPoint(const Segment& s);

// The arc group of an arc segment whose start vertex is already written: the centre and the
// point a quarter turn from the start in the sense of `Rot`, then the end. Every drawn
// contour and tool profile encodes its arcs this way. R must not be 0.
void AddArcVertices(host::Vertices& v, const Segment& s);

// Draws the contour as a free host graphic made in `scratch` and taken out of it: a
// circle for a contour whose first segment is a "Circle", else a polyline with "PenColor"
// RGB(255, 0, 0) whose lines longer than 1e-5 and whose arcs (but those with a chord and a
// radius below 1e-5 and 1e-6) give vertices. Ends closer than 1e-5 close the contour: its
// last end is moved onto its first start and the graphic is marked closed. A contour
// without segments gives null.
host::GraphicPtr ContourToPolyline(Contour& cont, host::Graphics& scratch);

// Tidies a chained segment list in place: consecutive lines of one direction (equal Alp(0)
// within 1e-6) become one line; consecutive arcs of one circle and sense become one arc while
// their sweeps add up to less than a whole turn; a pair that closes the circle, and a list of
// one closed arc, become two half arcs split opposite the first start. A pair whose sweeps
// add up to more than a whole turn stays apart, so no turn of the path is lost.
void MergeContinuingSegments(Contour& list);

// Two arcs of one circle that together close it: the first now ends, and the second
// starts, at the point opposite the first one's start; mid points, sides and end
// directions follow.
void SplitArcPairAtOpposite(Segment& a, Segment& b);

}  // namespace geometry
