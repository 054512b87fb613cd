#pragma once
// What the join-contour tie keeps of a source graphic in its ties ("NcJoinTieData"): a
// reference point, a fingerprint of the vertices, and the x and y of every vertex, so
// that an edit the fingerprint cannot see (a polyline mirrored about an axis through its
// first vertex) still counts as a change.
#include <cstdint>
#include <vector>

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

// The source IDs of a joined contour's "IDsJoinContour": every run of digits that another
// character follows, so the blank behind the last ID is part of the list; none for a
// graphic without the list or with an unusable one (too long, an ID beyond 32 bits).
std::vector<int32_t> JoinSourceIds(const host::Graphic& joined);

}  // namespace jointie
