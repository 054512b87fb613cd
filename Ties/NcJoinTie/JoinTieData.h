#pragma once
// What the join-contour tie keeps of a source graphic in its ties ("NcJoinTieData"): a
// reference point, a fingerprint of the vertices, and the x and y of every vertex, so
// that an edit the fingerprint cannot see (a polyline mirrored about an axis through its
// first vertex) still counts as a change.
#include "Drawing.h"
#include "TieCommon.h"

namespace jointie {

inline constexpr const char* kJoinTieRecord = "NcJoinTieData";

// Measures a graphic: a point named "Center" by its vertex (fingerprint 0); any other by
// its vertices in drawing coordinates, the reference point at vertex 0 and the fingerprint
// the sum of |x| + |y| + |z| and of the distances in x, y and z from the reference point,
// plus, for a graphic of two vertices apart in the plane, the direction from the first to
// the second in radians. False when the graphic has no vertex or a value is not finite.
bool MeasureJoinSource(host::Graphic& g, ties::Signature& out);

}  // namespace jointie
