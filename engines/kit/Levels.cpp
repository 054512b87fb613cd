/*
 * Works out cutting depths and builds the straight moves between them. ComputeZLevels lists the
 * levels, while AppendRampLegs goes down in a zigzag of MoveLine segments. RapidClimbs then
 * changes the kind of straight upward lines in a path.
 */
#include "Levels.h"

#include <cmath>

#include "ContourGeometry.h"

namespace enginekit {

bool ComputeZLevels(double top, double bottom, double step, std::vector<double>& levels) {
  levels.clear();
  // Checked before the loop, which would not end with a step of 0 and could fill memory with a
  // tiny one.
  if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(step) || step <= 0 ||
      (top - bottom) / step > static_cast<double>(kMaxZLevels))
    return false;
  double z = 0;
  for (int64_t n = 1;; ++n) {
    // Multiplied out from the top each time, so rounding errors do not add up.
    z = top - static_cast<double>(n) * step;
    if (bottom + 1e-6 >= z) break;
    levels.push_back(z);
  }
  // The last level is the bottom: from 0 to -5 in steps of 2 the list is -2, -4, -5.
  if (std::abs(z - bottom) < 1e-6)
    levels.push_back(z);
  else if (bottom - 1e-6 > z)
    levels.push_back(bottom);
  return !levels.empty();
}

namespace {
// Points nearer than this in X and Y are one place.
constexpr double kPlaceTolerance = 1e-6;
}  // namespace

void RapidClimbs(geometry::Contour& path) {
  for (int32_t i = 0; i < path.NumSegm; ++i)
    if (geometry::Segment& s = path.Segm[static_cast<size_t>(i)];
        s.IsLine() && s.xyEnd[2] > s.xyBeg[2] + kPlaceTolerance &&
        StartsInPlace(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]))
      s.UpDown = 0;
}

bool StartsInPlace(double px, double py, double x, double y) {
  return std::hypot(x - px, y - py) <= kPlaceTolerance;
}

geometry::Segment MoveLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           int16_t kind) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, z1};
  s.xyEnd = {x2, y2, z2};
  double a = 0;
  geometry::LineLengthAngle(x1, y1, x2, y2, s.L, a);
  s.Alp = {a, a, 0};
  s.UpDown = kind;
  return s;
}

RampLegs AppendRampLegs(double px, double py, double a, double D, double zTop, double zEnd,
                        geometry::Contour& out) {
  const double h = D * std::tan(3 * geometry::kPi / 180);
  const double H = zTop - zEnd;
  // With D = 10 a leg at 3 degrees drops 0.524; a depth of 2 gives 3.8, so 3, made even as 4 legs
  // of 0.5.
  double mReal = std::floor(H / h);
  if (!(mReal >= 0)) mReal = 0;  // NaN or negative: the shortest ramp
  if (mReal > static_cast<double>(kMaxZLevels)) return RampLegs::TooMany;
  int32_t m = static_cast<int32_t>(mReal);
  if (m == 0) m = 2;
  // An even number of legs ends the ramp above or at its starting point in X and Y.
  const int32_t n = (m % 2 == 0) ? m : m + 1;
  const double d = H / n;
  double x = px, y = py;
  for (int32_t k = 0; k < n; ++k) {
    const double dir = a + k * geometry::kPi;
    // Odd legs come back to the start exactly.
    const double nx = (k % 2 == 0) ? px + D * std::cos(dir) : px;
    const double ny = (k % 2 == 0) ? py + D * std::sin(dir) : py;
    out.AddSegment(MoveLine(x, y, zTop - k * d, nx, ny, zTop - (k + 1) * d, 2));
    x = nx;
    y = ny;
  }
  return RampLegs::Made;
}

}  // namespace enginekit
