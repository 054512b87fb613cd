#include "ProfilePath.h"

#include <algorithm>

#include "Levels.h"
#include "RunCleanup.h"

namespace profilemill {

using geometry::Contour;
using geometry::Segment;

ProfileResult MakeProfilePath(const std::vector<Contour>& contours, const MillState& state,
                              const std::vector<double>& levels, Contour& traj) {
  traj.ClearSegments();
  if (levels.empty()) return ProfileResult::Empty;
  const double zr = state.RapidZPlane, zc = state.ClearPlaneHeight, z0 = levels.front();
  const double D = state.ToolDiameter;
  bool any = false;
  auto add = [&](double x1, double y1, double z1, double x2, double y2, double z2, int16_t k) {
    traj.AddSegment(enginekit::MoveLine(x1, y1, z1, x2, y2, z2, k));
  };
  // Every level repeats each contour with its links: one allocation for the whole path, since
  // a long path would otherwise be moved to new memory again and again as it grows.
  size_t moves = 1;
  for (const Contour& c : contours) moves += levels.size() * (static_cast<size_t>(std::max(c.NumSegm, 0)) + 8);
  traj.Segm.reserve(moves);
  for (const Contour& c : contours) {
    if (c.NumSegm < 1) continue;
    const Segment& head = c.Segm[0];
    const double sx = head.xyBeg[0], sy = head.xyBeg[1];
    const double ex = c.Segm[c.NumSegm - 1].xyEnd[0], ey = c.Segm[c.NumSegm - 1].xyEnd[1];
    // The ramp runs along the first line only: on anything shorter or curved it would leave
    // the contour.
    Contour entry;
    const bool ramp = state.EntryKind == "ZigZag" && D > 1e-6 && head.IsLine() && head.L >= D - 1e-6;
    if (ramp) {
      if (enginekit::AppendRampLegs(sx, sy, head.Alp[0], D, zc, z0, entry) ==
          enginekit::RampLegs::TooMany) {
        traj.ClearSegments();
        return ProfileResult::RampRefused;
      }
    }
    for (size_t l = 0; l < levels.size(); ++l) {
      const double z = levels[l], delta = z0 - z;
      // A closed contour's next level starts where the last one ended: the tool steps down
      // there instead of climbing out and coming back.
      const bool inPlace = l > 0 && enginekit::StartsInPlace(ex, ey, sx, sy);
      const double pz = inPlace ? levels[l - 1] : zc;
      if (l == 0 && !any) {
        add(sx, sy, zr, sx, sy, zc, 0);
      } else if (!inPlace) {
        const Segment& last = traj.Segm[traj.NumSegm - 1];
        const double px = last.xyEnd[0], py = last.xyEnd[1];
        add(px, py, last.xyEnd[2], px, py, zc, 0);
        add(px, py, zc, px, py, zr, 0);
        add(px, py, zr, sx, sy, zr, 0);
        add(sx, sy, zr, sx, sy, zc, 0);
      }
      if (!ramp) {
        add(sx, sy, pz, sx, sy, z, 2);
      } else {
        // A ramp starts as high above its level as the first one did; in place the tool
        // rises to it through the slot it has cut.
        if (inPlace) add(sx, sy, pz, sx, sy, zc - delta, zc - delta > pz ? 0 : 2);
        else if (delta != 0) add(sx, sy, zc, sx, sy, zc - delta, 2);
        for (int32_t i = 0; i < entry.NumSegm; ++i) {
          Segment s = entry.Segm[i];
          s.xyBeg[2] -= delta;
          s.xyEnd[2] -= delta;
          traj.AddSegment(s);
        }
      }
      for (int32_t i = 0; i < c.NumSegm; ++i) {
        traj.AddSegment(c.Segm[i]);
        Segment& s = traj.Segm[static_cast<size_t>(traj.NumSegm - 1)];
        s.xyBeg[2] = s.xyEnd[2] = s.xyCent[2] = s.xyMid[2] = z;
        s.UpDown = 1;
      }
      any = true;
    }
  }
  if (!any) return ProfileResult::Empty;
  const Segment last = traj.Segm[traj.NumSegm - 1];
  add(last.xyEnd[0], last.xyEnd[1], last.xyEnd[2], last.xyEnd[0], last.xyEnd[1], zc, 0);
  add(last.xyEnd[0], last.xyEnd[1], zc, last.xyEnd[0], last.xyEnd[1], zr, 0);
  geometry::RemoveShortLines(traj);
  return ProfileResult::Made;
}

}  // namespace profilemill
