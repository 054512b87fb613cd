/*
 * Turns canonical text into moves in the profile plane and judges them by sampling. Each sampled
 * point is taken as the centre of the tool nose and measured against closed polygons by outline
 * distance and an inside test. Rapids and feeds alike are checked for entering the finished
 * profile, but only feeds count as cuts, both for staying near the stock and for reaching the
 * target points.
 */
#include "LatheOracle.h"
#include "MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace oracle {

namespace {

// The numbers between the parentheses of a canonical call.
std::vector<double> Args(const std::string& line) {
  std::vector<double> out;
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  std::string inner = line.substr(open + 1, close - open - 1);
  std::replace(inner.begin(), inner.end(), ',', ' ');
  std::istringstream in(inner);
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

double SegmentDistance(double ax, double ay, double bx, double by, double x, double y) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  // A segment of no length falls back to the distance to its first point.
  double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

}  // namespace

std::vector<LatheMove> ReadLatheCanon(const std::string& canon, double x0, double y0) {
  std::vector<LatheMove> moves;
  double px = x0, py = y0;
  std::istringstream in(canon);
  std::string line;
  while (std::getline(in, line)) {
    const bool traverse = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = line.find("ARC_FEED(") != std::string::npos;
    if (!traverse && !feed && !arc) continue;
    const auto a = Args(line);
    LatheMove m;
    m.x0 = px;
    m.y0 = py;
    if (arc) {
      // A call with too few numbers is skipped without moving the position, so the next move still
      // starts from the last good end.
      if (a.size() < 5) continue;
      // XZ plane: the first axis is Z (the profile's x), the second X (its y, a radius).
      m.arc = true;
      m.x1 = a[0];
      m.y1 = a[1];
      m.cx = a[2];
      m.cy = a[3];
      m.rot = a[4] > 0 ? 1 : -1;
    } else {
      if (a.size() < 3) continue;
      m.rapid = traverse;
      // Straight calls list X, Y, Z, so the profile's x is the third number and its y the first;
      // the arc call above already gives Z first.
      m.x1 = a[2];
      m.y1 = a[0];
    }
    px = m.x1;
    py = m.y1;
    moves.push_back(m);
  }
  return moves;
}

std::vector<std::pair<double, double>> SampleMove(const LatheMove& m, double step) {
  std::vector<std::pair<double, double>> out;
  if (!m.arc) {
    const double len = std::hypot(m.x1 - m.x0, m.y1 - m.y0);
    // Rounding up keeps the spacing at or below `step`: a length of 0.12 at step 0.05 gives 3
    // parts and 4 points. `step` must be above zero.
    const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int k = 0; k <= n; ++k) {
      const double t = static_cast<double>(k) / n;
      out.emplace_back(m.x0 + t * (m.x1 - m.x0), m.y0 + t * (m.y1 - m.y0));
    }
    return out;
  }
  const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
  const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx), a1 = std::atan2(m.y1 - m.cy, m.x1 - m.cx);
  // The sweep is measured in the direction of travel and raised until positive. From 90 to 0
  // degrees it is 90 clockwise but 270 counter-clockwise, and equal ends make a full circle.
  double sweep = m.rot > 0 ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += kcam::kFullTwoPi;
  const int n = std::max(2, static_cast<int>(std::ceil(r * sweep / step)));
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + m.rot * sweep * k / n;
    out.emplace_back(m.cx + r * std::cos(a), m.cy + r * std::sin(a));
  }
  return out;
}

double DistanceToRing(const Ring& ring, double x, double y) {
  // An empty ring keeps this huge distance, so it reads as far from everything.
  double best = 1e300;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    best = std::min(best, SegmentDistance(a.first, a.second, b.first, b.second, x, y));
  }
  return best;
}

bool InsideRing(const Ring& ring, double x, double y) {
  bool inside = false;
  // Counts the edges crossed by a ray from the point towards larger x; an odd count means inside.
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const auto& a = ring[i];
    const auto& b = ring[j];
    // Using > on both ends counts a vertex shared by two edges once and skips level edges, which
    // would divide by zero below.
    if ((a.second > y) != (b.second > y) &&
        x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
      inside = !inside;
  }
  return inside;
}

std::string LatheVerdict::Describe() const {
  std::string s;
  if (gouge) s += "nose " + std::to_string(gougeDepth) + " into the finished profile; ";
  if (outsideStock) s += "a cut away from the stock; ";
  if (unreached) s += "profile not reached; ";
  return s.empty() ? "clean" : s;
}

LatheVerdict JudgeLathe(const std::vector<LatheMove>& moves, double noseRadius,
                        const Ring& finished, const Ring& stock, double stockMargin,
                        const std::vector<std::pair<double, double>>& target, double allowance,
                        double tolerance) {
  LatheVerdict v;
  std::vector<std::pair<double, double>> cuts;
  for (const auto& m : moves) {
    for (const auto& [x, y] : SampleMove(m, 0.05)) {
      const double d = DistanceToRing(finished, x, y);
      // Depth is how far the nose reaches past the outline. With a radius of 0.4, a centre 0.3
      // outside gives 0.1, and one 0.05 inside gives 0.45.
      const double depth = InsideRing(finished, x, y) ? noseRadius + d : noseRadius - d;
      if (depth > tolerance) {
        v.gouge = true;
        v.gougeDepth = std::max(v.gougeDepth, depth);
      }
      if (m.rapid) continue;
      cuts.emplace_back(x, y);
      if (!InsideRing(stock, x, y) && DistanceToRing(stock, x, y) > stockMargin + tolerance)
        v.outsideStock = true;
    }
  }
  for (const auto& [tx, ty] : target) {
    // With no feeds at all this value stays, so any target point is then reported as unreached.
    double best = 1e300;
    for (const auto& [x, y] : cuts) best = std::min(best, std::hypot(x - tx, y - ty));
    // With a radius of 0.4, an allowance of 0.1 and a tolerance of 0.001, some cut sample must
    // come within 0.501 of the point.
    if (best > noseRadius + allowance + tolerance) v.unreached = true;
  }
  return v;
}

}  // namespace oracle
