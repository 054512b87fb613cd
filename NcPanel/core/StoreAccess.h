#pragma once
// The palette's access to the job store and the host drawing: creation of store objects
// (a fresh root object per routine; nothing is cached but a class id that resolved),
// store-level properties, selection, the host graphic routines over named graphic sets
// and deleted marks, and the undo records that the palette's edits go through.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ComError.h"
#include "Drawing.h"
#include "Graphic.h"
#include "NcJobStore.h"
#include "Variant.h"

namespace ncpanel {

// While it lives, what is done to the active drawing leaves its changed mark as it was:
// for what only shows the job (the selected operation, lights, the code-line notes the
// G-code pane reads), which the user never has to save.
class KeepDrawingMark : public host::KeepModifiedMark {
 public:
  KeepDrawingMark();
};

using com::HRESULT;
using StorePtr = std::shared_ptr<jobstore::NcJobStore>;
using UndoRecordPtr = std::shared_ptr<host::UndoRecord>;
using GraphicSetPtr = std::shared_ptr<host::GraphicSet>;
using DrawingPtr = std::shared_ptr<host::Drawing>;

// ---- creation -------------------------------------------------------------------------
// The class id of one class, looked up from its ProgID. Only a lookup that resolved is
// kept, so a class registered after a failed creation is found at the next one.
class ClassIdCache {
 public:
  explicit ClassIdCache(std::string progId) : progId_(std::move(progId)) {}
  std::shared_ptr<com::Object> Create();

 private:
  std::string progId_;
  std::mutex mutex_;
  std::optional<std::string> clsid_;
};

// Each answers the new object or null. The class id of a store class is looked up from
// its ProgID once it resolves; a lookup that fails is tried again at the next creation.
StorePtr CreateJobStore();
jobstore::CAMToolSetPtr CreateToolSetObject();  // Init'ed as a free tool set
jobstore::CAMToolPtr CreateStoreTool();         // Init'ed as a free tool
std::shared_ptr<com::Object> CreateGCodeGenerator();
bool AddToolToSet(const jobstore::CAMToolSetPtr& toolSet, const jobstore::CAMToolPtr& tool);

// ---- store-level properties -----------------------------------------------------------
// True when the store answered a value that is not empty (the value is cleared first).
bool GetStoreProperty(const StorePtr& store, std::string_view name, com::Variant& value);
// With `withUndo` the value is sent as the pair (value, true) that the store records in
// the open undo record; the caller's variant then holds that pair.
bool SetStoreProperty(const StorePtr& store, std::string_view name, com::Variant& value,
                      bool withUndo);
// The two low bits of CAM_UnitsSystem; 1 (inch) without a store or value.
int32_t GetStoreUnitsSystem();
// Appends each "G54:#CoordinateOffset1" entry of CAM_WorkCoordOffsets and a '|'.
void AppendWorkCoordOffsets(std::string& text);
// While one lives, AppendWorkCoordOffsets reads the entries once and keeps them: they come
// from the job's code system, read and parsed to answer them, and a load of the palette or
// a group's rows would otherwise read them once per operation.
class WorkOffsetsReadOnce {
 public:
  WorkOffsetsReadOnce();
  ~WorkOffsetsReadOnce();
  WorkOffsetsReadOnce(const WorkOffsetsReadOnce&) = delete;
  WorkOffsetsReadOnce& operator=(const WorkOffsetsReadOnce&) = delete;

 private:
  std::optional<std::string> entries_;
  std::optional<std::string>* outer_;
};
// A machine key (CAM_CNCControlKind ...) through the store, which answers the registry
// default when the job has no tool set; an empty answer becomes the integer 0. Always true.
bool GetMachineProperty(const StorePtr& store, std::string_view name, com::Variant& value);
// The integer value of CAM_CNCControlKind (0 without a store).
int32_t GetControlKind(const StorePtr& store);

// ---- selection ------------------------------------------------------------------------
// With `select` the selected operation is deselected first; then the ID (when not 0) or
// the index (when 0 or more) gets the state `select`.
// Selecting an operation is browsing: the drawing's changed mark stays as it was.
void SelectOnlyBlockSetByID(const StorePtr& store, int32_t id, bool select);
void SelectOnlyBlockSetByInd(const StorePtr& store, int32_t index, bool select);

// ---- host graphic routines ------------------------------------------------------------
inline constexpr const char* kUndoSetName = "Undo";
inline constexpr const char* kBlockSetTieClass = "CAMBSetTie.clsCAMBSetTie";

// The named set of the drawing (the active drawing when null), created when missing.
HRESULT GetNamedGraphicSet(const DrawingPtr& drawing, std::string_view name,
                           const com::Variant& creationValue, GraphicSetPtr& set);
HRESULT AddToNamedGraphicSet(const host::GraphicPtr& graphic, std::string_view name);
// The live index of the graphic (of its ID) in the set, or -1.
HRESULT FindGraphicInSet(const GraphicSetPtr& set, const host::GraphicPtr& graphic, int32_t& index);
HRESULT FindGraphicIDInSet(const GraphicSetPtr& set, int32_t id, int32_t& index);
// Removes every occurrence of the graphic from the active drawing's named set.
HRESULT RemoveFromNamedGraphicSet(const host::GraphicPtr& graphic, std::string_view name);
// Empties the named set (0 and nothing made when there is none).
HRESULT ClearNamedGraphicSet(const DrawingPtr& drawing, std::string_view name);
// Enters every graphic of the set: marked deleted as deleted, the others as added.
HRESULT RecordGraphicSetInUndo(const UndoRecordPtr& record, const GraphicSetPtr& set);
HRESULT RecordGraphicInUndo(const UndoRecordPtr& record, const host::GraphicPtr& graphic);
HRESULT GetActiveDrawingDispatch(DrawingPtr& drawing);
HRESULT AddSmartTie(const host::GraphicPtr& first, const host::GraphicPtr& second,
                    std::string_view tieClass);
HRESULT GetGraphicByID(const DrawingPtr& drawing, int32_t id, host::GraphicPtr& graphic);
HRESULT GetGraphicParent(const host::GraphicPtr& graphic, host::GraphicPtr& parent);
// Copies at most `length` characters of the name; the caller's buffer has one more.
HRESULT GetGraphicName(const host::GraphicPtr& graphic, char* buffer, int32_t length);
HRESULT GetGraphicID(const host::GraphicPtr& graphic, int32_t& id);
HRESULT DeleteGraphic(const host::GraphicPtr& graphic);
HRESULT SetGraphicDeleted(const host::GraphicPtr& graphic, int32_t flag);

// ---- undo records ---------------------------------------------------------------------
UndoRecordPtr OpenUndoRecord(const StorePtr& store, std::string_view name);
void CloseStoreUndoRecord(const StorePtr& store, const UndoRecordPtr& record);
void DiscardUndoRecord(const StorePtr& store, const UndoRecordPtr& record);
// Reverts; then each graphic of the set that still carries the deleted mark gets it
// cleared. Unmarked graphics are left alone: the revert has restored them.
void RevertUndoRecordAndRestore(const StorePtr& store, const UndoRecordPtr& record,
                                const GraphicSetPtr& graphics);
// The store saves the operation (part) before a change; the saved copy and the graphic
// go into the "Undo" set and, when asked for, to the caller.
void RecordBlockSetForModify(const StorePtr& store, const UndoRecordPtr& record,
                             const jobstore::CAMBlockSetPtr& blockSet,
                             host::GraphicPtr* copy = nullptr, host::GraphicPtr* graphic = nullptr);
void RecordPartForModify(const StorePtr& store, const UndoRecordPtr& record,
                         const jobstore::CAMPartPtr& part, host::GraphicPtr* copy = nullptr,
                         host::GraphicPtr* graphic = nullptr);
void RecordUndoSet(const StorePtr& store, const UndoRecordPtr& record);
// Removes the operation; its contours are marked deleted in one record (or directly when
// no record opens) and handed out when asked for. An unknown ID changes nothing.
void DeleteBlockSetWithContours(const StorePtr& store, int32_t id,
                                GraphicSetPtr* contours = nullptr);

}  // namespace ncpanel
