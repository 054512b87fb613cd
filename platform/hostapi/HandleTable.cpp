/*
 * Turns host objects into integer handles and back through one process-wide vector, where a handle
 * is the position plus one. The Of functions wrap an object in an entry and let Add find or create
 * its slot; the lookups check the number, then the kind, then that the object is still alive.
 * Objects are held weakly, so a handle does not keep its object alive. Slots are never removed,
 * only overwritten.
 */
#include "HandleTable.h"

#include <limits>
#include <string>

#include "ComError.h"

namespace hostapi {

HandleTable& HandleTable::Instance() {
  static HandleTable t;
  return t;
}

// A null key skips the search and appends a new entry. Otherwise the pair of address and index
// identifies the object.
int32_t HandleTable::Add(Entry e, const void* key, int32_t index) {
  std::lock_guard lock(mutex_);
  if (key) {
    auto it = byKey_.find({key, index});
    if (it != byKey_.end()) {
      // The same address may belong to a new object once the old one died: reuse the
      // handle only while it still names a live object.
      Entry& old = entries_[static_cast<size_t>(it->second - 1)];
      bool alive = std::visit(
          [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, VertexRef>)
              return !v.graphic.expired();
            else if constexpr (std::is_same_v<T, host::Matrix4>)
              return true;
            else
              return !v.expired();
          },
          old);
      // The kind is compared too, since an object of another type may now sit at the same address.
      if (alive && old.index() == e.index()) return it->second;
      old = std::move(e);
      return it->second;
    }
  }
  // Checked before the push, because the new size becomes the handle and has to fit in an int32_t.
  if (entries_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1))
    throw com::ComError(com::E_OUTOFMEMORY, "the host handle table is full");
  entries_.push_back(std::move(e));
  auto h = static_cast<int32_t>(entries_.size());
  if (key) byKey_[{key, index}] = h;
  return h;
}

int32_t HandleTable::Of(const std::shared_ptr<host::Drawing>& d) {
  // The index -1 keeps an object apart from its vertices: a graphic is keyed (address, -1) and its
  // first vertex (address, 0).
  return d ? Add(std::weak_ptr<host::Drawing>(d), d.get(), -1) : 0;
}
int32_t HandleTable::Of(const std::shared_ptr<host::Graphic>& g) {
  return g ? Add(std::weak_ptr<host::Graphic>(g), g.get(), -1) : 0;
}
int32_t HandleTable::Of(const std::shared_ptr<host::View>& v) {
  return v ? Add(std::weak_ptr<host::View>(v), v.get(), -1) : 0;
}
int32_t HandleTable::OfVertex(const std::shared_ptr<host::Graphic>& g, int32_t index) {
  return g ? Add(VertexRef{g, index}, g.get(), index) : 0;
}
int32_t HandleTable::OfMatrix(const host::Matrix4& m) {
  std::array<double, 16> key{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) key[static_cast<size_t>(r * 4 + c)] = m.At(r, c);
  {
    // The lock is released before Add, which takes the same non-recursive mutex and would
    // otherwise deadlock.
    std::lock_guard lock(mutex_);
    auto it = byMatrix_.find(key);
    if (it != byMatrix_.end()) return it->second;
  }
  int32_t h = Add(m, nullptr, 0);
  std::lock_guard lock(mutex_);
  byMatrix_.emplace(key, h);
  return h;
}

// The caller must hold mutex_, and may use the reference only while holding it: a later push_back
// can move the entries.
const HandleTable::Entry& HandleTable::At(int32_t h, const char* kind) const {
  if (h <= 0 || static_cast<size_t>(h) > entries_.size())
    throw com::ComError(com::E_INVALIDARG,
                        std::string("the handle ") + std::to_string(h) + " names no " + kind);
  return entries_[static_cast<size_t>(h - 1)];
}

namespace {
template <class T>
std::shared_ptr<T> Lock(const std::weak_ptr<T>* p, int32_t h, const char* kind) {
  // p is null when the entry is of another kind, so a wrong kind and a dead object end in the same
  // error.
  auto s = p ? p->lock() : nullptr;
  if (!s)
    throw com::ComError(com::E_INVALIDARG,
                        std::string("the handle ") + std::to_string(h) + " names no " + kind);
  return s;
}
}  // namespace

std::shared_ptr<host::Drawing> HandleTable::Drawing(int32_t h) const {
  std::lock_guard lock(mutex_);
  return Lock(std::get_if<std::weak_ptr<host::Drawing>>(&At(h, "drawing")), h, "drawing");
}
std::shared_ptr<host::Graphic> HandleTable::Graphic(int32_t h) const {
  std::lock_guard lock(mutex_);
  return Lock(std::get_if<std::weak_ptr<host::Graphic>>(&At(h, "graphic")), h, "graphic");
}
std::shared_ptr<host::View> HandleTable::View(int32_t h) const {
  std::lock_guard lock(mutex_);
  return Lock(std::get_if<std::weak_ptr<host::View>>(&At(h, "view")), h, "view");
}
std::shared_ptr<host::Drawing> HandleTable::FindDrawing(int32_t h) const {
  std::lock_guard lock(mutex_);
  if (h <= 0 || static_cast<size_t>(h) > entries_.size()) return nullptr;
  const auto* d = std::get_if<std::weak_ptr<host::Drawing>>(&entries_[static_cast<size_t>(h - 1)]);
  return d ? d->lock() : nullptr;
}
VertexRef HandleTable::Vertex(int32_t h) const {
  std::lock_guard lock(mutex_);
  const auto* v = std::get_if<VertexRef>(&At(h, "vertex"));
  if (!v || v->graphic.expired())
    throw com::ComError(com::E_INVALIDARG, "the handle " + std::to_string(h) + " names no vertex");
  // The copy still holds its graphic weakly, so the caller has to lock it before use. The index is
  // returned as it was stored, without a range check.
  return *v;
}
host::Matrix4 HandleTable::Matrix(int32_t h) const {
  std::lock_guard lock(mutex_);
  const auto* m = std::get_if<host::Matrix4>(&At(h, "matrix"));
  if (!m)
    throw com::ComError(com::E_INVALIDARG, "the handle " + std::to_string(h) + " names no matrix");
  return *m;
}

}  // namespace hostapi
