/*
 * Keeps the entries that bind graphics in one map by ID, and beside it indexes derived from them:
 * entries per graphic, a coincidence count per graphic, uses per vertex and the vertex groups.
 * Every addition, restored entries included, goes through Insert, and every removal through Erase,
 * so the indexes stay in step with the map. Additions join groups at once, while a removal only
 * marks them stale for the next Coincident call to rebuild.
 */
#include "Constraints.h"

#include <algorithm>

#include "ComError.h"
#include "Drawing.h"

namespace host {

using com::ComError;

// Every ID is checked before Insert runs, so a throw leaves the store unchanged. Repeated IDs
// collapse: {5, 5, 7} binds graphics 5 and 7.
int32_t Constraints::Add(int32_t kind, const std::vector<int32_t>& graphicIds) {
  if (graphicIds.empty()) throw ComError(com::E_INVALIDARG, "a constraint binds at least one graphic");
  ConstraintEntry e;
  e.kind = kind;
  for (int32_t id : graphicIds) {
    if (!drawing_->GraphicByID(id))
      throw ComError(com::E_INVALIDARG, "no graphic of the drawing has the ID " + std::to_string(id));
    if (std::find(e.graphics.begin(), e.graphics.end(), id) == e.graphics.end()) e.graphics.push_back(id);
  }
  e.id = nextId_;
  return Insert(std::move(e));
}

int32_t Constraints::AddCoincidence(int32_t vertexA, int32_t vertexB) {
  if (vertexA == vertexB)
    throw ComError(com::E_INVALIDARG, "a coincidence binds two different vertices");
  ConstraintEntry e;
  e.kind = kCoincidenceKind;
  for (int32_t v : {vertexA, vertexB}) {
    int32_t index = 0;
    GraphicPtr owner = drawing_->VertexOwner(v, &index);
    if (!owner) throw ComError(com::E_INVALIDARG, "no vertex of the drawing has the ID " + std::to_string(v));
    owner->Vertices().ID(index);  // handed out already; a reserved copy put back by undo is again
    // Two vertices of one graphic list their owner once, so the coincidence adds one to its count,
    // not two.
    if (std::find(e.graphics.begin(), e.graphics.end(), owner->ID()) == e.graphics.end())
      e.graphics.push_back(owner->ID());
    e.vertices.push_back(v);
  }
  e.id = nextId_;
  return Insert(std::move(e));
}

int32_t Constraints::Insert(ConstraintEntry e) {
  const int32_t id = e.id;
  for (int32_t g : e.graphics) {
    byGraphic_[g].entries.emplace_back(id, e.kind);
    if (e.kind == kCoincidenceKind) AddKindOne(g, 1);
  }
  // A kind-1 entry made by Add has no vertices: it counts on its graphics but joins no group.
  if (e.IsCoincidence()) {
    for (int32_t v : e.vertices) ++uses_[v];
    if (!groupsStale_) Join(e.vertices[0], e.vertices[1]);  // joining groups needs no rebuild
  }
  entries_.emplace(id, std::move(e));
  // A restored entry may carry an ID beyond the counter: with nextId_ at 5, restoring 9 makes the
  // next new ID 10, while restoring 3 leaves it at 5.
  nextId_ = std::max(nextId_, id + 1);
  return id;
}

void Constraints::Erase(std::map<int32_t, ConstraintEntry>::iterator it) {
  const ConstraintEntry& e = it->second;
  for (int32_t g : e.graphics) {
    auto& entries = byGraphic_[g].entries;
    entries.erase(std::find(entries.begin(), entries.end(), std::pair(e.id, e.kind)));
    if (entries.empty()) byGraphic_.Erase(g);
    if (e.kind == kCoincidenceKind) AddKindOne(g, -1);
  }
  if (e.IsCoincidence()) {
    for (int32_t v : e.vertices)
      if (--uses_[v] == 0) uses_.Erase(v);
    groupsStale_ = true;  // a group may fall apart: regrouped on the next query
  }
  // Comes last because e refers into the map's node and is read until here.
  entries_.erase(it);
}

bool Constraints::Remove(int32_t entry) {
  auto it = entries_.find(entry);
  if (it == entries_.end()) return false;
  Erase(it);
  return true;
}

int32_t Constraints::KindOneCount(int32_t graphicId) const {
  const uint8_t* count = kindOne_.Find(graphicId);
  if (!count) return 0;
  return *count == kManyKindOne ? manyKindOne_.at(graphicId) : *count;
}

// A count from 255 up lives in the side map and one below it in the byte: 254 plus 1 moves it out,
// 255 less 1 moves it back and erases the map's copy.
void Constraints::AddKindOne(int32_t graphicId, int32_t delta) {
  const int32_t count = KindOneCount(graphicId) + delta;
  if (count >= kManyKindOne) {
    kindOne_[graphicId] = kManyKindOne;
    manyKindOne_[graphicId] = count;
    return;
  }
  manyKindOne_.erase(graphicId);
  if (count > 0)
    kindOne_[graphicId] = static_cast<uint8_t>(count);
  else
    kindOne_.Erase(graphicId);
}

int32_t Constraints::CountFor(int32_t graphicId, int32_t kind) const {
  if (kind == kCoincidenceKind) return KindOneCount(graphicId);
  const GraphicUse* use = byGraphic_.Find(graphicId);
  if (!use) return 0;
  return static_cast<int32_t>(
      std::count_if(use->entries.begin(), use->entries.end(), [&](const auto& e) { return e.second == kind; }));
}

void Constraints::VertexLinks::Set(int32_t vertex, int32_t link) {
  const int64_t step = int64_t{link} - vertex;
  // Near steps run from -6 to 7, so that codes 1 to 14 never collide with kAbsent or kFar.
  const bool near = step > kAbsent - kStill && step < kFar - kStill;
  uint8_t& pair = pairs_[vertex / 2];
  const int shift = Shift(vertex);
  if (!near)
    far_[vertex] = link;
  else if (((pair >> shift) & kMask) == kFar)
    far_.Erase(vertex);
  const int code = near ? static_cast<int>(step) + kStill : kFar;
  // Only this vertex's four bits change; its neighbour's stay. Vertex 11 linked to 12 has step 1
  // and code 8, written to the upper half of byte 5.
  pair = static_cast<uint8_t>((pair & ~(kMask << shift)) | (code << shift));
}

// The vertex must have a link. Path halving keeps later look-ups short; a link already on
// the root is not written again, so that queries of a settled group only read.
int32_t Constraints::Root(int32_t vertex) const {
  for (;;) {
    const int32_t link = links_.Find(vertex);
    if (link == vertex) return vertex;
    const int32_t next = links_.Find(link);
    if (next == link) return link;
    // With links 3 to 5 to 8 and 8 the root, vertex 3 is relinked straight to 8.
    links_.Set(vertex, next);
    vertex = next;
  }
}

// Root needs a link to follow, so a vertex new to the groups first becomes its own root.
void Constraints::Join(int32_t a, int32_t b) const {
  for (int32_t v : {a, b})
    if (!links_.Find(v)) links_.Set(v, v);
  a = Root(a);
  b = Root(b);
  if (a != b) links_.Set(a, b);
}

// Groups are made again from the coincidences left; vertices no coincidence names go.
void Constraints::RebuildGroups() const {
  links_ = VertexLinks{};
  for (const auto& [id, e] : entries_)
    if (e.IsCoincidence()) Join(e.vertices[0], e.vertices[1]);
  groupsStale_ = false;
}

bool Constraints::Coincident(int32_t vertexA, int32_t vertexB) const {
  if (vertexA == vertexB) return false;
  // Several removals in a row thus cost a single rebuild.
  if (groupsStale_) RebuildGroups();
  if (!links_.Find(vertexA) || !links_.Find(vertexB)) return false;
  return Root(vertexA) == Root(vertexB);
}

std::vector<ConstraintEntry> Constraints::All() const {
  std::vector<ConstraintEntry> out;
  out.reserve(entries_.size());
  for (const auto& [id, e] : entries_) out.push_back(e);
  return out;
}

std::vector<ConstraintEntry> Constraints::Naming(const std::vector<int32_t>& graphicIds) const {
  std::vector<int32_t> ids;
  for (int32_t g : graphicIds)
    if (const GraphicUse* use = byGraphic_.Find(g))
      for (const auto& [entry, kind] : use->entries) ids.push_back(entry);
  // An entry that binds two of the given graphics was gathered twice; sorting also gives the ID
  // order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<ConstraintEntry> out;
  out.reserve(ids.size());
  for (int32_t id : ids) out.push_back(entries_.at(id));
  return out;
}

void Constraints::DropNaming(const std::vector<int32_t>& graphicIds) {
  // Naming answers copies, so removing entries does not disturb the loop.
  for (const auto& e : Naming(graphicIds)) Remove(e.id);
}

// All checks precede Insert, and the graphics must be live again before their entries are put
// back.
bool Constraints::Restore(const ConstraintEntry& e) {
  if (e.id <= 0 || entries_.count(e.id) || e.graphics.empty()) return false;
  for (int32_t g : e.graphics)
    if (!drawing_->GraphicByID(g)) return false;
  Insert(e);
  return true;
}

}  // namespace host
