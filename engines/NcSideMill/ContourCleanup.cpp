#include "ContourCleanup.h"

#include <cmath>
#include <vector>

#include "ContourGeometry.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

namespace {

// Distance of the arc's mid point from its chord.
double Sagitta(const Segment& s) {
  const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
  const double chord = std::hypot(dx, dy);
  if (chord < 1e-12) return std::hypot(s.xyMid[0] - s.xyBeg[0], s.xyMid[1] - s.xyBeg[1]);
  return std::fabs((s.xyMid[0] - s.xyBeg[0]) * dy - (s.xyMid[1] - s.xyBeg[1]) * dx) / chord;
}

void MakeLine(Segment& s) {
  s.SegType = geometry::segtype::kLine;
  geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
}

void StraightenArcs(Contour& c, double limit) {
  for (int32_t i = 0; i < c.NumSegm; ++i)
    if (c.Segm[i].IsArc() && Sagitta(c.Segm[i]) < limit) MakeLine(c.Segm[i]);
}

}  // namespace

void StraightenFlatArcs(Contours& conts) {
  for (int32_t i = 0; i < conts.NumCont; ++i) StraightenArcs(conts.Cont[i], 0.0001);
}

void FlattenShallowArcs(Contour& cont, double diameter) {
  StraightenArcs(cont, diameter / 20);
}

void DropDegenerateSegments(Contour& cont) {
  std::vector<Segment> kept;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& s = cont.Segm[i];
    const double len = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if ((s.IsLine() || s.IsArc()) && len <= 1e-6) continue;
    kept.push_back(s);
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

void NudgeContour(Contour& cont, double dx, double dy) {
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    cont.Segm[i].xyBeg[0] += dx;
    cont.Segm[i].xyEnd[0] += dx;
    cont.Segm[i].xyBeg[1] += dy;
    cont.Segm[i].xyEnd[1] += dy;
  }
}

void RemoveContours(Contours& conts, const std::function<bool(int32_t)>& drop) {
  std::vector<int32_t> newIndex(std::max(0, conts.NumCont), -1);
  Contours kept;
  for (int32_t i = 0; i < conts.NumCont; ++i) {
    if (drop(i)) continue;
    newIndex[i] = kept.NumCont;
    kept.AddContour(conts.Cont[i]);
  }
  for (int32_t i = 0; i < kept.NumCont; ++i) {
    int32_t& p = kept.Cont[i].ParentIndex;
    p = (p >= 0 && p < static_cast<int32_t>(newIndex.size())) ? newIndex[p] : -1;
  }
  conts = std::move(kept);
}

void RemoveDeletedContours(Contours& conts) {
  RemoveContours(conts, [&](int32_t i) { return conts.Cont[i].Deleted; });
}

}  // namespace sidemill
