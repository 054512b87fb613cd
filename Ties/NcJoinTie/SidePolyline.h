#pragma once
// The polyline of a side border that the join-contour tie draws from a contour record,
// before the border graphic takes over its vertices.
#include "ContourRecords.h"
#include "Drawing.h"

namespace jointie {

// A new graphic at the end of the drawing's graphics: a host circle (centre and the point
// at angle 0) for a contour that starts with a "Circle", else a "WFW50Polyline" of its
// start, each line's end, and each arc's centre and middle point (flagged) and end. An arc
// whose chord is at most 1e-3 gives its end only, except one of half a turn or more,
// which is written as its two halves so that a whole circle is not lost. A polyline whose
// last vertex lies within 1e-4 of its first is snapped onto it and closed. No name, layer
// or pen is set. A contour without segments or with a coordinate that is not finite
// raises ComError(E_INVALIDARG), and nothing is added.
host::GraphicPtr CreatePolylineFromContour(const geometry::Contour& contour, host::Drawing& drawing);

}  // namespace jointie
