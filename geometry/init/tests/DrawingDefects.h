#pragma once
// Polyline vertex lists as CAD programs leave them: a sound outline, and the same with one
// defect below the drawing's accuracy put in at a chosen vertex (a back-step along the
// edge, a doubled or nearly doubled vertex, a spike, a closing gap), for the contour
// reader's tests and the engines' tests over drawn parts.
#include <cmath>
#include <string>
#include <vector>

namespace geometry::testing {

// One polyline vertex; `arc` marks an arc group's centre and direction vertex.
struct DrawnVertex {
  double x = 0, y = 0;
  bool arc = false;
};
using DrawnPolyline = std::vector<DrawnVertex>;

// A closed outline of `vertices` vertices (the last on the first): a round of radius r
// about (cx, cy), squashed to an oval by `squash` in y, drawn counter-clockwise.
inline DrawnPolyline Oval(int vertices, double cx, double cy, double r, double squash = 1) {
  DrawnPolyline out;
  const int n = vertices - 1;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    out.push_back({cx + r * std::cos(a), cy + squash * r * std::sin(a)});
  }
  out.push_back(out.front());
  return out;
}

// A closed outline of `vertices` vertices round (cx, cy) whose radius swings by `swing`
// about r over `lobes` lobes: convex and concave stretches in turn, counter-clockwise.
inline DrawnPolyline Flower(int vertices, double cx, double cy, double r, double swing, int lobes) {
  DrawnPolyline out;
  const int n = vertices - 1;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    const double rho = r + swing * std::cos(lobes * a);
    out.push_back({cx + rho * std::cos(a), cy + rho * std::sin(a)});
  }
  out.push_back(out.front());
  return out;
}

enum class Defect { BackStep, Doubled, NearlyDoubled, Spike, ClosingGap };

inline constexpr Defect kAllDefects[] = {Defect::BackStep, Defect::Doubled, Defect::NearlyDoubled,
                                         Defect::Spike, Defect::ClosingGap};

inline const char* DefectName(Defect d) {
  switch (d) {
    case Defect::BackStep: return "back-step";
    case Defect::Doubled: return "doubled vertex";
    case Defect::NearlyDoubled: return "nearly doubled vertex";
    case Defect::Spike: return "spike";
    case Defect::ClosingGap: return "closing gap";
  }
  return "?";
}

// Whether vertex k lies between two straight pieces (no arc group touches it).
inline bool StraightVertex(const DrawnPolyline& p, size_t k) {
  if (k == 0 || k + 1 >= p.size()) return false;
  return !p[k].arc && !p[k + 1].arc && !(k >= 1 && p[k - 1].arc);
}

// The outline with one defect of `size` at vertex k (a straight vertex; the closing gap
// moves the last vertex off the first across the last edge instead).
inline DrawnPolyline WithDefect(DrawnPolyline p, Defect d, size_t k, double size) {
  const DrawnVertex v = p[k], before = p[k - 1];
  const double lx = v.x - before.x, ly = v.y - before.y, l = std::hypot(lx, ly);
  const double ux = lx / l, uy = ly / l;  // along the edge that ends at k
  auto insertAfter = [&](std::vector<DrawnVertex> extra) {
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(k) + 1, extra.begin(), extra.end());
  };
  switch (d) {
    case Defect::BackStep: {  // the next vertex lies `size` behind vertex k, back along
                              // the (nearly straight) line through it, so the next edge
                              // runs back over vertex k
      const DrawnVertex& after = p[k + 1];
      const double ax = after.x - v.x, ay = after.y - v.y, al = std::hypot(ax, ay);
      const double bx = ux + ax / al, by = uy + ay / al, bl = std::hypot(bx, by);
      insertAfter({{v.x - size * bx / bl, v.y - size * by / bl}});
      break;
    }
    case Defect::Doubled:
      insertAfter({v});
      break;
    case Defect::NearlyDoubled:  // a twin `size` off, across the edge
      insertAfter({{v.x - size * uy, v.y + size * ux}});
      break;
    case Defect::Spike:  // out `size` along the edge and back
      insertAfter({{v.x + size * ux, v.y + size * uy}, v});
      break;
    case Defect::ClosingGap: {
      DrawnVertex& last = p.back();
      const DrawnVertex& prev = p[p.size() - 2];
      const double ex = last.x - prev.x, ey = last.y - prev.y, el = std::hypot(ex, ey);
      last.x -= size * ey / el;
      last.y += size * ex / el;
      break;
    }
  }
  return p;
}

}  // namespace geometry::testing
