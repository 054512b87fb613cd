// The drilling geometry: the peck cycle on the axis, the drill's section and what it cuts
// out of the stock.
#include <algorithm>
#include <cmath>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "LatheDrill.h"
#include "MathConstants.h"
#include "PointIntoContour.h"

namespace lathedrill {

using com::Variant;
using geometry::Contour;
using geometry::lathe::LineMove;

bool LatheDrill::MakeDrillCycle() {
  const double start = Num("CAM_LatheDrillStartPosZ"), depth = Num("CAM_LatheDrillDepth");
  const double total = start - depth;
  double peck = Num("CAM_DrillFirstPeck");
  if (peck < 1e-6 || total < peck) {
    peck = total;
    params.Set("CAM_DrillFirstPeck", Variant(peck));
  }
  const double levels = std::floor(total / peck) + 2;
  if (!(levels <= static_cast<double>(kMaxLevels))) {
    messages.ShowCheckText(lathekit::FillTwo(messages.Text(text::kTooManySteps),
                                             std::isfinite(levels) && levels < 9e18
                                                 ? std::to_string(static_cast<int64_t>(levels))
                                                 : std::string("more"),
                                             std::to_string(kMaxLevels)));
    return false;
  }
  // Each level is reached from the start, so rounding does not pile up over many pecks.
  std::vector<double> z{start};
  for (int64_t k = 1;; ++k) {
    const double level = start - static_cast<double>(k) * peck;
    if (level < depth) break;
    z.push_back(level);
  }
  if (z.back() > depth + 1e-6) z.push_back(depth);
  // Chips break on a short rapid retract after every peck.
  const double retract = 0.1 * peck;
  Contour& path = ToolPath;
  path = Contour{};
  auto add = [&](double x0, double x1, int16_t upDown) {
    geometry::Segment s = LineMove(x0, 0, x1, 0, upDown);
    if (x1 >= x0 && s.L > 0) s.Alp[0] = 0;
    if (x1 == x0) s.Alp[0] = upDown == 1 || path.NumSegm == 0 ? kcam::kPi : 0;
    path.AddSegment(s);
  };
  add(start, start, 0);
  for (size_t i = 1; i < z.size(); ++i) {
    add(path.Segm[path.NumSegm - 1].xyEnd[0], z[i], 1);
    add(z[i], z[i] + retract, 0);
  }
  add(path.Segm[path.NumSegm - 1].xyEnd[0], start, 0);
  return true;
}

Contour LatheDrill::MakeDrillOutline() const {
  const double zs = Num("CAM_LatheDrillStartPosZ"), zd = Num("CAM_LatheDrillDepth");
  const double r = Num("Diameter") / 2, t = r * std::tan(kcam::kPi / 6);
  const double tip = zd + 1e-5;
  Contour c;
  if (zd + t > zs) {
    // A hole shallower than the point: the point alone, cut at the start.
    const double w = r * (zs - tip) / (t - 1e-5);
    c.AddSegment(LineMove(zs, -w, zs, w, 0));
    c.AddSegment(LineMove(zs, w, tip, 0, 0));
    c.AddSegment(LineMove(tip, 0, zs, -w, 0));
  } else {
    c.AddSegment(LineMove(zs, -r, zs, r, 0));
    c.AddSegment(LineMove(zs, r, zd + t, r, 0));
    c.AddSegment(LineMove(zd + t, r, tip, 0, 0));
    c.AddSegment(LineMove(tip, 0, zd + t, -r, 0));
    c.AddSegment(LineMove(zd + t, -r, zs, -r, 0));
  }
  c.Closed = true;
  return c;
}

void LatheDrill::ReadBlank(jobstore::CAMBlockSet& bs) {
  blankRead = false;
  auto part = bs.GetPart();
  if (!part || !part->GetGraphic()) return;
  Contour blank;
  if (!lathekit::ReadOperationBlank(bs, blank) || !lathekit::OutlineUsable(blank)) return;
  lathekit::CloseOutline(blank);
  geometry::ContourBoundingBox(blank);
  BlankContour = blank;
  blankRead = true;
}

bool LatheDrill::StartsInsideTheStock() const {
  const double zs = Num("CAM_LatheDrillStartPosZ"), r = Num("Diameter") / 2;
  Contour section;
  section.AddSegment(LineMove(zs, -r, zs, r, 0));
  // The section is cut where it crosses the outline; each piece lies wholly inside or
  // wholly outside, so its middle decides.
  std::vector<double> ys{-r, r};
  geometry::IntersTwoCont inter;
  if (geometry::DefineIntersections().RunIntersect(section, BlankContour, inter,
                                                   geometry::IntersectMode::Contacts))
    for (int32_t i = 0; i < inter.NumInt; ++i) ys.push_back(inter.yInt[i]);
  std::sort(ys.begin(), ys.end());
  const geometry::PointIntoContour probe;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const double y = (ys[i] + ys[i + 1]) / 2;
    if (ys[i + 1] - ys[i] > 2e-6 && probe.PointInsideContour(BlankContour, zs, y) == 1 &&
        geometry::lathe::DistanceToContour(BlankContour, zs, y) > 1e-6)
      return true;
  }
  return false;
}

bool LatheDrill::MakeDrillRegion() {
  DrillOutline = MakeDrillOutline();
  geometry::IntersTwoCont inter;
  const geometry::DefineIntersections intersections;
  if (!intersections.RunIntersect(BlankContour, DrillOutline, inter)) {
    // The drill misses the stock: nothing is removed and the stock goes on unchanged.
    NextBlankContour = BlankContour;
    return true;
  }
  const geometry::Boolean2D booleans;
  geometry::Contours next, removed;
  if (!booleans.BoolSubtract(BlankContour, DrillOutline, inter, next) || next.NumCont <= 0)
    return false;
  NextBlankContour = next.Cont[0];
  NextBlankContour.Closed = true;
  intersections.RunIntersect(BlankContour, DrillOutline, inter);
  if (!booleans.BoolIntersect(BlankContour, DrillOutline, inter, removed) || removed.NumCont <= 0)
    return false;
  RemovedContours.AddContour(removed.Cont[0]);
  return true;
}

}  // namespace lathedrill
