#pragma once
// Letters laid out from the shipped font as walls, and how close a toolpath's cutting moves
// come to them: a tool of radius r that never gouges a letter keeps its centre at least r
// from every letter edge. Header only, for the tests that link the host's text layout.
#include <algorithm>
#include <cmath>
#include <vector>

#include "HostText.h"
#include "MachiningOracle.h"

namespace machining {

// The contours of the letters, one ring per pen-down run, each closed on its start.
inline std::vector<Ring> LetterRings(const std::vector<hosttext::Letter>& letters) {
  std::vector<Ring> rings;
  for (const hosttext::Letter& letter : letters)
    for (const hosttext::LetterPoint& p : letter) {
      if (!p.pen || rings.empty()) rings.emplace_back();
      rings.back().push_back({p.x, p.y});
    }
  std::erase_if(rings, [](const Ring& r) { return r.size() < 2; });
  return rings;
}

namespace detail {

inline double PointToSegment(Point p, Point a, Point b) {
  const double ux = b.x - a.x, uy = b.y - a.y, len2 = ux * ux + uy * uy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * ux, p.y - a.y - t * uy);
}

inline double Cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline double SegmentToSegment(Point a, Point b, Point c, Point d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return 0;
  return std::min({PointToSegment(a, c, d), PointToSegment(b, c, d), PointToSegment(c, a, b),
                   PointToSegment(d, a, b)});
}

// The plan of a move as straight pieces; an arc in chords.
inline std::vector<Point> PlanOf(const Move& m) {
  if (!m.arc) return {{m.x0, m.y0}, {m.x1, m.y1}};
  const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
  const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx), a1 = std::atan2(m.y1 - m.cy, m.x1 - m.cx);
  constexpr double kTwoPi = 6.283185307179586;
  double sweep = m.rot >= 0 ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += kTwoPi;
  // Chords within 1e-7 of the arc, so that they never come measurably closer to a wall.
  const double step = std::min(kTwoPi / 360, 2 * std::sqrt(2e-7 / std::max(r, 1e-9)));
  const int n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
  std::vector<Point> pts;
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + (m.rot >= 0 ? 1 : -1) * sweep * k / n;
    pts.push_back({m.cx + r * std::cos(a), m.cy + r * std::sin(a)});
  }
  return pts;
}

}  // namespace detail

// The smallest plan distance between a feed move that reaches below `top` and a wall edge.
inline double WallClearance(const std::vector<Move>& moves, const std::vector<Ring>& walls,
                            double top) {
  double best = 1e300;
  for (const Move& m : moves) {
    if (m.rapid || std::min(m.z0, m.z1) >= top) continue;
    const std::vector<Point> plan = detail::PlanOf(m);
    for (size_t i = 0; i + 1 < plan.size(); ++i)
      for (const Ring& wall : walls)
        for (size_t k = 0; k + 1 < wall.size(); ++k)
          best =
              std::min(best, detail::SegmentToSegment(plan[i], plan[i + 1], wall[k], wall[k + 1]));
  }
  return best;
}

}  // namespace machining
