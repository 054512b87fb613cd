// The partition of the side contour into the stretches under its borders and the walls
// between them.
#include "SideBorders.h"

#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "ContourSplit.h"
#include "MillSide.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Segment;

// Rotates a closed segment list so that segment k comes first.
void RotateTo(Contour& c, int32_t k) {
  // An index outside the list changes nothing, so a rotation by 0 is allowed.
  if (k <= 0 || k >= c.NumSegm) return;
  std::vector<Segment> s(c.Segm.begin(), c.Segm.begin() + c.NumSegm);
  std::rotate(s.begin(), s.begin() + k, s.end());
  c.Segm = std::move(s);
}

struct Ends {
  double bx, by, ex, ey;
};

// Needs at least one segment; PartitionSideBorders refuses empty borders before calling it.
Ends EndsOf(const Contour& b) {
  return {b.Segm[0].xyBeg[0], b.Segm[0].xyBeg[1], b.Segm[b.NumSegm - 1].xyEnd[0],
          b.Segm[b.NumSegm - 1].xyEnd[1]};
}

}  // namespace

bool SamePoint(double x0, double y0, double x1, double y1) {
  // Each axis is tested by itself: points 0.9e-6 apart in both x and y are one, though their
  // distance is 1.27e-6.
  return std::fabs(x0 - x1) < 1e-6 && std::fabs(y0 - y1) < 1e-6;
}

bool PartitionSideBorders(const Contour& side, const geometry::Contours& borders,
                          geometry::Contours& out) {
  out.Clear();
  if (side.NumSegm <= 0 || borders.NumCont <= 0) return false;
  for (int32_t i = 0; i < borders.NumCont; ++i)
    if (borders.Cont[i].NumSegm <= 0) return false;
  Contour P = side;
  P.Segm.resize(P.NumSegm);
  // Anchor P at the first border's start.
  const Ends first = EndsOf(borders.Cont[0]);
  int32_t k = 0;
  double x = 0, y = 0;
  if (!ProbePoint(P, first.bx, first.by, 0.5, 0.5, k, x, y)) return false;
  // A hit at a segment's end is the start of the next segment, and the remainder wraps the last
  // one to 0: with four segments, k = 3 gives 0.
  if (SamePoint(x, y, P.Segm[k].xyEnd[0], P.Segm[k].xyEnd[1]))
    RotateTo(P, (k + 1) % P.NumSegm);
  else
    RotateTo(P, k);
  if (!SamePoint(x, y, P.Segm[0].xyBeg[0], P.Segm[0].xyBeg[1])) {
    // The start lies within segment 0. After the split its second half comes first and its first
    // half last, so P begins and ends at the first border's start.
    geometry::SplitSegmentAt(P, 0, x, y);
    RotateTo(P, 1);
  }
  // Every border's start and end become vertices.
  for (int32_t i = 0; i < borders.NumCont; ++i) {
    const Ends e = EndsOf(borders.Cont[i]);
    for (int end = 0; end < 2; ++end) {
      const double px = end ? e.ex : e.bx, py = end ? e.ey : e.by;
      // Probed anew for each point, since every split shifts the segment numbers behind it.
      // Nothing is rotated any more, so P keeps its anchor.
      if (!ProbePoint(P, px, py, 0.5, 0.5, k, x, y)) return false;
      geometry::SplitSegmentAt(P, k, x, y);
    }
  }
  // The stretches in order along P.
  auto startsAt = [&](int32_t s, int32_t& border) {
    for (int32_t b = 0; b < borders.NumCont; ++b) {
      const Ends e = EndsOf(borders.Cont[b]);
      if (SamePoint(P.Segm[s].xyBeg[0], P.Segm[s].xyBeg[1], e.bx, e.by)) {
        border = b;
        return true;
      }
    }
    return false;
  };
  auto stretch = [&](int32_t from, int32_t to, const char* kind) {
    Contour c;
    for (int32_t s = from; s <= to; ++s) c.AddSegment(P.Segm[s]);
    c.ConType = kind;
    out.AddContour(c);
  };
  // With six segments, border 0 on segment 0 and border 1 on segment 3, the result is border 0,
  // wall 1 to 2, border 3, wall 4 to 5.
  int32_t p = 0;
  while (p < P.NumSegm) {
    int32_t s = p, border = -1;
    while (s < P.NumSegm && !startsAt(s, border)) ++s;
    if (s >= P.NumSegm) break;
    const Ends e = EndsOf(borders.Cont[border]);
    int32_t end = s;
    while (end < P.NumSegm && !SamePoint(P.Segm[end].xyEnd[0], P.Segm[end].xyEnd[1], e.ex, e.ey))
      ++end;
    if (end >= P.NumSegm) break;
    stretch(s, end, geometry::RoleText(geometry::ContourRole::OutBorder));
    int32_t n = end + 1, next = -1;
    for (; n < P.NumSegm; ++n) {
      // Border 0 is left out because P starts there and comes back to it only at its end.
      for (int32_t b = 1; b < borders.NumCont && next < 0; ++b) {
        const Ends o = EndsOf(borders.Cont[b]);
        if (SamePoint(P.Segm[n].xyEnd[0], P.Segm[n].xyEnd[1], o.bx, o.by)) next = b;
      }
      if (next >= 0) break;
    }
    if (next >= 0) {
      stretch(end + 1, n, RoleText(ContourRole::InBorder));
      p = n + 1;
    } else {
      // No further border starts, so the last wall runs to the end of P, which is the first
      // border's start.
      stretch(end + 1, P.NumSegm - 1, RoleText(ContourRole::InBorder));
      break;
    }
  }
  return out.NumCont > 0;
}

}  // namespace sidemill
