#include "ContourCleanup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "RunCleanup.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

namespace {

constexpr double kTol = 1e-6;

void MakeLine(Segment& s) {
  s.SegType = geometry::segtype::kLine;
  geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
}

// An arc whose mid point lies closer than `limit` to its chord becomes a line; an arc
// whose ends meet is left alone.
void StraightenArcs(Contour& c, double limit) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    Segment& s = c.Segm[i];
    if (!s.IsArc()) continue;
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double chord = std::hypot(dx, dy);
    if (!(chord > kTol)) continue;
    const double d = ((s.xyMid[1] - s.xyBeg[1]) * dx - (s.xyMid[0] - s.xyBeg[0]) * dy) / chord;
    if (std::fabs(d) < limit) MakeLine(s);
  }
}

}  // namespace

void StraightenFlatArcs(Contours& conts) {
  for (int32_t i = 0; i < conts.NumCont; ++i) StraightenArcs(conts.Cont[i], 0.0001);
}

void FlattenShallowArcs(Contour& cont, double diameter) {
  StraightenArcs(cont, diameter / 20);
}

void StraightenShortArcs(Contours& conts) {
  // The sine of the largest sweep cut as a line (about 7.6 degrees).
  constexpr double kShortSine = 0.021 * 2 * 3.14159265358979;
  for (int32_t k = 0; k < conts.NumCont; ++k)
    for (int32_t i = 0; i < conts.Cont[k].NumSegm; ++i) {
      Segment& s = conts.Cont[k].Segm[i];
      if (!s.IsArc() || std::fabs(s.R) < kTol) continue;
      const double sn = (s.xyBeg[1] - s.xyCent[1]) / s.R, cs = (s.xyBeg[0] - s.xyCent[0]) / s.R;
      const double ex = s.xyEnd[0] - s.xyCent[0], ey = s.xyEnd[1] - s.xyCent[1];
      const double t = ey * cs - ex * sn, d = ey * sn + ex * cs;
      const double limit = kShortSine * s.R;
      const bool shortArc =
          d > kTol && (s.Rot == 1 ? (t > 0 && t < limit) : (t < 0 && std::fabs(t) < limit));
      if (shortArc) MakeLine(s);
    }
}

void DropDegenerateSegments(Contour& cont) {
  std::vector<Segment> kept;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& s = cont.Segm[i];
    const double size = s.IsLine() ? s.L
                        : s.IsCircle()
                            ? 1.0
                            : std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if (size > kTol) kept.push_back(s);
  }
  cont.Segm = std::move(kept);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

void MergeCollinearSegments(Contour& cont, double deviation) {
  std::vector<Segment> out;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& s = cont.Segm[i];
    if (!out.empty() && out.back().IsLine() && s.IsLine()) {
      Segment joined = out.back();
      joined.xyEnd = s.xyEnd;
      const double dx = joined.xyEnd[0] - joined.xyBeg[0], dy = joined.xyEnd[1] - joined.xyBeg[1];
      const double len = std::hypot(dx, dy);
      // The joint's distance from the joined line, and it must lie between the ends.
      const double jx = s.xyBeg[0] - joined.xyBeg[0], jy = s.xyBeg[1] - joined.xyBeg[1];
      const double along = len > 0 ? (jx * dx + jy * dy) / len : -1;
      const double off = len > 0 ? std::fabs(jx * dy - jy * dx) / len : 1;
      if (len > 1e-6 && off < deviation && along > 0 && along < len) {
        MakeLine(joined);
        out.back() = joined;
        continue;
      }
    }
    out.push_back(s);
  }
  cont.Segm = std::move(out);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

void RemoveBacktrackSegments(const Contour& source, Contour& result) {
  // The shared clean-up of the removed-material runs does the same; only a source without
  // segments gives an empty array here.
  if (source.NumSegm < 1) {
    result = source;
    result.ClearSegments();
    return;
  }
  geometry::RemoveBacktrackSegments(source, result);
}

void NudgeContour(Contour& cont, double dx, double dy) {
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    cont.Segm[i].xyBeg[0] += dx;
    cont.Segm[i].xyEnd[0] += dx;
    cont.Segm[i].xyBeg[1] += dy;
    cont.Segm[i].xyEnd[1] += dy;
  }
}

void RemoveContours(Contours& conts, const std::function<bool(int32_t)>& drop) {
  // Pass building removes a few contours from a set that holds every earlier pass, once
  // a level: the survivors move down in place, none is copied.
  const int32_t n = std::max(0, conts.NumCont);
  std::vector<int32_t> newIndex(n, -1);
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i)
    if (!drop(i)) newIndex[i] = kept++;
  for (int32_t i = 0; i < n; ++i)
    if (newIndex[i] >= 0 && newIndex[i] != i) conts.Cont[newIndex[i]] = std::move(conts.Cont[i]);
  conts.Cont.resize(kept);
  conts.NumCont = kept;
  for (int32_t i = 0; i < kept; ++i) {
    int32_t& p = conts.Cont[i].ParentIndex;
    p = (p >= 0 && p < n) ? newIndex[p] : -1;
  }
}

void RemoveDeletedContours(Contours& conts) {
  RemoveContours(conts, [&](int32_t i) { return conts.Cont[i].Deleted; });
}

}  // namespace sidemill
