/*
 * Judges a grooving program by sampling its moves and placing the blade at each sample. JudgeBlade
 * first measures how deep the outline points lie inside the finished ring, then looks for a feed
 * sample whose blade covers each required point. The geometry is written once in the blade's own
 * frame, and ToLocal and ToWorld carry it to any axis and body direction.
 */
#include "BladeOracle.h"

#include <cmath>
#include <sstream>

namespace oracle {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The blade in its own frame: u along the main axis from the low corner centre, v along
// the body direction.
struct Local {
  double u, v;
};

// Exact inverse of ToWorld, since body is +1 or -1. With turn false, body -1 and the corner at
// (10, 5), the point (7, 9) becomes u = 4, v = 3.
Local ToLocal(const Blade& b, double x, double y, double px, double py) {
  const double du = b.turn ? px - x : py - y, dv = b.turn ? py - y : px - x;
  return {du, b.body * dv};
}

std::pair<double, double> ToWorld(const Blade& b, double x, double y, double u, double v) {
  v *= b.body;
  return b.turn ? std::pair{x + u, y + v} : std::pair{x + v, y + u};
}

}  // namespace

std::vector<std::pair<double, double>> BladeOutline(const Blade& b, double x, double y) {
  std::vector<std::pair<double, double>> out;
  // The distance between the corner centres: width 3 and radius 0.2 give 2.6, so the flanks stand
  // at u = -0.2 and 2.8.
  const double r = b.radius, span = b.width - 2 * r;
  for (int k = 0; k < 72; ++k) {
    const double a = k * 5 * kPi / 180;
    out.push_back(ToWorld(b, x, y, r * std::cos(a), r * std::sin(a)));
    out.push_back(ToWorld(b, x, y, span + r * std::cos(a), r * std::sin(a)));
  }
  for (double t = 0; t <= span + 1e-12; t += 0.05) out.push_back(ToWorld(b, x, y, t, -r));
  for (double t = 0; t <= b.width + 1e-12; t += 0.05) {
    out.push_back(ToWorld(b, x, y, -r, t));
    out.push_back(ToWorld(b, x, y, span + r, t));
  }
  return out;
}

bool InsideBlade(const Blade& b, double x, double y, double px, double py) {
  const Local p = ToLocal(b, x, y, px, py);
  const double r = b.radius, span = b.width - 2 * r;
  // The blade is the union of two corner discs, the strip between their centres down to the
  // cutting edge, and the full-width body from v = 0 up. Outside the discs, the rounded-off
  // corners stay outside the blade.
  if (std::hypot(p.u, p.v) <= r || std::hypot(p.u - span, p.v) <= r) return true;
  if (p.u >= 0 && p.u <= span && p.v >= -r && p.v <= b.width) return true;
  return p.u >= -r && p.u <= span + r && p.v >= 0 && p.v <= b.width;
}

std::string BladeVerdict::Describe() const {
  std::ostringstream s;
  s << (gouge ? "gouge " : "") << (rapidInside ? "rapid-inside " : "")
    << (unreached ? "unreached " : "") << (nonFinite ? "non-finite " : "") << "worst " << worst
    << " at (" << wx << ", " << wy << ")";
  return s.str();
}

BladeVerdict JudgeBlade(const std::vector<LatheMove>& moves, const Blade& blade,
                        const Ring& finished, const std::vector<std::pair<double, double>>& reach,
                        double feedTolerance, double rapidTolerance) {
  BladeVerdict v;
  std::vector<std::pair<double, double>> feedSamples;
  for (const auto& m : moves) {
    for (double c : {m.x0, m.y0, m.x1, m.y1})
      if (!std::isfinite(c)) v.nonFinite = true;
    // The flag stays set, so the moves after a non-finite one are skipped as well.
    if (v.nonFinite) continue;
    for (const auto& [x, y] : SampleMove(m, 0.05)) {
      // Only feed samples count towards coverage; a rapid passing over a point does not cut it.
      if (!m.rapid) feedSamples.emplace_back(x, y);
      const double tolerance = m.rapid ? rapidTolerance : feedTolerance;
      for (const auto& [px, py] : BladeOutline(blade, x, y)) {
        if (!InsideRing(finished, px, py)) continue;
        const double depth = DistanceToRing(finished, px, py);
        if (depth <= tolerance) continue;
        (m.rapid ? v.rapidInside : v.gouge) = true;
        // The place kept is the low corner centre at that sample, not the outline point that went
        // in.
        if (depth > v.worst) {
          v.worst = depth;
          v.wx = x;
          v.wy = y;
        }
      }
    }
  }
  for (const auto& [px, py] : reach) {
    bool covered = false;
    for (const auto& [x, y] : feedSamples)
      if (InsideBlade(blade, x, y, px, py)) {
        covered = true;
        break;
      }
    if (!covered) {
      // The first uncovered point ends the search, and its position replaces that of the worst
      // depth in wx and wy.
      v.unreached = true;
      v.wx = px;
      v.wy = py;
      break;
    }
  }
  return v;
}

}  // namespace oracle
