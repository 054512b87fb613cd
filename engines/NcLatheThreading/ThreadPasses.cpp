// The threading passes: the depth schedule of the passes, and the toolpath that reaches the
// thread, runs its passes and leaves it, going round the blank where a straight move would
// cross it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "LatheThread.h"
#include "MathConstants.h"

namespace lathethread {

using com::Variant;
using geometry::Contour;
using geometry::lathe::LineMove;

namespace {

using kcam::kPi;

bool Crosses(const Contour& blank, double x0, double y0, double x1, double y1) {
  Contour probe;
  probe.AddSegment(LineMove(x0, y0, x1, y1, 0));
  geometry::IntersTwoCont inter;
  return geometry::DefineIntersections().RunIntersect(blank, probe, inter) && inter.NumInt > 0;
}

using Corner = std::array<double, 2>;

// The corners of the rapid link from the start point (sx, sy) to a pass end (px, py): along
// the start point's height, then across to the pass end; over the clearance height `c` when
// that way is `blocked` by the blank.
std::vector<Corner> LinkCorners(double sx, double sy, double px, double py, double c,
                                bool blocked) {
  if (blocked) return {{sx, sy}, {sx, c}, {px, c}, {px, py}};
  return {{sx, sy}, {px, sy}, {px, py}};
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

double AngleFromSinCos(double s, double c) {
  constexpr double t = 1e-13;
  if (std::fabs(c) < t) return s > t ? kPi / 2 : (s < -t ? 3 * kPi / 2 : 0);
  if (std::fabs(s) < t) return c > t ? 0 : (c < -t ? kPi : 0);
  const double a = std::atan(s / c);
  if (c < 0) return kPi + a;
  return s >= 0 ? a : 2 * kPi + a;
}

std::vector<double> PassDepths(const std::string& cycle, double depth, double firstPass,
                               int32_t passCount, int32_t infeed, int64_t limit, int64_t& needed) {
  needed = 0;
  if (Upper(cycle) == "G76") return {depth};
  // Infeeds 3 and 4 take an equal depth each pass; every other value takes an equal amount
  // of material (depth growing with the root of the pass number).
  const bool equalDepth = infeed == 3 || infeed == 4;
  auto law = [&](double k) { return equalDepth ? k : std::sqrt(k); };
  std::vector<double> out;
  if (firstPass >= 1e-6) {
    const double d1 = std::min(firstPass, depth);
    const double target = depth - 1e-6;
    const double ratio = target / d1;
    double k = std::max(1.0, std::ceil(equalDepth ? ratio : ratio * ratio));
    if (!(k <= static_cast<double>(limit) + 1)) {
      needed = std::isfinite(k) && k < 9e18 ? static_cast<int64_t>(k) : 0;
      return {};
    }
    // Rounding may leave the count one off the first pass that reaches the depth.
    while (k > 1 && d1 * law(k - 1) >= target) k -= 1;
    while (d1 * law(k) < target) k += 1;
    const auto n = static_cast<int64_t>(k);
    if (n > limit) {
      needed = n;
      return {};
    }
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 1; i < n; ++i) out.push_back(d1 * law(static_cast<double>(i)));
  } else {
    const int64_t n = std::max<int64_t>(1, passCount);
    if (n > limit) {
      needed = n;
      return {};
    }
    out.reserve(static_cast<size_t>(n));
    for (int64_t i = 1; i < n; ++i)
      out.push_back(depth * law(static_cast<double>(i) / static_cast<double>(n)));
  }
  out.push_back(depth);
  return out;
}

LatheThread::Line LatheThread::ThreadLine() const {
  Line l{};
  l.s = params.Text("CAM_LatheThreadDirection") == "External" ? 1.0 : -1.0;
  l.z0 = Num("StartPosZ");
  l.z1 = Num("EndPosZ");
  l.r0 = Num("CAM_LatheThreadDiameter") / 2;
  const double length = std::fabs(l.z1 - l.z0), taper = Num("CAM_LatheThreadTaper");
  l.r1 = l.s > 0 ? l.r0 + taper * length : l.r0 - std::fabs(taper) * length;
  return l;
}

bool LatheThread::ThreadPasses() {
  int64_t needed = 0;
  const std::vector<double> depths = PassDepths(
      params.Text("CAM_LatheThreadCycle"), Num("CAM_LatheThreadDepth"),
      Num("CAM_LatheDepthFirstPass"), static_cast<int32_t>(Num("CAM_LatheThreadPassCount")),
      static_cast<int32_t>(Num("CAM_LatheThreadInfeed")), kMaxPasses, needed);
  if (depths.empty()) {
    ShowTooMany(needed, kMaxPasses);
    return false;
  }
  params.Set("CAM_LatheThreadPassCount", Variant(static_cast<int16_t>(depths.size())));
  const Line t = ThreadLine();
  const double p = Num("CAM_LatheThreadPitch"), s = t.s;
  const double length = std::hypot(t.z1 - t.z0, t.r1 - t.r0);
  const double cosA = (t.z1 - t.z0) / length, sinA = (t.r1 - t.r0) / length;
  const std::string pullOut = params.Text("CAM_LatheThreadPullOut");

  Contour passes;
  auto add = [](Contour& c, double x0, double y0, double x1, double y1, int16_t upDown) {
    c.AddSegment(LineMove(x0, y0, x1, y1, upDown));
  };
  for (const double d : depths) {
    // Every pass goes in radially, so all passes start on the same helix.
    const double y0 = t.r0 - s * d, y1 = t.r1 - s * d;
    if (passes.NumSegm > 0) {
      const auto& last = passes.Segm[passes.NumSegm - 1];
      add(passes, last.xyEnd[0], last.xyEnd[1], t.z0, y0, 0);
    }
    add(passes, t.z0, y0, t.z1, y1, 1);
    if (pullOut == "Straight") {
      add(passes, t.z1, y1, t.z1, t.r1 + s * p, 0);
      add(passes, t.z1, t.r1 + s * p, t.z0, t.r0 + s * p, 0);
    } else if (pullOut == "Gradual") {
      // A 45-degree exit back to the thread line, then out radially.
      const double ex = t.z1 + d * cosA, ey = t.r1 + d * sinA;
      add(passes, t.z1, y1, ex, ey, 1);
      add(passes, ex, ey, ex, ey + s * p, 0);
      add(passes, ex, ey + s * p, t.z0, t.r0 + s * p, 0);
    }
  }

  geometry::ContourBoundingBox(BlankContour);
  const double c = s > 0 ? BlankContour.yMax + 2 * p : BlankContour.yMin - 2 * p;
  const double sx = Num("CAM_TurningStartPointZ"), sy = Num("CAM_TurningStartPointX") / 2;
  const double fx = passes.Segm[0].xyBeg[0], fy = passes.Segm[0].xyBeg[1];
  Contour& path = ToolPath;
  path = Contour{};
  const std::vector<Corner> in =
      LinkCorners(sx, sy, fx, fy, c, Crosses(BlankContour, sx, sy, fx, sy));
  for (size_t i = 0; i + 1 < in.size(); ++i)
    add(path, in[i][0], in[i][1], in[i + 1][0], in[i + 1][1], 0);
  for (int32_t i = 0; i < passes.NumSegm; ++i) path.AddSegment(passes.Segm[i]);
  const double qx = passes.Segm[passes.NumSegm - 1].xyEnd[0];
  const double qy = passes.Segm[passes.NumSegm - 1].xyEnd[1];
  // The departure runs the approach's way backwards, from the last pass to the start point.
  const bool blocked =
      Crosses(BlankContour, qx, sy, sx, sy) || Crosses(BlankContour, qx, qy, qx, sy);
  const std::vector<Corner> out = LinkCorners(sx, sy, qx, qy, c, blocked);
  for (size_t i = out.size() - 1; i > 0; --i)
    add(path, out[i][0], out[i][1], out[i - 1][0], out[i - 1][1], 0);
  return true;
}

}  // namespace lathethread
