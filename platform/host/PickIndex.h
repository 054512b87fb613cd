#pragma once
// Where the top-level graphics of a drawing lie, per view plane, so that a pick or a
// painted frame looks only at the graphics near it instead of measuring every one.
//
// The index never answers from a stale graphic: every change of a graphic's vertices,
// matrix, children or drawn extra marks its top-level graphic, and a marked graphic is
// measured again before the next answer. A change to one graphic updates that graphic's
// entry only; commands rewrite their preview graphics on every mouse move.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Graphic.h"
#include "HostGeometry.h"

namespace host {

class Drawing;
class View;

class PickIndex {
 public:
  explicit PickIndex(const Drawing& d);
  ~PickIndex();
  PickIndex(const PickIndex&) = delete;
  PickIndex& operator=(const PickIndex&) = delete;

  // The top-level graphics (deleted and hidden ones too: the caller decides what is
  // shown) whose drawn lines, or those of their descendants, may pass within `radius`
  // of the view point (x, y), in drawing order. A superset of the graphics that do.
  std::vector<GraphicPtr> Near(const View& view, double x, double y, double radius);

  // The drawing's top-level collection tells the index what joins and leaves it, and
  // every other change of its revision (deleted marks, regeneration methods).
  void Joined(Graphic& g, bool atEnd);
  void Left(Graphic& g);
  void CollectionTouched(uint64_t before, uint64_t after);
  // Something the top-level graphic `root` or a descendant draws has changed.
  void Touched(Graphic& root);

  // What may look different since a revision, for a view that keeps what it drew: the
  // top-level graphics that changed (their fields, properties, vertices or children) or
  // joined or left the drawing, or, with no graphic, anything (a change of the collection
  // the index was not told of). A view that read the
  // changes up to LookRevision and repainted since (so that Near measured again) learns
  // of every later change of a graphic it painted.
  struct LookChange {
    uint64_t revision = 0;
    const Graphic* root = nullptr;  // null: anything
    std::weak_ptr<const com::Object> alive;
    bool moved = false;  // what it draws changed, not only its pens or properties
  };
  // A field or property of `root` or of a descendant is about to change.
  void LookChanged(const Graphic& root);
  uint64_t LookRevision() const { return lookRevision_; }
  // The changes after `since`, oldest first; false when some are no longer kept.
  bool LookChangesSince(uint64_t since, std::vector<LookChange>& out) const;

 private:
  struct Entry;
  struct Plane;
  struct Chunk;
  Entry& Add(Graphic& g);
  Entry* NewEntry();
  void Release(Entry* e);
  // Every entry, in the order the entries were made (the drawing's order when the index
  // was built): placing them walks memory in order.
  template <class F>
  void ForEachEntry(F&& f);
  void Refresh();
  void Resync();
  void Renumber();
  Plane& PlaneFor(const View& view);
  void Logged(const Graphic* root, bool moved);

  const Drawing& drawing_;
  std::unordered_map<const Graphic*, Entry*> entries_;
  std::vector<std::unique_ptr<Chunk>> chunks_;  // where the entries are kept
  std::vector<Entry*> free_;                    // entries of graphics that left
  std::vector<const Graphic*> stale_;  // top-level graphics to measure again
  std::vector<std::unique_ptr<Plane>> planes_;
  uint64_t seen_ = 0;        // the collection revision the entries follow
  uint64_t nextOrder_ = 0;
  bool orderStale_ = false;  // an insertion before the end: orders are renumbered
  uint64_t queryMark_ = 0;
  uint64_t useClock_ = 0;
  uint64_t lookRevision_ = 1;
  uint64_t lookLostUpTo_ = 1;  // changes up to this revision are not all kept
  uint64_t namedAt_ = 0;       // the revision of the last change that named its graphic
  std::vector<LookChange> lookLog_;
};

}  // namespace host
