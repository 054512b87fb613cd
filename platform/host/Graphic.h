#pragma once
// Graphics of a drawing: kind, ID, name, layer, ordered named properties, vertices with
// flags, child graphics, matrix, pen, visibility, closed flag, regeneration method,
// reference vertex and deleted mark.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AsciiText.h"
#include "HostGeometry.h"
#include "Object.h"
#include "Variant.h"

namespace host {

class Application;
class Drawing;
class Graphic;
class GraphicExtra;
class GraphicSet;
struct UndoStates;
using GraphicPtr = std::shared_ptr<Graphic>;

// ---------------------------------------------------------------- properties

// What a property collection asks of its owner: the host's own attributes that are
// reachable as properties, and the change notifications.
// The standard text property every graphic has.
inline constexpr std::string_view kInfoProperty = "Info";

class PropertyOwner {
 public:
  virtual ~PropertyOwner() = default;
  virtual std::optional<com::Variant> GetAttribute(std::string_view name) const {
    return std::nullopt;
  }
  // True when `name` is an attribute (then it has been written).
  virtual bool SetAttribute(std::string_view name, const com::Variant& value) { return false; }
  virtual bool PropertyChanging(std::string_view name, const com::Variant& oldValue,
                                const com::Variant& newValue) {
    return true;
  }
  virtual void PropertyChanged(std::string_view name, const com::Variant& oldValue,
                               const com::Variant& newValue) {}
  // False when no one is told the old and new values of a change (nothing can then run
  // between reading the old value and writing the new one).
  virtual bool WatchesProperties() const { return true; }
  // A property changed that no one watches (see WatchesProperties): what is still told.
  virtual void UnwatchedPropertyChanged() {}
  virtual bool IsAttribute(std::string_view name) const { return GetAttribute(name).has_value(); }
  // Called before the entry `name` is written or removed; with no name, before every entry
  // goes.
  virtual void PropertiesChanging(std::string_view name) {}
};

class Properties;

// One named property; a handle that reads and writes through its collection.
class Property : public com::Object {
 public:
  Property(std::shared_ptr<Properties> owner, std::string name);
  const std::string& Name() const { return name_; }
  com::Variant Value() const;
  void SetValue(const com::Variant& v);

 private:
  std::shared_ptr<Properties> owner_;
  std::string name_;
};

// Ordered named properties of any variant type. Names compare without regard to ASCII
// case. The owner's attributes ("Layer", "PenColor" ...) answer by name as well but are
// not counted or listed.
class Properties : public com::Object {
 public:
  using Entry = std::pair<std::string, com::Variant>;
  explicit Properties(PropertyOwner* owner = nullptr) : owner_(owner) {}

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // By index from 0 (DISP_E_BADINDEX when out of range) or by name; a missing name
  // raises DISP_E_BADINDEX naming it and creates nothing.
  std::shared_ptr<Property> Item(int32_t index);
  std::shared_ptr<Property> Item(std::string_view name);
  bool Has(std::string_view name) const;
  // The value; a missing property raises DISP_E_BADINDEX.
  com::Variant Value(std::string_view name) const;
  // The value, or empty when missing.
  com::Variant Get(std::string_view name) const;
  // Writes an existing property (DISP_E_BADINDEX when missing). False when the owner's
  // regeneration method refused the change.
  bool SetValue(std::string_view name, const com::Variant& value);
  // Writes the property, adding it at the end when missing.
  bool Set(std::string_view name, const com::Variant& value);
  // As Set, taking the new value over and handing back the value it replaced (empty for
  // a property that was missing). On refusal nothing changes and `old` is left alone.
  bool Replace(std::string_view name, com::Variant&& value, com::Variant& old);
  std::shared_ptr<Property> Add(std::string_view name, const com::Variant& value);
  bool Remove(std::string_view name);
  void Clear() {
    if (owner_) owner_->PropertiesChanging({});
    entries_.clear();
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  // Replaces the whole list without notifications (file reading, undo).
  void Assign(std::vector<Entry> entries) { entries_ = std::move(entries); }
  void DetachOwner() { owner_ = nullptr; }

 private:
  const Entry* Find(std::string_view name) const;
  Entry* Find(std::string_view name);
  bool Write(Entry* e, std::string_view name, const com::Variant& value);
  // Write for a value that can be moved in; `replaced` receives the value before.
  bool Write(Entry* e, std::string_view name, com::Variant&& value, com::Variant* replaced);

  PropertyOwner* owner_;
  std::vector<Entry> entries_;
};

// ---------------------------------------------------------------- vertices

// Flags of a vertex. The add operation takes them in this order after x, y and z.
enum VertexFlags : uint32_t {
  VertexPenDown = 1u << 0,     // the pen draws from the previous vertex to this one
  VertexSelectable = 1u << 1,  // the vertex can be picked
  VertexArcControl = 1u << 2,  // centre or direction vertex of an arc group
  VertexFlag3 = 1u << 3,
  VertexFlag4 = 1u << 4,
  VertexFlag5 = 1u << 5,
  VertexAllFlags = 0x3Fu,
};

struct VertexData {
  double x = 0, y = 0, z = 0;
  uint32_t flags = VertexPenDown | VertexSelectable;
  friend bool operator==(const VertexData&, const VertexData&) = default;
};

class Vertices;
class PickIndex;

// A handle on one vertex by index.
class Vertex : public com::Object {
 public:
  Vertex(std::shared_ptr<Vertices> owner, int32_t index) : owner_(std::move(owner)), index_(index) {}
  int32_t Index() const { return index_; }
  double X() const;
  double Y() const;
  double Z() const;
  void SetX(double v);
  void SetY(double v);
  void SetZ(double v);
  bool PenDown() const;
  void SetPenDown(bool on);
  bool ArcControl() const;
  void SetArcControl(bool on);
  uint32_t Flags() const;
  void SetFlags(uint32_t flags);
  // The vertex's drawing-unique ID (Vertices::ID).
  int32_t ID() const;
  // By name: "ID" (read).
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  std::shared_ptr<Vertices> owner_;
  int32_t index_;
};

// The vertices of a graphic, stored in the graphic's own coordinates. With
// WorldCoordinates on, points are read and written in drawing coordinates through the
// graphic's matrix.
class Vertices : public com::Object {
 public:
  explicit Vertices(Graphic* owner) : owner_(owner) {}
  int32_t Count() const { return static_cast<int32_t>(data_.size()); }
  std::shared_ptr<Vertex> Item(int32_t index);
  std::shared_ptr<Vertex> Add(double x, double y, double z, bool penDown = true,
                              bool selectable = true, bool arcControl = false, bool flag3 = false,
                              bool flag4 = false, bool flag5 = false);
  // Appends the rows after the last vertex as one change: the vertices that one Add each
  // would give (read in drawing coordinates with WorldCoordinates on; flags beyond
  // VertexAllFlags dropped), with the undo record and the pick index told once. A matrix
  // without an inverse refuses them all.
  void Append(std::span<const VertexData> rows);
  void Remove(int32_t index);
  void Clear() {
    Changing();
    data_.clear();
    ids_.clear();
    Touched();
  }
  // The ID of a vertex, given on first request: unique within the drawing and never given
  // to another vertex of it; the vertex keeps it while it lives, through save and open
  // and through undo and redo. A graphic outside any drawing answers IDs of its own,
  // which give way to drawing IDs when it joins one.
  int32_t ID(int32_t index) const;
  // Gives the vertex back an ID that a vertex of this graphic held when the drawing's
  // open undo record began (a list rebuilt keeps its rows' IDs; the graphic must be in
  // that record). No open record, an ID the graphic did not hold then, or one that
  // another of its vertices holds now: ComError (E_INVALIDARG), nothing changed.
  void SetID(int32_t index, int32_t id);
  // The index of the vertex that holds the ID, or -1.
  int32_t IndexOfID(int32_t id) const;
  // Closes the outline after its last vertex: the graphic's closed flag.
  void Close();

  bool WorldCoordinates() const { return world_; }
  void SetWorldCoordinates(bool on) { world_ = on; }

  Point3 Point(int32_t index) const;
  void SetPoint(int32_t index, const Point3& p);
  uint32_t Flags(int32_t index) const;
  void SetFlags(int32_t index, uint32_t flags);

  const std::vector<VertexData>& Data() const { return data_; }
  // Writes through the reference count as a change of the graphic's geometry made now.
  std::vector<VertexData>& MutableData() {
    Changing();
    Touched();
    return data_;
  }
  void DetachOwner() { owner_ = nullptr; }

 private:
  const VertexData& At(int32_t index) const;
  VertexData& At(int32_t index);

  friend class Drawing;
  friend class DrawingReader;
  friend class DrawingWriter;
  friend struct UndoStates;
  void SyncIds() const;
  void Touched() const;
  void Changing() const;
  int32_t FreshID() const;
  // Gives every vertex without an ID one, kept back from files until it is handed out
  // (undo states hold it, so that a vertex is the same one after undo and redo).
  void ReserveIds() const;
  // The stored ID of vertex i: 0 none, > 0 handed out (saved), < 0 reserved (its negative).
  int32_t StoredID(size_t i) const { return i < ids_.size() ? ids_[i] : 0; }

  Graphic* owner_;
  std::vector<VertexData> data_;
  bool world_ = false;
  // IDs of the vertices by index (see StoredID); shorter than the list when the last
  // vertices have none yet.
  mutable std::vector<int32_t> ids_;
  // IDs of a graphic outside any drawing come from here and are marked as its own.
  mutable bool localIds_ = false;
  mutable int32_t nextLocalId_ = 1;
};

// ---------------------------------------------------------------- graphics collection

// An ordered collection of graphics: the drawing's Graphics or a graphic's children.
// Graphics with the deleted mark stay in the collection but every count, index and
// look-up passes over them.
class Graphics : public com::Object {
 public:
  Graphics(Drawing* drawing, Graphic* ownerGraphic) : drawing_(drawing), owner_(ownerGraphic) {}

  int32_t Count() const;
  GraphicPtr Item(int32_t index) const;  // DISP_E_BADINDEX when out of range
  // The first graphic with that name, or null.
  GraphicPtr Find(std::string_view name) const;
  // The first graphic with that name; DISP_E_BADINDEX when there is none.
  GraphicPtr Item(std::string_view name) const;
  // A graphic of the drawing by ID (any collection of it, children included); null
  // when no live graphic has that ID.
  GraphicPtr GraphicByID(int32_t id) const;

  // A new graphic of a kind ("WFW50Polyline", "CIRCLE", "CAM.Operation" ...) at the end.
  // The kind is also its regeneration method.
  GraphicPtr Add(std::string_view kind);
  // By kind code: 7 (a container whose children are a work collection) and 11 (an
  // outline) give a "GRAPHIC" unless a kind name is given.
  GraphicPtr Add(int32_t kindCode, std::string_view kind = {});
  // A circle by centre and a point on it; a point graphic.
  GraphicPtr AddCircle(double cx, double cy, double cz, double px, double py, double pz);
  GraphicPtr AddPoint(double x, double y, double z);
  // Moves an existing graphic of the same drawing (free, or in another collection) to
  // this collection, at `index` (end when negative).
  void AddGraphic(const GraphicPtr& g, int32_t index = -1);
  // Takes the graphic at `index` out of the collection; it lives on as a free graphic.
  GraphicPtr Remove(int32_t index);
  // The live graphics whose condition holds ("RegenMethod=CAM.Operation",
  // "ToolNumber = 3"), in collection order, as a temporary graphic set.
  std::shared_ptr<GraphicSet> Query(std::string_view condition) const;
  // Empties the drawing's selection (the parameterless deselect of the commands).
  void UnselectAll();

  // All graphics in order, deleted ones included.
  const std::vector<GraphicPtr>& All() const { return items_; }
  // Live graphics in order.
  std::vector<GraphicPtr> Live() const;
  Graphic* Owner() const { return owner_; }
  Drawing* DrawingPtr() const { return drawing_; }
  // Changes whenever a graphic joins or leaves the collection, is deleted or undeleted, or
  // changes its regeneration method (undo and redo included). No two collections ever
  // show the same value, so an index built over one collection can tell that it is still
  // right from this alone.
  uint64_t Revision() const { return revision_; }
  // Changes whenever a graphic of that regeneration method joins or leaves the collection,
  // is deleted or undeleted, takes or gives up the method, and whenever the collection is
  // refilled as a whole. An index of one method's graphics stays right while this holds
  // still, whatever happens to the others. Like Revision, no two collections ever show the
  // same value.
  uint64_t MethodRevision(std::string_view method) const;
  // The drawing's top-level collection only: changes whenever a property of that name (in
  // any case) is written on or removed from one of its graphics. Graphics joining or
  // leaving bring their properties without changing it: MethodRevision tells of those.
  uint64_t PropertyRevision(std::string_view name) const;

 private:
  friend class Graphic;
  friend class Drawing;
  friend class DrawingReader;
  friend struct UndoStates;
  void Insert(const GraphicPtr& g, int32_t rawIndex);  // rawIndex -1: end
  void Erase(Graphic* g);
  void Renumber() const;
  // Whether `g`'s index and place are right as they stand.
  bool Numbered(const Graphic& g) const;
  // The drawing, while the collection (and the graphic owning it) is in one.
  Drawing* LiveDrawing() const;
  int32_t RawIndexOfLive(int32_t index) const;
  GraphicPtr Create(std::string kind, int32_t kindCode);
  // A change of the collection; `method` and `other` name the regeneration methods whose
  // graphics it concerns, none for a change that may concern any.
  void Touch(const std::string* method = nullptr, const std::string* other = nullptr);
  static uint64_t NextRevision();
  // The drawing's pick index when this is its top-level collection and one is built.
  PickIndex* TopLevelPickIndex() const;

  Drawing* drawing_;
  Graphic* owner_;
  std::vector<GraphicPtr> items_;
  int32_t deleted_ = 0;
  // The graphics at raw places below this carry their right live index and raw place: a
  // change at one place leaves those before it numbered.
  mutable size_t numbered_ = 0;
  void Unnumber(size_t from) const { numbered_ = std::min(numbered_, from); }
  uint64_t revision_ = NextRevision();
  // With deleted graphics among the live ones: the raw place of each live index, as of the
  // revision it was made at, so that going over the live graphics by index is not a walk of
  // the list for each.
  mutable std::vector<int32_t> liveRaw_;
  mutable uint64_t liveRawRevision_ = 0;
  // The drawing's top-level collection only: the revision of each method's last change,
  // and that of the last change that may concern every method.
  std::map<std::string, uint64_t, std::less<>> methodRevisions_;
  uint64_t wholeRevision_ = revision_;
  // The revision of each property name's last write (see PropertyRevision).
  std::map<std::string, uint64_t, com::LessNoCase> propertyRevisions_;
  uint64_t propertiesClearedRevision_ = 0;  // the last time a graphic's properties all went
};

// ---------------------------------------------------------------- graphic

// What a view keeps of how a graphic looks between paints (Graphic::KeptByView).
class ViewKept {
 public:
  virtual ~ViewKept() = default;
};

class Graphic : public com::Object, public PropertyOwner {
 public:
  // Graphics are made by a drawing (Graphics::Add, Drawing::AddFreeGraphic).
  Graphic(host::Drawing* drawing, int32_t id, std::string kind, int32_t kindCode);
  ~Graphic() override;
  std::string ClassName() const override { return kind_; }

  int32_t ID() const { return id_; }
  const std::string& TypeName() const { return kind_; }
  int32_t KindCode() const { return kindCode_; }
  void SetKindCode(int32_t code) {
    BeforeChange();
    kindCode_ = code;
  }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) {
    BeforeChange();
    name_ = std::move(name);
  }
  const std::string& Layer() const { return layer_; }
  // Moves the graphic to the named layer; the drawing adds a missing layer.
  void SetLayer(std::string_view layer);
  const std::string& RegenMethod() const { return regenMethod_; }
  void SetRegenMethod(std::string progId);
  int32_t PenColor() const { return penColor_; }
  void SetPenColor(int32_t rgb) {
    BeforeChange();
    penColor_ = rgb;
  }
  double PenWidth() const { return penWidth_; }
  void SetPenWidth(double w) {
    BeforeChange();
    penWidth_ = w;
  }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) {
    BeforeChange();
    visible_ = on;
  }
  bool Closed() const { return closed_; }
  void SetClosed(bool on) {
    BeforeChange();
    closed_ = on;
  }
  // The exclusion flag: set on temporary or construction graphics that contour and
  // machining code passes over.
  bool Excluded() const { return excluded_; }
  void SetExcluded(bool on) {
    BeforeChange();
    excluded_ = on;
  }
  bool Deleted() const { return deleted_; }
  void SetDeleted(bool on);
  const Matrix4& Matrix() const { return matrix_ ? *matrix_ : kIdentityMatrix; }
  void SetMatrix(const Matrix4& m) {
    BeforeChange();
    StoreMatrix(m);
    GeometryTouched();
  }
  // Whether the matrix is the identity (kept: every vertex read asks).
  bool HasIdentityMatrix() const { return identity_; }
  // The reference vertex (base point), when the graphic has one.
  const std::optional<Point3>& ReferenceVertex() const { return reference_; }
  void SetReferenceVertex(std::optional<Point3> p) {
    BeforeChange();
    reference_ = p;
  }

  host::Properties& Properties() { return *properties_; }
  const host::Properties& Properties() const { return *properties_; }
  host::Vertices& Vertices() { return *vertices_; }
  const host::Vertices& Vertices() const { return *vertices_; }
  // The children. The collection is made on first use: a graphic that never had one
  // answers an empty collection of no drawing through a const graphic.
  host::Graphics& Graphics();
  const host::Graphics& Graphics() const;
  // Shortcuts: the value or empty; write, adding when missing.
  com::Variant GetProperty(std::string_view name) const { return properties_->Get(name); }
  bool SetProperty(std::string_view name, const com::Variant& v) { return properties_->Set(name, v); }
  // Writes a property and hands back its value before (see Properties::Replace).
  bool ReplaceProperty(std::string_view name, com::Variant&& v, com::Variant& old) {
    return properties_->Replace(name, std::move(v), old);
  }

  // The drawing, null once the graphic has left it (Delete) or when it never had one.
  std::shared_ptr<host::Drawing> Drawing() const;
  std::shared_ptr<host::Application> Application() const;
  // The graphic whose child this is, or null.
  GraphicPtr Parent() const;
  bool IsFree() const { return attached_ && container_ == nullptr; }
  bool InDrawing() const { return attached_; }
  // Position among the live graphics of its collection, from 0; -1 for a free graphic.
  int32_t Index() const;
  // Moves the graphic to that position of its collection, the others shifting.
  void SetIndex(int32_t index);

  // A copy with its children and new IDs, added after the last graphic of the same
  // collection (a free graphic's copy is free). Ties are not copied.
  GraphicPtr Duplicate();
  // Takes the graphic and its children out of the drawing; the ties of each are told
  // (DeleteTie) and then removed.
  void Delete();
  void Move(double dx, double dy, double dz);
  // Rotation by `angle` radians about the axis (ax, ay, az) through (cx, cy, cz).
  void Rotate(double angle, double ax, double ay, double az, double cx = 0, double cy = 0,
              double cz = 0);
  // By name: "Rotate" (angle, axis x, y, z, optional point x, y, z) and "Move" (dx, dy, dz),
  // each number any numeric variant; a value that is no number raises ComError and
  // leaves the graphic as it was.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
  // Applies a transform to the graphic and its children: vertices (and reference vertex)
  // when the graphic's matrix is the identity, else the matrix.
  void Transform(const Matrix4& t);
  // World bounding box of the graphic and its children (true extents of arcs and circles).
  Box3 BoundingBox() const;
  // For "CIRCLE" and "ARC": 0, 1 centre; 3, 4 end of the first axis; 6 axis ratio (1
  // for a circle or circular arc); 7, 8 start and end parameter in radians, the curve
  // running counter-clockwise from the one to the other; 9 is 1 for a full curve; 2 and 5
  // the z of the centre and the axis end; 10 is 0. Others: E_FAIL. See Curves.h.
  std::array<double, 11> ArcParameters() const;
  // After vertices or children changed: the regeneration method's Regen, then the
  // smart ties of the graphic.
  void Update();
  // Display requests: the views showing the drawing are painted again (IHostUi).
  void Draw();
  void Redraw() { Draw(); }
  // Update bracket: Begin answers the count of brackets already open.
  int32_t BeginUpdate() { return updateDepth_++; }
  void EndUpdate() {
    if (updateDepth_ > 0) --updateDepth_;
  }

  // PropertyOwner: "Layer", "PenColor", "PenWidth", "Visible", "Name", "RegenMethod",
  // "TypeName" and "ID" answer as properties too.
  std::optional<com::Variant> GetAttribute(std::string_view name) const override;
  bool SetAttribute(std::string_view name, const com::Variant& value) override;
  bool PropertyChanging(std::string_view name, const com::Variant& oldValue,
                        const com::Variant& newValue) override;
  void PropertyChanged(std::string_view name, const com::Variant& oldValue,
                       const com::Variant& newValue) override;
  bool WatchesProperties() const override;
  void UnwatchedPropertyChanged() override;
  void PropertiesChanging(std::string_view name) override;
  // The graphic is about to change (its fields, properties, vertices, children or ties):
  // during a cascade its top-level graphic joins the drawing's open undo record.
  void BeforeChange();
  bool IsAttribute(std::string_view name) const override;

  GraphicPtr Self() { return std::static_pointer_cast<Graphic>(shared_from_this()); }

  // Data another component keeps on the graphic (GraphicExtra.h), or null. It is a cache
  // of its owner, so it can be replaced through a const graphic too.
  const std::shared_ptr<const GraphicExtra>& Extra() const { return extra_; }
  void SetExtra(std::shared_ptr<const GraphicExtra> extra) const {
    extra_ = std::move(extra);
    GeometryTouched();
  }
  // Something the graphic draws may have changed (its vertices, matrix, children or
  // extra): the drawing's pick index measures its top-level graphic again.
  void GeometryTouched() const;
  // Changes whenever GeometryTouched is called on the graphic or on a descendant of it
  // (pens, visibility and layers aside). No two graphics ever show the same value, so a
  // cache of where a graphic's children lie can tell that it is still right from this alone.
  uint64_t DrawnRevision() const { return drawnRevision_; }
  // Changes whenever anything about the graphic or a descendant of it may have changed:
  // its fields, pens, properties, vertices, matrix, children or extra. No two graphics ever
  // show the same value, so what a view keeps of how a graphic looks holds while this stays.
  uint64_t ChangeCount() const { return changeCount_; }
  // What a view keeps of how the graphic looks: the view's cache, which goes with the
  // graphic and is never saved, copied or put back by undo. The view keeps it under its
  // own lock and tells from ChangeCount whether it still holds.
  ViewKept* KeptByView() const { return viewKept_.get(); }
  void KeepForView(std::unique_ptr<ViewKept> kept) const { viewKept_ = std::move(kept); }

 private:
  friend class Graphics;
  friend class Drawing;
  friend class DrawingReader;
  friend class UndoRecord;
  friend class GraphicSet;
  friend struct UndoStates;
  friend class PickIndex;
  friend class Vertices;
  void TransformOwn(const Matrix4& t);
  // Most graphics keep the identity and no room for a matrix (every imported line is one).
  static const Matrix4 kIdentityMatrix;
  void StoreMatrix(const Matrix4& m);
  // The children in order, deleted ones included; none while no collection was made.
  const std::vector<GraphicPtr>& ChildItems() const;

  host::Drawing* drawing_;
  int32_t id_;
  std::string kind_;
  int32_t kindCode_;
  std::string name_;
  std::string layer_;
  std::string regenMethod_;
  int32_t penColor_ = 0;
  double penWidth_ = 0;
  bool visible_ = true;
  bool closed_ = false;
  bool excluded_ = false;
  bool deleted_ = false;
  bool attached_ = false;           // registered in the drawing's look-up
  mutable bool pickStale_ = false;  // marked for the pick index (top-level graphics)
  mutable uint64_t drawnRevision_ = 0;   // see DrawnRevision
  mutable uint64_t changeCount_ = 0;     // see ChangeCount
  mutable std::unique_ptr<ViewKept> viewKept_;  // see KeptByView
  host::Graphics* container_ = nullptr;  // null: free
  mutable int32_t index_ = -1;      // live index, valid while the container is numbered
  mutable int32_t raw_ = -1;        // place in the container's list, likewise
  bool listed_ = false;             // in a graphic set once: its liveness changes tell the sets
  int32_t updateDepth_ = 0;
  std::unique_ptr<Matrix4> matrix_;  // null: Matrix4{} exactly
  bool identity_ = true;
  std::optional<Point3> reference_;
  std::shared_ptr<host::Properties> properties_;
  std::shared_ptr<host::Vertices> vertices_;
  std::shared_ptr<host::Graphics> children_;  // null until first asked for
  mutable std::shared_ptr<const GraphicExtra> extra_;
};

}  // namespace host
