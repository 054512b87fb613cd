#include "Constraints.h"

#include <algorithm>

#include "ComError.h"
#include "Drawing.h"

namespace host {

using com::ComError;

namespace {

uint64_t CountKey(int32_t graphicId, int32_t kind) {
  return (uint64_t{static_cast<uint32_t>(graphicId)} << 32) | static_cast<uint32_t>(kind);
}

}  // namespace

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
    GraphicPtr owner = drawing_->VertexOwner(v);
    if (!owner) throw ComError(com::E_INVALIDARG, "no vertex of the drawing has the ID " + std::to_string(v));
    owner->Vertices().ID(owner->Vertices().IndexOfID(v));  // handed out: files keep it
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
    byGraphic_[g].push_back(id);
    ++counts_[CountKey(g, e.kind)];
  }
  if (e.IsCoincidence()) {
    for (int32_t v : e.vertices) ++vertexUses_[v];
    if (!groupsStale_) {
      // Joining groups needs no rebuild.
      int32_t a = Root(e.vertices[0]), b = Root(e.vertices[1]);
      if (a != b) parent_[a] = b;
    }
  }
  entries_.emplace(id, std::move(e));
  nextId_ = std::max(nextId_, id + 1);
  return id;
}

void Constraints::Erase(std::map<int32_t, ConstraintEntry>::iterator it) {
  const ConstraintEntry& e = it->second;
  for (int32_t g : e.graphics) {
    auto& ids = byGraphic_[g];
    ids.erase(std::find(ids.begin(), ids.end(), e.id));
    if (ids.empty()) byGraphic_.erase(g);
    auto count = counts_.find(CountKey(g, e.kind));
    if (--count->second == 0) counts_.erase(count);
  }
  if (e.IsCoincidence()) {
    for (int32_t v : e.vertices)
      if (--vertexUses_[v] == 0) vertexUses_.erase(v);
    groupsStale_ = true;  // a group may fall apart: regrouped on the next query
  }
  entries_.erase(it);
}

bool Constraints::Remove(int32_t entry) {
  auto it = entries_.find(entry);
  if (it == entries_.end()) return false;
  Erase(it);
  return true;
}

int32_t Constraints::CountFor(int32_t graphicId, int32_t kind) const {
  auto it = counts_.find(CountKey(graphicId, kind));
  return it == counts_.end() ? 0 : it->second;
}

int32_t Constraints::Root(int32_t vertex) const {
  auto it = parent_.try_emplace(vertex, vertex).first;
  int32_t root = vertex;
  while (parent_.at(root) != root) root = parent_.at(root);
  // Path halving keeps later look-ups short.
  while (it->second != root) {
    int32_t next = it->second;
    it->second = root;
    it = parent_.find(next);
  }
  return root;
}

void Constraints::RebuildGroups() const {
  parent_.clear();
  for (const auto& [id, e] : entries_)
    if (e.IsCoincidence()) {
      int32_t a = Root(e.vertices[0]), b = Root(e.vertices[1]);
      if (a != b) parent_[a] = b;
    }
  groupsStale_ = false;
}

bool Constraints::Coincident(int32_t vertexA, int32_t vertexB) const {
  if (vertexA == vertexB || !NamesVertex(vertexA) || !NamesVertex(vertexB)) return false;
  if (groupsStale_) RebuildGroups();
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
    if (auto it = byGraphic_.find(g); it != byGraphic_.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<ConstraintEntry> out;
  out.reserve(ids.size());
  for (int32_t id : ids) out.push_back(entries_.at(id));
  return out;
}

void Constraints::DropNaming(const std::vector<int32_t>& graphicIds) {
  for (const auto& e : Naming(graphicIds)) Remove(e.id);
}

bool Constraints::Restore(const ConstraintEntry& e) {
  if (e.id <= 0 || entries_.count(e.id) || e.graphics.empty()) return false;
  for (int32_t g : e.graphics)
    if (!drawing_->GraphicByID(g)) return false;
  Insert(e);
  return true;
}

}  // namespace host
