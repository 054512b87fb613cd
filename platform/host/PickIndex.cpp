#include "PickIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "Drawing.h"
#include "DrawnLines.h"

namespace host {

namespace {

// Views of a drawing seldom look along more than a few directions at once; the index of
// a direction not used for a while is dropped and built again when it is needed.
constexpr size_t kMaxPlanes = 4;
// A cell coordinate beyond this would not fit the cell key: such a graphic is looked at
// by every query instead.
constexpr double kMaxCell = 4e18;
constexpr int kMaxLevel = 60;

using PlaneKey = std::array<double, 6>;

// The view's linear map onto its x and y axes; null when the view is not affine.
bool KeyOf(const Matrix4& m, PlaneKey& key) {
  if (m.At(3, 0) != 0 || m.At(3, 1) != 0 || m.At(3, 2) != 0 || m.At(3, 3) != 1) return false;
  key = {m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(1, 0), m.At(1, 1), m.At(1, 2)};
  for (double v : key)
    if (!std::isfinite(v)) return false;
  return true;
}

struct Rect {
  double x0, y0, x1, y1;
};

// The world box onto the plane (the view's x and y before its translation).
Rect Project(const PlaneKey& k, const Box3& b) {
  Rect r{0, 0, 0, 0};
  const double lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    double a = k[static_cast<size_t>(i)] * lo[i], c = k[static_cast<size_t>(i)] * hi[i];
    r.x0 += std::min(a, c);
    r.x1 += std::max(a, c);
    a = k[static_cast<size_t>(3 + i)] * lo[i];
    c = k[static_cast<size_t>(3 + i)] * hi[i];
    r.y0 += std::min(a, c);
    r.y1 += std::max(a, c);
  }
  return r;
}

struct CellKey {
  int64_t x, y;
  friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellHash {
  size_t operator()(const CellKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

}  // namespace

namespace {

// Where an entry sits in one plane's grids.
struct Placed {
  bool in = false;  // placed at all
  int level = -1;   // -1: everywhere
  CellKey lo{0, 0}, hi{0, 0};
  Rect rect{0, 0, 0, 0};
};

}  // namespace

struct PickIndex::Entry {
  // Its place in each plane, by the plane's slot: kept beside the entry, so that placing
  // every graphic of a large drawing looks nothing up.
  std::array<Placed, kMaxPlanes> placed;
  Graphic* graphic = nullptr;
  Box3 world;               // what the graphic and its descendants may draw, padded
  bool everywhere = false;  // a box that cannot be trusted: every query looks at it
  uint64_t order = 0;       // drawing order
  uint64_t mark = 0;        // the last query that took it
};

// The entries of one view plane in a hierarchy of square grids: an entry sits in the
// level whose cells are at least as large as its box, so it touches at most four cells.
struct PickIndex::Plane {
  // A cell keeps each entry's rectangle beside it, so a query rejects the entries whose
  // boxes miss it without reaching into them (at 100,000 graphics those are cache misses).
  struct InCell {
    Entry* entry;
    Rect rect;
  };
  struct Level {
    std::unordered_map<CellKey, std::vector<InCell>, CellHash> cells;
    size_t count = 0;
  };

  PlaneKey key{};
  double base = 1;
  size_t slot = 0;  // which of an entry's places is this plane's
  std::unordered_set<Entry*> everywhere;
  std::vector<Level> levels;
  uint64_t lastUse = 0;

  double CellSize(int level) const { return std::ldexp(base, level); }

  void Place(Entry* e) {
    e->placed[slot].in = false;
    if (e->world.IsEmpty() && !e->everywhere) return;
    Placed p;
    p.in = true;
    if (!e->everywhere) {
      p.rect = Project(key, e->world);
      double side = std::max(p.rect.x1 - p.rect.x0, p.rect.y1 - p.rect.y0);
      int level = 0;
      if (side > base) level = static_cast<int>(std::ceil(std::log2(side / base)));
      if (std::isfinite(side) && level <= kMaxLevel) {
        double c = CellSize(level);
        double fx0 = std::floor(p.rect.x0 / c), fy0 = std::floor(p.rect.y0 / c);
        double fx1 = std::floor(p.rect.x1 / c), fy1 = std::floor(p.rect.y1 / c);
        if (std::fabs(fx0) < kMaxCell && std::fabs(fy0) < kMaxCell && std::fabs(fx1) < kMaxCell &&
            std::fabs(fy1) < kMaxCell) {
          p.level = level;
          p.lo = {static_cast<int64_t>(fx0), static_cast<int64_t>(fy0)};
          p.hi = {static_cast<int64_t>(fx1), static_cast<int64_t>(fy1)};
        }
      }
    }
    if (p.level < 0) {
      everywhere.insert(e);
    } else {
      if (levels.size() <= static_cast<size_t>(p.level)) levels.resize(static_cast<size_t>(p.level) + 1);
      Level& l = levels[static_cast<size_t>(p.level)];
      for (int64_t x = p.lo.x; x <= p.hi.x; ++x)
        for (int64_t y = p.lo.y; y <= p.hi.y; ++y) l.cells[{x, y}].push_back({e, p.rect});
      ++l.count;
    }
    e->placed[slot] = p;
  }

  void Unplace(Entry* e) {
    Placed& p = e->placed[slot];
    if (!p.in) return;
    if (p.level < 0) {
      everywhere.erase(e);
    } else {
      Level& l = levels[static_cast<size_t>(p.level)];
      for (int64_t x = p.lo.x; x <= p.hi.x; ++x)
        for (int64_t y = p.lo.y; y <= p.hi.y; ++y) {
          auto cell = l.cells.find({x, y});
          if (cell == l.cells.end()) continue;
          auto& v = cell->second;
          v.erase(std::remove_if(v.begin(), v.end(), [e](const InCell& c) { return c.entry == e; }),
                  v.end());
          if (v.empty()) l.cells.erase(cell);
        }
      --l.count;
    }
    p.in = false;
  }

  void Query(double x, double y, double r, uint64_t mark, std::vector<Entry*>& out) {
    auto take = [&](Entry* e) {
      if (e->mark == mark) return;
      e->mark = mark;
      out.push_back(e);
    };
    auto takeIfMeets = [&](const InCell& c) {
      const Rect& b = c.rect;
      if (b.x0 <= x + r && b.x1 >= x - r && b.y0 <= y + r && b.y1 >= y - r) take(c.entry);
    };
    for (Entry* e : everywhere) take(e);
    for (size_t i = 0; i < levels.size(); ++i) {
      Level& l = levels[i];
      if (l.count == 0) continue;
      double c = CellSize(static_cast<int>(i));
      double fx0 = std::floor((x - r) / c), fx1 = std::floor((x + r) / c);
      double fy0 = std::floor((y - r) / c), fy1 = std::floor((y + r) / c);
      double span = (fx1 - fx0 + 1) * (fy1 - fy0 + 1);
      if (!(span <= static_cast<double>(l.cells.size())) || std::fabs(fx0) >= kMaxCell ||
          std::fabs(fx1) >= kMaxCell || std::fabs(fy0) >= kMaxCell || std::fabs(fy1) >= kMaxCell) {
        // The query covers more cells than the level holds: its cells are read instead.
        for (auto& [cell, v] : l.cells)
          if (cell.x >= fx0 && cell.x <= fx1 && cell.y >= fy0 && cell.y <= fy1)
            for (const InCell& c : v) takeIfMeets(c);
        continue;
      }
      for (auto cx = static_cast<int64_t>(fx0); cx <= static_cast<int64_t>(fx1); ++cx)
        for (auto cy = static_cast<int64_t>(fy0); cy <= static_cast<int64_t>(fy1); ++cy) {
          auto cell = l.cells.find({cx, cy});
          if (cell != l.cells.end())
            for (const InCell& c : cell->second) takeIfMeets(c);
        }
    }
  }
};

// Entries are kept in blocks rather than one allocation each: at 100,000 graphics,
// entries scattered over the heap make every pass over them a cache miss per entry.
struct PickIndex::Chunk {
  static constexpr size_t kSize = 256;
  std::array<Entry, kSize> entries{};
  size_t used = 0;
};

PickIndex::Entry* PickIndex::NewEntry() {
  if (!free_.empty()) {
    Entry* e = free_.back();
    free_.pop_back();
    *e = Entry{};
    return e;
  }
  if (chunks_.empty() || chunks_.back()->used == Chunk::kSize) chunks_.push_back(std::make_unique<Chunk>());
  Chunk& c = *chunks_.back();
  return &c.entries[c.used++];
}

// The entry leaves every plane first; a free entry has no graphic.
void PickIndex::Release(Entry* e) {
  e->graphic = nullptr;
  free_.push_back(e);
}

template <class F>
void PickIndex::ForEachEntry(F&& f) {
  for (auto& c : chunks_)
    for (size_t i = 0; i < c->used; ++i)
      if (c->entries[i].graphic) f(&c->entries[i]);
}

PickIndex::PickIndex(const Drawing& d) : drawing_(d) {
  entries_.reserve(d.Graphics().All().size());
  stale_.reserve(d.Graphics().All().size());
  for (const auto& g : d.Graphics().All()) Add(*g).order = nextOrder_++;
  seen_ = d.Graphics().Revision();
}

PickIndex::~PickIndex() = default;

PickIndex::Entry& PickIndex::Add(Graphic& g) {
  Entry*& slot = entries_[&g];
  if (!slot) slot = NewEntry();
  slot->graphic = &g;
  if (!g.pickStale_) {
    g.pickStale_ = true;
    stale_.push_back(&g);
  }
  return *slot;
}

void PickIndex::Joined(Graphic& g, bool atEnd) {
  Logged(&g, true);
  Entry& e = Add(g);
  if (atEnd)
    e.order = nextOrder_++;
  else
    orderStale_ = true;
}

void PickIndex::Left(Graphic& g) {
  Logged(&g, true);
  auto it = entries_.find(&g);
  if (it == entries_.end()) return;
  Entry* e = it->second;
  for (auto& p : planes_) p->Unplace(e);
  g.pickStale_ = false;
  entries_.erase(it);
  Release(e);
}

void PickIndex::CollectionTouched(uint64_t before, uint64_t after) {
  // The collection is touched right after the change of one of its graphics (one joined or
  // left, deleted, given another method), which that graphic's own entry tells; only a
  // touch that follows none may have changed anything.
  if (lookRevision_ != namedAt_) Logged(nullptr, true);
  if (seen_ == before) seen_ = after;
}

void PickIndex::Touched(Graphic& root) {
  if (root.pickStale_ || !entries_.count(&root)) return;
  Logged(&root, true);
  root.pickStale_ = true;
  stale_.push_back(&root);
}

// The collection changed in a way the index was not told of: entries follow its
// members again (a look-up per graphic; boxes are measured only for newcomers).
void PickIndex::Resync() {
  std::unordered_set<const Graphic*> members;
  for (const auto& g : drawing_.Graphics().All()) {
    members.insert(g.get());
    if (!entries_.count(g.get())) Add(*g);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (members.count(it->first)) {
      ++it;
      continue;
    }
    Entry* e = it->second;
    for (auto& p : planes_) p->Unplace(e);
    e->graphic->pickStale_ = false;
    it = entries_.erase(it);
    Release(e);
  }
  orderStale_ = true;
  seen_ = drawing_.Graphics().Revision();
}

void PickIndex::Renumber() {
  uint64_t n = 0;
  for (const auto& g : drawing_.Graphics().All()) {
    auto it = entries_.find(g.get());
    if (it != entries_.end()) it->second->order = n;
    ++n;
  }
  nextOrder_ = n;
  orderStale_ = false;
}

void PickIndex::Refresh() {
  std::vector<const Graphic*> stale;
  stale.swap(stale_);
  for (const Graphic* key : stale) {
    auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    Entry& e = *it->second;
    Graphic& g = *e.graphic;
    if (!g.pickStale_) continue;  // listed twice
    g.pickStale_ = false;
    // A box that cannot be trusted is looked at by every query, where the graphic's
    // lines answer for themselves.
    std::optional<Box3> box = DrawnBox(g);
    e.everywhere = !box;
    e.world = box.value_or(Box3{});
    for (auto& p : planes_) {
      p->Unplace(&e);
      p->Place(&e);
    }
  }
}

PickIndex::Plane& PickIndex::PlaneFor(const View& view) {
  PlaneKey key{};
  KeyOf(view.ViewMatrix(), key);
  for (auto& p : planes_)
    if (p->key == key) {
      p->lastUse = ++useClock_;
      return *p;
    }
  // The new plane takes the slot of the one it replaces, or the first that is free; its
  // placing of every entry below writes over what the slot held.
  size_t slot = planes_.size();
  if (planes_.size() >= kMaxPlanes) {
    auto oldest = std::min_element(planes_.begin(), planes_.end(),
                                   [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    slot = (*oldest)->slot;
    planes_.erase(oldest);
  } else {
    std::array<bool, kMaxPlanes> used{};
    for (const auto& p : planes_) used[p->slot] = true;
    slot = static_cast<size_t>(std::find(used.begin(), used.end(), false) - used.begin());
  }
  auto plane = std::make_unique<Plane>();
  plane->slot = slot;
  plane->key = key;
  plane->lastUse = ++useClock_;
  // Cells of the finest level hold about one graphic each on average.
  Rect all{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  size_t n = 0;
  ForEachEntry([&](Entry* e) {
    if (e->everywhere || e->world.IsEmpty()) return;
    Rect r = Project(key, e->world);
    all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1), std::max(all.y1, r.y1)};
    ++n;
  });
  if (n > 0) {
    double w = all.x1 - all.x0, h = all.y1 - all.y0;
    double base = std::sqrt(w * h / static_cast<double>(n));
    if (!(base > 0) || !std::isfinite(base)) base = std::max(w, h) / static_cast<double>(n);
    if (base > 0 && std::isfinite(base)) plane->base = base;
  }
  plane->levels.resize(1);
  plane->levels[0].cells.reserve(entries_.size());
  Plane& placing = *plane;
  ForEachEntry([&](Entry* e) { placing.Place(e); });
  planes_.push_back(std::move(plane));
  return *planes_.back();
}

std::vector<GraphicPtr> PickIndex::Near(const View& view, double x, double y, double radius) {
  if (drawing_.Graphics().Revision() != seen_) Resync();
  Refresh();
  if (orderStale_) Renumber();
  std::vector<Entry*> found;
  PlaneKey key{};
  if (!KeyOf(view.ViewMatrix(), key) || !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y)) {
    for (auto& [g, e] : entries_) found.push_back(e);
  } else {
    Plane& plane = PlaneFor(view);
    const Matrix4& m = view.ViewMatrix();
    plane.Query(x - m.At(0, 3), y - m.At(1, 3), radius, ++queryMark_, found);
  }
  std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
  std::vector<GraphicPtr> out;
  out.reserve(found.size());
  for (Entry* e : found) out.push_back(e->graphic->Self());
  return out;
}

namespace {
// Changes kept for the views: a view that missed more paints the whole of itself again.
constexpr size_t kLookLogKept = 256;
}  // namespace

void PickIndex::LookChanged(const Graphic& root) {
  if (entries_.count(&root)) Logged(&root, false);
}

void PickIndex::Logged(const Graphic* root, bool moved) {
  ++lookRevision_;
  // A run of changes to one graphic (a regeneration writing its properties) is one entry.
  // (Another graphic made where a gone one lay is a change of its own.)
  if (root && !lookLog_.empty() && lookLog_.back().root == root && lookLog_.back().alive.lock().get() == root) {
    lookLog_.back().revision = lookRevision_;
    lookLog_.back().moved = lookLog_.back().moved || moved;
    namedAt_ = lookRevision_;
    return;
  }
  if (lookLog_.size() >= kLookLogKept) {
    lookLog_.erase(lookLog_.begin(), lookLog_.begin() + kLookLogKept / 2);
    lookLostUpTo_ = lookLog_.front().revision - 1;
  }
  LookChange change;
  change.revision = lookRevision_;
  change.root = root;
  change.moved = moved;
  if (root) change.alive = root->weak_from_this();
  lookLog_.push_back(std::move(change));
  if (root) namedAt_ = lookRevision_;
}

bool PickIndex::LookChangesSince(uint64_t since, std::vector<LookChange>& out) const {
  out.clear();
  if (since < lookLostUpTo_) return false;
  auto first = std::upper_bound(lookLog_.begin(), lookLog_.end(), since,
                                [](uint64_t s, const LookChange& c) { return s < c.revision; });
  out.assign(first, lookLog_.end());
  return true;
}

}  // namespace host
