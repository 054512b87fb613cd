#pragma once
// Interfaces that the host calls on other components: smart-tie servers, regeneration
// methods, per-kind geometry and application event sinks. Servers and methods are
// com::Objects created through com::ObjectFactory by their ProgID; the host asks the
// created object for these interfaces with a dynamic cast.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "Variant.h"

namespace host {

class Drawing;
class Graphic;
class GraphicExtra;
class Matrix4;
class TieMethod;
struct Box3;
struct Point3;

// The smart-tie server protocol. The host creates one server object per ProgID and
// drawing, calls Initialize once, AddTie when a tie of this server is attached through
// TieSets::Add, UpdateTie for each tie set whose subject graphic changed, and DeleteTie
// for each tie set of a graphic that is deleted (after the graphic has left the
// drawing's look-ups, so only `graphic` still reaches it).
class IWrenfieldSmartTieServer {
 public:
  virtual ~IWrenfieldSmartTieServer() = default;
  virtual std::string Description() { return {}; }
  virtual int32_t GetTypesInfo(com::Variant& Names, com::Variant& Types) { return 0; }
  virtual bool Initialize(const std::shared_ptr<TieMethod>& ThisTieMethod) = 0;
  virtual bool UpdateTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                         int32_t idSbd) = 0;
  virtual bool AddTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                      int32_t lType) = 0;
  virtual bool DeleteTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                         int32_t idSbd, const std::shared_ptr<Graphic>& pIDsipGr) = 0;
  // Before the user's delete of `deleted` (the IDs of the graphics going, children
  // included; one of the pair's graphics among them), what it would change in the pair's
  // graphic that stays, in the user's words, for the question the host asks first; empty
  // when nothing worth asking about changes. The host asks once per graphic that stays.
  virtual std::string DeleteEffect(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                                   int32_t idSbd, const std::vector<int32_t>& deleted) {
    return {};
  }
  virtual com::Variant GetIDs(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                              int32_t idSbd) {
    return {};
  }
  virtual void SetIDs(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                      const com::Variant& pvarIDs) {}
  virtual bool CopyTie(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbjSrc,
                       int32_t idSbdSrc, int32_t idSbjTrg, int32_t idSbdTrg) {
    return true;
  }
  virtual bool TieCanNODEED(const std::shared_ptr<Drawing>& pIDispDwg, int32_t idSbj,
                            int32_t idSbd) {
    return true;
  }
};

// The regeneration-method protocol. A graphic whose RegenMethod names a registered
// class gets OnNewGraphic when it is created (boolCopy true for duplicates, followed
// by OnCopyGraphic), OnPropertyChanging/OnPropertyChanged around a property write
// (PropID is the property name), OnGeometryChanging/OnGeometryChanged around Move,
// Rotate and Transform (GeomID 0, old and new empty), and Regen on Graphic::Update.
// A "Changing" answer of false refuses the change. The host does not call a method
// again for a graphic while one of its calls for that graphic is running.
class IRegenMethod {
 public:
  virtual ~IRegenMethod() = default;
  virtual std::string Description() { return {}; }
  virtual std::string ClassID() { return {}; }
  virtual int32_t GetPropertyInfo(com::Variant& Names, com::Variant& Types, com::Variant& IDs,
                                  com::Variant& Defaults) {
    return 0;
  }
  virtual int32_t GetPageInfo(const std::shared_ptr<Graphic>& AGraphic, com::Variant& StockPages,
                              com::Variant& Names) {
    return 0;
  }
  virtual int32_t GetWizardInfo(com::Variant& Names) { return 0; }
  virtual int32_t GetEnumNames(int32_t PropID, com::Variant& Names, com::Variant& Values) {
    return 0;
  }
  virtual bool PageControls(const std::shared_ptr<com::Object>& ThisRegenMethod,
                            const std::shared_ptr<Graphic>& Graphic, int32_t PageNumber,
                            bool SaveProperties) {
    return false;
  }
  virtual com::Variant PageDone(const std::shared_ptr<com::Object>& ThisRegenMethod,
                                int32_t PageNumber) {
    return {};
  }
  virtual bool PropertyPages(const std::shared_ptr<com::Object>& ThisRegenMethod,
                             int32_t PageNumber) {
    return false;
  }
  virtual bool Wizard(const std::shared_ptr<com::Object>& ThisRegenMethod, int32_t WizardNumber) {
    return false;
  }
  virtual com::Variant OnGeometryChanged(const std::shared_ptr<Graphic>& Graphic, int32_t GeomID,
                                         const com::Variant& paramOld,
                                         const com::Variant& paramNew) {
    return {};
  }
  virtual bool OnGeometryChanging(const std::shared_ptr<Graphic>& Graphic, int32_t GeomID,
                                  const com::Variant& paramOld, const com::Variant& paramNew) {
    return true;
  }
  virtual bool OnNewGraphic(const std::shared_ptr<Graphic>& grfThis1, bool boolCopy) {
    return true;
  }
  virtual bool OnCopyGraphic(const std::shared_ptr<Graphic>& grfCopy,
                             const std::shared_ptr<Graphic>& grfSource) {
    return true;
  }
  virtual com::Variant OnPropertyChanged(const std::shared_ptr<Graphic>& Graphic,
                                         const com::Variant& PropID, const com::Variant& ValueOld,
                                         const com::Variant& ValueNew) {
    return {};
  }
  virtual bool OnPropertyChanging(const std::shared_ptr<Graphic>& Graphic,
                                  const com::Variant& PropID, const com::Variant& ValueOld,
                                  const com::Variant& ValueNew) {
    return true;
  }
  virtual com::Variant OnPropertyGet(const std::shared_ptr<Graphic>& Graphic,
                                     const com::Variant& PropID) {
    return {};
  }
  virtual com::Variant Regen(const std::shared_ptr<Graphic>& grfThis1) = 0;
};

// One run of connected points that a graphic draws; a single point is a dot.
using Stroke = std::vector<Point3>;

// Geometry of one graphic kind ("CIRCLE", "TEXT", "WFW30CURVE" ...). The host knows the
// plain kinds; later components register splines, text outlines and solids here.
class IKindGeometry {
 public:
  virtual ~IKindGeometry() = default;
  // The world bounding box of the graphic itself (children are added by the host).
  virtual Box3 BoundingBox(const Graphic& g) const = 0;
  // Called before the graphic and its children are transformed.
  virtual void Transforming(const Graphic& g) const {}
  // Called after the graphic and its children were transformed by `t`, so that the kind
  // moves its extra data (GraphicExtra.h) with them. `verticesMoved` is false when the
  // transform went into the graphic's matrix instead of its vertices.
  virtual void Transformed(Graphic& g, const Matrix4& t, bool verticesMoved) const {}
  // Called by Graphic::Update before the regeneration method: the kind rebuilds what it
  // derives from the graphic's definition and raises ComError when that fails.
  virtual void Update(Graphic& g) const {}
  // The extra of a graphic read from a drawing file, from its saved text (the graphic's
  // other fields and children are read already). Sets `problem` when the text is
  // damaged; null keeps the text as it stands.
  virtual std::shared_ptr<const GraphicExtra> ReadExtra(const Graphic& g, const std::string& text,
                                                       std::string& problem) const {
    return nullptr;
  }
  // Called for every graphic of a drawing that has just been opened, so that the kind
  // rebuilds what it derives from its own data and did not save (a spline's polyline).
  virtual void Opened(Graphic& g) const {}
  // True when the graphic's children are derived from its own data and rebuilt by Update
  // and Opened: the drawing file and undo records then leave them out, and a graphic put
  // back by undo or redo is rebuilt through Opened.
  virtual bool DerivesChildren() const { return false; }
  // The lines the graphic itself draws, in its own coordinates (before its matrix),
  // within the chord `tolerance`. False leaves them to the host's default for the plain
  // kinds (DrawnLines.h).
  virtual bool DrawnLines(const Graphic& g, double tolerance, std::vector<Stroke>& out) const {
    return false;
  }
};

// Registers the geometry of a kind (replacing any earlier one); null removes it.
void RegisterKindGeometry(const std::string& kind, std::shared_ptr<IKindGeometry> geometry);
std::shared_ptr<IKindGeometry> FindKindGeometry(const std::string& kind);

// Application events, delivered to sinks whose mask has the event's bit.
enum EventMask : uint32_t {
  EventDrawingNew = 1u << 0,
  EventDrawingOpen = 1u << 1,
  EventDrawingActivate = 1u << 2,
  EventDrawingClose = 1u << 3,
  EventSelectionChange = 1u << 4,
  EventGraphicAdded = 1u << 5,
  EventGraphicDeleted = 1u << 6,
  EventGraphicChanged = 1u << 7,
  EventUndoChanged = 1u << 8,
};

class IApplicationEvents {
 public:
  virtual ~IApplicationEvents() = default;
  virtual void OnDrawingNew(const std::shared_ptr<Drawing>&) {}
  virtual void OnDrawingOpen(const std::shared_ptr<Drawing>&) {}
  virtual void OnDrawingActivate(const std::shared_ptr<Drawing>&) {}
  virtual void OnDrawingClose(const std::shared_ptr<Drawing>&) {}
  virtual void OnSelectionChange(const std::shared_ptr<Drawing>&) {}
  virtual void OnGraphicAdded(const std::shared_ptr<Graphic>&) {}
  virtual void OnGraphicDeleted(const std::shared_ptr<Graphic>&) {}
  virtual void OnGraphicChanged(const std::shared_ptr<Graphic>&) {}
  virtual void OnUndoChanged(const std::shared_ptr<Drawing>&) {}
};

}  // namespace host
