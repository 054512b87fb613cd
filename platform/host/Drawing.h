#pragma once
// A drawing: graphics, free graphics, layers, named and temporary graphic sets, views,
// selection, drawing properties, smart ties, undo records and a transient highlight.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Constraints.h"
#include "Graphic.h"
#include "HostInterfaces.h"
#include "IdMap.h"
#include "TieRecord.h"

namespace host {

class UndoRecord;
class PickResult;

// ---------------------------------------------------------------- graphic sets

// An ordered list of graphics of one drawing. Graphics that left the drawing or carry the
// deleted mark stay listed but are passed over by Count and Item.
class GraphicSet : public com::Object {
 public:
  explicit GraphicSet(std::string name = {}) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  int32_t Count() const;
  GraphicPtr Item(int32_t index) const;  // DISP_E_BADINDEX when out of range
  void AddGraphic(const GraphicPtr& g);
  // Removes the live graphic at that index from the set (the graphic stays).
  void Remove(int32_t index);
  // Empties the set; its graphics stay in the drawing.
  void Clear();
  std::vector<GraphicPtr> Live() const;
  const std::vector<GraphicPtr>& All() const { return items_; }
  // Whether the set lists `g`, live or not; a graphic no set ever took is answered at once.
  bool Holds(const Graphic& g) const;
  void SetChanged(std::function<void()> f) { changed_ = std::move(f); }
  // A graphic some set holds left or rejoined its drawing, or took or gave up the deleted
  // mark: every set counts its live graphics again when next asked.
  static void MemberLivenessChanged();

 private:
  void Changed() {
    if (changed_) changed_();
  }
  std::string name_;
  std::vector<GraphicPtr> items_;
  std::function<void()> changed_;
  // The live graphics counted while the members' liveness stood at `counted_` (0: never),
  // so that a count asked after every addition is no walk of the set.
  mutable int32_t live_ = 0;
  mutable uint64_t counted_ = 0;
};

// The drawing's named graphic sets; they are saved with the drawing.
class GraphicSets : public com::Object {
 public:
  int32_t Count() const { return static_cast<int32_t>(sets_.size()); }
  std::shared_ptr<GraphicSet> Item(int32_t index) const;
  // The set of that name (exact), or null.
  std::shared_ptr<GraphicSet> Item(std::string_view name) const;
  // Creates the set, or answers the existing one of that name. The creation value is
  // kept for callers that pass one; it does not change the set.
  std::shared_ptr<GraphicSet> Add(std::string_view name, const com::Variant& creationValue = {});
  bool Remove(std::string_view name);
  // Always a new set, named or unnamed, even when a set of that name exists already.
  std::shared_ptr<GraphicSet> AddNew(std::string_view name = {});
  // Removes exactly that set (several sets may share its name); false when not held.
  bool RemoveSet(const std::shared_ptr<GraphicSet>& set);
  const std::vector<std::shared_ptr<GraphicSet>>& All() const { return sets_; }

 private:
  friend class UndoRecord;
  std::vector<std::shared_ptr<GraphicSet>> sets_;
};

// ---------------------------------------------------------------- layers

class Layer : public com::Object {
 public:
  Layer(std::string name, bool visible, bool selectable)
      : name_(std::move(name)), visible_(visible), selectable_(selectable) {}
  const std::string& Name() const { return name_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  bool Selectable() const { return selectable_; }
  void SetSelectable(bool on) { selectable_ = on; }

 private:
  std::string name_;
  bool visible_;
  bool selectable_;
};

class Layers : public com::Object {
 public:
  int32_t Count() const { return static_cast<int32_t>(layers_.size()); }
  std::shared_ptr<Layer> Item(int32_t index) const;
  // The layer of that name (exact, case-sensitive), or null.
  std::shared_ptr<Layer> Item(std::string_view name) const;
  // Adds a layer with its two options (shown, selectable); an existing layer of that
  // name is answered unchanged.
  std::shared_ptr<Layer> Add(std::string_view name, bool visible = true, bool selectable = true);
  const std::vector<std::shared_ptr<Layer>>& All() const { return layers_; }

 private:
  std::vector<std::shared_ptr<Layer>> layers_;
  // Each layer's place in layers_ by its name (names never change and layers stay), so
  // that finding or adding one does not walk them all.
  std::map<std::string, size_t, std::less<>> places_;
};

// ---------------------------------------------------------------- views

class View;
class RenderJob;
class PickIndex;

// The camera of a view: eye, target and up direction in world coordinates. It reads and
// writes the view's matrix, so the two are always in step. The eye lies at the view's
// camera distance from the target.
class Camera : public com::Object {
 public:
  explicit Camera(const std::shared_ptr<View>& view) : view_(view) {}
  Point3 Eye() const;
  Point3 Target() const;
  Point3 Up() const;
  // Looks from `eye` at `target` with `up` upwards on screen. An eye on the target or an
  // up along the line of sight raises ComError (E_INVALIDARG) and changes nothing.
  void Set(const Point3& eye, const Point3& target, const Point3& up);

 private:
  std::shared_ptr<View> Owner() const;
  std::weak_ptr<View> view_;
};

// A view of the drawing without a display: its world-to-view transform and the size
// and scale of its window, so that window pixels, view and world points convert.
class View : public com::Object {
 public:
  explicit View(std::string name = "View1") : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // World to view coordinates; the view's x right, y up, z towards the viewer.
  const Matrix4& ViewMatrix() const { return viewMatrix_; }
  void SetViewMatrix(const Matrix4& m) { viewMatrix_ = m; }
  // Window size in pixels and world units per pixel; the window centre is view (0, 0).
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  double Scale() const { return scale_; }
  void SetWindow(int32_t width, int32_t height, double unitsPerPixel);
  Point3 WorldToView(const Point3& p) const { return viewMatrix_.Apply(p); }
  Point3 ViewToWorld(const Point3& p) const { return viewMatrix_.Inverse().Apply(p); }
  Point3 WindowToView(double px, double py) const;
  void ViewToWindow(const Point3& v, double& px, double& py) const;
  // The camera as eye, target and up direction (derived from the view matrix).
  Point3 CameraTarget() const;
  Point3 CameraDirection() const;
  // The view's camera (made on first use, kept with the view).
  std::shared_ptr<host::Camera> Camera();
  // What the view shows rendered; state of the view only, never saved nor undone.
  std::shared_ptr<host::RenderJob> RenderJob();
  double CameraDistance() const { return cameraDistance_; }
  void SetCameraDistance(double d) { cameraDistance_ = d; }
  // The drawing the view shows (set by Drawing::AddView), or null.
  std::shared_ptr<host::Drawing> OwnerDrawing() const { return drawing_.lock(); }
  void SetOwnerDrawing(const std::shared_ptr<host::Drawing>& d) { drawing_ = d; }
  // The view kind: 1 when the drawing's "TileMode" is 1 (model space), otherwise 0.
  int32_t SpaceMode() const;
  // The window height in drawing units; the other extents are the width and the diagonal.
  double ViewSize() const { return height_ * scale_; }
  double ViewWidth() const { return width_ * scale_; }
  double ViewDiagonal() const;
  // Non-zero while a window (or the scripted driver) shows the view.
  int32_t WindowHandle() const { return window_; }
  void SetWindowHandle(int32_t h) { window_ = h; }
  // The top-level graphics drawn within the aperture of the window pixel (x, y), nearest
  // first (HitTest.h). `aperture` missing or empty: the application's "Aperture" in
  // pixels; else a length in drawing units. The aperture used is written back.
  std::shared_ptr<PickResult> Pick(double x, double y, com::Variant& aperture) const;

 private:
  int32_t window_ = 0;
  std::string name_;
  std::weak_ptr<host::Drawing> drawing_;
  Matrix4 viewMatrix_;
  std::shared_ptr<host::Camera> camera_;
  std::shared_ptr<host::RenderJob> renderJob_;
  double cameraDistance_ = 100;
  int32_t width_ = 800, height_ = 600;
  double scale_ = 0.01;
};

// ---------------------------------------------------------------- smart ties

class TieMethod : public com::Object {
 public:
  explicit TieMethod(std::string name) : name_(std::move(name)) {}
  // The identification string of the tie method: the server's ProgID.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

class TieSet;

// One tie of a tie set. Its data is a plain value, a tie record (TieRecord.h) or an
// array whose element 0 is one; a record is kept as a copy, so that it changes only
// through SetData.
class Tie : public com::Object {
 public:
  Tie(std::string name, double type, com::Variant data, TieSet* set = nullptr)
      : set_(set), name_(std::move(name)), type_(type), data_(std::move(data)) {}
  const std::string& Name() const { return name_; }
  double Type() const { return type_; }
  const com::Variant& Data() const { return data_; }
  // Raises ComError (E_INVALIDARG), nothing changed, for an object that is no record.
  void SetData(const com::Variant& data);

 private:
  friend class TieSet;
  friend class TieSets;
  TieSet* set_;
  std::string name_;
  double type_;
  com::Variant data_;
};

// The ties of one ordered pair (subject, subordinate) of graphic IDs, served by one
// smart-tie server.
class TieSet : public com::Object {
 public:
  TieSet(Drawing* drawing, int32_t subject, int32_t subordinate, std::string server)
      : drawing_(drawing), subject_(subject), subordinate_(subordinate), server_(std::move(server)) {}
  int32_t SubjectID() const { return subject_; }
  int32_t SubordinateID() const { return subordinate_; }
  GraphicPtr Subject() const;
  GraphicPtr Subordinate() const;
  // The ProgID of the server that the host calls for this pair.
  const std::string& Server() const { return server_; }
  int32_t Count() const { return static_cast<int32_t>(ties_.size()); }
  std::shared_ptr<Tie> Item(int32_t index) const;
  std::shared_ptr<Tie> Add(std::string_view name, double type, const com::Variant& data);
  void Remove(int32_t index);
  const std::vector<std::shared_ptr<Tie>>& All() const { return ties_; }

 private:
  friend class Drawing;
  friend class Tie;
  friend class TieSets;
  // About to change: both graphics join the open undo record during a cascade.
  void Changing() const;
  Drawing* drawing_;
  int32_t subject_, subordinate_;
  std::string server_;
  std::vector<std::shared_ptr<Tie>> ties_;
};

class TieSets : public com::Object {
 public:
  explicit TieSets(Drawing* drawing) : drawing_(drawing) {}
  int32_t Count() const { return static_cast<int32_t>(sets_.size()); }
  // The tie set of the ordered pair, or null when the pair is not tied.
  std::shared_ptr<TieSet> Item(int32_t subjectId, int32_t subordinateId) const;
  // Ties two graphics through the server `progId`: makes the tie sets of both orders,
  // creates the server (once per drawing) through the object factory, calls its
  // Initialize on first use and then AddTie(drawing, subject, subordinate, type).
  // Answers the tie set of (subject, subordinate).
  std::shared_ptr<TieSet> Add(std::string_view progId, const GraphicPtr& subject,
                              const GraphicPtr& subordinate, int32_t type = 0, int32_t extra = 0);
  // The tie sets whose subject, or whose subordinate, is the graphic, in pair order.
  std::vector<std::shared_ptr<TieSet>> WithSubject(int32_t id) const;
  std::vector<std::shared_ptr<TieSet>> WithSubordinate(int32_t id) const;
  bool Remove(int32_t subjectId, int32_t subordinateId);
  // Every tie set, ordered by (subject, subordinate).
  std::vector<std::shared_ptr<TieSet>> All() const;
  // Makes an empty tie set (or answers the existing one) without calling a server.
  std::shared_ptr<TieSet> Ensure(int32_t subjectId, int32_t subordinateId, std::string_view server);

 private:
  Drawing* drawing_;
  std::map<std::pair<int32_t, int32_t>, std::shared_ptr<TieSet>> sets_;
  std::multimap<int32_t, int32_t> bySubordinate_;
};

// ---------------------------------------------------------------- undo

enum class UndoAction { Added, Deleted, Modified };

// What the user reads when the record `name` could not be closed: the change is made, but
// its undo step may not be whole. The cause is the error's own text.
std::string UndoCloseFailureText(std::string_view name, const std::exception& e);

// An undo record: the graphics entered into it, each with its state before (absent for
// an added graphic) and, once the record is closed, after. Undo and redo put those
// states back exactly: graphics, properties, vertices, children and their ties.
class UndoRecord : public com::Object {
 public:
  UndoRecord(Drawing* drawing, std::string name) : drawing_(drawing), name_(std::move(name)) {}
  ~UndoRecord() override;
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return open_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Enters a graphic: Added (created within the record), Modified (about to change) or
  // Deleted (about to be deleted, or already carrying the deleted mark). The state is
  // taken now; a graphic entered twice keeps its first state.
  void AddGraphic(const GraphicPtr& g, UndoAction action = UndoAction::Added);
  // Writes a property of the drawing itself (its units, its space) as part of the record:
  // undo puts back the value before (or removes a property that was missing), redo the
  // value written.
  void SetDrawingProperty(std::string_view name, const com::Variant& value);
  // Closes the record and puts it on the drawing's undo list (a nested record merges
  // into the one around it). A record with no graphics is dropped.
  void Close();
  // Closes the record without keeping it; the changes stay.
  void Discard();
  // Undoes what the record holds and drops it.
  void Revert();
  // The ID as it was stored when the graphic was entered (see Vertices::SetID), when a
  // vertex of that graphic held the vertex ID then; this record first, then the records
  // it is nested in. Empty otherwise.
  std::optional<int32_t> HeldVertexID(int32_t graphicId, int32_t vertexId) const;
  // Whether the graphic is entered in this record or in a record it is nested in.
  bool Holds(int32_t graphicId) const;

  struct State;  // opaque: a graphic's serialised state and its ties
  struct Entry {
    int32_t id;
    GraphicPtr graphic;
    std::shared_ptr<State> before, after;  // null: absent
    // The graphic that held the ID before the record when another took its place
    // (ReplaceGraphic); undo puts it back as itself, so that an earlier record that
    // holds it still finds it.
    GraphicPtr replaced = {};
  };

 private:
  friend class Drawing;
  friend struct UndoStates;
  void ApplyBefore();
  void ApplyAfter();
  void ApplyProperties(bool before);
  void ApplySets(bool before);
  Drawing* drawing_;
  std::string name_;
  bool open_ = true;
  std::vector<Entry> entries_;
  // Where each graphic's entry stands in entries_: a command that makes thousands of
  // graphics enters each once, and must not search the entries made before it to do so.
  std::unordered_map<int32_t, size_t> entryOf_;
  void Enter(Entry e);
  // What the entries tell of the places counted in one collection (keyed by its owner's
  // ID, 0 for the top level): the places there now of the graphics they hold, and where
  // those that stood there before the record stood. Kept while the collection keeps its
  // members and order and the entries only grow, so that a step that changes thousands of
  // graphics counts each one's place without going over all the others.
  struct PlaceTerms {
    const Graphics* collection = nullptr;
    uint64_t revision = 0;         // the collection's, when the terms were counted
    uint64_t cuts = 0;             // the record's cuts_, likewise
    size_t outerEntries = 0;       // the entries of the records around it, likewise
    uint64_t outerCuts = 0;        // and their cuts_
    size_t seen = 0;               // entries counted
    std::vector<int32_t> entered;  // in order
    std::vector<int32_t> held;     // in order
    bool heldTwice = false;        // two entries held one place
  };
  mutable std::unordered_map<int32_t, PlaceTerms> placeTerms_;
  uint64_t cuts_ = 0;  // counts the times entries were taken out again
  struct PropertyChange {
    std::string name;
    std::optional<com::Variant> before;  // absent: the property was missing
    com::Variant after;
  };
  std::vector<PropertyChange> properties_;
  // Drawing::AtRecordClose: once per key, in the order first asked.
  std::vector<std::pair<std::string, std::function<void()>>> closeActions_;
  void RunCloseActions();
  std::shared_ptr<UndoRecord> outer_;
  // The drawing's next graphic ID when the record opened and when it closed: IDs from the
  // first on were handed out within the record.
  int32_t firstNewId_ = 0, endNextId_ = 0;
  // Undone, the IDs from here to endNextId_ are the record's until it is redone or dropped.
  int32_t reservedFrom_ = 0;
  // The drawing's next graphic ID when the record was last undone: Redo gives the drawing
  // back at least that, as it stood before the Undo.
  int32_t undoneAtNextId_ = 0;
  // Undone, the IDs from here on that no graphic or record holds are free again: from the
  // start of the command the record belongs to, else from the record's own first.
  int32_t givesBackFrom_ = 0;
  // The drawing's named sets when the record opened and when it closed.
  std::vector<std::shared_ptr<GraphicSet>> setsBefore_, setsAfter_;
};

// ---------------------------------------------------------------- drawing

class Drawing : public com::Object, public PropertyOwner {
 public:
  // Drawings are always owned by a shared_ptr.
  static std::shared_ptr<Drawing> Create(const std::shared_ptr<host::Application>& app = nullptr);
  explicit Drawing(const std::shared_ptr<host::Application>& app);
  ~Drawing() override;
  std::shared_ptr<Drawing> Self() { return std::static_pointer_cast<Drawing>(shared_from_this()); }

  std::shared_ptr<host::Application> Application() const { return application_.lock(); }
  void SetApplication(const std::shared_ptr<host::Application>& app) { application_ = app; }
  const std::filesystem::path& Path() const { return path_; }
  void SetPath(std::filesystem::path p) { path_ = std::move(p); }
  // The file name, or for a drawing without a file its title ("Drawing1"), else "Untitled".
  std::string Name() const;
  void SetTitle(std::string title) { title_ = std::move(title); }

  host::Graphics& Graphics() { return *graphics_; }
  const host::Graphics& Graphics() const { return *graphics_; }
  host::Properties& Properties() { return *properties_; }
  const host::Properties& Properties() const { return *properties_; }
  host::Layers& Layers() { return *layers_; }
  const host::Layers& Layers() const { return *layers_; }
  host::GraphicSets& GraphicSets() { return *graphicSets_; }
  const host::GraphicSets& GraphicSets() const { return *graphicSets_; }
  host::TieSets& TieSets() { return *tieSets_; }
  const host::TieSets& TieSets() const { return *tieSets_; }
  // The constraints and vertex coincidences of the drawing (Constraints.h).
  host::Constraints& Constraints() { return *constraints_; }
  const host::Constraints& Constraints() const { return *constraints_; }
  const std::vector<std::shared_ptr<View>>& Views() const { return views_; }
  std::shared_ptr<View> AddView(std::string name);
  std::shared_ptr<View> ActiveView() const { return views_.empty() ? nullptr : views_.front(); }
  // A new temporary unnamed graphic set: never saved.
  std::shared_ptr<GraphicSet> CreateGraphicSet() const { return std::make_shared<GraphicSet>(); }
  // The selected graphics in selection order (not saved).
  GraphicSet& Selection() { return *selection_; }
  // The user coordinate system: the frame the drawing works in (saved with it).
  const Matrix4& Ucs() const { return ucs_; }
  void SetUcs(const Matrix4& m) { ucs_ = m; }
  const std::string& ActiveLayer() const { return activeLayer_; }
  void SetActiveLayer(std::string_view name);

  // A live graphic by ID in constant time: any collection, children and free graphics
  // included; null when none (or when it carries the deleted mark).
  GraphicPtr GraphicByID(int32_t id) const;
  // The same, but answers graphics with the deleted mark too.
  GraphicPtr FindGraphic(int32_t id) const;
  // A graphic that belongs to the drawing but to none of its collections.
  GraphicPtr AddFreeGraphic(std::string_view kind, int32_t kindCode = 0);
  const std::vector<GraphicPtr>& FreeGraphics() const { return free_; }
  int32_t GraphicCount() const { return static_cast<int32_t>(byId_.size()); }
  // Gives a graphic of this drawing an ID that no graphic of it holds (a list rebuilt
  // with the IDs its entries had before). False, with nothing changed, when the ID is not
  // positive or is in use, or when the graphic is tied (ties name graphics by ID).
  bool ChangeGraphicID(const GraphicPtr& g, int32_t id);

  // A transient highlight of one graphic: neither saved nor undone.
  void SetHighlight(const GraphicPtr& g) { highlight_ = g; }
  GraphicPtr Highlight() const {
    auto g = highlight_.lock();
    return g && g->InDrawing() ? g : nullptr;
  }

  // Undo records. Start opens a record (inside an open one, a nested record that merges
  // into it on Close).
  std::shared_ptr<UndoRecord> StartUndoRecord(std::string_view name);
  // A command starts on the drawing: the next record's Undo gives back the IDs handed out
  // since (the command's own previews) but none from before (an earlier command's).
  void NoteCommandStart() { commandStartId_ = nextId_; }
  // The command ended: a start no record took is forgotten.
  void ForgetCommandStart() { commandStartId_ = 0; }
  bool IsUndoRecordOpen() const { return openRecord_ != nullptr; }
  std::shared_ptr<UndoRecord> OpenUndoRecord() const { return openRecord_; }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back()->Name(); }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back()->Name(); }
  bool Undo();
  bool Redo();
  // Work for the close of the edit: while a record is open, the action runs once per key
  // when the outermost record closes, before its after-states are taken, and what it
  // changes joins the record; Revert and Discard of the record that holds it drop it.
  // Without an open record it runs at once. An error it raises goes to LastTieError.
  void AtRecordClose(const std::string& key, std::function<void()> action);
  // The record that Undo would take back, or null.
  std::shared_ptr<UndoRecord> LastUndoRecord() const { return undo_.empty() ? nullptr : undo_.back(); }
  // The record that Redo would bring back, or null.
  std::shared_ptr<UndoRecord> LastRedoRecord() const { return redo_.empty() ? nullptr : redo_.back(); }
  // Undoes exactly that record when it is the last one (see Undo). False, with nothing
  // changed, for a null record, a record of another drawing, or one that is not last.
  // Raises, as Undo does, while a record is open.
  bool UndoRecordIfLast(const std::shared_ptr<UndoRecord>& record);
  // Puts `replacement` in the place of `old` within the open `record`: it takes the old
  // graphic's ID (and so its tie sets and constraints) and its place in the drawing's
  // order, and the old graphic leaves the drawing. The record holds one entry for the ID:
  // undo puts the old graphic back under it, redo the replacement. No tie server is
  // called. The replacement, of any kind, is a graphic outside every collection: built
  // outside any drawing, or a free graphic of this drawing (AddFreeGraphic), whose own
  // ID then goes. Raises ComError with nothing changed when the record is not open on
  // this drawing, `old` is not a live graphic of it, the replacement lies in a collection
  // or in another drawing, or the replacement cannot be entered in the record.
  void ReplaceGraphic(const std::shared_ptr<UndoRecord>& record, const GraphicPtr& old,
                      const GraphicPtr& replacement);

  // Asks the host for a repaint of the views that show the drawing ("bring views up to
  // date"); nothing without an application that shows it.
  void RequestRepaint() const;

  // Whether the drawing has changes that are not saved: any change of graphics (added,
  // changed, deleted), an undo record closed, undone or redone. Saving and opening clear
  // it; the window marks its own changes of layers with SetModified. While a
  // KeepModifiedMark lives it answers the mark as that guard found it, so a title or a
  // question about saving never shows changes that are given back when the guard goes.
  bool Modified() const { return markHolds_ > 0 ? heldMark_ : modified_; }
  void SetModified(bool on) { modified_ = on; }

  // Saves to a drawing file (.kcd) atomically; sets the path and clears Modified. A drawing
  // whose file would be larger than `largestFile` (the largest file a drawing is opened
  // from) is not saved: the save fails and the old file stays, rather than leave a file
  // that cannot be opened again.
  void Save(const std::filesystem::path& path, size_t largestFile);
  void Save(const std::filesystem::path& path);
  void Save() { Save(path_); }

  // The regeneration method of the graphic's RegenMethod, or null when that names no
  // registered class. Created once per drawing.
  IRegenMethod* RegenMethodFor(const Graphic& g);
  // The smart-tie server of a ProgID, created and initialised once per drawing.
  IWrenfieldSmartTieServer* TieServer(const std::string& progId);
  // Calls Regen of the graphic's regeneration method.
  void Regen(const GraphicPtr& g);
  // What deleting the graphics would change in the graphics tied to them that stay, one
  // text per such graphic and tie server (their DeleteEffect), in the order found.
  std::vector<std::string> DeleteEffects(const std::vector<GraphicPtr>& graphics);
  // Whether the user has been told what the delete under way changes and agreed: the
  // servers then tell only what went wrong. Set for its lifetime by a DeleteAgreed.
  bool DeleteAgreed() const { return deleteAgreed_ > 0; }
  struct DeleteAgreement {
    explicit DeleteAgreement(Drawing& d) : d_(d) { ++d_.deleteAgreed_; }
    ~DeleteAgreement() { --d_.deleteAgreed_; }
    DeleteAgreement(const DeleteAgreement&) = delete;
    DeleteAgreement& operator=(const DeleteAgreement&) = delete;

   private:
    Drawing& d_;
  };
  // The first error a smart-tie server raised during the last update, else empty.
  const std::string& LastTieError() const { return lastTieError_; }
  int32_t NextID() const { return nextId_; }
  // The vertex-ID counter: the next vertex ID to be given; and whether an ID has been
  // handed out (read from the file included), so that files keep the counter.
  int32_t NextVertexID() const { return nextVertexId_; }
  bool VertexIDsHandedOut() const { return vertexIdsHandedOut_; }
  // The live graphic whose vertex holds the handed-out vertex ID (and in `index` that
  // vertex's index), or null.
  GraphicPtr VertexOwner(int32_t vertexId, int32_t* index = nullptr) const;
  // What opening the drawing file found amiss without refusing the file.
  const std::vector<std::string>& OpenWarnings() const { return openWarnings_; }

  // Where the top-level graphics lie in the views' planes (PickIndex.h): built on the
  // first pick and kept in step with every change from then on.
  PickIndex& Picks() const;

 private:
  friend class Graphics;
  friend class Graphic;
  friend class Vertices;
  friend class UndoRecord;
  friend class TieSets;
  friend class DrawingReader;
  friend class DrawingWriter;
  friend struct UndoStates;

  int32_t TakeID();                // a fresh ID; throws when none is left
  void GiveBackIDs(UndoRecord& r);
  int32_t TakeVertexID();          // the same for vertices
  // A vertex ID handed out, held by vertex `index` of the graphic (where VertexOwner
  // looks for it).
  void NoteVertexID(int32_t vertexId, int32_t graphicId, int32_t index);
  void RegisterVertexIds(Graphic& g);
  void DropConstraintsOf(Graphic& g);
  void SwapIn(Graphic& old, const GraphicPtr& replacement);
  Graphic* Lookup(int32_t id) const;
  void Register(Graphic* g);      // with its children
  void Unregister(Graphic* g);    // with its children
  void NewGraphic(const GraphicPtr& g, bool copy, const GraphicPtr& source);
  bool GeometryChanging(Graphic& g);
  // Whether a regeneration method is told of the graphic's property changes.
  bool WatchesProperties(const Graphic& g);
  bool PropertyChanging(Graphic& g, std::string_view name, const com::Variant& oldValue,
                        const com::Variant& newValue);
  void PropertyChanged(Graphic& g, std::string_view name, const com::Variant& oldValue,
                       const com::Variant& newValue);
  void QueueTies(int32_t id);
  void Changed(Graphic& g);  // tells sinks and queues the graphic's ties
  void GeometryChanged(Graphic& g);
  void RunTieQueue();
  void DeleteGraphic(Graphic& g);
  void RemoveFree(Graphic* g);
  void FireChanged(Graphic& g);
  bool RegenBusy(int32_t id) const { return regenBusy_.count(id) != 0; }
  void RecordClosed(const std::shared_ptr<UndoRecord>& r);
  // While a cascade runs (the tie queue, a DeleteTie call, an action at the close of a
  // record) and a record is open, a graphic about to change joins that record: its
  // top-level graphic is entered as modified, or as deleted when it is itself deleted.
  friend class Properties;
  friend class TieSet;
  struct Cascade;
  void JoinOpenRecord(Graphic& g, bool deleting = false);
  // A graphic that became top-level or free during a cascade joins as added: its earlier
  // place is in the state of the graphic it left.
  void JoinAsAdded(Graphic& g);
  void RunCloseAction(const std::function<void()>& action);
  int cascade_ = 0;

  std::weak_ptr<host::Application> application_;
  std::filesystem::path path_;
  std::string title_;
  std::shared_ptr<host::Graphics> graphics_;
  std::shared_ptr<host::Properties> properties_;
  std::shared_ptr<host::Layers> layers_;
  std::shared_ptr<host::GraphicSets> graphicSets_;
  std::shared_ptr<host::TieSets> tieSets_;
  std::unique_ptr<host::Constraints> constraints_;
  std::shared_ptr<GraphicSet> selection_;
  std::vector<std::shared_ptr<View>> views_;
  std::vector<GraphicPtr> free_;
  std::unordered_map<int32_t, Graphic*> byId_;
  // The same for IDs up to a little above the count (the usual dense IDs), by index.
  std::vector<Graphic*> dense_;
  std::weak_ptr<Graphic> highlight_;
  std::string activeLayer_ = "0";
  Matrix4 ucs_;
  int32_t nextId_ = 1;
  // The next graphic ID when the running command started, until its first record opens
  // (0: no command noted since).
  int32_t commandStartId_ = 0;
  // While undo or redo lays out again what a graphic derives (a text's letters), the IDs
  // those graphics had when the state was taken, last first: TakeID hands them out again,
  // so that putting a state back moves no counter on.
  std::vector<int32_t> reusedIds_;
  int32_t nextVertexId_ = 1;
  bool vertexIdsHandedOut_ = false;
  // Handed-out vertex ID -> the graphic and index that held it last (checked on use).
  struct VertexPlace {
    int32_t graphic = 0, index = 0;  // graphic 0: none
    friend bool operator==(const VertexPlace&, const VertexPlace&) = default;
  };
  mutable IdMap<VertexPlace> vertexOwners_;

  std::shared_ptr<UndoRecord> openRecord_;
  std::vector<std::shared_ptr<UndoRecord>> undo_, redo_;

  std::map<std::string, std::shared_ptr<com::Object>> methods_;  // lower-case ProgID
  struct {
    std::string name;
    uint64_t revision = ~uint64_t{0};
  } missingMethod_;
  std::map<std::string, std::shared_ptr<com::Object>> servers_;
  std::set<int32_t> regenBusy_;
  std::vector<std::pair<int32_t, int32_t>> tieQueue_;
  std::set<std::pair<int32_t, int32_t>> tiesQueued_;  // what tieQueue_ holds or held this run
  std::set<std::pair<int32_t, int32_t>> tiesCalled_;
  bool propagating_ = false;
  std::string lastTieError_;
  int deleteAgreed_ = 0;  // DeleteAgreement guards alive
  std::vector<std::string> openWarnings_;
  bool modified_ = false;
  int markHolds_ = 0;      // KeepModifiedMark guards alive
  bool heldMark_ = false;  // the mark the outermost of them found
  friend class KeepModifiedMark;
  // Last, so that it goes before the graphics it points at.
  mutable std::unique_ptr<PickIndex> pickIndex_;
};

// While it lives, what is done to the drawing leaves its changed mark as it was: for what
// only shows the drawing, and for graphics made for a moment and deleted again (a probe of
// a calculation, the answer of a selection), which the user never has to save.
class KeepModifiedMark {
 public:
  explicit KeepModifiedMark(std::shared_ptr<Drawing> drawing)
      : drawing_(std::move(drawing)), modified_(drawing_ && drawing_->Modified()) {
    if (drawing_ && drawing_->markHolds_++ == 0) drawing_->heldMark_ = modified_;
  }
  ~KeepModifiedMark() {
    if (!drawing_) return;
    --drawing_->markHolds_;
    drawing_->SetModified(modified_);
  }
  KeepModifiedMark(const KeepModifiedMark&) = delete;
  KeepModifiedMark& operator=(const KeepModifiedMark&) = delete;

 private:
  std::shared_ptr<Drawing> drawing_;
  bool modified_;
};

// Opens a drawing file. Malformed, truncated, hostile or wrong-version files raise
// com::ComError naming the file and the place; nothing else changes.
std::shared_ptr<Drawing> OpenDrawing(const std::filesystem::path& path,
                                     const std::shared_ptr<Application>& app = nullptr);
// The same from text already read; `name` labels the messages.
std::shared_ptr<Drawing> ReadDrawing(std::string_view text, const std::string& name,
                                     const std::shared_ptr<Application>& app = nullptr);
// The drawing file text of a drawing, whole or handed piece by piece to `out` as it is
// made (a large drawing's text need never stand whole in memory).
std::string WriteDrawing(const Drawing& d);
void WriteDrawing(const Drawing& d, const std::function<void(std::string_view)>& out);

// The format version written into drawing files, and the largest file opened.
constexpr int kDrawingFormatVersion = 1;
constexpr size_t kMaxDrawingFileBytes = size_t{512} << 20;

}  // namespace host
