/*
 * Counts an arc's pieces by rounding down, then adding one if needed: 3.2 by 1.5 gives 3.
 */
#include "ArcPieces.h"

#include <cmath>

namespace enginekit {

int32_t ArcPieceCount(double sweep, double maxArc) {
  int32_t n = 1;
  if (maxArc > 0 && maxArc + 1e-6 < sweep) {
    n = static_cast<int32_t>(std::floor(sweep / maxArc));
    if (sweep / n > maxArc + 1e-6) ++n;
  }
  return n;
}

}  // namespace enginekit
