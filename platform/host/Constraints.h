#pragma once
// The constraint store of a drawing: constraints that bind graphics by ID, and
// coincidences that bind two vertices by their drawing-unique vertex IDs. It is saved with
// the drawing; a graphic's deletion drops the entries that name it, and undo puts them back.
//
// Queries take constant time: each graphic lists its (few) entries with their kinds, by
// graphic ID, and coincident vertices fall into groups (a union-find by vertex ID), rebuilt
// once after a removal, on the next query. What the queries read is kept compact, so that
// a drawing of many coincidences keeps it in the processor's nearer caches: one byte per
// graphic for its count of coincidences, half a byte per vertex for the step towards its
// group's root.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "IdMap.h"

namespace host {

class Drawing;

// The kind of a coincidence; it counts on both owning graphics.
inline constexpr int32_t kCoincidenceKind = 1;

struct ConstraintEntry {
  int32_t id = 0;
  int32_t kind = 0;
  // The graphics bound, each once; for a coincidence the owners of its two vertices.
  std::vector<int32_t> graphics;
  // A coincidence's two vertex IDs; empty for other constraints.
  std::vector<int32_t> vertices;
  bool IsCoincidence() const { return vertices.size() == 2; }
  friend bool operator==(const ConstraintEntry&, const ConstraintEntry&) = default;
};

class Constraints {
 public:
  explicit Constraints(Drawing* drawing) : drawing_(drawing) {}

  // Binds live graphics of the drawing by a constraint of `kind`; answers the entry's ID.
  // No graphic, or an ID that names no live graphic: ComError (E_INVALIDARG), nothing added.
  int32_t Add(int32_t kind, const std::vector<int32_t>& graphicIds);
  // Binds two vertices of live graphics coincident (a kind-1 constraint on both owners);
  // answers the entry's ID. Both IDs are then kept in saved files. The same ID twice, or
  // an ID that names no vertex of the drawing: ComError (E_INVALIDARG), nothing added.
  int32_t AddCoincidence(int32_t vertexA, int32_t vertexB);
  // Drops an entry; false when no entry has that ID.
  bool Remove(int32_t entry);
  // How many entries of `kind` bind the graphic; 0 for an unknown graphic.
  int32_t CountFor(int32_t graphicId, int32_t kind) const;
  // True when coincidences bind two different vertices, directly or through other
  // vertices; false for unknown or equal IDs.
  bool Coincident(int32_t vertexA, int32_t vertexB) const;

  bool Empty() const { return entries_.empty(); }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Every entry in the order of their IDs.
  std::vector<ConstraintEntry> All() const;
  // Whether a coincidence names the vertex ID.
  bool NamesVertex(int32_t vertexId) const { return uses_.Find(vertexId) != nullptr; }

  // For the drawing's own bookkeeping (deletion, undo, files):
  // the entries that name any of the graphics, in ID order;
  std::vector<ConstraintEntry> Naming(const std::vector<int32_t>& graphicIds) const;
  // drops them;
  void DropNaming(const std::vector<int32_t>& graphicIds);
  // puts an entry back under its own ID. False, with nothing changed, when its ID is in
  // use or one of its graphics is not live in the drawing.
  bool Restore(const ConstraintEntry& e);

 private:
  int32_t Insert(ConstraintEntry e);
  void Erase(std::map<int32_t, ConstraintEntry>::iterator it);
  int32_t Root(int32_t vertex) const;
  void Join(int32_t vertexA, int32_t vertexB) const;
  void RebuildGroups() const;
  int32_t KindOneCount(int32_t graphicId) const;
  void AddKindOne(int32_t graphicId, int32_t delta);

  // What binds one graphic: its entries with their kinds (a graphic has few).
  struct GraphicUse {
    std::vector<std::pair<int32_t, int32_t>> entries;  // (entry, kind)
    friend bool operator==(const GraphicUse&, const GraphicUse&) = default;
  };

  Drawing* drawing_;
  std::map<int32_t, ConstraintEntry> entries_;
  IdMap<GraphicUse> byGraphic_;
  // The count of kind 1 on each graphic, the kind every command asks: one byte each, so
  // that the question reads a small slot among few; a count of kManyKindOne or more is
  // marked so and kept in manyKindOne_.
  static constexpr uint8_t kManyKindOne = 255;
  IdMap<uint8_t> kindOne_;
  std::unordered_map<int32_t, int32_t> manyKindOne_;
  // Each vertex that a coincidence names: the next vertex towards its group's root (the
  // root names itself). IDs are handed out as vertices are first asked for, the two of a
  // coincidence mostly one after the other, so a link is kept as its small step from the
  // vertex in four bits, two vertices to a byte; a step that does not fit is marked so and
  // kept whole beside. A random question over a hundred thousand coincidences then reads a
  // tenth of a megabyte, which stays in the core's own cache.
  class VertexLinks {
   public:
    // The vertex's link, or 0 when none is kept (vertex IDs are positive).
    int32_t Find(int32_t vertex) const {
      const uint8_t* pair = pairs_.Find(vertex / 2);
      if (!pair) return 0;
      const int code = (*pair >> Shift(vertex)) & kMask;
      if (code == kAbsent) return 0;
      if (code == kFar) return *far_.Find(vertex);
      return vertex + (code - kStill);
    }
    void Set(int32_t vertex, int32_t link);

   private:
    // A vertex's four bits: kAbsent, kFar for a link kept whole, or the step to its link
    // plus kStill (steps -6 to 7).
    static constexpr int kMask = 15, kAbsent = 0, kFar = 15, kStill = 7;
    static int Shift(int32_t vertex) { return (vertex & 1) * 4; }
    IdMap<uint8_t> pairs_;
    IdMap<int32_t> far_;
  };
  mutable VertexLinks links_;
  // How many coincidences name each vertex; no query reads it.
  IdMap<int32_t> uses_;
  mutable bool groupsStale_ = false;
  int32_t nextId_ = 1;
};

}  // namespace host
