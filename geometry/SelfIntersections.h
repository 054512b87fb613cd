#pragma once
// Whether a contour crosses or touches itself.
#include "ContourRecords.h"

namespace geometry {

// True when the contour crosses or touches itself other than where two segments share an
// end point. Contours of fewer than three segments never do; "Circle" segments never
// cross. Clears TakePart of every segment of a longer contour.
bool FindSelfIntersections(Contour& cont);

}  // namespace geometry
