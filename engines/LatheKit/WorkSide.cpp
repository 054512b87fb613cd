#include "WorkSide.h"

#include <cmath>
#include <optional>

#include "ContourGeometry.h"
#include "PointIntoContour.h"

namespace lathekit {

using geometry::Segment;

namespace {

// The direction of travel at the segment's middle.
double MidDirection(const Segment& s) {
  if (!s.IsArc()) return s.Alp[0];
  double a0 = 0, am = 0;
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0], s.xyCent[1],
                           s.R, s.Rot < 0 ? -1 : 1, a0, am);
  return am;
}

}  // namespace

void SideProbe(const Segment& s, double offset, double& x, double& y) {
  const double a = MidDirection(s);
  double mx = s.xyMid[0], my = s.xyMid[1];
  if (!s.IsArc()) {
    mx = s.xyBeg[0] + s.L / 2 * std::cos(a);
    my = s.xyBeg[1] + s.L / 2 * std::sin(a);
  }
  x = mx - offset * std::sin(a);
  y = my + offset * std::cos(a);
}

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
    const double a = MidDirection(s);
    const double dx = std::fabs(s.xyBeg[0] - s.xyEnd[0]), dy = std::fabs(s.xyBeg[1] - s.xyEnd[1]);
    (std::sin(a - q) > 0 ? e.xNeg : e.xPos) += dx;
    (std::cos(a - q) > 0 ? e.yPos : e.yNeg) += dy;
  }
  return e;
}

}  // namespace lathekit
