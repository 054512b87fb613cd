// Triangles of a simple polygon by ear clipping, the ears found through a grid of the
// polygon's reflex corners: about linear in the number of corners for an outline whose
// corners are spread along it (a finely sampled curve), where a mesher that compares every
// side with every other would take minutes.
#include "PolygonTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace solids {

namespace {

double Cross(const Point2& a, const Point2& b, const Point2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether p lies in the counter-clockwise triangle abc or on its sides.
bool InTriangle(const Point2& a, const Point2& b, const Point2& c, const Point2& p) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool Same(const Point2& a, const Point2& b) {
  return a.x == b.x && a.y == b.y;
}

// The reflex corners by grid cell; a corner that was clipped or turned convex since is
// passed over when met (corners only ever turn from reflex to convex).
class ReflexGrid {
 public:
  ReflexGrid(const std::vector<Point2>& p, const std::vector<char>& reflex) : p_(p) {
    x0_ = y0_ = HUGE_VAL;
    double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& q : p) {
      x0_ = std::min(x0_, q.x), y0_ = std::min(y0_, q.y);
      x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // About one corner to a cell.
    const double side = std::sqrt(static_cast<double>(p.size()));
    n_ = std::clamp(static_cast<int>(side), 1, 4096);
    w_ = std::max((x1 - x0_) / n_, 1e-300);
    h_ = std::max((y1 - y0_) / n_, 1e-300);
    cells_.resize(static_cast<size_t>(n_) * n_);
    for (size_t i = 0; i < p.size(); ++i)
      if (reflex[i]) cells_[Cell(p[i].x, p[i].y)].push_back(static_cast<int>(i));
  }

  void Add(int i) { cells_[Cell(p_[i].x, p_[i].y)].push_back(i); }

  // Calls stop(i) for the reflex corners listed in the cells that the box touches, until
  // one answers true; whether one did.
  template <class Stop>
  bool Any(double xMin, double yMin, double xMax, double yMax, Stop&& stop) const {
    const int c0 = Column(xMin), c1 = Column(xMax), r0 = Row(yMin), r1 = Row(yMax);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        for (int i : cells_[static_cast<size_t>(r) * n_ + c])
          if (stop(i)) return true;
    return false;
  }

 private:
  int Column(double x) const { return std::clamp(static_cast<int>((x - x0_) / w_), 0, n_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0_) / h_), 0, n_ - 1); }
  size_t Cell(double x, double y) const { return static_cast<size_t>(Row(y)) * n_ + Column(x); }

  const std::vector<Point2>& p_;
  double x0_, y0_, w_, h_;
  int n_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

std::optional<std::vector<std::array<int, 3>>> PolygonTriangles(const std::vector<Point2>& corners) {
  const int n = static_cast<int>(corners.size());
  if (n < 3) return std::nullopt;
  for (const auto& q : corners)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
  // Worked counter-clockwise; the triangles name the corners as given.
  double area = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    area += (corners[j].x - corners[i].x) * (corners[j].y + corners[i].y);
  const bool turned = area < 0;
  std::vector<Point2> p(corners);
  if (turned) std::reverse(p.begin(), p.end());
  auto given = [&](int i) { return turned ? n - 1 - i : i; };

  std::vector<int> prev(n), next(n);
  for (int i = 0; i < n; ++i) prev[i] = (i + n - 1) % n, next[i] = (i + 1) % n;
  std::vector<char> alive(n, 1), reflex(n, 0);
  auto isReflex = [&](int i) { return Cross(p[prev[i]], p[i], p[next[i]]) <= 0; };
  for (int i = 0; i < n; ++i) reflex[i] = isReflex(i);
  ReflexGrid grid(p, reflex);

  // Corner b with its neighbours is an ear when it turns left and no reflex corner lies
  // in the triangle (a corner at one of the triangle's own points does not count).
  auto isEar = [&](int b) {
    const int a = prev[b], c = next[b];
    if (reflex[b]) return false;
    const Point2 &pa = p[a], &pb = p[b], &pc = p[c];
    return !grid.Any(std::min({pa.x, pb.x, pc.x}), std::min({pa.y, pb.y, pc.y}),
                     std::max({pa.x, pb.x, pc.x}), std::max({pa.y, pb.y, pc.y}), [&](int r) {
                       if (!alive[r] || !reflex[r] || r == a || r == b || r == c) return false;
                       const Point2& q = p[r];
                       if (Same(q, pa) || Same(q, pb) || Same(q, pc)) return false;
                       return InTriangle(pa, pb, pc, q);
                     });
  };
  // Takes corner b out; its neighbours turn anew (a corner that turns reflex only where a
  // flat corner went, which the grid then learns).
  auto clip = [&](int b) {
    const int a = prev[b], c = next[b];
    next[a] = c, prev[c] = a, alive[b] = 0;
    for (int k : {a, c}) {
      const bool now = isReflex(k);
      if (now && !reflex[k]) grid.Add(k);
      reflex[k] = now;
    }
  };

  std::vector<std::array<int, 3>> out;
  out.reserve(static_cast<size_t>(n - 2));
  int left = n, at = 0, since = 0;
  while (left > 3) {
    if (isEar(at)) {
      const int a = prev[at], c = next[at];
      out.push_back({given(a), given(at), given(c)});
      clip(at);
      --left;
      at = c;
      since = 0;
      continue;
    }
    at = next[at];
    if (++since <= left) continue;
    // A whole turn without an ear: a corner on the straight line between its neighbours
    // goes (it bounds no area); without one the outline is not simple.
    int flat = -1;
    for (int i = at, k = 0; k < left; i = next[i], ++k)
      if (Cross(p[prev[i]], p[i], p[next[i]]) == 0) flat = i;
    if (flat < 0) return std::nullopt;
    at = next[flat];
    clip(flat);
    --left;
    since = 0;
  }
  if (Cross(p[prev[at]], p[at], p[next[at]]) > 0) out.push_back({given(prev[at]), given(at), given(next[at])});
  return out;
}

}  // namespace solids
