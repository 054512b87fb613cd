/*
 * Tells on which side of a work contour the stock lies, and sums how far a blank stretch runs each
 * way along the axes. When no probe hits the blank, `pieceA` keeps the caller's value, so the
 * returned flag must be checked first.
 */
#include "WorkSide.h"

#include <cmath>
#include <optional>

#include "ContourGeometry.h"
#include "PointIntoContour.h"

namespace lathekit {

using geometry::Segment;

bool PickBlankSide(const geometry::Contour& work, const geometry::Contour& blank,
                   const geometry::lathe::BlankSplit& split, double offset, bool& pieceA) {
  bool found = false;
  if (work.NumSegm <= 0) return found;
  // Every segment probes both outlines: index them once, not on every probe.
  const geometry::ContainmentIndex inBlank(blank);
  std::optional<geometry::ContainmentIndex> inPieceA;
  for (int32_t i = 0; i < work.NumSegm; ++i) {
    double x, y;
    SideProbe(work.Segm[i], offset, x, y);
    if (inBlank.PointInside(x, y) != 1) continue;
    // Built at the first probe inside the blank, so a contour wholly beside it never costs this
    // second index.
    if (!inPieceA) inPieceA.emplace(split.pieceA);
    pieceA = inPieceA->PointInside(x, y) == 1;
    found = true;
  }
  return found;
}

ExtentSums StretchExtents(const geometry::Contour& stretch) {
  ExtentSums e;
  const double q = geometry::kPi / 2;
  for (int32_t i = 0; i < stretch.NumSegm; ++i) {
    const Segment& s = stretch.Segm[i];
    if (!s.IsLine() && !s.IsArc()) continue;
    // For a = π, sin(π/2) = 1, so a line from (4, 0) to (0, 0) adds its 4 to xNeg.
    const double a = MidDirection(s);
    const double dx = std::fabs(s.xyBeg[0] - s.xyEnd[0]), dy = std::fabs(s.xyBeg[1] - s.xyEnd[1]);
    (std::sin(a - q) > 0 ? e.xNeg : e.xPos) += dx;
    (std::cos(a - q) > 0 ? e.yPos : e.yNeg) += dy;
  }
  return e;
}

}  // namespace lathekit
