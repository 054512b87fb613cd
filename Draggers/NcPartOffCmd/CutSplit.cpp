// The cut rectangles and the split of the work contour.
#include "CutSplit.h"

#include <cmath>

#include "Boolean2D.h"
#include "DefineIntersections.h"
#include "MathConstants.h"

namespace partoffcmd {

namespace {

using kcam::kPi;
// How far the rectangles reach beyond the contour's box.
inline constexpr double kMargin = 1;

// Direction and length come from the caller and are not checked against the points, so they must
// agree with them.
geometry::Segment Line(double x0, double y0, double x1, double y1, double alp, double length) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  s.Alp[0] = alp;
  s.L = length;
  return s;
}

}  // namespace

// For a box of 0 to 50 by 0 to 20 cut at 30, the right rectangle spans x 30 to 51 and y -1 to 21:
// width 20 + 1, height 20 + 2. The margin keeps the other three edges off the contour, so only the
// edge at the cut crosses it.
geometry::Contour CutRectangle(const geometry::Contour& work, double x, CutSide side) {
  const double top = work.yMax + kMargin, bottom = work.yMin - kMargin;
  const double height = std::abs(work.yMax - work.yMin) + 2 * kMargin;
  geometry::Contour r;
  if (side == CutSide::Right) {
    const double far = work.xMax + kMargin, width = std::abs(work.xMax - x) + kMargin;
    r.AddSegment(Line(far, bottom, far, top, kPi / 2, height));
    r.AddSegment(Line(far, top, x, top, kPi, width));
    r.AddSegment(Line(x, top, x, bottom, 3 * kPi / 2, height));
    r.AddSegment(Line(x, bottom, far, bottom, 0, width));
  } else {
    const double far = work.xMin - kMargin, width = std::abs(x - far);
    r.AddSegment(Line(far, bottom, x, bottom, 0, width));
    r.AddSegment(Line(x, bottom, x, top, kPi / 2, height));
    r.AddSegment(Line(x, top, far, top, kPi, width));
    r.AddSegment(Line(far, top, far, bottom, 3 * kPi / 2, height));
  }
  r.Closed = true;
  return r;
}

bool SplitAtCut(const geometry::Contour& work, double x, CutPieces& out) {
  const geometry::DefineIntersections intersections;
  const geometry::Boolean2D booleans;
  geometry::IntersTwoCont inter;
  const geometry::Contour right = CutRectangle(work, x, CutSide::Right);
  const geometry::Contour left = CutRectangle(work, x, CutSide::Left);
  out = CutPieces{};
  // Each subtraction uses the intersections found just before it with the same rectangle, so the
  // pairs must stay in this order. A failure in the second pair leaves the left pieces already
  // filled; PlaceCut therefore splits into a local and keeps it only on success.
  return intersections.RunIntersect(work, right, inter) && booleans.BoolSubtract(work, right, inter, out.left) &&
         intersections.RunIntersect(work, left, inter) && booleans.BoolSubtract(work, left, inter, out.right);
}

}  // namespace partoffcmd
