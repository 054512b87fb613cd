#include "HitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

namespace {

double SegmentDistance(const Point3& p, const Point3& a, const Point3& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Shown(const Drawing& d, const Graphic& g) {
  if (g.Deleted() || !g.Visible()) return false;
  auto layer = d.Layers().Item(g.Layer());
  return !layer || layer->Visible();
}

void Visit(const Drawing& d, const Graphics& graphics, const View& view, const Point3& cursor,
           double& best, GraphicPtr& hit) {
  for (const auto& g : graphics.All()) {
    if (!Shown(d, *g)) continue;
    const auto& data = g->Vertices().Data();
    for (size_t i = 0; i < data.size(); ++i) {
      Point3 b = view.WorldToView(g->Matrix().Apply({data[i].x, data[i].y, data[i].z}));
      double d;
      if (i > 0 && (data[i].flags & VertexPenDown)) {
        Point3 a =
            view.WorldToView(g->Matrix().Apply({data[i - 1].x, data[i - 1].y, data[i - 1].z}));
        d = SegmentDistance(cursor, a, b);
      } else {
        d = std::hypot(cursor.x - b.x, cursor.y - b.y);
      }
      if (d < best) {
        best = d;
        hit = g;
      }
    }
    Visit(d, g->Graphics(), view, cursor, best, hit);
  }
}

void Collect(const Drawing& d, const Graphics& graphics, const View& view, const Point3& cursor,
             double limit, std::vector<PickHit>& hits) {
  for (const auto& g : graphics.All()) {
    if (!Shown(d, *g)) continue;
    const auto& data = g->Vertices().Data();
    double best = std::numeric_limits<double>::infinity(), nearestVertex = best;
    int32_t vertex = -1;
    Point3 prev{};
    for (size_t i = 0; i < data.size(); ++i) {
      Point3 b = view.WorldToView(g->Matrix().Apply({data[i].x, data[i].y, data[i].z}));
      double atVertex = std::hypot(cursor.x - b.x, cursor.y - b.y);
      double dist =
          i > 0 && (data[i].flags & VertexPenDown) ? SegmentDistance(cursor, prev, b) : atVertex;
      best = std::fmin(best, dist);
      if (atVertex < nearestVertex) {
        nearestVertex = atVertex;
        vertex = static_cast<int32_t>(i);
      }
      prev = b;
    }
    if (best <= limit) hits.push_back({best, g, vertex});
    Collect(d, g->Graphics(), view, cursor, limit, hits);
  }
}

}  // namespace

std::vector<PickHit> PickAt(const Drawing& d, const View& view, double x, double y,
                            double aperture) {
  std::vector<PickHit> hits;
  Collect(d, d.Graphics(), view, {x, y, 0}, aperture * view.Scale(), hits);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const PickHit& a, const PickHit& b) { return a.distance < b.distance; });
  return hits;
}

GraphicPtr HitTest(const Drawing& d, const View& view, double px, double py, double aperture) {
  Point3 cursor = view.WindowToView(px, py);
  double best = aperture * view.Scale();
  GraphicPtr hit;
  Visit(d, d.Graphics(), view, cursor, best, hit);
  return hit;
}

}  // namespace host
