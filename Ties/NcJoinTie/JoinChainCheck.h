#pragma once
// Whether the sources left of a joined contour still make up its chain: every source
// read as a contour, the pieces turned so that each one's end meets the next one's start,
// the linked pieces counted from the first on and compared, with the closedness, to what
// the joined polyline expects.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"

namespace jointie {

// Two chain ends meet when they differ by less than this in x and in y.
inline constexpr double kChainMeeting = 1e-6;

// The chain check on pieces already read, in the order the caller lists their sources
// (pieces without a segment are left out). True when at least two pieces are there, the
// pieces linked end to start from the first on number `expected`, and the chain is
// closed whenever `polylineClosed` is. The pieces are turned in the copy only.
bool IsChainComplete(std::vector<geometry::Contour> pieces, bool polylineClosed, int32_t expected);

// The check on the source graphics of a joined polyline: the polyline is closed when its
// first and last vertices meet. A source that cannot be read raises com::ComError, as its
// reader does.
bool IsJoinChainComplete(host::GraphicSet& sources, host::Graphic& joined, int32_t expected);

}  // namespace jointie
