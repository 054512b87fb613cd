#pragma once
// The chaining of a joined contour's pieces (one contour per source graphic), shared by the
// contour collection's rebuild and the join-contour tie.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"

namespace geometry {

// Chains the pieces head to tail in list order: piece 0 is turned when its start touches
// piece 1 (within 1e-6 in x and in y), and each later piece is turned when its end meets
// the chain's end. The turned pieces are stored back in the list. `firstGap` is the index
// of the first piece whose start then does not meet the chain's end, -1 when every piece
// links; such a piece is appended as it is. No pieces give an empty contour.
Contour ChainJoinPieces(std::vector<Contour>& pieces, int32_t& firstGap);

}  // namespace geometry
