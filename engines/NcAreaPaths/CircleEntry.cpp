// Entry moves and depth levels of the circular chains.
#include <cmath>

#include "AreaPaths.h"
#include "CircleBuilders.h"
#include "ContourGeometry.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Segment;

constexpr int64_t kMaxCircleLevels = 1'000'000;

void AddMove(Contour& path, double x0, double y0, double z0, double x1, double y1, double z1,
             int16_t upDown) {
  // A move shorter than 1e-6 in space is left out (a descent when the planes agree).
  const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
  if (dx * dx + dy * dy + dz * dz < 1e-12) return;
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = upDown;
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  path.AddSegment(s);
}

// True when the first ramp leg's far end lies in the region the chain clears.
bool RampFits(const CircleRegion& region, double x, double y) {
  const double r = std::hypot(x - region.cx, y - region.cy);
  switch (region.kind) {
    case CircleRegion::Disc:
      return r <= region.outer + 1e-6;
    case CircleRegion::Ring:
      return r >= region.inner - 1e-6 && r <= region.outer + 1e-6;
    default:
      return false;
  }
}

}  // namespace

bool CircleDepthLevels(const CircleLevels& z, std::vector<double>& levels) {
  levels.clear();
  const double total = z.zTop - z.zBot;
  if (!std::isfinite(z.zTop) || !std::isfinite(z.zBot) || !std::isfinite(z.passDepth) || total < 0)
    return false;
  double step = z.passDepth;
  if (step < 1e-6) step = total;
  if (step > total) step = total;
  if (step < 1e-12) {  // no depth at all: one level at the bottom
    levels.push_back(z.zBot);
    return true;
  }
  if (total / step > static_cast<double>(kMaxCircleLevels)) return false;
  for (int64_t k = 1;; ++k) {
    const double lvl = z.zTop - static_cast<double>(k) * step;
    if (lvl > z.zBot + 1e-6) {
      levels.push_back(lvl);
      continue;
    }
    levels.push_back(std::fabs(lvl - z.zBot) < 1e-6 ? lvl : z.zBot);
    break;
  }
  return true;
}

bool MakeCircleEntry(const CircleCut& cut, const CircleLevels& z, const CircleRegion& region,
                     const Contour& spiral, Contour& path, std::vector<double>* levelsOut) {
  path.ClearSegments();
  if (spiral.NumSegm <= 0 || static_cast<int64_t>(spiral.Segm.size()) < spiral.NumSegm)
    return false;
  std::vector<double> levels;
  if (!CircleDepthLevels(z, levels) || !std::isfinite(z.zRapid) || !std::isfinite(z.zClear))
    return false;
  if (levelsOut) *levelsOut = levels;

  path.Segm.reserve(levels.size() * (static_cast<size_t>(spiral.NumSegm) + 16) + 4);
  const Segment& head = spiral.Segm[0];
  const double px = head.xyBeg[0], py = head.xyBeg[1], alpha = head.Alp[0];
  const Segment& tail = spiral.Segm[spiral.NumSegm - 1];
  const double ex = tail.xyEnd[0], ey = tail.xyEnd[1];
  const double D = cut.D, z0 = levels.front(), zc = z.zClear, zr = z.zRapid;

  // The ramp: legs of length D forward and back along the chain's first direction.
  int32_t legs = 0;
  double legDrop = 0;
  if (z.zigZag && RampFits(region, px + D * std::cos(alpha), py + D * std::sin(alpha))) {
    if (cut.options.shallowRamp) {
      const double T = std::tan(3 * kPi / 180) * D;
      const double H = zc - z0;  // the clear plane down to the first level
      const double n = T > 0 ? std::floor(H / T) : 0;
      legs = n >= 1 && n < 1e6 ? static_cast<int32_t>(n) : 2;
      if (legs % 2) ++legs;
      legDrop = H / legs;
    } else {
      legs = 6;
      legDrop = (zc - z0) / 6;
    }
  }

  // Entry and chain of one level, everything lowered by delta.
  auto level = [&](double delta, bool first) {
    if (legs > 0) {
      if (!first) AddMove(path, px, py, zc, px, py, zc - delta, 2);
      double x = px, y = py;
      for (int32_t i = 0; i < legs; ++i) {
        const double nx = x + D * std::cos(i * kPi + alpha), ny = y + D * std::sin(i * kPi + alpha);
        AddMove(path, x, y, zc - i * legDrop - delta, nx, ny, zc - (i + 1) * legDrop - delta, 2);
        x = nx;
        y = ny;
      }
    } else {
      AddMove(path, px, py, zc, px, py, z0 - delta, 2);
    }
    for (int32_t k = 0; k < spiral.NumSegm; ++k) {
      const Segment& from = spiral.Segm[k];
      if (from.IsLine() &&
          std::hypot(from.xyEnd[0] - from.xyBeg[0], from.xyEnd[1] - from.xyBeg[1]) < 1e-6)
        continue;  // the chain of a tool as wide as its circle
      Segment s = from;
      s.UpDown = 1;
      s.xyBeg[2] = s.xyEnd[2] = s.xyCent[2] = s.xyMid[2] = z0 - delta;
      path.AddSegment(s);
    }
  };

  AddMove(path, px, py, zr, px, py, zc, 0);
  level(0, true);
  // Every climb out of the chain's cut is straight up, clear of every wall: a rapid.
  AddMove(path, ex, ey, z0, ex, ey, zc, 0);
  for (size_t j = 1; j < levels.size(); ++j) {
    if (j >= 2) AddMove(path, ex, ey, levels[j - 1], ex, ey, zc, 0);
    AddMove(path, ex, ey, zc, ex, ey, zr, 0);
    AddMove(path, ex, ey, zr, px, py, zr, 0);
    AddMove(path, px, py, zr, px, py, zc, 0);
    level(z0 - levels[j], false);
  }
  if (levels.size() > 1) AddMove(path, ex, ey, levels.back(), ex, ey, zc, 0);
  AddMove(path, ex, ey, zc, ex, ey, zr, 0);
  return path.NumSegm > 0;
}

}  // namespace sidemill
