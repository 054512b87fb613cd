#pragma once
// The work contour cut across at a drawing X: the pieces left of the cut (smaller X) and
// right of it, each found by subtracting the rectangle beyond the cut on the other side.
#include "ContourRecords.h"

namespace partoffcmd {

// Points within this of the work contour's ends are not a cut.
inline constexpr double kCutTolerance = 100 * 0.000001;

enum class CutSide { Left, Right };

// The rectangle from the cut at `x` to one unit beyond the contour's box on `side`, and one
// unit above and below it, counter-clockwise. The contour's box must be filled.
geometry::Contour CutRectangle(const geometry::Contour& work, double x, CutSide side);

struct CutPieces {
  geometry::Contours left, right;
};

// Splits `work` (its box filled) at `x`; false when an intersection or a subtraction fails.
bool SplitAtCut(const geometry::Contour& work, double x, CutPieces& out);

}  // namespace partoffcmd
