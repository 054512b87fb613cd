// Undo records: each entered graphic keeps its serialised state before and after the
// record, with its location and ties, so that undo and redo put it back exactly.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "Application.h"
#include "ComError.h"
#include "DrawingJson.h"
#include "GraphicExtra.h"
#include "HostInterfaces.h"

namespace host {

using com::ComError;

struct UndoRecord::State {
  Json graphic;
  int32_t parentId = 0;  // 0: the drawing's Graphics; -1: free
  int32_t rawIndex = -1;
  Json ties = Json::array();
  std::vector<ConstraintEntry> constraints;  // the entries that name the subtree
  // The IDs of what the graphic derives (a text's letters, left out of `graphic`), in
  // the order they were made: laid out again, they take these IDs back.
  std::vector<int32_t> derivedIds;
  // The extras of the subtree by ID: shared, not written out.
  std::vector<std::pair<int32_t, std::shared_ptr<const GraphicExtra>>> extras;
};

// Taking and putting back graphic states; a friend of Drawing and Graphics.
struct UndoStates {
  static void SubtreeIds(const Graphic& g, std::vector<int32_t>& ids) {
    ids.push_back(g.id_);
    for (const auto& c : g.ChildItems()) SubtreeIds(*c, ids);
  }

  static void TakeExtras(const Graphic& g, std::vector<std::pair<int32_t, std::shared_ptr<const GraphicExtra>>>& out) {
    if (g.extra_) out.emplace_back(g.id_, g.extra_);
    for (const auto& c : g.ChildItems()) TakeExtras(*c, out);
  }

  // Exactly the extras the state held: one made since (a solid computed on first use) goes,
  // so that the graphic comes back as it was taken.
  static void PutExtras(Graphic& g, const std::vector<std::pair<int32_t, std::shared_ptr<const GraphicExtra>>>& extras) {
    g.extra_ = nullptr;
    for (const auto& [id, extra] : extras)
      if (id == g.id_) g.extra_ = extra;
    for (auto& c : g.ChildItems()) PutExtras(*c, extras);
  }

  static void ReserveVertexIds(const Graphic& g) {
    g.vertices_->ReserveIds();
    for (const auto& c : g.ChildItems()) ReserveVertexIds(*c);
  }

  // The graphic's place in its collection's list, deleted graphics counted: from the place
  // the collection keeps numbered, so that a record closing over thousands of graphics of
  // one collection does not search the list for each.
  static int32_t RawPlace(const Graphic& g) {
    const Graphics& c = *g.container_;
    if (!c.Numbered(g)) c.Renumber();
    return g.raw_;
  }

  static std::shared_ptr<UndoRecord::State> Take(Drawing& d, Graphic& g, bool clearDeleted) {
    auto s = std::make_shared<UndoRecord::State>();
    // Every vertex gets its ID now, so that it is the same vertex after undo and redo.
    ReserveVertexIds(g);
    s->graphic = DrawingWriter::GraphicJson(g, StateUse::Undo);
    TakeExtras(g, s->extras);
    if (clearDeleted) s->graphic.erase("deleted");
    if (g.container_) {
      s->parentId = g.container_->owner_ ? g.container_->owner_->id_ : 0;
      s->rawIndex = RawPlace(g);
    } else {
      s->parentId = -1;
    }
    std::vector<int32_t> ids;
    SubtreeIds(g, ids);
    std::vector<std::shared_ptr<TieSet>> sets;
    for (int32_t id : ids) {
      for (auto& t : d.tieSets_->WithSubject(id)) sets.push_back(t);
      for (auto& t : d.tieSets_->WithSubordinate(id)) sets.push_back(t);
    }
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    for (const auto& t : sets) s->ties.push_back(DrawingWriter::TieSetJson(*t));
    s->constraints = d.constraints_->Naming(ids);
    if (auto geometry = FindKindGeometry(g.TypeName()); geometry && geometry->DerivesChildren())
      for (const auto& c : g.ChildItems()) SubtreeIds(*c, s->derivedIds);
    return s;
  }

  // The terms of `record`'s entries for the collection `c`, owned by the graphic `parentId`
  // (0: the top level), brought up to date: counted again when the collection's members
  // changed or entries were taken out, else only for the entries made since.
  static UndoRecord::PlaceTerms& TermsFor(const UndoRecord& record, int32_t parentId,
                                          const Graphics& c) {
    UndoRecord::PlaceTerms& t = record.placeTerms_[parentId];
    // A graphic a record around this one holds counts there, as it stood before that one.
    size_t outerEntries = 0;
    uint64_t outerCuts = 0;
    for (const UndoRecord* r = record.outer_.get(); r; r = r->outer_.get()) {
      outerEntries += r->entries_.size();
      outerCuts += r->cuts_;
    }
    if (t.collection != &c || t.revision != c.Revision() || t.cuts != record.cuts_ ||
        t.seen > record.entries_.size() || t.outerEntries != outerEntries ||
        t.outerCuts != outerCuts) {
      t = UndoRecord::PlaceTerms{};
      t.collection = &c;
      t.revision = c.Revision();
      t.cuts = record.cuts_;
      t.outerEntries = outerEntries;
      t.outerCuts = outerCuts;
    }
    // Kept in order as they come: entries made in any order cost a search and a shift each,
    // never a sort of all.
    auto insert = [](std::vector<int32_t>& into, int32_t value) {
      auto at = std::lower_bound(into.begin(), into.end(), value);
      const bool twice = at != into.end() && *at == value;
      into.insert(at, value);
      return twice;
    };
    for (; t.seen < record.entries_.size(); ++t.seen) {
      const auto& e = record.entries_[t.seen];
      if (!e.graphic || (record.outer_ && record.outer_->Holds(e.id))) continue;
      if (e.graphic->container_ == &c) insert(t.entered, RawPlace(*e.graphic));
      if (e.before && e.before->parentId == parentId && insert(t.held, e.before->rawIndex))
        t.heldTwice = true;
    }
    return t;
  }

  // The first place `k` or after that `held` (in order) leaves free after as many of the
  // places it holds as lie at or before it: each held place at or before the place found so
  // far moves it on by one.
  static int32_t PastHeld(const std::vector<int32_t>& held, int32_t k, bool heldTwice) {
    if (heldTwice) {
      int32_t index = k;
      for (int32_t at : held)
        if (at <= index) ++index;
      return index;
    }
    // Distinct places: held[j] - j never falls, so the places passed are a prefix.
    size_t lo = 0, hi = held.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (held[mid] - static_cast<int32_t>(mid) <= k)
        lo = mid + 1;
      else
        hi = mid;
    }
    return k + static_cast<int32_t>(lo);
  }

  // A state taken after other entries of the record (and of the records it is nested in)
  // were added to, moved in or taken from the same collection: its place counted as the
  // collection was before any of them, which is where undo puts it back. The graphics no
  // entry holds kept their order among themselves; the graphic is the one of them that has
  // as many of them before it now, and it stood in the first place the entries held there
  // left free after as many.
  static void CountFromTheStart(const UndoRecord& record, const Graphic& g, UndoRecord::State& s) {
    if (s.parentId == -1) return;
    int32_t k = s.rawIndex;
    for (const UndoRecord* r = &record; r; r = r->outer_.get()) {
      const UndoRecord::PlaceTerms& t = TermsFor(*r, s.parentId, *g.container_);
      k -= static_cast<int32_t>(std::lower_bound(t.entered.begin(), t.entered.end(), s.rawIndex) -
                                t.entered.begin());
    }
    if (!record.outer_) {
      const UndoRecord::PlaceTerms& t = record.placeTerms_[s.parentId];
      s.rawIndex = PastHeld(t.held, k, t.heldTwice);
      return;
    }
    // Nested: the held places of the whole chain, less the graphic's own in a record around
    // this one.
    std::vector<int32_t> held;
    for (const UndoRecord* r = &record; r; r = r->outer_.get()) {
      const UndoRecord::PlaceTerms& t = r->placeTerms_[s.parentId];
      held.insert(held.end(), t.held.begin(), t.held.end());
      if (auto own = r->entryOf_.find(g.id_); own != r->entryOf_.end()) {
        const auto& e = r->entries_[own->second];
        const bool counted = e.graphic.get() == &g && e.before &&
                             e.before->parentId == s.parentId &&
                             !(r->outer_ && r->outer_->Holds(e.id));
        if (counted) {
          auto at = std::find(held.end() - static_cast<std::ptrdiff_t>(t.held.size()), held.end(),
                              e.before->rawIndex);
          if (at != held.end()) held.erase(at);
        }
      }
    }
    std::sort(held.begin(), held.end());
    s.rawIndex = PastHeld(held, k, std::adjacent_find(held.begin(), held.end()) != held.end());
  }

  // Takes the graphic out of the drawing without telling ties or methods.
  static void Remove(Drawing& d, Graphic& g) {
    if (!g.attached_) {
      // Taken out with an ancestor taken out before it, it is still listed among that
      // ancestor's children: it leaves them, or it would stay listed there when it is put
      // back elsewhere, and reading the ancestor's state would then cut it loose.
      if (g.container_ && g.container_->owner_ && !g.container_->owner_->attached_)
        g.container_->Erase(&g);
      return;
    }
    std::vector<int32_t> ids;
    SubtreeIds(g, ids);
    for (int32_t id : ids) {
      for (auto& t : d.tieSets_->WithSubject(id)) d.tieSets_->Remove(t->SubjectID(), t->SubordinateID());
      for (auto& t : d.tieSets_->WithSubordinate(id)) d.tieSets_->Remove(t->SubjectID(), t->SubordinateID());
    }
    d.constraints_->DropNaming(ids);
    auto keep = g.Self();
    if (g.container_)
      g.container_->Erase(&g);
    else
      d.RemoveFree(&g);
    d.Unregister(&g);
  }

  static void SubtreeOf(Graphic& g, std::vector<Graphic*>& out) {
    out.push_back(&g);
    for (const auto& c : g.ChildItems()) SubtreeOf(*c, out);
  }

  // An ID of a state that a graphic outside the entries has taken since (a list rebuilt with
  // the IDs its entries had) would be held twice once the state is put back.
  static void RequireFreeIds(const Drawing& d, const Json& state, const std::vector<Graphic*>& leaving) {
    auto id = state.find("id");
    if (id != state.end() && id->is_number_integer()) {
      Graphic* holder = d.Lookup(id->get<int32_t>());
      if (holder && std::find(leaving.begin(), leaving.end(), holder) == leaving.end())
        throw ComError(com::E_FAIL, "cannot apply the undo record: graphic ID " + std::to_string(holder->id_) +
                                        " is now held by another graphic");
    }
    auto children = state.find("children");
    if (children != state.end() && children->is_array())
      for (const auto& c : *children) RequireFreeIds(d, c, leaving);
  }

  // The IDs a state holds below its own graphic.
  static void StateIds(const Json& state, std::vector<int32_t>& ids) {
    auto children = state.find("children");
    if (children == state.end() || !children->is_array()) return;
    for (const auto& c : *children) {
      auto id = c.find("id");
      if (id != c.end() && id->is_number_integer()) ids.push_back(id->get<int32_t>());
      StateIds(c, ids);
    }
  }

  // Puts every entry into its state: all are taken out first, then put back in the
  // order of their places, so that the positions come out as they were taken. Nothing
  // changes when a state cannot be put back.
  // An entry may lie inside another entry's state (an operation recorded beside its
  // part): the enclosing state goes back first, and the inner entry's own state then
  // takes the place of the copy that came back with it, so that each graphic comes back
  // as it was when it was first recorded and no ID is held twice.
  static void PutAll(Drawing& d, std::vector<UndoRecord::Entry>& entries, bool before) {
    std::vector<Graphic*> leaving;
    for (auto& e : entries)
      for (const auto& g : {e.graphic, e.replaced})
        if (g && g->attached_) SubtreeOf(*g, leaving);
    for (auto& e : entries)
      if (const auto& s = before ? e.before : e.after) RequireFreeIds(d, s->graphic, leaving);
    for (auto& e : entries)
      for (const auto& g : {e.graphic, e.replaced})
        if (g) Remove(d, *g);
    std::vector<UndoRecord::Entry*> order;
    for (auto& e : entries)
      if (before ? e.before : e.after) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
      const auto& sa = before ? a->before : a->after;
      const auto& sb = before ? b->before : b->after;
      return std::pair(sa->parentId > 0, sa->rawIndex) < std::pair(sb->parentId > 0, sb->rawIndex);
    });
    // How many other states hold each entry: fewer means nearer the root, put back first.
    std::map<int32_t, int> enclosing;
    for (auto* e : order) {
      std::vector<int32_t> inner;
      StateIds((before ? e->before : e->after)->graphic, inner);
      for (int32_t id : inner) ++enclosing[id];
    }
    std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
      return enclosing[a->id] < enclosing[b->id];
    });
    // A graphic entered inside one the record added (or deleted) stays out with it.
    std::set<int32_t> absent;
    for (auto& e : entries)
      if (!(before ? e.before : e.after)) absent.insert(e.id);
    for (auto* e : order) {
      if (absent.count((before ? e->before : e->after)->parentId)) continue;
      GraphicPtr& target = before && e->replaced ? e->replaced : e->graphic;
      if (Graphic* copy = d.Lookup(e->id); copy && copy != target.get()) Remove(d, *copy);
      Put(d, *e, target, before ? e->before : e->after);
    }
  }

  // Puts the state into `target`, the entry's graphic of the side being applied.
  static void Put(Drawing& d, UndoRecord::Entry& e, GraphicPtr& target, const std::shared_ptr<UndoRecord::State>& s) {
    if (!target) target = std::make_shared<Graphic>(&d, e.id, s->graphic.value("kind", "GRAPHIC"), 0);
    GraphicPtr keep = target;
    DrawingReader reader(d, d.Name(), StateUse::Undo);
    reader.ReadGraphicInto(s->graphic, *keep, Place{}, 0);
    PutExtras(*keep, s->extras);
    Graphic* parent = s->parentId > 0 ? d.Lookup(s->parentId) : nullptr;
    if (s->parentId == -1 || (s->parentId > 0 && !parent)) {
      d.free_.push_back(keep);
    } else {
      host::Graphics& c = parent ? parent->Graphics() : *d.graphics_;
      c.Insert(keep, std::min<int32_t>(s->rawIndex, static_cast<int32_t>(c.items_.size())));
    }
    d.Register(keep.get());
    if (auto geometry = FindKindGeometry(keep->TypeName()); geometry && geometry->DerivesChildren()) {
      d.reusedIds_.assign(s->derivedIds.rbegin(), s->derivedIds.rend());
      try {
        geometry->Opened(*keep);
      } catch (const com::ComError& e) {
        // A graphic whose recorded values its geometry refuses as an argument comes back as
        // recorded, without what it derives; any other failure fails the undo step.
        if (e.Hr() != com::E_INVALIDARG) throw;
      }
      d.reusedIds_.clear();
    }
    for (size_t i = 0; i < s->ties.size(); ++i) {
      const Json& t = s->ties[i];
      int32_t sbj = t["subject"].get<int32_t>(), sbd = t["subordinate"].get<int32_t>();
      if (!d.FindGraphic(sbj) || !d.FindGraphic(sbd)) continue;
      d.tieSets_->Remove(sbj, sbd);
      reader.ReadTieSet(t, Place{});
    }
    // An entry whose other graphics are not back yet returns with the last of them.
    for (const auto& c : s->constraints) d.constraints_->Restore(c);
  }

  // A reverted record is never redone: the IDs handed out from `from` on, within it, are
  // free again once no graphic holds one, so that a drawing saved after the revert is the
  // drawing saved before the record.
  static void GiveBackReverted(Drawing& d, int32_t from) {
    int32_t floor = from;
    for (const auto& [id, g] : d.byId_) floor = std::max(floor, id + 1);
    if (floor < d.nextId_) d.nextId_ = floor;
  }

  // The stored ID of a vertex in a state's own vertex rows, or 0.
  static int32_t StoredVertexID(const Json& state, int32_t vertexId) {
    auto verts = state.find("verts");
    if (verts == state.end() || !verts->is_array()) return 0;
    for (const auto& row : *verts)
      if (row.is_array() && row.size() == 5 && row[4].is_number_integer()) {
        int32_t id = row[4].get<int32_t>();
        if (std::abs(id) == vertexId) return id;
      }
    return 0;
  }
};

UndoRecord::~UndoRecord() = default;

std::optional<int32_t> UndoRecord::HeldVertexID(int32_t graphicId, int32_t vertexId) const {
  if (vertexId <= 0) return std::nullopt;
  if (auto at = entryOf_.find(graphicId); at != entryOf_.end())
    if (const auto& before = entries_[at->second].before)
      if (int32_t stored = UndoStates::StoredVertexID(before->graphic, vertexId)) return stored;
  return outer_ ? outer_->HeldVertexID(graphicId, vertexId) : std::nullopt;
}

void UndoRecord::AddGraphic(const GraphicPtr& g, UndoAction action) {
  if (!open_) throw ComError(com::E_UNEXPECTED, "the undo record \"" + name_ + "\" is closed");
  if (!g) throw ComError(com::E_POINTER, "no graphic for the undo record");
  if (!g->InDrawing() || g->drawing_ != drawing_)
    throw ComError(com::E_INVALIDARG, "graphic " + std::to_string(g->ID()) + " is not in this drawing");
  if (entryOf_.count(g->ID())) return;
  Entry e{g->ID(), g, nullptr, nullptr};
  // A graphic made within the record and changed or deleted in it (a scratch body an
  // engine made and deleted again) was not there before it: undo must not bring it back.
  // A copy made within the record and entered with the deleted mark is the record's saved
  // copy, which undo brings back as it was recorded.
  if (g->ID() >= firstNewId_ && !(action == UndoAction::Deleted && g->Deleted())) action = UndoAction::Added;
  if (action != UndoAction::Added) {
    e.before = UndoStates::Take(*drawing_, *g, action == UndoAction::Deleted);
    UndoStates::CountFromTheStart(*this, *g, *e.before);
  }
  Enter(std::move(e));
}

void UndoRecord::Enter(Entry e) {
  entryOf_.emplace(e.id, entries_.size());
  entries_.push_back(std::move(e));
}

void UndoRecord::SetDrawingProperty(std::string_view name, const com::Variant& value) {
  if (!open_) throw ComError(com::E_UNEXPECTED, "the undo record \"" + name_ + "\" is closed");
  auto known = std::find_if(properties_.begin(), properties_.end(),
                            [&](const PropertyChange& c) { return c.name == name; });
  if (known == properties_.end()) {
    PropertyChange c{std::string(name), std::nullopt, value};
    if (drawing_->Properties().Has(name)) c.before = drawing_->Properties().Get(name);
    properties_.push_back(std::move(c));
  } else {
    known->after = value;
  }
  drawing_->Properties().Set(name, value);
}

void UndoRecord::ApplyProperties(bool before) {
  host::Properties& p = drawing_->Properties();
  for (auto it = properties_.rbegin(); it != properties_.rend() && before; ++it) {
    if (it->before)
      p.Set(it->name, *it->before);
    else
      p.Remove(it->name);
  }
  if (!before)
    for (const auto& c : properties_) p.Set(c.name, c.after);
}

bool UndoRecord::Holds(int32_t graphicId) const {
  for (const UndoRecord* r = this; r; r = r->outer_.get())
    if (r->entryOf_.count(graphicId)) return true;
  return false;
}

std::string UndoCloseFailureText(std::string_view name, const std::exception& e) {
  return "Undo \"" + std::string(name) + "\": closing the step failed: " + com::CauseText(e) +
         "; the change is made, but undoing it may not take it back whole";
}

void UndoRecord::RunCloseActions() {
  std::set<std::string> ran;
  while (!closeActions_.empty()) {
    auto [key, action] = std::move(closeActions_.front());
    closeActions_.erase(closeActions_.begin());
    if (ran.insert(key).second) drawing_->RunCloseAction(action);
  }
}

void UndoRecord::Close() {
  if (!open_) return;
  if (!outer_) RunCloseActions();
  open_ = false;
  if (outer_) {
    for (auto& entry : closeActions_) {
      auto& pending = outer_->closeActions_;
      const auto& key = entry.first;
      bool known = std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.first == key; });
      if (!known) pending.push_back(std::move(entry));
    }
    closeActions_.clear();
    for (auto& c : properties_) {
      auto known = std::find_if(outer_->properties_.begin(), outer_->properties_.end(),
                                [&](const PropertyChange& o) { return o.name == c.name; });
      if (known == outer_->properties_.end())
        outer_->properties_.push_back(std::move(c));
      else
        known->after = std::move(c.after);
    }
    properties_.clear();
    for (auto& e : entries_)
      if (!outer_->entryOf_.count(e.id)) outer_->Enter(std::move(e));
    entries_.clear();
    entryOf_.clear();
    placeTerms_.clear();
    ++cuts_;
    drawing_->openRecord_ = outer_;
    outer_.reset();
    return;
  }
  endNextId_ = drawing_->nextId_;
  setsAfter_ = drawing_->graphicSets_->All();
  for (auto& e : entries_) {
    auto g = drawing_->FindGraphic(e.id);
    if (g && e.graphic && g != e.graphic) e.replaced = e.graphic;
    if (g) e.graphic = g;
    e.after = g ? UndoStates::Take(*drawing_, *g, false) : nullptr;
  }
  drawing_->openRecord_.reset();
  placeTerms_.clear();  // counted for entries to come, and none come to a closed record
  if (!entries_.empty() || !properties_.empty() || setsAfter_ != setsBefore_)
    drawing_->RecordClosed(std::static_pointer_cast<UndoRecord>(shared_from_this()));
}

void UndoRecord::Discard() {
  if (!open_) return;
  open_ = false;
  drawing_->openRecord_ = outer_;
  outer_.reset();
  entries_.clear();
  entryOf_.clear();
  ++cuts_;
  properties_.clear();
  closeActions_.clear();
}

void UndoRecord::Revert() {
  if (!open_) return;
  ApplyBefore();
  const int32_t from = firstNewId_;
  Discard();
  UndoStates::GiveBackReverted(*drawing_, from);
}

void UndoRecord::ApplyBefore() {
  UndoStates::PutAll(*drawing_, entries_, true);
  ApplyProperties(true);
  ApplySets(true);
}

void UndoRecord::ApplyAfter() {
  UndoStates::PutAll(*drawing_, entries_, false);
  ApplyProperties(false);
  ApplySets(false);
}

// Named sets the record made (the job's set of operations with its first operation) go
// with it when they are empty again, and come back with redo, so that undo leaves the
// drawing as it was.
void UndoRecord::ApplySets(bool before) {
  GraphicSets& sets = *drawing_->graphicSets_;
  for (const auto& set : setsAfter_) {
    if (std::find(setsBefore_.begin(), setsBefore_.end(), set) != setsBefore_.end()) continue;
    const auto& now = sets.All();
    const bool held = std::find(now.begin(), now.end(), set) != now.end();
    if (before && held && set->Count() == 0)
      sets.RemoveSet(set);
    else if (!before && !held)
      sets.sets_.push_back(set);
  }
}

std::shared_ptr<UndoRecord> Drawing::StartUndoRecord(std::string_view name) {
  auto r = std::make_shared<UndoRecord>(this, std::string(name));
  r->outer_ = openRecord_;
  r->firstNewId_ = r->reservedFrom_ = nextId_;
  if (!r->outer_) {
    r->givesBackFrom_ = commandStartId_ > 0 ? std::min(commandStartId_, nextId_) : nextId_;
    commandStartId_ = 0;
  }
  r->setsBefore_ = graphicSets_->All();
  openRecord_ = r;
  return r;
}

// The IDs an undone record handed out are free again once no graphic holds one, so that
// a drawing saved after undo is the drawing saved before the step; while the record can be
// redone they stay reserved for it (TakeID passes over them). IDs handed out since its
// command started and held by no graphic now (the previews the command drew before and
// after its Finish) are free as well; those of an earlier command are not, as a drawing
// saved before this command holds its next ID past them.
void Drawing::GiveBackIDs(UndoRecord& r) {
  // Above every ID a graphic holds and every ID a record that can still be undone names.
  int32_t floor = std::max(1, r.givesBackFrom_);
  for (const auto& [id, g] : byId_) floor = std::max(floor, id + 1);
  for (const auto& u : undo_) floor = std::max(floor, u->endNextId_);
  if (floor >= nextId_) return;
  nextId_ = floor;
  r.reservedFrom_ = floor;
}

void Drawing::RecordClosed(const std::shared_ptr<UndoRecord>& r) {
  modified_ = true;
  undo_.push_back(r);
  redo_.clear();
  if (auto app = Application()) {
    auto self = Self();
    app->Events().Fire(EventUndoChanged, [&](IApplicationEvents& s) { s.OnUndoChanged(self); });
  }
}

bool Drawing::Undo() {
  if (openRecord_) throw ComError(com::E_UNEXPECTED, "cannot undo while an undo record is open");
  if (undo_.empty()) return false;
  auto r = undo_.back();
  const int32_t undoneAt = nextId_;
  r->ApplyBefore();  // a record that cannot be applied stays for later
  undo_.pop_back();
  redo_.push_back(r);
  r->undoneAtNextId_ = undoneAt;
  GiveBackIDs(*r);
  modified_ = true;
  return true;
}

bool Drawing::Redo() {
  if (openRecord_) throw ComError(com::E_UNEXPECTED, "cannot redo while an undo record is open");
  if (redo_.empty()) return false;
  auto r = redo_.back();
  r->ApplyAfter();
  redo_.pop_back();
  undo_.push_back(r);
  nextId_ = std::max({nextId_, r->endNextId_, r->undoneAtNextId_});
  modified_ = true;
  return true;
}

}  // namespace host

namespace host {

bool Drawing::UndoRecordIfLast(const std::shared_ptr<UndoRecord>& record) {
  if (openRecord_) throw ComError(com::E_UNEXPECTED, "cannot undo while an undo record is open");
  if (!record || record->drawing_ != this || undo_.empty() || undo_.back() != record) return false;
  return Undo();
}

namespace {

bool Contains(const Graphic& tree, const Graphic& g) {
  for (GraphicPtr p = g.Parent(); p; p = p->Parent())
    if (p.get() == &tree) return true;
  return false;
}

}  // namespace

void Drawing::ReplaceGraphic(const std::shared_ptr<UndoRecord>& record, const GraphicPtr& old,
                             const GraphicPtr& replacement) {
  if (!record || !record->IsOpen() || record->drawing_ != this)
    throw ComError(com::E_UNEXPECTED, "replacing a graphic needs an undo record open on its drawing");
  if (!old || !old->attached_ || old->drawing_ != this || old->deleted_)
    throw ComError(com::E_INVALIDARG, "the graphic to replace is not a live graphic of this drawing");
  if (!replacement || replacement == old)
    throw ComError(com::E_INVALIDARG, "graphic " + std::to_string(old->id_) + " needs another graphic to replace it");
  const bool free = replacement->attached_;
  if (replacement->container_ || (replacement->drawing_ && replacement->drawing_ != this) ||
      (free && replacement->deleted_) || Contains(*replacement, *old))
    throw ComError(com::E_INVALIDARG, "the replacement of graphic " + std::to_string(old->id_) +
                                          " already lies in a drawing's collection or in another drawing");
  const bool entered = record->entryOf_.count(old->id_) > 0;
  record->AddGraphic(old, UndoAction::Modified);
  try {
    // The record takes the replacement's state when it closes: it must be one it can take.
    DrawingWriter::GraphicJson(*replacement, StateUse::Undo);
  } catch (const std::exception&) {
    if (!entered) {
      record->entryOf_.erase(old->id_);
      record->entries_.pop_back();
      ++record->cuts_;
    }
    throw;
  }
  SwapIn(*old, replacement);
}

// The replacement takes the old graphic's ID and place. Tie sets and constraints stay
// under the ID; those of the old graphic's children leave with them (the record holds
// them, for undo).
void Drawing::SwapIn(Graphic& old, const GraphicPtr& replacement) {
  auto keepOld = old.Self();
  const int32_t id = old.id_;
  if (replacement->attached_) {
    RemoveFree(replacement.get());
    Unregister(replacement.get());
  }
  for (const auto& child : old.ChildItems()) {
    std::vector<int32_t> ids;
    UndoStates::SubtreeIds(*child, ids);
    for (int32_t c : ids) {
      for (auto& t : tieSets_->WithSubject(c)) tieSets_->Remove(t->SubjectID(), t->SubordinateID());
      for (auto& t : tieSets_->WithSubordinate(c)) tieSets_->Remove(t->SubjectID(), t->SubordinateID());
    }
    constraints_->DropNaming(ids);
  }
  host::Graphics* container = old.container_;
  int32_t raw = -1;
  if (container) {
    const auto& items = container->items_;
    raw = static_cast<int32_t>(std::find(items.begin(), items.end(), keepOld) - items.begin());
    container->Erase(&old);
  } else {
    RemoveFree(&old);
  }
  Unregister(&old);
  if (highlight_.lock() == keepOld) highlight_.reset();
  replacement->id_ = id;
  replacement->drawing_ = this;
  if (container)
    container->Insert(replacement, raw);
  else
    free_.push_back(replacement);
  Register(replacement.get());
  FireChanged(*replacement);
}

}  // namespace host
