/*
 * Implements the tree of graphics in a drawing: their property lists, vertices, child collections,
 * and the boxes and arc parameters worked out from them. Edits of coordinates and flags through
 * Vertices keep one order: BeforeChange while the old state still stands, then the edit, then
 * GeometryTouched. Both calls climb the container chain to the top-level graphic, giving out fresh
 * revision stamps and telling the drawing's pick index, so callers see that something is out of
 * date by comparing stamps. Property writes run through Properties::Write, which asks the owning
 * graphic first and lets it take attributes such as the layer into its own fields. Shape rules per
 * kind sit in a registry that BoundingBox, TransformOwn and Update consult by kind name.
 */
#include "Graphic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

#include "ComError.h"
#include "Curves.h"
#include "Drawing.h"
#include "HostInterfaces.h"
#include "MathConstants.h"
#include "PickIndex.h"
#include "Text.h"
#include "TryConvert.h"

namespace host {

using com::ComError;
using com::Variant;

// ---------------------------------------------------------------- properties

namespace {
// The fewest entries a full property list grows by.
constexpr size_t kPropertyGrowthAtLeast = 4;
}  // namespace

// The handle shares ownership of the list and remembers a name, not a position. Entries may
// therefore move or go while it is held: Value and SetValue look the name up afresh and raise when
// it is no longer there.
Property::Property(std::shared_ptr<Properties> owner, std::string name)
    : owner_(std::move(owner)), name_(std::move(name)) {}

Variant Property::Value() const { return owner_->Value(name_); }
void Property::SetValue(const Variant& v) { owner_->SetValue(name_, v); }

// A linear search that ignores case. The pointer leads into entries_, so it is good only until the
// list grows or loses an entry.
const Properties::Entry* Properties::Find(std::string_view name) const {
  for (const auto& e : entries_)
    if (EqualsNoCase(e.first, name)) return &e;
  return nullptr;
}

Properties::Entry* Properties::Find(std::string_view name) {
  for (auto& e : entries_)
    if (EqualsNoCase(e.first, name)) return &e;
  return nullptr;
}

// Indexes count stored entries, so the owner's attributes (Layer, ID and so on) are reached by
// name and not by index.
std::shared_ptr<Property> Properties::Item(int32_t index) {
  if (index < 0 || index >= Count())
    throw ComError(com::DISP_E_BADINDEX, "property index " + std::to_string(index) + " out of range");
  return std::make_shared<Property>(std::static_pointer_cast<Properties>(shared_from_this()),
                                    entries_[static_cast<size_t>(index)].first);
}

std::shared_ptr<Property> Properties::Item(std::string_view name) {
  if (!Has(name)) throw ComError(com::DISP_E_BADINDEX, "no property \"" + std::string(name) + "\"");
  const Entry* e = Find(name);
  // An attribute may have no stored entry; the handle then takes the caller's spelling. Otherwise
  // it takes the spelling under which the entry is stored.
  return std::make_shared<Property>(std::static_pointer_cast<Properties>(shared_from_this()),
                                    e ? e->first : std::string(name));
}

bool Properties::Has(std::string_view name) const {
  if (owner_ && owner_->GetAttribute(name)) return true;
  return Find(name) != nullptr;
}

// The owner's attributes come first and hide a stored entry of the same name. An unknown name
// gives an empty Variant instead of an error, which Graphics::Query relies on to pass over
// graphics without the property.
Variant Properties::Get(std::string_view name) const {
  if (owner_)
    if (auto a = owner_->GetAttribute(name)) return *a;
  const Entry* e = Find(name);
  return e ? e->second : Variant();
}

Variant Properties::Value(std::string_view name) const {
  if (!Has(name)) throw ComError(com::DISP_E_BADINDEX, "no property \"" + std::string(name) + "\"");
  return Get(name);
}

// Copies the value because the moving form consumes its argument. The null `replaced` says the old
// value is not wanted, which also keeps these writes off the shortcut in that form.
bool Properties::Write(Entry* e, std::string_view name, const Variant& value) {
  return Write(e, name, Variant(value), nullptr);
}

// The common path of property writes. PropertiesChanging runs first, while the old value is in
// place; then the value is either swapped in directly or goes through PropertyChanging, the store
// and PropertyChanged. False means PropertyChanging refused: the value and `replaced` are
// untouched, though the change stamps have already moved on.
bool Properties::Write(Entry* e, std::string_view name, Variant&& value, Variant* replaced) {
  if (owner_) owner_->PropertiesChanging(name);
  // The shortcut needs an existing entry, a caller who takes the old value, and no watcher.
  // Attributes are kept out because their values live in fields of the graphic, so writing the
  // entry would not change them.
  if (e && replaced && owner_ && !owner_->WatchesProperties() && !owner_->IsAttribute(name)) {
    // Nothing runs between reading and writing: the old value moves out of the entry.
    *replaced = std::move(e->second);
    e->second = std::move(value);
    owner_->UnwatchedPropertyChanged();
    return true;
  }
  // Copied, not moved, since the entry must still hold its value while PropertyChanging runs. With
  // no entry this is the attribute's value, or empty for a new name.
  Variant old = e ? e->second : Get(name);
  if (owner_ && !owner_->PropertyChanging(name, old, value)) return false;
  std::string key(name);
  // Follows the new value to wherever it ends up, so that PropertyChanged does not read the
  // argument after it was moved from.
  const Variant* now = &value;
  // SetAttribute takes the value by const reference, so when the owner accepts it nothing is left
  // to store and `now` still points at an intact argument.
  if (owner_ && owner_->SetAttribute(name, value)) {
  } else if ((e = Find(name)) != nullptr) {  // the owner's call may have moved entries
    // PropertyChanged is told the stored spelling, not the one the caller happened to use.
    key = e->first;
    e->second = std::move(value);
    now = &e->second;
  } else {
    // A list that is full grows by an eighth (four at least), not twice over: one property
    // added to a graphic read from a file (an operation's time) would otherwise leave room
    // for as many again unused.
    if (entries_.size() == entries_.capacity())
      entries_.reserve(entries_.size() + std::max<size_t>(kPropertyGrowthAtLeast, entries_.size() / 8));
    // With 8 entries in a full list the reserve above asks for 12, with 40 for 45.
    entries_.emplace_back(key, std::move(value));
    now = &entries_.back().second;
  }
  if (owner_) owner_->PropertyChanged(key, old, *now);
  if (replaced) *replaced = std::move(old);
  return true;
}

// Hands the previous value out through `old`, which keeps its content when the write is refused.
bool Properties::Replace(std::string_view name, Variant&& value, Variant& old) {
  return Write(Find(name), name, std::move(value), &old);
}

// Demands that the property exists, unlike Set, which creates it.
bool Properties::SetValue(std::string_view name, const Variant& value) {
  if (!Has(name)) throw ComError(com::DISP_E_BADINDEX, "no property \"" + std::string(name) + "\"");
  return Write(Find(name), name, value);
}

bool Properties::Set(std::string_view name, const Variant& value) {
  return Write(Find(name), name, value);
}

// An existing property is overwritten, not doubled. If the write of a new name is refused, Item
// finds nothing and raises.
std::shared_ptr<Property> Properties::Add(std::string_view name, const Variant& value) {
  Set(name, value);
  return Item(name);
}

// Removes stored entries only: for an attribute without an entry it returns false.
// PropertiesChanging must come before the erase, so that the state with the property can still be
// recorded.
bool Properties::Remove(std::string_view name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (EqualsNoCase(it->first, name)) {
      if (owner_) owner_->PropertiesChanging(name);
      entries_.erase(it);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- vertices

double Vertex::X() const { return owner_->Point(index_).x; }
double Vertex::Y() const { return owner_->Point(index_).y; }
double Vertex::Z() const { return owner_->Point(index_).z; }
// Reads and writes the whole point, because in world mode the value passes through the graphic's
// matrix and back: under a rotation, a new world x changes more than one stored coordinate.
void Vertex::SetX(double v) {
  Point3 p = owner_->Point(index_);
  p.x = v;
  owner_->SetPoint(index_, p);
}
void Vertex::SetY(double v) {
  Point3 p = owner_->Point(index_);
  p.y = v;
  owner_->SetPoint(index_, p);
}
void Vertex::SetZ(double v) {
  Point3 p = owner_->Point(index_);
  p.z = v;
  owner_->SetPoint(index_, p);
}
uint32_t Vertex::Flags() const { return owner_->Flags(index_); }
void Vertex::SetFlags(uint32_t flags) { owner_->SetFlags(index_, flags); }
bool Vertex::PenDown() const { return Flags() & VertexPenDown; }
// Reads the flags and writes them back with one bit changed, so the arc and selection bits
// survive.
void Vertex::SetPenDown(bool on) {
  SetFlags(on ? Flags() | VertexPenDown : Flags() & ~uint32_t{VertexPenDown});
}
bool Vertex::ArcControl() const { return Flags() & VertexArcControl; }
void Vertex::SetArcControl(bool on) {
  SetFlags(on ? Flags() | VertexArcControl : Flags() & ~uint32_t{VertexArcControl});
}

const VertexData& Vertices::At(int32_t index) const {
  if (index < 0 || index >= Count())
    throw ComError(com::DISP_E_BADINDEX, "vertex index " + std::to_string(index) + " out of range");
  return data_[static_cast<size_t>(index)];
}

// Shares the range check of the const form. The cast is sound because this object is itself not
// const.
VertexData& Vertices::At(int32_t index) {
  return const_cast<VertexData&>(static_cast<const Vertices*>(this)->At(index));
}

std::shared_ptr<Vertex> Vertices::Item(int32_t index) {
  // Called for its range check alone. The handle made next keeps the index, not the vertex ID, so
  // after an earlier vertex is removed it addresses the following vertex.
  At(index);
  return std::make_shared<Vertex>(std::static_pointer_cast<Vertices>(shared_from_this()), index);
}

std::shared_ptr<Vertex> Vertices::Add(double x, double y, double z, bool penDown, bool selectable,
                                      bool arcControl, bool flag3, bool flag4, bool flag5) {
  VertexData v{x, y, z, 0};
  v.flags = (penDown ? VertexPenDown : 0u) | (selectable ? VertexSelectable : 0u) |
            (arcControl ? VertexArcControl : 0u) | (flag3 ? VertexFlag3 : 0u) |
            (flag4 ? VertexFlag4 : 0u) | (flag5 ? VertexFlag5 : 0u);
  // Into the graphic's own coordinates before the vertex is added, so a matrix without an
  // inverse refuses the vertex instead of leaving it half made.
  if (world_ && owner_ && !owner_->HasIdentityMatrix()) {
    Point3 q = owner_->Matrix().Inverse().Apply({x, y, z});
    v.x = q.x;
    v.y = q.y;
    v.z = q.z;
  }
  // Must come before the push, so that the state without the vertex can still be recorded.
  Changing();
  data_.push_back(v);
  Touched();
  return Item(Count() - 1);
}

// Adds many rows with one Changing and one Touched, instead of a pair per vertex as Add does.
// Empty input returns before either, so it leaves no trace of a change.
void Vertices::Append(std::span<const VertexData> rows) {
  if (rows.empty()) return;
  const bool toOwn = world_ && owner_ && !owner_->HasIdentityMatrix();
  // The inverse first, so that a matrix without one adds nothing.
  const Matrix4 inverse = toOwn ? owner_->Matrix().Inverse() : Matrix4{};
  Changing();
  // An offset, not an iterator, since the insert may move the whole array.
  const auto first = static_cast<std::ptrdiff_t>(data_.size());
  data_.insert(data_.end(), rows.begin(), rows.end());
  for (auto v = data_.begin() + first; v != data_.end(); ++v) {
    // Drops flag bits outside the known set, as SetFlags does.
    v->flags &= VertexAllFlags;
    if (!toOwn) continue;
    const Point3 q = inverse.Apply({v->x, v->y, v->z});
    v->x = q.x;
    v->y = q.y;
    v->z = q.z;
  }
  Touched();
}

void Vertices::Remove(int32_t index) {
  At(index);
  Changing();
  // ids_ may be shorter than data_, because added vertices get no slot until one is needed. Both
  // must be equally long before the same position is erased from each, or later IDs would slide
  // onto the wrong vertices.
  SyncIds();
  data_.erase(data_.begin() + index);
  ids_.erase(ids_.begin() + index);
  Touched();
}

// The owner is null once the graphic is destroyed. A list still held by a caller can then be
// edited, with nobody to tell.
void Vertices::Touched() const {
  if (owner_) owner_->GeometryTouched();
}

void Vertices::Changing() const {
  if (owner_) owner_->BeforeChange();
}

// Slots hold 0 for no ID yet, a negative number for one reserved but not handed out, and a
// positive one for an ID in use. Resizing acts at the end of the list, so it suits appended
// vertices but not a removal in the middle.
void Vertices::SyncIds() const {
  if (ids_.size() != data_.size()) ids_.resize(data_.size(), 0);
}

// Takes IDs from the drawing where there is one. Without one they come from this list's own
// counter, and localIds_ records that they are not unique across a drawing, so ID() does not
// register them there.
int32_t Vertices::FreshID() const {
  if (owner_ && owner_->drawing_) return owner_->drawing_->TakeVertexID();
  localIds_ = true;
  return nextLocalId_++;
}

// Gives a vertex its ID when first asked, which is why a const method writes to ids_. A slot
// reserved as -17 becomes 17 here and returns 17, so the number an undo record holds is the number
// the caller gets.
int32_t Vertices::ID(int32_t index) const {
  At(index);
  SyncIds();
  int32_t& id = ids_[static_cast<size_t>(index)];
  if (id == 0) id = FreshID();
  id = std::abs(id);  // handed out now: saved from here on
  if (!localIds_ && owner_ && owner_->drawing_) owner_->drawing_->NoteVertexID(id, owner_->id_, index);
  return id;
}

void Vertices::ReserveIds() const {
  SyncIds();
  const host::Drawing* d = owner_ ? owner_->drawing_ : nullptr;
  for (auto& id : ids_) {
    // Reserving is a courtesy to undo: with the drawing's IDs used up, the vertex goes
    // without (asking for its ID then raises).
    if (d && d->nextVertexId_ == std::numeric_limits<int32_t>::max()) return;
    // The minus sign marks the ID as reserved. IndexOfID compares absolute values and so finds it
    // all the same.
    if (id == 0) id = -FreshID();
  }
}

// Zero and negative arguments match nothing, as 0 marks a slot without an ID. The scan stops at
// the shorter of the two lists because they may be out of step until SyncIds runs.
int32_t Vertices::IndexOfID(int32_t id) const {
  if (id <= 0) return -1;
  const size_t n = std::min(ids_.size(), data_.size());
  for (size_t i = 0; i < n; ++i)
    if (std::abs(ids_[i]) == id) return static_cast<int32_t>(i);
  return -1;
}

// Gives a vertex back an ID that a vertex of this graphic held when the open undo record began.
// The checks come before the store, so a missing record, an unknown ID or one held by another
// vertex raises with the IDs unchanged.
void Vertices::SetID(int32_t index, int32_t id) {
  At(index);
  const std::string what = "vertex ID " + std::to_string(id);
  host::Drawing* d = owner_ && owner_->attached_ ? owner_->drawing_ : nullptr;
  auto record = d ? d->OpenUndoRecord() : nullptr;
  if (!record) throw ComError(com::E_INVALIDARG, what + ": no undo record is open on the graphic's drawing");
  std::optional<int32_t> held = record->HeldVertexID(owner_->id_, id);
  if (!held)
    throw ComError(com::E_INVALIDARG, what + " was held by no vertex of graphic " + std::to_string(owner_->id_) +
                                          " when the open undo record began");
  int32_t other = IndexOfID(id);
  if (other >= 0 && other != index)
    throw ComError(com::E_INVALIDARG, what + " is held by vertex " + std::to_string(other) + " of the graphic");
  SyncIds();
  // Stores the value as the record held it, sign included: a merely reserved ID stays reserved,
  // and only a positive one is registered with the drawing.
  ids_[static_cast<size_t>(index)] = *held;
  if (*held > 0) d->NoteVertexID(id, owner_->id_, index);
}

int32_t Vertex::ID() const { return owner_->ID(index_); }

com::Variant Vertex::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  // The name is matched exactly, case included, and a property put falls through to the base
  // class, so it cannot set the ID here.
  if (kind != com::InvokeKind::PropertyPut && name == "ID") return com::Variant(ID());
  return com::Object::Invoke(name, kind, args);
}

void Vertices::Close() {
  if (owner_) owner_->SetClosed(true);
}

// Stored coordinates are the graphic's own. In world mode the matrix is applied on the way out,
// and SetPoint applies its inverse on the way in.
Point3 Vertices::Point(int32_t index) const {
  const VertexData& v = At(index);
  Point3 p{v.x, v.y, v.z};
  if (world_ && owner_ && !owner_->HasIdentityMatrix()) p = owner_->Matrix().Apply(p);
  return p;
}

void Vertices::SetPoint(int32_t index, const Point3& p) {
  VertexData& v = At(index);
  Changing();
  Point3 q = p;
  if (world_ && owner_ && !owner_->HasIdentityMatrix()) q = owner_->Matrix().Inverse().Apply(p);
  v.x = q.x;
  v.y = q.y;
  v.z = q.z;
  Touched();
}

uint32_t Vertices::Flags(int32_t index) const { return At(index).flags; }
void Vertices::SetFlags(int32_t index, uint32_t flags) {
  // Checks the index before Changing, so a bad one raises without marking the graphic as changed.
  At(index);
  Changing();
  At(index).flags = flags & VertexAllFlags;
  Touched();
}

// ---------------------------------------------------------------- graphics collection

void Graphics::Renumber() const {
  // The numbered graphics before the first unnumbered place keep their numbers; the
  // count goes on from the last live one of them.
  size_t i = std::min(numbered_, items_.size());
  // Finds the last live graphic in the numbered part and goes on from it. With A live, B deleted
  // and C live, and numbering good for the first two, B is skipped, A has index 0, so n starts at
  // 1 and C gets place 2 and index 1.
  int32_t n = 0;
  for (size_t k = i; k-- > 0;)
    if (!items_[k]->deleted_) {
      n = items_[k]->index_ + 1;
      break;
    }
  for (; i < items_.size(); ++i) {
    Graphic& g = *items_[i];
    g.raw_ = static_cast<int32_t>(i);
    g.index_ = g.deleted_ ? -1 : n++;
  }
  numbered_ = items_.size();
}

// raw_ can be left over from an earlier arrangement, so it counts only if it lies in the numbered
// part and that slot really holds this graphic.
bool Graphics::Numbered(const Graphic& g) const {
  return g.raw_ >= 0 && static_cast<size_t>(g.raw_) < numbered_ && items_[static_cast<size_t>(g.raw_)].get() == &g;
}

// One counter for the whole process, so stamps from different graphics and collections can be
// compared. It starts at 1, which leaves 0 for "no change noted".
uint64_t Graphics::NextRevision() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// Counts live graphics. It depends on deleted_ being kept in step by Insert, Erase and SetDeleted.
int32_t Graphics::Count() const { return static_cast<int32_t>(items_.size()) - deleted_; }

// Turns an index among live graphics into a place in items_. With live, deleted, live, the table
// is {0, 2}, so index 1 gives place 2. With nothing deleted the two are equal and no table is
// needed.
int32_t Graphics::RawIndexOfLive(int32_t index) const {
  if (index < 0 || index >= Count())
    throw ComError(com::DISP_E_BADINDEX, "graphic index " + std::to_string(index) + " out of range");
  if (deleted_ == 0) return index;
  // The table is rebuilt when the collection's revision has moved or its length no longer fits the
  // live count.
  if (liveRawRevision_ != revision_ || liveRaw_.size() != static_cast<size_t>(Count())) {
    liveRaw_.clear();
    liveRaw_.reserve(static_cast<size_t>(Count()));
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i]->deleted_) liveRaw_.push_back(static_cast<int32_t>(i));
    liveRawRevision_ = revision_;
  }
  if (static_cast<size_t>(index) < liveRaw_.size()) return liveRaw_[static_cast<size_t>(index)];
  throw ComError(com::DISP_E_BADINDEX, "graphic index " + std::to_string(index) + " out of range");
}

GraphicPtr Graphics::Item(int32_t index) const {
  return items_[static_cast<size_t>(RawIndexOfLive(index))];
}

// Names are compared exactly, and the first live graphic wins if several share one. Nothing found
// gives null here, an error in Item.
GraphicPtr Graphics::Find(std::string_view name) const {
  for (const auto& g : items_)
    if (!g->deleted_ && g->name_ == name) return g;
  return nullptr;
}

GraphicPtr Graphics::Item(std::string_view name) const {
  auto g = Find(name);
  if (!g) throw ComError(com::DISP_E_BADINDEX, "no graphic named \"" + std::string(name) + "\"");
  return g;
}

// A collection under a graphic that is not attached has no usable drawing, even while it still
// holds the pointer; Create, AddGraphic and Remove refuse to work on it.
Drawing* Graphics::LiveDrawing() const {
  return owner_ && !owner_->attached_ ? nullptr : drawing_;
}

// Searches the whole drawing, not just this collection.
GraphicPtr Graphics::GraphicByID(int32_t id) const {
  Drawing* d = LiveDrawing();
  return d ? d->GraphicByID(id) : nullptr;
}

// Returns a copy with shared ownership, so the caller can add or erase graphics while walking it.
std::vector<GraphicPtr> Graphics::Live() const {
  std::vector<GraphicPtr> out;
  out.reserve(items_.size());
  for (const auto& g : items_)
    if (!g->deleted_) out.push_back(g);
  return out;
}

// The graphic gets its layer, its place and its registration before NewGraphic is called, so that
// whatever runs there meets a graphic that can already be found in its collection.
GraphicPtr Graphics::Create(std::string kind, int32_t kindCode) {
  if (!LiveDrawing()) throw ComError(com::E_UNEXPECTED, "the collection does not belong to a drawing");
  auto g = std::make_shared<Graphic>(drawing_, drawing_->TakeID(), std::move(kind), kindCode);
  g->layer_ = drawing_->activeLayer_;
  Insert(g, -1);
  drawing_->Register(g.get());
  drawing_->NewGraphic(g, false, nullptr);
  return g;
}

GraphicPtr Graphics::Add(std::string_view kind) {
  if (kind.empty()) throw ComError(com::E_INVALIDARG, "a graphic needs a kind");
  return Create(std::string(kind), 0);
}

// An empty kind becomes "GRAPHIC", which is measured as a polyline, whereas the overload without a
// code refuses it.
GraphicPtr Graphics::Add(int32_t kindCode, std::string_view kind) {
  return Create(kind.empty() ? std::string("GRAPHIC") : std::string(kind), kindCode);
}

GraphicPtr Graphics::AddCircle(double cx, double cy, double cz, double px, double py, double pz) {
  auto g = Add("CIRCLE");
  // The centre must be the first vertex and the rim point the second: CircleGeometry and
  // ArcParameters read them by position.
  g->Vertices().Add(cx, cy, cz, false);
  g->Vertices().Add(px, py, pz, false);
  g->SetClosed(true);
  return g;
}

GraphicPtr Graphics::AddPoint(double x, double y, double z) {
  auto g = Add("WFW30POINT");
  g->Vertices().Add(x, y, z, false);
  return g;
}

// Null for child collections and for any collection that is not the drawing's own top-level one,
// so their changes do not reach the index as joins or departures.
PickIndex* Graphics::TopLevelPickIndex() const {
  if (owner_ || !drawing_ || drawing_->graphics_.get() != this) return nullptr;
  return drawing_->pickIndex_.get();
}

// Revisions per method are kept at the top level only. A child collection answers with its overall
// revision, which can report a change too many but misses none that Touch recorded.
uint64_t Graphics::MethodRevision(std::string_view method) const {
  if (owner_) return revision_;
  auto it = methodRevisions_.find(method);
  return it == methodRevisions_.end() ? wholeRevision_ : std::max(wholeRevision_, it->second);
}

uint64_t Graphics::PropertyRevision(std::string_view name) const {
  auto it = propertyRevisions_.find(name);
  return std::max(propertiesClearedRevision_, it == propertyRevisions_.end() ? 0 : it->second);
}

// Stamps the collection as changed. A null `method` means graphics of any method may be affected;
// `other` serves a change of method, where both the old and the new one have to be marked. A child
// collection passes the news to its owner, the top-level one to the pick index.
void Graphics::Touch(const std::string* method, const std::string* other) {
  uint64_t before = revision_;
  revision_ = NextRevision();
  if (!owner_) {
    if (!method) wholeRevision_ = revision_;
    for (const std::string* m : {method, other})
      if (m) methodRevisions_.insert_or_assign(*m, revision_);
  }
  if (owner_)
    owner_->GeometryTouched();
  else if (PickIndex* index = TopLevelPickIndex())
    index->CollectionTouched(before, revision_);
}

// A negative or too large place appends. Numbering is dropped from the insertion point on, because
// everything behind it shifts. Touch comes last, when the container and the deleted count already
// agree with the list. Whether the graphic belongs here is for the caller to check.
void Graphics::Insert(const GraphicPtr& g, int32_t rawIndex) {
  if (owner_) owner_->BeforeChange();
  bool atEnd = rawIndex < 0 || rawIndex >= static_cast<int32_t>(items_.size());
  if (rawIndex < 0 || rawIndex > static_cast<int32_t>(items_.size())) {
    Unnumber(items_.size());
    items_.push_back(g);
  } else {
    Unnumber(static_cast<size_t>(rawIndex));
    items_.insert(items_.begin() + rawIndex, g);
  }
  if (PickIndex* index = TopLevelPickIndex()) index->Joined(*g, atEnd);
  g->container_ = this;
  if (g->deleted_) ++deleted_;
  Touch(&g->regenMethod_);
}

void Graphics::Erase(Graphic* g) {
  // A numbered graphic is found by its place directly; the search through the list is needed only
  // when its number is out of date.
  auto it = Numbered(*g) ? items_.begin() + g->raw_
                         : std::find_if(items_.begin(), items_.end(), [&](const GraphicPtr& p) { return p.get() == g; });
  if (it == items_.end()) return;
  if (owner_) owner_->BeforeChange();
  if (g->deleted_) --deleted_;
  if (PickIndex* index = TopLevelPickIndex()) index->Left(*g);
  g->container_ = nullptr;
  g->index_ = -1;
  // `g` may be owned by the erased entry alone: its method is read before it goes.
  const std::string method = g->regenMethod_;
  Unnumber(static_cast<size_t>(it - items_.begin()));
  g->raw_ = -1;
  items_.erase(it);
  Touch(&method);
}

// Moves a graphic here from its present collection or from the drawing's free ones. The refusals
// come first, so a failed call leaves it where it was.
void Graphics::AddGraphic(const GraphicPtr& g, int32_t index) {
  if (!g) throw ComError(com::E_POINTER, "no graphic to add");
  if (!LiveDrawing() || g->drawing_ != drawing_ || !g->attached_)
    throw ComError(com::E_INVALIDARG, "the graphic belongs to another drawing");
  // Climbs from this collection's owner to the top. Meeting the graphic on the way means it would
  // end up inside itself, which would make the container chain endless.
  for (Graphic* p = owner_; p; p = p->container_ ? p->container_->owner_ : nullptr)
    if (p == g.get()) throw ComError(com::E_INVALIDARG, "a graphic cannot contain itself");
  g->BeforeChange();
  const bool wasChild = g->container_ && g->container_->owner_;
  // `g` may refer to the very entry that Erase destroys, so a second owner is needed until Insert.
  GraphicPtr keep = g;
  if (g->container_)
    g->container_->Erase(g.get());
  else
    drawing_->RemoveFree(g.get());
  int32_t raw = -1;
  // The index counts places after the graphic was taken out: moving A of A, B, C to index 1 in the
  // same collection gives B, A, C. An index past the end appends.
  if (index >= 0 && index < Count()) raw = RawIndexOfLive(index);
  Insert(keep, raw);
  if (wasChild && !owner_) drawing_->JoinAsAdded(*keep);
}

// Takes the graphic out without deleting it: it goes to the drawing's free list, from which
// AddGraphic can place it again.
GraphicPtr Graphics::Remove(int32_t index) {
  if (!LiveDrawing()) throw ComError(com::E_UNEXPECTED, "the collection does not belong to a drawing");
  GraphicPtr g = Item(index);
  g->BeforeChange();
  Erase(g.get());
  drawing_->free_.push_back(g);
  if (owner_) drawing_->JoinAsAdded(*g);
  return g;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether a property value equals the text of a condition: texts exactly, numbers by
// value, booleans by truth (any non-zero number is true).
bool ValueMatches(const Variant& v, std::string_view text) {
  switch (v.Type()) {
    case com::VarType::String:
      return v.StringRef() == text;
    // "True" and "False" are accepted in any case; other text must be a number, so "2" matches a
    // true value and "0" a false one.
    case com::VarType::Bool: {
      double d = 0;
      if (EqualsNoCase(text, "True")) return v.ToBool();
      if (EqualsNoCase(text, "False")) return !v.ToBool();
      return com::ParseDouble(text, d) && (d != 0) == v.ToBool();
    }
    case com::VarType::I1:
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::UI1:
    case com::VarType::UI2:
    case com::VarType::UI4:
    case com::VarType::R8:
    case com::VarType::Date: {
      double d = 0;
      if (!com::ParseDouble(text, d)) return false;
      double x = v.ToDouble();
      // The tolerance grows with the condition's number but not below 1e-9: for 1000 it is 1e-6,
      // for 0.5 it is 1e-9.
      return std::fabs(x - d) <= 1e-9 * std::max(1.0, std::fabs(d));
    }
    default:
      return false;
  }
}

}  // namespace

std::shared_ptr<GraphicSet> Graphics::Query(std::string_view condition) const {
  // Splits at the first equals sign, so the value itself may contain more of them.
  size_t eq = condition.find('=');
  if (eq == std::string_view::npos)
    throw ComError(com::E_INVALIDARG, "a query needs \"name = value\": \"" + std::string(condition) + "\"");
  std::string_view name = Trim(condition.substr(0, eq));
  std::string_view value = Trim(condition.substr(eq + 1));
  // Quotes are stripped after trimming, so a quoted value keeps its own leading and trailing
  // blanks.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (name.empty())
    throw ComError(com::E_INVALIDARG, "a query needs a property name: \"" + std::string(condition) + "\"");
  auto set = std::make_shared<GraphicSet>();
  for (const auto& g : items_) {
    if (g->deleted_) continue;
    // Get answers for attributes too, so a condition on Layer or PenColor works like one on a
    // stored property.
    Variant v = g->Properties().Get(name);
    if (!v.IsEmpty() && ValueMatches(v, value)) set->AddGraphic(g);
  }
  return set;
}

// ---------------------------------------------------------------- graphic

Graphic::Graphic(host::Drawing* drawing, int32_t id, std::string kind, int32_t kindCode)
    : drawing_(drawing),
      id_(id),
      kind_(std::move(kind)),
      kindCode_(kindCode),
      regenMethod_(kind_),
      properties_(std::make_shared<host::Properties>(this)),
      vertices_(std::make_shared<host::Vertices>(this)) {
  drawnRevision_ = Graphics::NextRevision();
  changeCount_ = drawnRevision_;
  // Every graphic has the standard text property "Info" from the start (programs write
  // the G-code of a toolpath graphic into it; other readers expect it on any graphic).
  properties_->Assign({{std::string(kInfoProperty), Variant(std::string())}});
}

// Callers may still hold the property list, the vertices, the child collection or a child. The
// pointers back to this graphic are cleared, so that later calls on those objects do not reach
// freed memory.
Graphic::~Graphic() {
  properties_->DetachOwner();
  vertices_->DetachOwner();
  if (!children_) return;
  for (auto& c : children_->items_) c->container_ = nullptr;
  children_->owner_ = nullptr;
  children_->drawing_ = nullptr;
}

const Matrix4 Graphic::kIdentityMatrix;

// Keeps the rule that a matrix is allocated exactly when identity_ is false, which BoundingBox
// relies on when it uses matrix_ unchecked. It reports no change; that is left to the caller.
void Graphic::StoreMatrix(const Matrix4& m) {
  identity_ = m.IsIdentity();
  if (identity_)
    matrix_.reset();
  else if (matrix_)
    *matrix_ = m;
  else
    matrix_ = std::make_unique<Matrix4>(m);
}

// Creates the child collection on first use, so a graphic without children carries none. The const
// form must not create one and returns a shared empty collection instead.
host::Graphics& Graphic::Graphics() {
  if (!children_) children_ = std::make_shared<host::Graphics>(drawing_, this);
  return *children_;
}

const host::Graphics& Graphic::Graphics() const {
  if (children_) return *children_;
  static const host::Graphics none(nullptr, nullptr);
  return none;
}

// Includes deleted children, which callers have to skip themselves where it matters.
const std::vector<GraphicPtr>& Graphic::ChildItems() const {
  static const std::vector<GraphicPtr> none;
  return children_ ? children_->items_ : none;
}

std::shared_ptr<host::Drawing> Graphic::Drawing() const {
  return attached_ && drawing_ ? drawing_->Self() : nullptr;
}

std::shared_ptr<host::Application> Graphic::Application() const {
  auto d = Drawing();
  return d ? d->Application() : nullptr;
}

GraphicPtr Graphic::Parent() const {
  if (!container_ || !container_->owner_) return nullptr;
  return container_->owner_->Self();
}

// Numbers are brought up to date only when asked for, so a run of inserts costs one Renumber
// instead of one for each. Deleted and free graphics give -1.
int32_t Graphic::Index() const {
  if (!container_ || deleted_) return -1;
  if (!container_->Numbered(*this)) container_->Renumber();
  return index_;
}

void Graphic::SetIndex(int32_t index) {
  if (!container_) throw ComError(com::E_UNEXPECTED, "a free graphic has no index");
  BeforeChange();
  host::Graphics* c = container_;
  // The collection may be the last owner of this graphic, so Erase could destroy it in the middle
  // of the call.
  GraphicPtr keep = Self();
  c->Erase(this);
  int32_t raw = -1;
  if (index >= 0 && index < c->Count()) raw = c->RawIndexOfLive(index);
  c->Insert(keep, raw);
}

// A deleted graphic stays in its place in the list, so undeleting brings it back at the same
// position. An unchanged state returns early, which keeps the container's deleted count from being
// adjusted twice.
void Graphic::SetDeleted(bool on) {
  if (on == deleted_) return;
  BeforeChange();
  deleted_ = on;
  if (listed_) GraphicSet::MemberLivenessChanged();
  if (container_) {
    container_->deleted_ += on ? 1 : -1;
    // Outside the numbered places nothing needs renumbering.
    if (container_->Numbered(*this)) container_->Unnumber(static_cast<size_t>(raw_));
    container_->Touch(&regenMethod_);
  }
}

void Graphic::SetRegenMethod(std::string progId) {
  BeforeChange();
  const std::string before = std::exchange(regenMethod_, std::move(progId));
  // Both names are stamped: the old method has lost a graphic and the new one has gained it.
  if (container_) container_->Touch(&before, &regenMethod_);
}

void Graphic::SetLayer(std::string_view layer) {
  BeforeChange();
  if (attached_ && drawing_) drawing_->Layers().Add(layer);
  layer_ = std::string(layer);
}

GraphicPtr Graphic::Duplicate() {
  if (!attached_) throw ComError(com::E_UNEXPECTED, "the graphic is not in a drawing");
  host::Drawing* d = drawing_;
  // Copies the subtree before anything is registered, so that IDs follow the tree order.
  std::function<GraphicPtr(const Graphic&)> copy = [&](const Graphic& src) {
    auto g = std::make_shared<Graphic>(d, d->TakeID(), src.kind_, src.kindCode_);
    g->name_ = src.name_;
    g->layer_ = src.layer_;
    g->regenMethod_ = src.regenMethod_;
    g->penColor_ = src.penColor_;
    g->penWidth_ = src.penWidth_;
    g->visible_ = src.visible_;
    g->closed_ = src.closed_;
    g->excluded_ = src.excluded_;
    g->StoreMatrix(src.Matrix());
    g->reference_ = src.reference_;
    g->properties_->Assign(src.properties_->Entries());
    g->vertices_->MutableData() = src.vertices_->Data();
    g->extra_ = src.extra_;
    // Deleted children are left out of the copy, and the copied vertices do not take the source's
    // IDs along.
    for (const auto& c : src.ChildItems())
      if (!c->deleted_) g->Graphics().Insert(copy(*c), -1);
    return g;
  };
  GraphicPtr g = copy(*this);
  // The copy goes to the end of the source's own collection, or to the free list if the source is
  // free.
  if (container_)
    container_->Insert(g, -1);
  else
    d->free_.push_back(g);
  d->Register(g.get());
  d->NewGraphic(g, true, Self());
  return g;
}

void Graphic::GeometryTouched() const {
  drawnRevision_ = Graphics::NextRevision();
  changeCount_ = drawnRevision_;
  // A graphic that outlived its drawing keeps pointers into the drawing's freed
  // collections: there is no index to tell.
  if (!drawing_) return;
  // Climbs to the top-level graphic, stamping each ancestor, since a parent's drawing and box
  // include its children. The pick index is told about that root alone, and not again while its
  // pickStale_ is set.
  const Graphic* root = this;
  while (root->container_ && root->container_->owner_) {
    root = root->container_->owner_;
    root->drawnRevision_ = Graphics::NextRevision();
    root->changeCount_ = root->drawnRevision_;
  }
  if (root->pickStale_ || !root->container_) return;
  if (PickIndex* index = root->container_->TopLevelPickIndex()) index->Touched(const_cast<Graphic&>(*root));
}

void Graphic::Delete() {
  if (attached_ && drawing_) drawing_->DeleteGraphic(*this);
}

// An empty name stands for the whole property list and is recorded by a single stamp, which
// PropertyRevision weighs against the stamp for the name asked about.
void Graphic::PropertiesChanging(std::string_view name) {
  // Only the top-level collection keeps the revisions: the children's properties (a
  // toolpath's pens, say) are written far more often and asked about by no one.
  if (attached_ && container_ && !container_->owner_ && name.empty()) {
    container_->propertiesClearedRevision_ = Graphics::NextRevision();
  } else if (attached_ && container_ && !container_->owner_) {
    auto& revisions = container_->propertyRevisions_;
    auto it = revisions.find(name);
    if (it == revisions.end()) it = revisions.emplace(std::string(name), 0).first;
    it->second = Graphics::NextRevision();
  }
  BeforeChange();
}

// Has to run before the edit: during a cascade it enters the graphic in the open undo record,
// which needs the old state. It raises changeCount_ but not drawnRevision_, so a change of pen
// colour does not count as a change of the lines.
void Graphic::BeforeChange() {
  changeCount_ = Graphics::NextRevision();
  // A graphic that outlived its drawing keeps pointers into the drawing's freed collections.
  if (!drawing_) return;
  Graphic* root = this;
  while (root->container_ && root->container_->owner_) {
    root = root->container_->owner_;
    root->changeCount_ = Graphics::NextRevision();
  }
  if (!attached_) return;
  // Views that keep what they drew learn which top-level graphic may look different.
  if (root->container_)
    if (PickIndex* index = root->container_->TopLevelPickIndex()) index->LookChanged(*root);
  if (drawing_->cascade_ > 0) drawing_->JoinOpenRecord(*this);
}

void Graphic::TransformOwn(const Matrix4& t) {
  BeforeChange();
  auto geometry = FindKindGeometry(kind_);
  if (geometry) geometry->Transforming(*this);
  // Noted before anything moves, as it decides the route and is passed on to Transformed. Without
  // a matrix the vertices themselves are moved; with one the vertices stay and the matrix takes up
  // the movement.
  bool verticesMoved = identity_;
  if (verticesMoved) {
    for (auto& v : vertices_->MutableData()) {
      Point3 p = t.Apply({v.x, v.y, v.z});
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
    }
    if (reference_) reference_ = t.Apply(*reference_);
  } else {
    // The new transform stands on the left, to act after the matrix already there. If the two
    // cancel out, StoreMatrix drops the matrix and later transforms move the vertices again.
    StoreMatrix(t * Matrix());
    GeometryTouched();
  }
  // A parent's matrix is not applied to its children, so each has to be transformed itself.
  // Deleted ones are included and are therefore in the right place if they are brought back.
  for (auto& c : ChildItems()) c->TransformOwn(t);
  if (geometry) geometry->Transformed(*this, t, verticesMoved);
}

// The drawing is asked once and told once for the whole subtree; TransformOwn does the work for
// the children without asking again.
void Graphic::Transform(const Matrix4& t) {
  if (attached_ && drawing_ && !drawing_->GeometryChanging(*this)) return;
  TransformOwn(t);
  if (attached_ && drawing_) drawing_->GeometryChanged(*this);
}

void Graphic::Move(double dx, double dy, double dz) { Transform(Matrix4::Translation(dx, dy, dz)); }

void Graphic::Rotate(double angle, double ax, double ay, double az, double cx, double cy, double cz) {
  Transform(Matrix4::Rotation(angle, {ax, ay, az}, {cx, cy, cz}));
}

void Graphic::Update() {
  if (!attached_ || !drawing_) return;
  host::Drawing* d = drawing_;
  // The kind's own geometry is brought up to date first, so that regeneration works from it;
  // Changed is reported after both.
  if (auto geometry = FindKindGeometry(kind_)) geometry->Update(*this);
  d->Regen(Self());
  d->Changed(*this);
}

namespace {

using kcam::kTwoPi;

double Dist2D(const Point3& a, const Point3& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The arc about c from `start` to `end`; counter-clockwise when ccw.
void AddArc(Box3& box, const Point3& c, const Point3& start, const Point3& end, bool ccw) {
  double r = Dist2D(c, start);
  box.Add(start);
  box.Add(end);
  double a0 = Angle(c, start), a1 = Angle(c, end);
  // A clockwise arc covers the same points as the counter-clockwise one from its end to its start,
  // so swapping the angles leaves one case to handle.
  if (!ccw) std::swap(a0, a1);
  double sweep = CcwSweep(a0, a1);
  // Equal angles with coinciding ends mean a full turn, not an empty arc.
  if (sweep == 0 && Dist2D(start, end) < 1e-12) sweep = kTwoPi;
  for (int q = 0; q < 4; ++q) {
    double a = q * kTwoPi / 4;
    // Besides its ends, an arc can reach furthest only where it crosses an axis direction. From 45
    // to 135 degrees the sweep is 90: the direction at 90 lies 45 along and is added, while the
    // one at 0 lies 315 along and is not.
    if (CcwSweep(a0, a) <= sweep) box.Add({c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
  }
}

class CircleGeometry : public IKindGeometry {
 public:
  Box3 BoundingBox(const Graphic& g) const override {
    Box3 b;
    const auto& v = g.Vertices().Data();
    if (v.size() < 2) {
      for (const auto& x : v) b.Add(PointOf(x));
      return b;
    }
    Point3 c = PointOf(v[0]);
    double r = Dist2D(c, PointOf(v[1]));
    // The box is flat at the centre's height; the rim vertex supplies the radius only.
    b.Add({c.x - r, c.y - r, c.z});
    b.Add({c.x + r, c.y + r, c.z});
    return b;
  }
};

class ArcGeometry : public IKindGeometry {
 public:
  Box3 BoundingBox(const Graphic& g) const override {
    Box3 b;
    const auto& v = g.Vertices().Data();
    if (v.size() < 3) {
      for (const auto& x : v) b.Add(PointOf(x));
      return b;
    }
    Point3 c = PointOf(v[0]), s = PointOf(v[1]), e = PointOf(v[2]);
    bool ccw = true;
    if (v.size() > 3) {
      Point3 d = PointOf(v[3]);
      // The sign of the cross product tells on which side of the start the fourth vertex lies.
      // With centre (0,0) and start (1,0), a direction vertex at (0,1) gives 1, counter-clockwise,
      // and one at (0,-1) gives -1, clockwise. ArcParameters applies the same rule and has to stay
      // in step.
      ccw = (s.x - c.x) * (d.y - c.y) - (s.y - c.y) * (d.x - c.x) >= 0;
    }
    AddArc(b, c, s, e, ccw);
    return b;
  }
};

// Polylines and plain graphics: straight runs, and arc groups (a plain start, the
// centre and the direction vertex with the arc flag, a plain end).
class PolylineGeometry : public IKindGeometry {
 public:
  // Walks the vertices and recognises arc groups as PolylineStrokes does when drawing; the two
  // have to agree, or lines would be drawn outside the box.
  Box3 BoundingBox(const Graphic& g) const override {
    Box3 b;
    const auto& v = g.Vertices().Data();
    size_t i = 0;
    while (i < v.size()) {
      if ((v[i].flags & VertexArcControl) && i > 0) {
        size_t j = i;
        while (j < v.size() && (v[j].flags & VertexArcControl)) ++j;
        // Arc-flagged vertices that run to the end of the list have no plain end vertex, so they
        // form no arc and are added as points below.
        if (j < v.size()) {
          Point3 start = PointOf(v[i - 1]), c = PointOf(v[i]), end = PointOf(v[j]);
          Point3 dir = j - i >= 2 ? PointOf(v[i + 1]) : end;
          // Without a direction vertex the arc runs counter-clockwise: from (1,0) to (-1,0) about
          // the origin it takes the upper half, and the box spans y from 0 to 1.
          AddArc(b, c, start, end, j - i >= 2 ? ArcGroupRunsCcw(c, start, dir, end) : true);
          i = j + 1;
          continue;
        }
      }
      b.Add(PointOf(v[i]));
      ++i;
    }
    return b;
  }
};

struct KindRegistry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<IKindGeometry>> kinds;
  KindRegistry() {
    kinds["CIRCLE"] = MakeEllipseAwareGeometry(std::make_shared<CircleGeometry>());
    kinds["ARC"] = MakeEllipseAwareGeometry(std::make_shared<ArcGeometry>());
    kinds["WFW30CURVE"] = MakeSplineGeometry();
    // One object serves both kind names, so it can hold no state about a particular graphic.
    auto poly = std::make_shared<PolylineGeometry>();
    kinds["WFW50Polyline"] = poly;
    kinds["GRAPHIC"] = poly;
  }
  static KindRegistry& Get() {
    static KindRegistry r;
    return r;
  }
};

Box3 VertexBox(const Graphic& g) {
  Box3 b;
  for (const auto& v : g.Vertices().Data()) b.Add(PointOf(v));
  return b;
}

}  // namespace

// Replaces whatever is registered for the kind, the built-in ones included; a null geometry
// removes the entry, and the kind is then measured by its vertices alone.
void RegisterKindGeometry(const std::string& kind, std::shared_ptr<IKindGeometry> geometry) {
  auto& r = KindRegistry::Get();
  std::lock_guard lock(r.mutex);
  if (geometry)
    r.kinds[kind] = std::move(geometry);
  else
    r.kinds.erase(kind);
}

// Returns shared ownership, so the geometry stays alive for the caller after the lock is released,
// even if another is registered meanwhile.
std::shared_ptr<IKindGeometry> FindKindGeometry(const std::string& kind) {
  auto& r = KindRegistry::Get();
  std::lock_guard lock(r.mutex);
  auto it = r.kinds.find(kind);
  return it == r.kinds.end() ? nullptr : it->second;
}

Box3 Graphic::BoundingBox() const {
  auto geometry = FindKindGeometry(kind_);
  Box3 own = geometry ? geometry->BoundingBox(*this) : VertexBox(*this);
  Box3 b;
  if (!identity_ && !own.IsEmpty()) {
    // The three bits of i choose minimum or maximum on each axis: 5 means max x, min y, max z. The
    // result encloses the transformed box, not the shape itself, so it can be larger than needed:
    // a circle of radius 1 turned by 45 degrees about z gets about 1.414 each way.
    for (int i = 0; i < 8; ++i)
      b.Add(matrix_->Apply({i & 1 ? own.max.x : own.min.x, i & 2 ? own.max.y : own.min.y,
                           i & 4 ? own.max.z : own.min.z}));
  } else {
    b = own;
  }
  // Children are added after the matrix step because their boxes already include their own
  // matrices and do not depend on this one.
  for (const auto& c : ChildItems())
    if (!c->deleted_) b.AddBox(c->BoundingBox());
  return b;
}

// Returns centre (0 to 2), axis point (3 to 5), axis ratio (6, here 1), start and end angle (7 and
// 8) and a mark that is 1 for a circle and 0 for an arc (9). The values are in the graphic's own
// coordinates, without its matrix. Elliptic graphics get theirs from EllipseParameters.
std::array<double, 11> Graphic::ArcParameters() const {
  if (IsElliptic(*this)) return EllipseParameters(*this);
  const auto& v = vertices_->Data();
  std::array<double, 11> a{};
  bool circle = kind_ == "CIRCLE" && v.size() >= 2;
  bool arc = kind_ == "ARC" && v.size() >= 3;
  if (!circle && !arc)
    throw ComError(com::E_FAIL, "the graphic " + std::to_string(id_) + " is not a circle or an arc");
  Point3 c = PointOf(v[0]);
  double r = Dist2D(c, PointOf(v[1]));
  a[0] = c.x;
  a[1] = c.y;
  a[2] = c.z;
  a[6] = 1;
  if (circle) {
    a[3] = v[1].x;
    a[4] = v[1].y;
    a[5] = v[1].z;
    a[7] = 0;
    a[8] = kTwoPi;
    a[9] = 1;
    return a;
  }
  // An arc's axis point is placed at angle zero, so its angles are measured from the x axis; a
  // circle uses its rim vertex instead.
  a[3] = c.x + r;
  a[4] = c.y;
  a[5] = c.z;
  Point3 s = PointOf(v[1]), e = PointOf(v[2]);
  bool ccw = true;
  if (v.size() > 3) {
    Point3 d = PointOf(v[3]);
    ccw = (s.x - c.x) * (d.y - c.y) - (s.y - c.y) * (d.x - c.x) >= 0;
  }
  // The angles run counter-clockwise in either case, so a clockwise arc has its ends exchanged:
  // from 90 down to 0 degrees it is given as 0 to 90. CurveStroke therefore has to find out which
  // vertex its stroke starts at.
  double a0 = Angle(c, ccw ? s : e), a1 = Angle(c, ccw ? e : s);
  if (a0 < 0) a0 += kTwoPi;
  // The end is the start plus the sweep, so it is not below the start and may pass a full turn:
  // from 270 to 45 degrees gives 270 and 405.
  a1 = a0 + CcwSweep(a0, a1);
  a[7] = a0;
  a[8] = a1;
  a[9] = 0;
  return a;
}

// Attributes of the host that answer as properties.
// The graphic's own attributes, answered by name like properties.
constexpr std::string_view kAttributeNames[] = {"Layer", "PenColor",    "PenWidth", "Visible",
                                                "Name",  "RegenMethod", "TypeName", "ID"};

std::optional<Variant> Graphic::GetAttribute(std::string_view name) const {
  if (EqualsNoCase(name, "Layer")) return Variant(layer_);
  if (EqualsNoCase(name, "PenColor")) return Variant(penColor_);
  if (EqualsNoCase(name, "PenWidth")) return Variant(penWidth_);
  if (EqualsNoCase(name, "Visible")) return Variant(visible_);
  if (EqualsNoCase(name, "Name")) return Variant(name_);
  if (EqualsNoCase(name, "RegenMethod")) return Variant(regenMethod_);
  if (EqualsNoCase(name, "TypeName")) return Variant(kind_);
  if (EqualsNoCase(name, "ID")) return Variant(id_);
  return std::nullopt;
}

// False means the name is no attribute and tells Properties::Write to store it in the list. Layer
// and RegenMethod go through their setters, which also update the drawing's layers or the method
// revisions. Values are converted before the field is assigned, so a failed conversion leaves it
// as it was.
bool Graphic::SetAttribute(std::string_view name, const Variant& value) {
  if (EqualsNoCase(name, "Layer")) {
    SetLayer(value.ToString());
  } else if (EqualsNoCase(name, "PenColor")) {
    penColor_ = value.ToI4();
  } else if (EqualsNoCase(name, "PenWidth")) {
    penWidth_ = value.ToDouble();
  } else if (EqualsNoCase(name, "Visible")) {
    visible_ = value.ToBool();
  } else if (EqualsNoCase(name, "Name")) {
    name_ = value.ToString();
  } else if (EqualsNoCase(name, "RegenMethod")) {
    SetRegenMethod(value.ToString());
  } else if (EqualsNoCase(name, "TypeName") || EqualsNoCase(name, "ID")) {
    throw ComError(com::E_ACCESSDENIED, "the property \"" + std::string(name) + "\" is read-only");
  } else {
    return false;
  }
  return true;
}

// The brushes the host draws: none, solid and the two hatches of lathe drawings.
constexpr std::string_view kBrushNames[] = {"", "SOLID", "ANSI31", "ANSI36"};

// Raises ComError for a brush the host cannot draw; nothing has changed then.
namespace {
void CheckBrushValue(std::string_view name, const Variant& value, const std::string& kind) {
  if (EqualsNoCase(name, "BrushStyle")) {
    // An empty value means no brush. A value that is neither empty nor text becomes "?", which
    // matches no known style and so is refused below.
    const std::string brush = value.IsEmpty() ? std::string() : value.IsString() ? value.ToString() : "?";
    for (std::string_view known : kBrushNames)
      if (EqualsNoCase(brush, known)) return;
    throw ComError(com::E_INVALIDARG, "unknown brush style \"" + brush + "\"", kind);
  }
  if (EqualsNoCase(name, "BrushScale")) {
    double scale = 0;
    try {
      scale = value.ToDouble();
    } catch (const ComError& e) {
      // Only a failed conversion becomes NaN, to be refused by the same test as infinities; other
      // errors pass on unchanged.
      if (!com::IsConversionFailure(e)) throw;
      scale = std::numeric_limits<double>::quiet_NaN();
    }
    if (!std::isfinite(scale))
      throw ComError(com::E_INVALIDARG, "the brush scale must be a finite number", kind);
  }
}
}  // namespace

bool Graphic::PropertyChanging(std::string_view name, const Variant& oldValue, const Variant& newValue) {
  // Comes before the test for a drawing, so graphics outside one have their brush values checked
  // here too.
  CheckBrushValue(name, newValue, kind_);
  if (!attached_ || !drawing_) return true;
  return drawing_->PropertyChanging(*this, name, oldValue, newValue);
}

void Graphic::PropertyChanged(std::string_view name, const Variant& oldValue, const Variant& newValue) {
  if (attached_ && drawing_) drawing_->PropertyChanged(*this, name, oldValue, newValue);
}

// A graphic outside a drawing counts as unwatched. Properties::Write uses the answer to decide
// whether an old value may be moved out instead of copied.
bool Graphic::WatchesProperties() const {
  return attached_ && drawing_ && drawing_->WatchesProperties(*this);
}

void Graphic::UnwatchedPropertyChanged() {
  if (attached_ && drawing_) drawing_->FireChanged(*this);
}

// kAttributeNames has to list the names that GetAttribute answers: for one left out, the shortcut
// in Properties::Write could put the value into a stored entry while the field kept the old one.
bool Graphic::IsAttribute(std::string_view name) const {
  for (std::string_view a : kAttributeNames)
    if (EqualsNoCase(name, a)) return true;
  return false;
}

}  // namespace host
