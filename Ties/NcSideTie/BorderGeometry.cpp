#include "BorderGeometry.h"

#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "ContourSplit.h"

namespace sidetie {

namespace {

using geometry::Contour;
using geometry::Segment;

// A direction this close to the start direction is the start (sine and cosine each).
constexpr double kStartAngle = 1e-6;
// The first probe's angle of the length search.
constexpr double kFirstAngle = geometry::kPi / 6.5;

// (1e-4, π/6.5), then (1e-3 ... 1) at 0 and π/2.
const std::vector<geometry::ProbeTry>& LengthTries() {
  static const std::vector<geometry::ProbeTry> tries = [] {
    std::vector<geometry::ProbeTry> t = {{1e-4, kFirstAngle}};
    for (double h : {1e-3, 1e-2, 0.1, 1.0}) {
      t.push_back({h, 0});
      t.push_back({h, geometry::kPi / 2});
    }
    return t;
  }();
  return tries;
}

// The way along one segment from its start to (x, y).
double AlongSegment(const Segment& s, double x, double y) {
  if (s.IsLine()) return std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]);
  const double r = std::fabs(s.R);
  if (!(r > 0)) return 0;
  const double cx = s.xyCent[0], cy = s.xyCent[1];
  const double ux = (s.xyBeg[0] - cx) / r, uy = (s.xyBeg[1] - cy) / r;
  const double sinT = ((y - cy) * ux - (x - cx) * uy) / r;
  const double cosT = ((y - cy) * uy + (x - cx) * ux) / r;
  double theta = geometry::AngleFromSinCos(sinT, cosT);
  if (s.Rot == -1) theta = 2 * geometry::kPi - theta;
  if (std::fabs(sinT) < kStartAngle && std::fabs(cosT - 1) < kStartAngle) theta = 0;
  return theta * r;
}

}  // namespace

double ContourLengthAtPoint(const Contour& contour, double x, double y) {
  int32_t k = 0;
  double hx = 0, hy = 0;
  if (!geometry::ProbeByTries(contour, x, y, LengthTries(), k, hx, hy)) return kNotOnContour;
  double before = 0;
  for (int32_t i = 0; i < k; ++i) before += contour.Segm[static_cast<size_t>(i)].L;
  return before + AlongSegment(contour.Segm[static_cast<size_t>(k)], x, y);
}

BorderDirection DirectionThrough(double sB, double sM, double sE) {
  const bool backward = (sB > sE && sE < sM && sM < sB) || (sB < sE && sM < sB) || (sB < sE && sM > sE);
  return backward ? BorderDirection::Backward : BorderDirection::Forward;
}

}  // namespace sidetie
