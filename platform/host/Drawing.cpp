/*
 * Keeps a drawing's graphics with the sets, layers, views and ties around them, and passes changes
 * on to regeneration methods, event listeners and tie servers. Graphics are found by ID through a
 * dense vector backed by a hash map, which Register and Unregister keep in step. A geometry change
 * runs the graphic's method, fires the event, then queues the tie sets it is subject of and drains
 * that queue, where servers may change further graphics. While such a cascade runs, the graphics
 * it touches join the open undo record. Graphic sets cache their live count against one counter
 * shared by all of them.
 */
#include "Drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "Application.h"
#include "ComError.h"
#include "ObjectFactory.h"
#include "PickIndex.h"
#include "Render.h"
#include "Text.h"

namespace host {

using com::ComError;
using com::Variant;

namespace {

// Sets keep entries for graphics that were deleted or left their drawing. Count, Item and Live
// pass over them, so a set's index counts live entries, not places in items_.
bool Alive(const GraphicPtr& g) { return g->InDrawing() && !g->Deleted(); }

// Being noreturn lets GraphicSet::Item end in this call without a return value.
[[noreturn]] void BadIndex(const char* what, int32_t index) {
  throw ComError(com::DISP_E_BADINDEX, std::string(what) + " index " + std::to_string(index) + " out of range");
}

// ---------------------------------------------------------------- graphic sets

std::atomic<uint64_t> memberLiveness{1};

}  // namespace

// Outdates the cached count of every set at once, because Count trusts its cache only while its
// stamp equals this counter. The counter serves the whole process, so a change in one drawing
// makes the sets of others recount too.
void GraphicSet::MemberLivenessChanged() {
  ++memberLiveness;
}

int32_t GraphicSet::Count() const {
  // Read once, before the loop: if the counter moves during the count, the stamp stored below is
  // already old and the next call counts again.
  const uint64_t now = memberLiveness.load();
  if (counted_ == now) return live_;
  int32_t n = 0;
  for (const auto& g : items_)
    if (Alive(g)) ++n;
  live_ = n;
  counted_ = now;
  return n;
}

// Walks the entries and raises n only at live ones. With entries dead, A, B, index 1 gives B: A is
// compared while n is 0, B while n is 1. The cost is linear, so a walk over the whole set is
// cheaper through Live.
GraphicPtr GraphicSet::Item(int32_t index) const {
  int32_t n = 0;
  if (index >= 0)
    for (const auto& g : items_)
      if (Alive(g) && n++ == index) return g;
  BadIndex("graphic set", index);
}

std::vector<GraphicPtr> GraphicSet::Live() const {
  std::vector<GraphicPtr> out;
  for (const auto& g : items_)
    if (Alive(g)) out.push_back(g);
  return out;
}

// AddGraphic sets listed_ and Remove and Clear leave it set, so false rules out membership without
// a search, while true still needs one. Dead entries count as held, unlike in Item.
bool GraphicSet::Holds(const Graphic& g) const {
  if (!g.listed_) return false;
  return std::any_of(items_.begin(), items_.end(), [&](const GraphicPtr& x) { return x.get() == &g; });
}

void GraphicSet::AddGraphic(const GraphicPtr& g) {
  if (!g) throw ComError(com::E_POINTER, "no graphic to add to the set");
  g->listed_ = true;
  items_.push_back(g);
  // A cache that is current is carried forward by one; a stale one is left for the next Count to
  // rebuild.
  if (counted_ == memberLiveness.load() && Alive(g)) ++live_;
  Changed();
}

void GraphicSet::Remove(int32_t index) {
  // The index counts live graphics and can differ from the place in items_, so the graphic is
  // fetched first and then looked up by pointer. The shared pointer also keeps it alive through
  // the erase.
  GraphicPtr g = Item(index);
  items_.erase(std::find(items_.begin(), items_.end(), g));
  if (counted_ == memberLiveness.load()) --live_;  // the graphic at a live index is live
  Changed();
}

// An already empty set reports no change, but one holding only dead entries does, although its
// count was 0 before. Zero is right whatever the counter says, so the cache is stamped current.
void GraphicSet::Clear() {
  if (items_.empty()) return;
  items_.clear();
  live_ = 0;
  counted_ = memberLiveness.load();
  Changed();
}

std::shared_ptr<GraphicSet> GraphicSets::Item(int32_t index) const {
  if (index < 0 || index >= Count()) BadIndex("graphic set", index);
  return sets_[static_cast<size_t>(index)];
}

std::shared_ptr<GraphicSet> GraphicSets::Item(std::string_view name) const {
  for (const auto& s : sets_)
    if (s->Name() == name) return s;
  return nullptr;
}

// Returns the set of that name when there is one, so repeated calls give the same set. The second
// argument has no effect.
std::shared_ptr<GraphicSet> GraphicSets::Add(std::string_view name, const Variant&) {
  if (name.empty()) throw ComError(com::E_INVALIDARG, "a named graphic set needs a name");
  if (auto s = Item(name)) return s;
  sets_.push_back(std::make_shared<GraphicSet>(std::string(name)));
  return sets_.back();
}

bool GraphicSets::Remove(std::string_view name) {
  for (auto it = sets_.begin(); it != sets_.end(); ++it)
    if ((*it)->Name() == name) {
      sets_.erase(it);
      return true;
    }
  return false;
}

// Makes a set without the checks of Add, so names may be empty or repeated. Item and Remove by
// name stop at the first match; a later set of the same name is reached by index or through
// RemoveSet.
std::shared_ptr<GraphicSet> GraphicSets::AddNew(std::string_view name) {
  sets_.push_back(std::make_shared<GraphicSet>(std::string(name)));
  return sets_.back();
}

bool GraphicSets::RemoveSet(const std::shared_ptr<GraphicSet>& set) {
  for (auto it = sets_.begin(); it != sets_.end(); ++it)
    if (*it == set) {
      sets_.erase(it);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- layers

std::shared_ptr<Layer> Layers::Item(int32_t index) const {
  if (index < 0 || index >= Count()) BadIndex("layer", index);
  return layers_[static_cast<size_t>(index)];
}

// places_ maps a name to an index in layers_, so it stays right only while layers are appended and
// never removed or reordered.
std::shared_ptr<Layer> Layers::Item(std::string_view name) const {
  auto at = places_.find(name);
  return at == places_.end() ? nullptr : layers_[at->second];
}

// visible and selectable take effect only when the layer is new; an existing layer is returned
// with the settings it has.
std::shared_ptr<Layer> Layers::Add(std::string_view name, bool visible, bool selectable) {
  if (name.empty()) throw ComError(com::E_INVALIDARG, "a layer needs a name");
  if (auto at = places_.find(name); at != places_.end()) return layers_[at->second];
  layers_.push_back(std::make_shared<Layer>(std::string(name), visible, selectable));
  places_.emplace(std::string(name), layers_.size() - 1);
  return layers_.back();
}

// ---------------------------------------------------------------- views

void View::SetWindow(int32_t width, int32_t height, double unitsPerPixel) {
  // Written as a negated comparison so that NaN is refused too; a test for unitsPerPixel <= 0
  // would let it pass.
  if (width <= 0 || height <= 0 || !(unitsPerPixel > 0))
    throw ComError(com::E_INVALIDARG, "a view window needs a positive size and scale");
  width_ = width;
  height_ = height;
  scale_ = unitsPerPixel;
}

// The view's origin is the window's centre and y turns from down to up. In an 800 by 600 window at
// 0.5 units per pixel, pixel (0, 0) becomes (-200, 150) and pixel (400, 300) becomes (0, 0).
Point3 View::WindowToView(double px, double py) const {
  return {(px - width_ / 2.0) * scale_, (height_ / 2.0 - py) * scale_, 0};
}

// The inverse of WindowToView, with z dropped. It divides by the scale, which is why SetWindow
// refuses 0.
void View::ViewToWindow(const Point3& v, double& px, double& py) const {
  px = v.x / scale_ + width_ / 2.0;
  py = height_ / 2.0 - v.y / scale_;
}

Point3 View::CameraTarget() const { return ViewToWorld({0, 0, 0}); }

// Subtracting two transformed points cancels the translation and leaves the view's negative z axis
// in world coordinates. Camera::Up does the same with the y axis.
Point3 View::CameraDirection() const {
  Point3 a = ViewToWorld({0, 0, 0}), b = ViewToWorld({0, 0, -1});
  return {b.x - a.x, b.y - a.y, b.z - a.z};
}

// Made on first request and then kept. The camera points back weakly, so the two do not keep each
// other alive; shared_from_this needs the view to be owned by a shared pointer.
std::shared_ptr<host::Camera> View::Camera() {
  if (!camera_)
    camera_ = std::make_shared<host::Camera>(std::static_pointer_cast<View>(shared_from_this()));
  return camera_;
}

std::shared_ptr<host::RenderJob> View::RenderJob() {
  if (!renderJob_) renderJob_ = std::make_shared<host::RenderJob>();
  return renderJob_;
}

// A camera held by a caller can outlive its view, so each access locks the weak pointer and raises
// an error when the view is gone.
std::shared_ptr<View> Camera::Owner() const {
  auto view = view_.lock();
  if (!view) throw ComError(com::E_UNEXPECTED, "the camera's view is gone");
  return view;
}

Point3 Camera::Target() const { return Owner()->CameraTarget(); }

// The view's z axis points to the viewer, so the eye lies on it at the camera distance from the
// target, which is the view's origin.
Point3 Camera::Eye() const {
  auto view = Owner();
  return view->ViewToWorld({0, 0, view->CameraDistance()});
}

Point3 Camera::Up() const {
  auto view = Owner();
  Point3 a = view->ViewToWorld({0, 0, 0}), b = view->ViewToWorld({0, 1, 0});
  return {b.x - a.x, b.y - a.y, b.z - a.z};
}

// Builds a world-to-view matrix whose rows are the camera's axes, and stores the eye distance
// separately because the matrix puts the target, not the eye, at the origin. For eye (0, 0, 10),
// target (0, 0, 0) and up (0, 1, 0), back is (0, 0, 10), x becomes (1, 0, 0), y (0, 1, 0), and the
// distance is 10.
void Camera::Set(const Point3& eye, const Point3& target, const Point3& up) {
  auto view = Owner();
  auto sub = [](const Point3& a, const Point3& b) { return Point3{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto cross = [](const Point3& a, const Point3& b) {
    return Point3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  auto length = [](const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
  const Point3 back = sub(eye, target);  // the view's z points to the viewer
  const double distance = length(back);
  // up need not be perpendicular to the line of sight: only its part across that line matters
  // here, and the true y axis is made below from z and x.
  Point3 x = cross(up, back);
  const double xl = length(x);
  // xl equals distance times the length of up times the sine of the angle between them, so the
  // test is on the sine alone and does not depend on the drawing's scale. It also refuses a zero
  // up vector, and the negated comparisons refuse NaN. Nothing of the view has changed yet when
  // this throws.
  if (!(distance > 1e-12) || !(xl > 1e-12 * distance * length(up)) || !std::isfinite(xl))
    throw ComError(com::E_INVALIDARG, "the camera has no line of sight");
  const Point3 z{back.x / distance, back.y / distance, back.z / distance};
  x = {x.x / xl, x.y / xl, x.z / xl};
  const Point3 y = cross(z, x);
  Matrix4 m;
  const Point3 axes[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    m.At(r, 0) = axes[r].x;
    m.At(r, 1) = axes[r].y;
    m.At(r, 2) = axes[r].z;
    // Chosen so that the target maps to (0, 0, 0) after the rotation.
    m.At(r, 3) = -(axes[r].x * target.x + axes[r].y * target.y + axes[r].z * target.z);
  }
  view->SetViewMatrix(m);
  view->SetCameraDistance(distance);
}

// ---------------------------------------------------------------- ties

GraphicPtr TieSet::Subject() const { return drawing_ ? drawing_->GraphicByID(subject_) : nullptr; }
// Like Subject, null when the drawing is gone, whose destructor clears drawing_, or when no
// undeleted graphic has the ID.
GraphicPtr TieSet::Subordinate() const {
  return drawing_ ? drawing_->GraphicByID(subordinate_) : nullptr;
}

std::shared_ptr<Tie> TieSet::Item(int32_t index) const {
  if (index < 0 || index >= Count()) BadIndex("tie", index);
  return ties_[static_cast<size_t>(index)];
}

std::shared_ptr<Tie> TieSet::Add(std::string_view name, double type, const Variant& data) {
  // Made before anything is touched, so data that cannot be kept throws with neither the undo
  // record nor the set changed.
  Variant kept = KeptTieData(data);
  Changing();
  ties_.push_back(std::make_shared<Tie>(std::string(name), type, std::move(kept), this));
  return ties_.back();
}

void TieSet::Remove(int32_t index) {
  // Called for its range check; the result is not needed.
  Item(index);
  Changing();
  // A caller may still hold the tie. Without the back pointer its SetData no longer reaches a set
  // it has left.
  ties_[static_cast<size_t>(index)]->set_ = nullptr;
  ties_.erase(ties_.begin() + index);
}

// Must be called before the tie data changes, so that the open record takes both graphics in their
// former state. Outside a cascade it does nothing. FindGraphic is used rather than GraphicByID, so
// a registered graphic that is flagged deleted is found as well.
void TieSet::Changing() const {
  if (!drawing_ || drawing_->cascade_ == 0) return;
  for (int32_t id : {subject_, subordinate_})
    if (auto g = drawing_->FindGraphic(id)) drawing_->JoinOpenRecord(*g);
}

void Tie::SetData(const Variant& data) {
  Variant kept = KeptTieData(data);
  if (set_) set_->Changing();
  data_ = std::move(kept);
}

std::shared_ptr<TieSet> TieSets::Item(int32_t subjectId, int32_t subordinateId) const {
  auto it = sets_.find({subjectId, subordinateId});
  return it == sets_.end() ? nullptr : it->second;
}

// The pair is ordered: (1, 2) and (2, 1) are two sets. An existing set keeps the server it was
// made with, and only a new one enters bySubordinate_, so that index has one entry per set.
std::shared_ptr<TieSet> TieSets::Ensure(int32_t subjectId, int32_t subordinateId, std::string_view server) {
  auto& slot = sets_[{subjectId, subordinateId}];
  if (!slot) {
    slot = std::make_shared<TieSet>(drawing_, subjectId, subordinateId, std::string(server));
    slot->Changing();
    bySubordinate_.emplace(subordinateId, subjectId);
  }
  return slot;
}

// Makes the sets of both directions and leaves it to the server to fill them. The result is looked
// up again after the call, since the server may have changed the sets, and can be null.
std::shared_ptr<TieSet> TieSets::Add(std::string_view progId, const GraphicPtr& subject,
                                     const GraphicPtr& subordinate, int32_t type, int32_t) {
  if (!subject || !subordinate) throw ComError(com::E_POINTER, "a tie needs two graphics");
  for (const auto& g : {subject, subordinate})
    if (!g->InDrawing() || g->Drawing().get() != drawing_)
      throw ComError(com::E_INVALIDARG, "graphic " + std::to_string(g->ID()) + " is not in this drawing");
  if (subject == subordinate) throw ComError(com::E_INVALIDARG, "a graphic cannot be tied to itself");
  // Fetched before the sets are made, so that a program ID whose object lacks the interface throws
  // without leaving empty sets behind.
  IWrenfieldSmartTieServer* server = drawing_->TieServer(std::string(progId));
  Ensure(subject->ID(), subordinate->ID(), progId);
  Ensure(subordinate->ID(), subject->ID(), progId);
  server->AddTie(drawing_->Self(), subject->ID(), subordinate->ID(), type);
  return Item(subject->ID(), subordinate->ID());
}

std::vector<std::shared_ptr<TieSet>> TieSets::WithSubject(int32_t id) const {
  std::vector<std::shared_ptr<TieSet>> out;
  // Keys sort by subject and then subordinate, so a subject's sets lie side by side and the
  // smallest possible subordinate finds the first. With keys (3, 9), (5, 2), (5, 7) and (6, 1), ID
  // 5 gives the middle two.
  for (auto it = sets_.lower_bound({id, INT32_MIN}); it != sets_.end() && it->first.first == id; ++it)
    out.push_back(it->second);
  return out;
}

std::vector<std::shared_ptr<TieSet>> TieSets::WithSubordinate(int32_t id) const {
  std::vector<std::shared_ptr<TieSet>> out;
  auto range = bySubordinate_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    if (auto s = Item(it->second, id)) out.push_back(s);
  // Sorted so that the order follows the subject IDs and not the way the index happens to store
  // them.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a->SubjectID() < b->SubjectID(); });
  return out;
}

bool TieSets::Remove(int32_t subjectId, int32_t subordinateId) {
  auto found = sets_.find({subjectId, subordinateId});
  if (found == sets_.end()) return false;
  // Comes while the set is still in place, so that the undo record can take the state with its
  // ties.
  found->second->Changing();
  for (const auto& tie : found->second->ties_) tie->set_ = nullptr;
  sets_.erase(found);
  auto range = bySubordinate_.equal_range(subordinateId);
  // Other subjects share this subordinate, so only the entry of this pair goes; erasing by key
  // would drop theirs too.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == subjectId) {
      bySubordinate_.erase(it);
      break;
    }
  return true;
}

// Returns a list of its own, so a caller can remove sets while walking it.
std::vector<std::shared_ptr<TieSet>> TieSets::All() const {
  std::vector<std::shared_ptr<TieSet>> out;
  out.reserve(sets_.size());
  for (const auto& [key, s] : sets_) out.push_back(s);
  return out;
}

// ---------------------------------------------------------------- drawing

std::shared_ptr<Drawing> Drawing::Create(const std::shared_ptr<host::Application>& app) {
  auto d = std::make_shared<Drawing>(app);
  // Views need a shared pointer to the drawing, which does not exist until construction has
  // finished. A drawing made without Create has a first view with no owner.
  for (const auto& v : d->views_) v->SetOwnerDrawing(d);
  return d;
}

Drawing::Drawing(const std::shared_ptr<host::Application>& app)
    : application_(app),
      graphics_(std::make_shared<host::Graphics>(this, nullptr)),
      properties_(std::make_shared<host::Properties>(this)),
      layers_(std::make_shared<host::Layers>()),
      graphicSets_(std::make_shared<host::GraphicSets>()),
      tieSets_(std::make_shared<host::TieSets>(this)),
      constraints_(std::make_unique<host::Constraints>(this)),
      selection_(std::make_shared<GraphicSet>()) {
  layers_->Add("0");
  views_.push_back(std::make_shared<View>("View1"));
  selection_->SetChanged([this] {
    if (auto app = Application()) {
      auto self = Self();
      app->Events().Fire(EventSelectionChange,
                         [&](IApplicationEvents& s) { s.OnSelectionChange(self); });
    }
  });
}

PickIndex& Drawing::Picks() const {
  if (!pickIndex_) pickIndex_ = std::make_unique<PickIndex>(*this);
  return *pickIndex_;
}

// The pick index goes first, while the graphics it was built over are still attached. The members
// have not been destroyed yet, so the bare pointers in byId_ still hold; graphics, properties and
// tie sets kept by callers are cut loose from the drawing here and would otherwise point to freed
// memory.
Drawing::~Drawing() {
  pickIndex_.reset();
  GraphicSet::MemberLivenessChanged();
  for (auto& [id, g] : byId_) {
    g->attached_ = false;
    g->drawing_ = nullptr;
  }
  graphics_->drawing_ = nullptr;
  properties_->DetachOwner();
  for (auto& s : tieSets_->All()) s->drawing_ = nullptr;
}

std::string Drawing::Name() const {
  if (!path_.empty()) return path_.filename().string();
  return title_.empty() ? "Untitled" : title_;
}

std::shared_ptr<View> Drawing::AddView(std::string name) {
  views_.push_back(std::make_shared<View>(std::move(name)));
  views_.back()->SetOwnerDrawing(Self());
  return views_.back();
}

void Drawing::SetActiveLayer(std::string_view name) {
  // Returns the layer or makes it, and refuses an empty name before activeLayer_ changes, so the
  // active layer has an entry in the list.
  layers_->Add(name);
  activeLayer_ = std::string(name);
}

Graphic* Drawing::Lookup(int32_t id) const {
  // Within the dense range an empty slot is final and the map is not asked. Each registered ID
  // that fits the vector must therefore be in it, which is why Register refills the vector when it
  // grows.
  if (id >= 0 && static_cast<size_t>(id) < dense_.size()) return dense_[static_cast<size_t>(id)];
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Finds registered graphics even when they are flagged deleted; GraphicByID hides those.
GraphicPtr Drawing::FindGraphic(int32_t id) const {
  Graphic* g = Lookup(id);
  return g ? g->Self() : nullptr;
}

GraphicPtr Drawing::GraphicByID(int32_t id) const {
  Graphic* g = Lookup(id);
  return g && !g->deleted_ ? g->Self() : nullptr;
}

GraphicPtr Drawing::AddFreeGraphic(std::string_view kind, int32_t kindCode) {
  if (kind.empty()) throw ComError(com::E_INVALIDARG, "a graphic needs a kind");
  auto g = std::make_shared<Graphic>(this, TakeID(), std::string(kind), kindCode);
  g->layer_ = activeLayer_;
  free_.push_back(g);
  Register(g.get());
  // Comes after Register, so that the regeneration method and listeners can already find the
  // graphic by its ID.
  NewGraphic(g, false, nullptr);
  return g;
}

// Tries the IDs waiting for reuse, last one first, and then the counter, which is moved past
// ranges held by records that can be redone.
int32_t Drawing::TakeID() {
  // A derived graphic laid out again by undo or redo takes the ID it had, when no graphic
  // holds it now.
  while (!reusedIds_.empty()) {
    const int32_t id = reusedIds_.back();
    reusedIds_.pop_back();
    if (id <= 0 || Lookup(id)) continue;
    if (id >= nextId_) nextId_ = id + 1;  // never handed out again
    return id;
  }
  // IDs are never handed out twice, and a graphic's ID stays positive (files refuse any
  // other): once the largest is reached there is no room for another graphic.
  // IDs an undone record handed out stay its own while it can be redone.
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& r : redo_)
      if (nextId_ >= r->reservedFrom_ && nextId_ < r->endNextId_) {
        nextId_ = r->endNextId_;
        moved = true;
      }
  }
  // Stopping here keeps the increment below from overflowing, so the largest value itself is not
  // handed out by the counter.
  if (nextId_ == std::numeric_limits<int32_t>::max())
    throw ComError(com::E_OUTOFMEMORY, "the drawing has no graphic IDs left");
  return nextId_++;
}

int32_t Drawing::TakeVertexID() {
  if (nextVertexId_ == std::numeric_limits<int32_t>::max())
    throw ComError(com::E_OUTOFMEMORY, "the drawing has no vertex IDs left");
  return nextVertexId_++;
}

void Drawing::NoteVertexID(int32_t vertexId, int32_t graphicId, int32_t index) {
  vertexOwners_[vertexId] = {graphicId, index};
  vertexIdsHandedOut_ = true;
}

// A graphic joining the drawing: IDs it got outside any drawing give way to drawing IDs;
// IDs it brings (a file, an undo state) are never given again.
void Drawing::RegisterVertexIds(Graphic& g) {
  Vertices& v = *g.vertices_;
  if (v.localIds_) {
    v.ids_.clear();
    v.localIds_ = false;
    return;
  }
  for (size_t i = 0; i < v.ids_.size(); ++i) {
    // A stored ID can be negative. It still moves the counter, but only positive ones are noted: a
    // stored -7 with nextVertexId_ at 5 sets the counter to 8 and leaves no note.
    const int32_t stored = v.ids_[i], id = std::abs(stored);
    // At the largest value the counter stays there, which TakeVertexID then refuses, instead of
    // overflowing.
    if (id >= nextVertexId_) nextVertexId_ = id < std::numeric_limits<int32_t>::max() ? id + 1 : id;
    if (stored > 0) NoteVertexID(stored, g.id_, static_cast<int32_t>(i));
  }
}

// Every handed-out ID is noted where it was handed out, read or put back, so the note is
// checked rather than the drawing searched; a vertex that moved within its graphic (one
// before it removed) is looked for in that graphic.
GraphicPtr Drawing::VertexOwner(int32_t vertexId, int32_t* index) const {
  VertexPlace* place = vertexId > 0 ? vertexOwners_.Find(vertexId) : nullptr;
  if (!place) return nullptr;
  Graphic* g = Lookup(place->graphic);
  if (!g || g->deleted_) return nullptr;
  const Vertices& v = *g->vertices_;
  int32_t at = place->index;
  // The bound is tested first, so StoredID is not asked beyond the last vertex.
  if (at >= v.Count() || std::abs(v.StoredID(static_cast<size_t>(at))) != vertexId) at = v.IndexOfID(vertexId);
  if (at < 0) return nullptr;
  // Corrects the note in place, so the next query for this vertex needs no search.
  place->index = at;
  if (index) *index = at;
  return g->Self();
}

// Enters a graphic and its children in the ID indexes and attaches them. Registering the same
// graphic again does no harm, which ChangeGraphicID relies on for the children; another graphic
// under the same ID throws before this one is changed.
void Drawing::Register(Graphic* g) {
  auto [it, fresh] = byId_.emplace(g->id_, g);
  if (!fresh && it->second != g)
    throw ComError(com::E_UNEXPECTED, "graphic ID " + std::to_string(g->id_) + " is already in use");
  // IDs are handed out in order, so most fit the dense index; a stray large ID from a
  // file stays in the hash map only.
  size_t slot = static_cast<size_t>(g->id_);
  if (slot < dense_.size()) {
    dense_[slot] = g;
  } else if (slot < 2 * byId_.size() + 1024) {
    // The limit keeps the vector in proportion to the number of graphics: with 100 registered it
    // is 1224, so ID 1200 makes the vector grow while ID 5000 stays in the map. The refill also
    // brings in IDs that were left to the map earlier.
    dense_.resize(std::max(slot + 1, dense_.size() * 2), nullptr);
    for (auto& [id, p] : byId_)
      if (id >= 0 && static_cast<size_t>(id) < dense_.size()) dense_[static_cast<size_t>(id)] = p;
  }
  g->drawing_ = this;
  // Has to look at attached_ before it is set below; only a graphic that is newly attached and has
  // been in a set can change a live count.
  if (!g->attached_ && g->listed_) GraphicSet::MemberLivenessChanged();
  g->attached_ = true;
  if (g->children_) g->children_->drawing_ = this;
  RegisterVertexIds(*g);
  if (g->id_ >= nextId_) nextId_ = g->id_ < std::numeric_limits<int32_t>::max() ? g->id_ + 1 : g->id_;
  for (auto& c : g->ChildItems()) Register(c.get());
}

// Moves a graphic to an unused positive ID, or returns false and changes nothing. The graphic
// stays attached throughout, so no set has to recount.
bool Drawing::ChangeGraphicID(const GraphicPtr& g, int32_t id) {
  if (!g || !g->attached_ || g->drawing_ != this || id <= 0 || Lookup(id)) return false;
  // Ties name their graphics by ID: a tied graphic keeps its ID.
  if (!tieSets_->WithSubject(g->id_).empty() || !tieSets_->WithSubordinate(g->id_).empty())
    return false;
  byId_.erase(g->id_);
  if (g->id_ >= 0 && static_cast<size_t>(g->id_) < dense_.size()) dense_[static_cast<size_t>(g->id_)] = nullptr;
  g->id_ = id;
  Register(g.get());
  return true;
}

// Takes the graphic and its children out of the indexes but leaves the child lists whole, so
// DropConstraintsOf can still walk them. Vertex notes stay as well; VertexOwner checks them
// against the graphic it finds.
void Drawing::Unregister(Graphic* g) {
  byId_.erase(g->id_);
  if (g->id_ >= 0 && static_cast<size_t>(g->id_) < dense_.size()) dense_[static_cast<size_t>(g->id_)] = nullptr;
  if (g->attached_ && g->listed_) GraphicSet::MemberLivenessChanged();
  g->attached_ = false;
  for (auto& c : g->ChildItems()) Unregister(c.get());
}

void Drawing::RemoveFree(Graphic* g) {
  auto it = std::find_if(free_.begin(), free_.end(), [&](const GraphicPtr& p) { return p.get() == g; });
  if (it != free_.end()) free_.erase(it);
}

namespace {

// Marks a graphic's regeneration method as running for the life of the guard.
class BusyGuard {
 public:
  BusyGuard(std::set<int32_t>& busy, int32_t id) : busy_(busy), id_(id) { busy_.insert(id); }
  // Runs on an exception too; a mark left behind would silence the graphic's method from then on.
  ~BusyGuard() { busy_.erase(id_); }

 private:
  std::set<int32_t>& busy_;
  int32_t id_;
};

// Keeps one object per program ID, whatever its letter case, in the given cache. With mustExist
// false an unregistered name gives null, but an object of the wrong kind throws either way, and
// does so before it is cached.
template <class T>
T* Interface(std::map<std::string, std::shared_ptr<com::Object>>& cache, const std::string& progId,
             bool mustExist) {
  std::string key = LowerAscii(progId);
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto& factory = com::ObjectFactory::Instance();
    if (!mustExist && !factory.IsRegistered(progId)) return nullptr;
    auto obj = factory.Create(progId);
    if (!dynamic_cast<T*>(obj.get()))
      throw ComError(com::E_NOINTERFACE, "\"" + progId + "\" does not serve this interface", progId);
    it = cache.emplace(key, obj).first;
  }
  return dynamic_cast<T*>(it->second.get());
}

}  // namespace

IRegenMethod* Drawing::RegenMethodFor(const Graphic& g) {
  if (g.regenMethod_.empty()) return nullptr;
  // Most graphics name their own kind, which no regeneration method serves: every
  // property change asks, so the last name found missing is remembered.
  const uint64_t revision = com::ObjectFactory::Instance().Revision();
  // The remembered miss counts only for the same factory revision, so a name is looked up afresh
  // once the revision has moved.
  if (missingMethod_.revision == revision && missingMethod_.name == g.regenMethod_) return nullptr;
  IRegenMethod* m = Interface<IRegenMethod>(methods_, g.regenMethod_, false);
  if (!m) missingMethod_ = {g.regenMethod_, revision};
  return m;
}

IWrenfieldSmartTieServer* Drawing::TieServer(const std::string& progId) {
  std::string key = LowerAscii(progId);
  // Asked before Interface fills the cache, after which the key would be there each time.
  // Initialize thus runs once per server object.
  bool fresh = servers_.find(key) == servers_.end();
  auto* server = Interface<IWrenfieldSmartTieServer>(servers_, progId, true);
  if (fresh) server->Initialize(std::make_shared<TieMethod>(progId));
  return server;
}

void Drawing::NewGraphic(const GraphicPtr& g, bool copy, const GraphicPtr& source) {
  // Only a graphic that is not the child of another joins the record as added; a child is covered
  // by the state of its outermost graphic.
  if (!g->container_ || !g->container_->owner_) JoinAsAdded(*g);
  if (IRegenMethod* m = RegenMethodFor(*g)) {
    BusyGuard guard(regenBusy_, g->id_);
    m->OnNewGraphic(g, copy);
    if (copy) m->OnCopyGraphic(g, source);
  }
  modified_ = true;
  if (auto app = Application())
    app->Events().Fire(EventGraphicAdded, [&](IApplicationEvents& s) { s.OnGraphicAdded(g); });
}

void Drawing::Regen(const GraphicPtr& g) {
  // The busy test ends the recursion when a method changes its own graphic while it runs.
  if (!g || RegenBusy(g->id_)) return;
  if (IRegenMethod* m = RegenMethodFor(*g)) {
    BusyGuard guard(regenBusy_, g->id_);
    m->Regen(g);
  }
}

bool Drawing::WatchesProperties(const Graphic& g) {
  return !RegenBusy(g.id_) && RegenMethodFor(g) != nullptr;
}

// The method's answer decides whether the change may go on. With no method, or while the graphic's
// own method is running, it is allowed without asking.
bool Drawing::PropertyChanging(Graphic& g, std::string_view name, const Variant& oldValue,
                               const Variant& newValue) {
  if (RegenBusy(g.id_)) return true;
  IRegenMethod* m = RegenMethodFor(g);
  if (!m) return true;
  BusyGuard guard(regenBusy_, g.id_);
  return m->OnPropertyChanging(g.Self(), Variant(name), oldValue, newValue);
}

void Drawing::PropertyChanged(Graphic& g, std::string_view name, const Variant& oldValue,
                              const Variant& newValue) {
  if (!RegenBusy(g.id_))
    if (IRegenMethod* m = RegenMethodFor(g)) {
      BusyGuard guard(regenBusy_, g.id_);
      m->OnPropertyChanged(g.Self(), Variant(name), oldValue, newValue);
    }
  // Fired even when the graphic's method is busy, so listeners also hear of changes the method
  // makes itself.
  FireChanged(g);
}

bool Drawing::GeometryChanging(Graphic& g) {
  if (RegenBusy(g.id_)) return true;
  IRegenMethod* m = RegenMethodFor(g);
  if (!m) return true;
  BusyGuard guard(regenBusy_, g.id_);
  return m->OnGeometryChanging(g.Self(), 0, Variant(), Variant());
}

void Drawing::FireChanged(Graphic& g) {
  modified_ = true;
  if (auto app = Application()) {
    // The drawing is marked modified before this exit, so that does not depend on anyone
    // listening.
    if (app->Events().Count() == 0) return;
    auto self = g.Self();
    app->Events().Fire(EventGraphicChanged, [&](IApplicationEvents& s) { s.OnGraphicChanged(self); });
  }
}

// Marks the time a cascade runs (see JoinOpenRecord).
struct Drawing::Cascade {
  // A count rather than a flag, because cascades nest: a close action can change geometry, which
  // starts a tie run of its own.
  explicit Cascade(Drawing& d) : d_(d) { ++d_.cascade_; }
  ~Cascade() { --d_.cascade_; }
  Cascade(const Cascade&) = delete;
  Cascade& operator=(const Cascade&) = delete;
  Drawing& d_;
};

// Records the outermost graphic, whose state covers its children, and only the first time in a
// record, so the state from before the cascade is kept. It must be called before the change.
void Drawing::JoinOpenRecord(Graphic& g, bool deleting) {
  if (cascade_ == 0 || !openRecord_ || !g.attached_ || g.drawing_ != this) return;
  Graphic* top = &g;
  while (top->container_ && top->container_->owner_) top = top->container_->owner_;
  if (openRecord_->Holds(top->id_)) return;
  try {
    // Deleting a child is only a modification of the outermost graphic; Deleted is for the
    // outermost graphic itself.
    openRecord_->AddGraphic(top->Self(), deleting && top == &g ? UndoAction::Deleted : UndoAction::Modified);
  } catch (const std::exception& e) {
    // The change goes on; the record cannot hold this graphic's state.
    if (lastTieError_.empty()) lastTieError_ = e.what();
  }
}

void Drawing::JoinAsAdded(Graphic& g) {
  if (cascade_ == 0 || !openRecord_ || !g.attached_ || openRecord_->Holds(g.id_)) return;
  openRecord_->AddGraphic(g.Self(), UndoAction::Added);
}

// Puts work off until the open record closes, or does it at once when none is open. Of several
// actions with one key, the first is kept and later ones are dropped.
void Drawing::AtRecordClose(const std::string& key, std::function<void()> action) {
  if (!action) return;
  if (!openRecord_) {
    RunCloseAction(action);
    return;
  }
  auto& pending = openRecord_->closeActions_;
  for (const auto& [k, a] : pending)
    if (k == key) return;
  pending.emplace_back(key, std::move(action));
}

void Drawing::RunCloseAction(const std::function<void()>& action) {
  // Makes the graphics the action changes eligible for the open record; an error is noted in
  // lastTieError_ and not passed on.
  Cascade cascade(*this);
  try {
    action();
  } catch (const std::exception& e) {
    if (lastTieError_.empty()) lastTieError_ = e.what();
  }
}

void Drawing::QueueTies(int32_t id) {
  for (const auto& s : tieSets_->WithSubject(id)) {
    std::pair<int32_t, int32_t> key{s->SubjectID(), s->SubordinateID()};
    // A set already called in this run is not queued again, which ends loops. With sets (1, 2) and
    // (2, 1), a change of 1 calls the first, the server changes 2, that calls the second, and a
    // new change of 1 finds the first already done.
    if (tiesCalled_.count(key)) continue;
    // Each tie set joins the queue once; the set answers in log time where a search of
    // the queue made a change of a graphic that is subject to n tie sets cost n squared.
    if (!tiesQueued_.insert(key).second) continue;
    tieQueue_.push_back(key);
  }
}

// The method runs first, so that listeners and tie servers see the geometry it leaves.
void Drawing::GeometryChanged(Graphic& g) {
  if (!RegenBusy(g.id_))
    if (IRegenMethod* m = RegenMethodFor(g)) {
      BusyGuard guard(regenBusy_, g.id_);
      m->OnGeometryChanged(g.Self(), 0, Variant(), Variant());
    }
  Changed(g);
}

void Drawing::Changed(Graphic& g) {
  FireChanged(g);
  QueueTies(g.id_);
  RunTieQueue();
}

// Calls UpdateTie for queued tie sets until the queue is empty. A server that changes
// further graphics queues their tie sets; each tie set is called once per change.
void Drawing::RunTieQueue() {
  // A change made by a server arrives here again through Changed. It has queued its tie sets by
  // then, and the loop that is already running picks them up.
  if (propagating_) return;
  Cascade cascade(*this);
  propagating_ = true;
  lastTieError_.clear();
  auto self = Self();
  size_t head = 0;
  while (head < tieQueue_.size()) {
    // Copied and walked by index, since servers append to the queue during the call and can move
    // its storage.
    auto key = tieQueue_[head++];
    if (!tiesCalled_.insert(key).second) continue;
    // Looked up only now, because an earlier server in this run may have removed the set.
    auto set = tieSets_->Item(key.first, key.second);
    if (!set) continue;
    try {
      TieServer(set->Server())->UpdateTie(self, key.first, key.second);
    } catch (const std::exception& e) {
      // Keeps the first message only, and the remaining tie sets are still called.
      if (lastTieError_.empty()) lastTieError_ = e.what();
    }
  }
  tieQueue_.clear();
  tiesQueued_.clear();
  tiesCalled_.clear();
  propagating_ = false;
}

// Asks the tie servers what deleting these graphics would do to those that stay, and collects
// their texts. It deletes nothing itself, and a server that fails yields a text in place of an
// error.
std::vector<std::string> Drawing::DeleteEffects(const std::vector<GraphicPtr>& graphics) {
  std::vector<int32_t> going;
  std::function<void(const Graphic&)> collect = [&](const Graphic& x) {
    going.push_back(x.id_);
    for (const auto& c : x.ChildItems()) collect(*c);
  };
  for (const auto& g : graphics)
    if (g) collect(*g);
  const auto isGoing = [&](int32_t id) {
    return std::find(going.begin(), going.end(), id) != going.end();
  };
  std::vector<std::shared_ptr<TieSet>> sets;
  for (int32_t id : going) {
    for (auto& s : tieSets_->WithSubject(id)) sets.push_back(s);
    for (auto& s : tieSets_->WithSubordinate(id)) sets.push_back(s);
  }
  // One question per tie server and graphic that stays.
  std::set<std::pair<std::string, int32_t>> asked;
  std::vector<std::string> effects;
  auto self = Self();
  for (const auto& s : sets) {
    // The end of the tie that is not being deleted; if both are going, the next line skips the
    // set. Deleting graphic 5 with sets (5, 8) and (8, 5) of one server gives 8 both times, so the
    // server is asked once.
    const int32_t staying = isGoing(s->SubjectID()) ? s->SubordinateID() : s->SubjectID();
    if (isGoing(staying) || !asked.insert({s->Server(), staying}).second) continue;
    try {
      std::string effect =
          TieServer(s->Server())->DeleteEffect(self, s->SubjectID(), s->SubordinateID(), going);
      if (!effect.empty()) effects.push_back(std::move(effect));
    } catch (const std::exception& e) {
      effects.push_back("What the delete changes in graphic " + std::to_string(staying) +
                        " could not be found: " + e.what());
    }
  }
  return effects;
}

void Drawing::DeleteGraphic(Graphic& g) {
  // The container may hold the last reference, and the graphic is still needed for the servers and
  // the event after its removal.
  auto keep = g.Self();
  // Comes before the graphic leaves its container, since the search for the outermost graphic
  // climbs through it and the record must take the state with the graphic in it.
  JoinOpenRecord(g, true);
  // The ties of the graphic and of its children, subject pairs first.
  std::vector<std::shared_ptr<TieSet>> sets;
  std::function<void(Graphic&)> collect = [&](Graphic& x) {
    for (auto& s : tieSets_->WithSubject(x.id_)) sets.push_back(s);
    for (auto& s : tieSets_->WithSubordinate(x.id_))
      if (std::find(sets.begin(), sets.end(), s) == sets.end()) sets.push_back(s);
    for (auto& c : x.ChildItems()) collect(*c);
  };
  collect(g);
  if (g.container_)
    g.container_->Erase(&g);
  else
    RemoveFree(&g);
  // From here the servers can no longer find the graphic by its ID, so DeleteTie is handed the
  // graphic itself.
  Unregister(&g);
  auto self = Self();
  for (const auto& s : sets) {
    // A server may have deleted graphics of its own, and their ties with them.
    if (tieSets_->Item(s->SubjectID(), s->SubordinateID()) != s) continue;
    Cascade cascade(*this);
    try {
      TieServer(s->Server())->DeleteTie(self, s->SubjectID(), s->SubordinateID(), keep);
    } catch (const std::exception& e) {
      if (lastTieError_.empty()) lastTieError_ = e.what();
    }
  }
  // Removed only after all servers were called, so each could still read the ties. A set that is
  // already gone is passed over by Remove.
  for (const auto& s : sets) tieSets_->Remove(s->SubjectID(), s->SubordinateID());
  DropConstraintsOf(g);
  if (highlight_.lock() == keep) highlight_.reset();
  modified_ = true;
  if (auto app = Application())
    app->Events().Fire(EventGraphicDeleted, [&](IApplicationEvents& s) { s.OnGraphicDeleted(keep); });
}

// Gathers the IDs of the graphic and its descendants first, so that constraints naming any of them
// are dropped in one call.
void Drawing::DropConstraintsOf(Graphic& g) {
  std::vector<int32_t> ids;
  std::function<void(const Graphic&)> collect = [&](const Graphic& x) {
    ids.push_back(x.id_);
    for (const auto& c : x.ChildItems()) collect(*c);
  };
  collect(g);
  constraints_->DropNaming(ids);
}

}  // namespace host
