#pragma once
// The job store's interfaces. The job lives in the drawing as graphics with named
// properties: parts, operations (block sets), the tool set with its tools and the G-code
// unit. Store objects hold no job data of their own: a root NcJobStore answers from the
// host application's active drawing at each call, and a bound object works on its own
// graphic. Every other component creates these objects by ProgID through the object
// factory and calls them through these interfaces.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Drawing.h"
#include "Failure.h"
#include "NcToolDb.h"
#include "Object.h"
#include "Variant.h"

namespace jobstore {

// ProgIDs of the creatable classes.
namespace progid {
inline constexpr const char* kNcJobStore = "NcJobStore.NcJobStoreImpl";
inline constexpr const char* kCAMBlockSet = "NcJobStore.CAMBlockSetImpl";
inline constexpr const char* kCAMPart = "NcJobStore.CAMPartImpl";
inline constexpr const char* kCAMToolSet = "NcJobStore.CAMToolSetImpl";
inline constexpr const char* kCAMTool = "NcJobStore.CAMToolImpl";
}  // namespace progid

// Class ids of the store classes (callers look them up from the ProgIDs).
namespace clsid {
inline constexpr const char* kNcJobStore = "{2DD5517D-58BB-45C0-925B-4FC316A9336B}";
inline constexpr const char* kCAMBlockSet = "{8543BE27-E4A4-4338-A509-A4ED38880642}";
inline constexpr const char* kCAMPart = "{CDC6DE65-3BE5-4C58-9790-5BB8A9D721DF}";
inline constexpr const char* kCAMToolSet = "{79539EE7-7796-41F2-A6B4-6A41E429B419}";
inline constexpr const char* kCAMTool = "{56020F4F-674F-4C23-BF81-FA64673012B1}";
}  // namespace clsid

// Interface ids.
namespace iid {
inline constexpr const char* kNcJobStore = "{19FEBCAF-E844-455E-90C9-31C1B49B5344}";
inline constexpr const char* kCAMBlockSet = "{2E31759D-1005-4A48-A203-D85821F5F038}";
inline constexpr const char* kCAMPart = "{E5A079DF-A472-4EB5-BF5D-0A184A428134}";
inline constexpr const char* kCAMToolSet = "{93BF847B-BFDF-4C6F-BA17-11536A97A033}";
inline constexpr const char* kCAMTool = "{0C5E4530-B653-4D6B-A7B1-9601D824058F}";
inline constexpr const char* kCAMGCodeUnit = "{2D7803B4-D447-466A-97FF-E6F72A48185E}";
inline constexpr const char* kINcJobStoreEvents = "{93BF847E-BFDF-4C6F-BA17-11536A97A033}";
}  // namespace iid

// The palette's event site, which implements INcJobStoreEvents.
inline constexpr const char* kDataStoreEventsSiteProgId = "NcPanel.DataStoreEventsSite";
inline constexpr const char* kDataStoreEventsSiteClsid = "{42B4C5BD-97C6-4411-84F5-67406EC9CB08}";

// Objects the store creates through the factory.
inline constexpr const char* kGCGeneratorProgId = "CAM.GCGenerator.1";
inline constexpr const char* kGCGeneratorClsid = "{DB291C16-53BE-4CAB-9042-4D2FFE33BE9E}";
using nctooldb::kToolDbClsid;
using nctooldb::kToolDbProgId;
inline constexpr const char* kBoolean3DProgId = "NcSolidBool.Boolean3D.1";

// True when two interface-id texts name the same interface (case and braces aside).
bool SameId(std::string_view a, std::string_view b);

// A store object answers, by interface-id text, whether it implements an interface.
class StoreObject : public com::Object {
 public:
  virtual bool SupportsInterface(std::string_view iidText) const = 0;
};

// The object itself when it implements the interface with that id text; otherwise
// E_NOINTERFACE. A G-code generator asks for the block-set id first and the G-code-unit
// id second to tell the two apart.
std::shared_ptr<com::Object> QueryInterfaceById(const std::shared_ptr<com::Object>& obj,
                                                std::string_view iidText);

class CAMPart;
class CAMBlockSet;
class CAMToolSet;
class CAMTool;
class CAMGCodeUnit;
using CAMPartPtr = std::shared_ptr<CAMPart>;
using CAMBlockSetPtr = std::shared_ptr<CAMBlockSet>;
using CAMToolSetPtr = std::shared_ptr<CAMToolSet>;
using CAMToolPtr = std::shared_ptr<CAMTool>;
using CAMGCodeUnitPtr = std::shared_ptr<CAMGCodeUnit>;

// The job's G-code output settings.
class CAMGCodeUnit : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kCAMGCodeUnit;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }
  virtual int32_t ID() const = 0;
  virtual com::Variant GetPropertyByName(std::string_view name) const = 0;
  virtual bool SetPropertyByName(std::string_view name, const com::Variant& value) = 0;
};

// One tool of the tool set.
class CAMTool : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kCAMTool;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }
  // No graphic: a new free tool graphic. A graphic: binds to it; a graphic that is not a
  // tool is refused (E_INVALIDARG).
  virtual void Init(const host::GraphicPtr& graphic = nullptr) = 0;
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual int32_t ID() const = 0;
  // 0 changes nothing; an ID no live graphic of the drawing holds becomes the tool's ID;
  // an ID in use is refused.
  virtual void SetID(int32_t id) = 0;
  virtual int32_t Position() const = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual std::string TableName() const = 0;
  // All properties, the store's tool keys first; arrays of texts and of values.
  virtual int32_t GetPropNames(com::Variant& names) const = 0;
  virtual int32_t GetProps(com::Variant& values) const = 0;
  virtual void SetProps(int32_t count, const com::Variant& names, const com::Variant& values) = 0;
  virtual com::Variant GetPropByName(std::string_view name) const = 0;
  virtual void SetPropByName(std::string_view name, const com::Variant& value) = 0;
  // Whether the tool's kind can do the operation.
  virtual bool CanDo(std::string_view operation) const = 0;
  virtual host::GraphicPtr GetGraphic() const = 0;
};

// The job's tool set: machine keys, work offsets and the tools.
class CAMToolSet : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kCAMToolSet;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }
  // No graphic: a new free tool-set graphic with every machine key at its default.
  virtual void Init(const host::GraphicPtr& graphic = nullptr) = 0;
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual int32_t ID() const = 0;
  virtual int32_t ToolCount() const = 0;
  virtual CAMToolPtr GetToolByInd(int32_t index) const = 0;
  virtual CAMToolPtr GetToolByID(int32_t id) const = 0;
  virtual CAMToolPtr GetToolByPosition(int32_t position) const = 0;
  virtual CAMToolPtr GetSelectedTool() const = 0;
  virtual void AddTool(const CAMToolPtr& tool) = 0;
  virtual void Clear() = 0;
  virtual void Delete() = 0;
  virtual bool SelectToolByInd(int32_t index) = 0;
  virtual bool SelectToolByID(int32_t id) = 0;
  virtual bool SelectToolByPosition(int32_t position) = 0;
  virtual com::Variant GetPropertyByName(std::string_view name) const = 0;
  virtual bool SetPropertyByName(std::string_view name, const com::Variant& value) = 0;
  virtual host::GraphicPtr GetGraphic() const = 0;
};

// A part with its stock blank.
class CAMPart : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kCAMPart;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }
  // No graphic: a new free part graphic. A graphic: binds; refuses a non-part graphic.
  virtual void Init(const host::GraphicPtr& graphic = nullptr) = 0;
  virtual int32_t ID() const = 0;
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual com::Variant GetPropertyByName(std::string_view name) const = 0;
  virtual bool SetPropertyByName(std::string_view name, const com::Variant& value) = 0;
  virtual host::GraphicPtr GetGraphic() const = 0;
  // Unites the operation's removed material with the part's blank.
  virtual bool AddBodyToPart(const CAMBlockSetPtr& blockSet) = 0;
  virtual void ShowToolpath(bool show) = 0;
  virtual void ShowRemovedMaterial(bool show) = 0;
};

// An operation: its parameters, contours, toolpath and removed material.
class CAMBlockSet : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kCAMBlockSet;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }
  // No graphic: a new free operation graphic. A graphic: binds; refuses a graphic that
  // is not an operation.
  virtual void Init(const host::GraphicPtr& graphic = nullptr) = 0;
  virtual int32_t ID() const = 0;
  // Position in job order; -1 when unbound or not a live operation of the drawing.
  virtual int32_t Index() const = 0;
  // Moves the operation to that position; out of range is refused (E_INVALIDARG).
  virtual void SetIndex(int32_t index) = 0;
  virtual com::Variant GetPropertyByName(std::string_view name) const = 0;
  virtual bool SetPropertyByName(std::string_view name, const com::Variant& value) = 0;
  virtual bool AddContourGraphics(const std::shared_ptr<host::GraphicSet>& set) = 0;
  // The IDs of the contour list as an array of 32-bit integers, or empty.
  virtual com::Variant ContourIDs() const = 0;
  virtual void SetContourIDs(const com::Variant& ids) = 0;
  // A new temporary set of the live contour graphics, or null when the list is empty.
  virtual std::shared_ptr<host::GraphicSet> ContourGraphics() const = 0;
  virtual host::GraphicPtr GetGraphic() const = 0;
  // The children of "Trajectory", or null when there is none.
  virtual std::shared_ptr<host::Graphics> GetToolPathGraphics() const = 0;
  virtual void AddToolPathGraphic(const host::GraphicPtr& toolpath) = 0;
  virtual CAMPartPtr GetPart() const = 0;
  // Regenerates through the operation's engine.
  virtual bool Update(bool bUpdToolPath, bool bUseUndo) = 0;
  // Why the operation cannot be computed from what the drawing holds before its engine reads
  // a value: its type, tool, part or contour list missing (which Update refuses too), or a
  // contour list naming a graphic that is not in the drawing (which the program refuses and
  // an opened drawing shows). Nothing when they are in order.
  virtual std::optional<std::string> StoredReferenceRefusal() const { return std::nullopt; }
  // Why this object's last Update answered false, as far as it is known (the engine's
  // failure, an engine that cannot be made); nothing after a success or when the engine
  // gave no reason beyond its messages.
  virtual std::optional<com::Failure> UpdateFailure() const { return std::nullopt; }
  // Keeps on the operation, and in its saved file, why its last regeneration failed, and
  // hides its toolpath, which no longer follows the operation's values; an empty cause takes
  // both back. Entered in the open undo record, so that Undo of the failing edit clears it.
  virtual void MarkUpdateFailure(const std::string& cause) { (void)cause; }
  virtual void LinkContours() = 0;
  virtual void ShowToolpath(bool show) = 0;
  virtual void ShowRemovedMaterial(bool show) = 0;
  virtual void ShowToolPathSegment(int32_t line, bool& result) = 0;
};

// The root object.
class NcJobStore : public StoreObject {
 public:
  static constexpr const char* kIID = iid::kNcJobStore;
  bool SupportsInterface(std::string_view i) const override { return SameId(i, kIID); }

  // Parts and selection.
  virtual int32_t GetPartsCount() const = 0;
  virtual CAMPartPtr GetPartByInd(int32_t index) const = 0;
  virtual CAMPartPtr GetPartByID(int32_t id) const = 0;
  virtual CAMPartPtr GetSelectedPart() const = 0;
  virtual bool SelectPartByID(int32_t id, bool flag) = 0;
  virtual CAMPartPtr InsertPart(const CAMPartPtr& part, const com::Variant& before = {},
                                const com::Variant& after = {}) = 0;

  // Operations and selection.
  virtual int32_t GetBlockSetsCount() const = 0;
  virtual CAMBlockSetPtr GetBlockSetByInd(int32_t index) const = 0;
  virtual int32_t GetBlockSetsByInd(int32_t start, int32_t end, com::Variant& blockSets) const = 0;
  virtual CAMBlockSetPtr GetBlockSetByID(int32_t id) const = 0;
  virtual CAMBlockSetPtr GetBlockSetFromPoint(const std::shared_ptr<host::View>& view, double x,
                                              double y,
                                              com::Variant* toolpathID = nullptr) const = 0;
  virtual CAMBlockSetPtr GetSelectedBlockSet() const = 0;
  virtual bool SelectBlockSetByID(int32_t id, const com::Variant& state) = 0;
  virtual bool SelectBlockSetByInd(int32_t index, const com::Variant& state) = 0;
  virtual bool InsertBlockSet(const CAMBlockSetPtr& blockSet, const com::Variant& before = {},
                              const com::Variant& after = {}) = 0;
  virtual void RemoveBlockSetByID(int32_t id) = 0;

  // Tool set, G-code unit and tool data.
  virtual CAMToolSetPtr GetToolSet() = 0;
  virtual int32_t AddToolSet(const CAMToolSetPtr& toolSet) = 0;
  virtual CAMGCodeUnitPtr GetGCodeUnit() const = 0;
  virtual int32_t GetPartMaterialsList(com::Variant& names, com::Variant& minHB,
                                       com::Variant& maxHB, com::Variant& defHB) = 0;

  // Store-level keys, work offsets, visibility and undo.
  virtual com::Variant GetPropertyByName(std::string_view name) = 0;
  virtual bool SetPropertyByName(std::string_view name, const com::Variant& value) = 0;
  virtual bool GetWorkCoordOffset(std::string_view name, double& x, double& y, double& z) const = 0;
  virtual bool SetWorkCoordOffset(std::string_view name, double x, double y, double z) = 0;
  virtual void ShowToolpath(bool show) = 0;
  virtual void ShowRemovedMaterial(bool show) = 0;
  virtual std::shared_ptr<host::UndoRecord> AddUndoRecord(std::string_view name) = 0;
  virtual void CloseUndoRecord(const std::shared_ptr<host::UndoRecord>& record) = 0;
  virtual void DeleteUndoRecord(const std::shared_ptr<host::UndoRecord>& record) = 0;
  virtual void RevertUndoRecord(const std::shared_ptr<host::UndoRecord>& record) = 0;
  virtual void UndoAddBlockSetForModify(const std::shared_ptr<host::UndoRecord>& record,
                                        const CAMBlockSetPtr& blockSet, host::GraphicPtr& copy) = 0;
  virtual void UndoAddPartForModify(const std::shared_ptr<host::UndoRecord>& record,
                                    const CAMPartPtr& part, host::GraphicPtr& copy) = 0;
};

// The flags of INcJobStoreEvents::OnChange. The first four are bits; the last three are
// meant only when `flags` equals them exactly.
namespace sitechange {
inline constexpr int32_t kGroupName = 1;        // refresh the operation group name
inline constexpr int32_t kToolsBox = 2;         // refresh the tools box
inline constexpr int32_t kRefresh = 4;          // rebuild the palette from the store
inline constexpr int32_t kRefreshOperation = 8;  // refresh the operation `value`
inline constexpr int32_t kToolRuns = 16;        // host tool `value` runs
inline constexpr int32_t kToolEnds = 32;        // the running host tool ends
inline constexpr int32_t kPanelPending = 64;    // host tool `value` places its setup panel
}  // namespace sitechange

// The palette's events. The store never fires them; commands, ties and dialogs do, and
// the palette's event site ("NcPanel.DataStoreEventsSite") receives them.
class INcJobStoreEvents {
 public:
  static constexpr const char* kIID = iid::kINcJobStoreEvents;
  virtual ~INcJobStoreEvents() = default;
  virtual void OnAddPart(int32_t partID) = 0;
  // `prevId` 0 appends the operation, -1 makes it the first, else it follows that one.
  virtual void OnAddBlockSet(int32_t newId, int32_t prevId) = 0;
  // `flags` from sitechange; `value` as the flag says (an operation or a tool identifier).
  virtual void OnChange(int32_t flags, int32_t value) = 0;
  // `window` is a window handle of the host: the tool's modeless setup panel.
  virtual void OnSetCustomPanel(const std::shared_ptr<com::Object>& tool, int32_t window, bool set,
                                bool show) = 0;
  // Selects the operation and, when the graphic is one of its toolpath segments, its code.
  virtual void OnSelectBlockSet(int32_t operationId, int32_t segmentGraphicId) = 0;
  virtual void OnDeletePart(int32_t partID) = 0;
  virtual void OnDeleteBlockSet(int32_t blockSetID) = 0;
  virtual void OnAddToolSet(int32_t toolSetID) = 0;
  virtual void OnDeleteToolSet(int32_t toolSetID) = 0;
};

}  // namespace jobstore
