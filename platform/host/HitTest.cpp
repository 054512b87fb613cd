#include "HitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Application.h"
#include "DrawnLines.h"
#include "PickIndex.h"

namespace host {

namespace {

// Drawn lines are followed this finely, in pixels, when they are measured: a distance
// read from them is off the true curve by no more than that.
constexpr double kPickChordPixels = 0.005;

bool Shown(const Drawing& d, const Graphic& g) {
  if (g.Deleted() || !g.Visible()) return false;
  auto layer = d.Layers().Item(g.Layer());
  return !layer || layer->Visible();
}

// How near a graphic's own drawn lines pass to a point of the view plane.
struct Nearest {
  double distance = std::numeric_limits<double>::infinity();
  Point3 world;  // the nearest point on the drawn lines
};

void MeasureOwn(const Graphic& g, const View& view, const Point3& cursor, Nearest& best) {
  for (const Stroke& s : DrawnLines(g, kPickChordPixels * view.Scale())) {
    Point3 prevView{}, prevWorld{};
    for (size_t i = 0; i < s.size(); ++i) {
      Point3 b = view.WorldToView(s[i]);
      double t = 0, dist;
      if (i == 0) {
        dist = std::hypot(cursor.x - b.x, cursor.y - b.y);
      } else {
        double dx = b.x - prevView.x, dy = b.y - prevView.y;
        double len2 = dx * dx + dy * dy;
        t = len2 > 0 ? ((cursor.x - prevView.x) * dx + (cursor.y - prevView.y) * dy) / len2 : 1;
        t = std::clamp(t, 0.0, 1.0);
        dist = std::hypot(cursor.x - (prevView.x + t * dx), cursor.y - (prevView.y + t * dy));
      }
      if (dist < best.distance) {
        best.distance = dist;
        best.world = i == 0 ? s[i]
                            : Point3{prevWorld.x + t * (s[i].x - prevWorld.x), prevWorld.y + t * (s[i].y - prevWorld.y),
                                     prevWorld.z + t * (s[i].z - prevWorld.z)};
      }
      prevView = b;
      prevWorld = s[i];
    }
  }
}

// The graphic and every shown descendant that draws.
void MeasureTree(const Drawing& d, const Graphic& g, const View& view, const Point3& cursor, Nearest& best) {
  MeasureOwn(g, view, cursor, best);
  for (const auto& c : g.Graphics().All())
    if (Shown(d, *c) && DrawsAsChild(*c)) MeasureTree(d, *c, view, cursor, best);
}

// The index of the graphic's own vertex nearest the point in the view plane, or -1.
int32_t NearestVertex(const Graphic& g, const View& view, const Point3& cursor) {
  const auto& data = g.Vertices().Data();
  int32_t index = -1;
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < data.size(); ++i) {
    Point3 b = view.WorldToView(g.Matrix().Apply({data[i].x, data[i].y, data[i].z}));
    double dist = std::hypot(cursor.x - b.x, cursor.y - b.y);
    if (dist < best) {
      best = dist;
      index = static_cast<int32_t>(i);
    }
  }
  return index;
}

// The top-level graphics that may be drawn within `limit` of the cursor, in drawing order.
std::vector<GraphicPtr> Near(const Drawing& d, const View& view, const Point3& cursor, double limit) {
  // Lines are measured a little off their true curves (the chord); the index holds
  // boxes of the true curves.
  return d.Picks().Near(view, cursor.x, cursor.y, limit + kPickChordPixels * view.Scale());
}

void Visit(const Drawing& d, const GraphicPtr& g, const View& view, const Point3& cursor, double& best,
           GraphicPtr& hit) {
  if (!Shown(d, *g) || !DrawsAsChild(*g)) return;
  Nearest own;
  MeasureOwn(*g, view, cursor, own);
  if (own.distance < best) {
    best = own.distance;
    hit = g;
  }
  for (const auto& c : std::as_const(*g).Graphics().All()) Visit(d, c, view, cursor, best, hit);
}

void Collect(const Drawing& d, const GraphicPtr& g, const View& view, const Point3& cursor, double limit,
             std::vector<PickHit>& hits) {
  if (!Shown(d, *g) || !DrawsAsChild(*g)) return;
  Nearest own;
  MeasureOwn(*g, view, cursor, own);
  if (own.distance <= limit) hits.push_back({own.distance, g, NearestVertex(*g, view, cursor)});
  for (const auto& c : std::as_const(*g).Graphics().All()) Collect(d, c, view, cursor, limit, hits);
}

void SortByDistance(std::vector<PickHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const PickHit& a, const PickHit& b) { return a.distance < b.distance; });
}

}  // namespace

std::vector<PickHit> PickAt(const Drawing& d, const View& view, double x, double y, double aperture) {
  std::vector<PickHit> hits;
  const Point3 cursor{x, y, 0};
  const double limit = aperture * view.Scale();
  for (const auto& g : Near(d, view, cursor, limit)) Collect(d, g, view, cursor, limit, hits);
  SortByDistance(hits);
  return hits;
}

GraphicPtr HitTest(const Drawing& d, const View& view, double px, double py, double aperture) {
  Point3 cursor = view.WindowToView(px, py);
  double best = aperture * view.Scale();
  GraphicPtr hit;
  for (const auto& g : Near(d, view, cursor, best)) Visit(d, g, view, cursor, best, hit);
  return hit;
}

std::vector<PickEntry> PickTopLevel(const Drawing& d, const View& view, double px, double py, double aperture) {
  if (!std::isfinite(px) || !std::isfinite(py))
    throw com::ComError(com::E_INVALIDARG, "a pick point must be finite", "View.Pick");
  if (!std::isfinite(aperture) || aperture < 0)
    throw com::ComError(com::E_INVALIDARG, "a pick aperture must be finite and not negative", "View.Pick");
  Point3 cursor = view.WindowToView(px, py);
  std::vector<PickEntry> out;
  for (const auto& g : Near(d, view, cursor, aperture)) {
    if (!Shown(d, *g)) continue;
    Nearest best;
    MeasureTree(d, *g, view, cursor, best);
    if (best.distance <= aperture) out.push_back({best.distance, g, best.world, NearestVertex(*g, view, cursor)});
  }
  std::stable_sort(out.begin(), out.end(), [](const PickEntry& a, const PickEntry& b) { return a.distance < b.distance; });
  return out;
}

// ---------------------------------------------------------------- snap

namespace {

// A vertex of the graphic in world coordinates.
Point3 WorldVertex(const Graphic& g, int32_t index) { return g.Matrix().Apply(g.Vertices().Point(index)); }

// A world point moved along the view's depth onto its plane, where a free pick lies.
Point3 OnViewPlane(const View& view, const Point3& world) {
  const Point3 v = view.WorldToView(world);
  return view.ViewToWorld({v.x, v.y, 0});
}

double ViewDistance(const View& view, const Point3& cursor, const Point3& world) {
  const Point3 b = view.WorldToView(world);
  return std::hypot(cursor.x - b.x, cursor.y - b.y);
}

// The vertex a CAM user means on a graphic that is neither a circle nor an arc: the
// nearest one that lies on its lines (arc groups' centres and directions left out).
std::optional<Point3> NearestLineVertex(const Graphic& g, const View& view, const Point3& cursor) {
  const auto& data = g.Vertices().Data();
  std::optional<Point3> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i].flags & VertexArcControl) continue;
    const Point3 w = WorldVertex(g, static_cast<int32_t>(i));
    const double dist = ViewDistance(view, cursor, w);
    if (dist < bestDistance) {
      bestDistance = dist;
      best = w;
    }
  }
  return best;
}

// The snap point of one picked graphic: a circle's centre, an arc's end near the cursor
// or else its centre, another graphic's nearest vertex when it lies within the aperture
// (`limit`), else the point of its lines under the cursor: a click on a long line stays
// where it was made rather than jumping to an end far away.
Point3 GraphicSnapPoint(const Graphic& g, const View& view, const Point3& cursor, double limit) {
  const int32_t count = g.Vertices().Count();
  if (g.TypeName() == "CIRCLE" && count >= 1) return WorldVertex(g, 0);
  if (g.TypeName() == "ARC" && count >= 3) {
    const Point3 start = WorldVertex(g, 1), end = WorldVertex(g, 2);
    const double toStart = ViewDistance(view, cursor, start), toEnd = ViewDistance(view, cursor, end);
    if (std::min(toStart, toEnd) <= limit) return toStart <= toEnd ? start : end;
    return WorldVertex(g, 0);
  }
  const auto vertex = NearestLineVertex(g, view, cursor);
  if (vertex && ViewDistance(view, cursor, *vertex) <= limit) return *vertex;
  Nearest on;
  MeasureOwn(g, view, cursor, on);
  if (std::isfinite(on.distance)) return on.world;
  return vertex ? *vertex : view.ViewToWorld({cursor.x, cursor.y, 0});
}

// The nearest end, centre or vertex of the picked graphics that lies within the aperture.
std::optional<Point3> NearestSnapPointWithin(const std::vector<PickHit>& hits, const View& view,
                                             const Point3& cursor, double limit) {
  std::optional<Point3> best;
  double bestDistance = limit;
  auto consider = [&](const Point3& w) {
    const double dist = ViewDistance(view, cursor, w);
    if (dist <= bestDistance) bestDistance = dist, best = w;
  };
  for (const auto& h : hits) {
    const Graphic& g = *h.graphic;
    const int32_t count = g.Vertices().Count();
    if ((g.TypeName() == "CIRCLE" && count >= 1) || (g.TypeName() == "ARC" && count >= 3)) {
      consider(WorldVertex(g, 0));
      if (count >= 3 && g.TypeName() == "ARC")
        consider(WorldVertex(g, 1)), consider(WorldVertex(g, 2));
      continue;
    }
    if (auto v = NearestLineVertex(g, view, cursor)) consider(*v);
  }
  return best;
}

std::optional<Point3> SnapToGraphics(const Drawing& d, const View& view, const Point3& cursor,
                                     const Graphic* ignore) {
  auto app = d.Application();
  const double aperture = app ? app->Aperture() : kPickAperturePixels;
  auto hits = PickAt(d, view, cursor.x, cursor.y, aperture);
  std::erase_if(hits, [&](const PickHit& h) { return h.graphic.get() == ignore; });
  if (hits.empty()) return std::nullopt;
  // A centre point already made is what a second pick at the same place means.
  for (const auto& h : hits)
    if (h.graphic->Name() == "Center" && h.graphic->Vertices().Count() > 0) return WorldVertex(*h.graphic, 0);
  const double limit = aperture * view.Scale();
  if (auto p = NearestSnapPointWithin(hits, view, cursor, limit)) return p;
  return GraphicSnapPoint(*hits.front().graphic, view, cursor, limit);
}

std::optional<Point3> SnapToGrid(const Drawing& d, const View& view, const Point3& cursor) {
  const Point3 w = view.ViewToWorld({cursor.x, cursor.y, 0});
  const com::Variant steps = d.Properties().Get("$GRIDMSORTHOSTEP");
  if (!steps.IsArray() || steps.ArrayRef().size() < 2) return std::nullopt;
  const double sx = steps.ArrayRef()[0].ToDouble(), sy = steps.ArrayRef()[1].ToDouble();
  if (sx == 0 || sy == 0) return std::nullopt;
  // Rounded in the full double range, to the nearest with ties to even.
  const double qx = std::nearbyint(w.x / sx), qy = std::nearbyint(w.y / sy);
  if (!std::isfinite(qx) || !std::isfinite(qy)) return std::nullopt;
  return OnViewPlane(view, {qx * sx, qy * sy, 0});
}

}  // namespace

SnapKind SnapKindOf(int32_t mode) {
  if (mode == 4) return SnapKind::Grid;
  if (mode > 1 && mode % 2 == 0) return SnapKind::Points;
  return SnapKind::Free;
}

Point3 FreePoint(const View& view, int32_t px, int32_t py) {
  const Point3 v = view.WindowToView(px, py);
  return view.ViewToWorld({v.x, v.y, 0});
}

std::optional<Point3> SnapPick(const Drawing& d, const View& view, int32_t px, int32_t py,
                               const Graphic* ignore) {
  auto app = d.Application();
  const Point3 cursor = view.WindowToView(px, py);
  switch (SnapKindOf(app ? app->SnapMode() : 0)) {
    case SnapKind::Points:
      if (auto p = SnapToGraphics(d, view, cursor, ignore)) return OnViewPlane(view, *p);
      return std::nullopt;
    case SnapKind::Grid:
      return SnapToGrid(d, view, cursor);
    case SnapKind::Free:
      break;
  }
  return FreePoint(view, px, py);
}

// ---------------------------------------------------------------- automation objects

com::Variant PickPoint::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  if (name == "X" || name == "x") return com::Variant(p.x);
  if (name == "Y" || name == "y") return com::Variant(p.y);
  if (name == "Z" || name == "z") return com::Variant(p.z);
  return com::Object::Invoke(name, kind, args);
}

com::Variant PickItem::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  if (name == "Graphic") return com::Variant(entry.graphic);
  if (name == "Vertex" || name == "ClosestVertex") return com::Variant(std::make_shared<PickPoint>(entry.point));
  if (name == "PickKey") return com::Variant(entry.distance);
  if (name == "VertexIndex") return com::Variant(entry.vertex);
  return com::Object::Invoke(name, kind, args);
}

std::shared_ptr<PickItem> PickResult::Item(int32_t index) const {
  if (index < 0 || index >= Count())
    throw com::ComError(com::DISP_E_BADINDEX, "no pick entry " + std::to_string(index), "PickResult");
  return std::make_shared<PickItem>(entries[static_cast<size_t>(index)]);
}

com::Variant PickResult::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  if (name == "Count") return com::Variant(Count());
  if (name == "Item") {
    if (args.empty()) throw com::ComError(com::DISP_E_BADPARAMCOUNT, "Item needs an index", "PickResult");
    return com::Variant(Item(args[0].ToI4()));
  }
  return com::Object::Invoke(name, kind, args);
}

std::shared_ptr<PickResult> View::Pick(double x, double y, com::Variant& aperture) const {
  auto d = OwnerDrawing();
  double units;
  if (aperture.IsMissing() || aperture.IsEmpty()) {
    auto app = d ? d->Application() : nullptr;
    units = (app ? app->Aperture() : kPickAperturePixels) * Scale();
  } else {
    units = aperture.ToDouble();
  }
  auto result = std::make_shared<PickResult>();
  if (d) result->entries = PickTopLevel(*d, *this, x, y, units);
  else if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(units) || units < 0)
    throw com::ComError(com::E_INVALIDARG, "bad pick arguments", "View.Pick");
  aperture = com::Variant(units);
  return result;
}

}  // namespace host
