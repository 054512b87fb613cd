// Touching ends recorded as coincidences, and carried along when the drawing moves.
#include "Coincidences.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>


namespace host {

namespace {

bool IsArcKind(const Graphic& g) {
  return g.TypeName() == "ARC" || g.TypeName() == "CIRCLE";
}

// The indices of a graphic's two ends; none for an outline without ends.
std::vector<int32_t> EndIndices(const Graphic& g) {
  const std::string_view kind = g.TypeName();
  const int32_t n = g.Vertices().Count();
  if (kind == "ARC") return n >= 3 ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{};
  if (kind == "CIRCLE" || kind == "TEXT" || kind == "WFW30POINT" || g.Closed() || n < 2) return {};
  return {0, n - 1};
}

struct End {
  Point3 at;
  GraphicPtr graphic;
  int32_t index;
};

// Reads and writes a graphic's vertices in drawing coordinates for the life of the guard.
class WorldPoints {
 public:
  explicit WorldPoints(Vertices& v) : v_(v), was_(v.WorldCoordinates()) { v_.SetWorldCoordinates(true); }
  ~WorldPoints() { v_.SetWorldCoordinates(was_); }
  WorldPoints(const WorldPoints&) = delete;
  WorldPoints& operator=(const WorldPoints&) = delete;

 private:
  Vertices& v_;
  bool was_;
};

// The vertices that move with the bound vertices `bound` of a polyline: each, and, where
// one is an end of an arc group (a plain start, the centre and direction vertices with the
// arc flag, a plain end), the whole group, so the arc keeps its centre and radius; the
// group's far end may in turn end another arc group, which moves too.
std::set<int32_t> WithTheirArcGroups(const std::vector<VertexData>& v, const std::set<int32_t>& bound) {
  const auto n = static_cast<int32_t>(v.size());
  auto control = [&](int32_t i) { return i > 0 && i < n && (v[static_cast<size_t>(i)].flags & VertexArcControl); };
  std::set<int32_t> out;
  std::vector<int32_t> todo(bound.begin(), bound.end());
  while (!todo.empty()) {
    const int32_t k = todo.back();
    todo.pop_back();
    if (k < 0 || k >= n || !out.insert(k).second) continue;
    if (control(k)) continue;  // a group's own control vertex moves with its ends
    if (control(k + 1)) {      // k starts a group: through its controls to its end
      int32_t j = k + 1;
      while (j < n && control(j)) out.insert(j++);
      if (j < n) todo.push_back(j);
    }
    if (control(k - 1)) {  // k ends a group: back through its controls to its start
      int32_t j = k - 1;
      while (j > 0 && control(j)) out.insert(j--);
      todo.push_back(j);
    }
  }
  return out;
}

void Collect(const Graphic& g, std::set<int32_t>& ids) {
  ids.insert(g.ID());
  const host::Graphics& children = g.Graphics();
  for (int32_t i = 0; i < children.Count(); ++i) Collect(*children.Item(i), ids);
}

}  // namespace

int32_t RecordEndCoincidences(Drawing& d, double tolerance) {
  std::vector<End> ends;
  auto& graphics = d.Graphics();
  for (int32_t i = 0; i < graphics.Count(); ++i) {
    GraphicPtr g = graphics.Item(i);
    const Matrix4 m = g->Matrix();
    for (int32_t index : EndIndices(*g)) ends.push_back({m.Apply(g->Vertices().Point(index)), g, index});
  }
  // A sweep along x: only ends within the tolerance in x are compared.
  std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at.x < b.at.x; });
  // Every pair is bound on its own, not only through a third end, so that deleting the
  // third leaves the other two bound. A pair bound before is not bound again.
  std::set<std::pair<int32_t, int32_t>> bound;
  for (const auto& e : d.Constraints().All())
    if (e.IsCoincidence()) bound.insert(std::minmax(e.vertices[0], e.vertices[1]));
  // Ends that share an x but lie apart in y (a column of a block array) would make the
  // sweep compare every pair of them: the ends are found through cells of the
  // tolerance's size instead, and each end's partners taken in the sweep's order.
  using Cell = std::pair<int64_t, int64_t>;
  auto cellOf = [&](const Point3& p) {
    return Cell{static_cast<int64_t>(std::floor(p.x / tolerance)),
                static_cast<int64_t>(std::floor(p.y / tolerance))};
  };
  // Ends beyond the cells' range (or not numbers) meet no other end.
  auto inRange = [&](const Point3& p) {
    constexpr double kMostCell = 4e18;
    return std::fabs(p.x / tolerance) < kMostCell && std::fabs(p.y / tolerance) < kMostCell &&
           std::isfinite(p.z);
  };
  std::map<Cell, std::vector<size_t>> cells;
  for (size_t i = 0; i < ends.size(); ++i)
    if (inRange(ends[i].at)) cells[cellOf(ends[i].at)].push_back(i);
  int32_t added = 0;
  std::vector<size_t> partners;
  for (size_t a = 0; a < ends.size(); ++a) {
    if (!inRange(ends[a].at)) continue;
    partners.clear();
    const Cell c = cellOf(ends[a].at);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells.find({c.first + dx, c.second + dy});
        if (it == cells.end()) continue;
        for (size_t b : it->second)
          if (b > a && ends[b].at.x - ends[a].at.x < tolerance) partners.push_back(b);
      }
    std::sort(partners.begin(), partners.end());
    for (size_t b : partners) {
      const End& p = ends[a];
      const End& q = ends[b];
      if (p.graphic == q.graphic) continue;
      if (!(std::fabs(p.at.y - q.at.y) < tolerance && std::fabs(p.at.z - q.at.z) < tolerance)) continue;
      const int32_t va = p.graphic->Vertices().ID(p.index);
      const int32_t vb = q.graphic->Vertices().ID(q.index);
      if (!bound.insert(std::minmax(va, vb)).second) continue;
      d.Constraints().AddCoincidence(va, vb);
      ++added;
    }
  }
  return added;
}

std::vector<GraphicPtr> CarryCoincidentVertices(Drawing& d, UndoRecord& record,
                                                const std::vector<GraphicPtr>& moved, double dx,
                                                double dy) {
  const Constraints& constraints = d.Constraints();
  if (constraints.Empty()) return {};
  std::set<int32_t> movedIds;
  for (const auto& g : moved)
    if (g->InDrawing()) Collect(*g, movedIds);
  // Which vertices each bound vertex is bound to.
  std::map<int32_t, std::vector<int32_t>> links;
  for (const auto& e : constraints.All()) {
    if (!e.IsCoincidence()) continue;
    links[e.vertices[0]].push_back(e.vertices[1]);
    links[e.vertices[1]].push_back(e.vertices[0]);
  }
  // From the moved graphics' bound vertices, through the coincidences, to the vertices of
  // other graphics: those move.
  std::vector<int32_t> queue;
  std::set<int32_t> seen;
  for (const auto& [vertex, _] : links) {
    auto owner = d.VertexOwner(vertex);
    if (owner && movedIds.count(owner->ID())) {
      queue.push_back(vertex);
      seen.insert(vertex);
    }
  }
  std::map<int32_t, std::pair<GraphicPtr, std::set<int32_t>>> carried;  // by graphic ID
  while (!queue.empty()) {
    const int32_t v = queue.back();
    queue.pop_back();
    for (int32_t w : links[v]) {
      if (!seen.insert(w).second) continue;
      queue.push_back(w);
      int32_t index = -1;
      auto owner = d.VertexOwner(w, &index);
      if (!owner || movedIds.count(owner->ID())) continue;
      auto& slot = carried[owner->ID()];
      slot.first = owner;
      slot.second.insert(index);
    }
  }
  std::vector<GraphicPtr> changed;
  for (auto& [id, slot] : carried) {
    GraphicPtr g = slot.first;
    record.AddGraphic(g, UndoAction::Modified);
    if (IsArcKind(*g)) {
      g->Move(dx, dy, 0);
    } else {
      auto& v = g->Vertices();
      WorldPoints world(v);
      for (int32_t index : WithTheirArcGroups(v.Data(), slot.second)) {
        Point3 p = v.Point(index);
        p.x += dx;
        p.y += dy;
        v.SetPoint(index, p);
      }
      g->Update();
    }
    changed.push_back(g);
  }
  return changed;
}

}  // namespace host
