#include "StoreAccess.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "Application.h"
#include "HostHelpers.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "TryConvert.h"

namespace ncpanel {

using com::ComError;
using com::Variant;

namespace {

template <class T>
std::shared_ptr<T> CreateStoreObject(ClassIdCache& cache) {
  return std::dynamic_pointer_cast<T>(cache.Create());
}

ClassIdCache g_storeClass(jobstore::progid::kNcJobStore);
ClassIdCache g_toolSetClass(jobstore::progid::kCAMToolSet);
ClassIdCache g_toolClass(jobstore::progid::kCAMTool);

DrawingPtr DrawingOrActive(const DrawingPtr& drawing) {
  return drawing ? drawing : common::GetActiveDrawing();
}

// Runs a routine on the drawing's named graphic sets that answers an HRESULT; a thrown
// error ends it with its own, and the palette's status line tells why.
template <class F>
HRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    NoteFailure("A graphic set of the drawing could not be read or changed", e);
    const auto* error = dynamic_cast<const ComError*>(&e);
    return error && error->Hr() < 0 ? error->Hr() : com::E_FAIL;
  }
}

}  // namespace

std::shared_ptr<com::Object> ClassIdCache::Create() {
  std::string clsid;
  {
    std::lock_guard lock(mutex_);
    if (!clsid_) clsid_ = com::ObjectFactory::Instance().ClsidFromProgId(progId_);
    if (!clsid_) return nullptr;
    clsid = *clsid_;
  }
  try {
    return com::ObjectFactory::Instance().Create(clsid);
  } catch (const ComError& e) {
    // A class that is not registered makes no object, which callers test; any other failure
    // is noted.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) NoteFailure("A job object could not be made", e);
    return nullptr;
  }
}

StorePtr CreateJobStore() {
  return CreateStoreObject<jobstore::NcJobStore>(g_storeClass);
}

namespace {

// A free tool set or tool: created, then Init'ed; null when either fails.
template <class T>
std::shared_ptr<T> CreateInitialised(ClassIdCache& cache) {
  auto object = CreateStoreObject<T>(cache);
  if (!object) return nullptr;
  try {
    object->Init();
  } catch (const ComError& e) {
    NoteFailure("A new job object could not be made", e);
    return nullptr;
  }
  return object;
}

}  // namespace

jobstore::CAMToolSetPtr CreateToolSetObject() {
  return CreateInitialised<jobstore::CAMToolSet>(g_toolSetClass);
}

jobstore::CAMToolPtr CreateStoreTool() {
  return CreateInitialised<jobstore::CAMTool>(g_toolClass);
}

std::shared_ptr<com::Object> CreateGCodeGenerator() {
  try {
    return com::ObjectFactory::Instance().Create(jobstore::kGCGeneratorClsid);
  } catch (const ComError& e) {
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) NoteFailure("The G-code generator could not be made", e);
    return nullptr;
  }
}

bool AddToolToSet(const jobstore::CAMToolSetPtr& toolSet, const jobstore::CAMToolPtr& tool) {
  if (!toolSet) return false;
  try {
    toolSet->AddTool(tool);
    return true;
  } catch (const ComError& e) {
    NoteFailure("The tool could not be added to the job's tool set", e);
    return false;
  }
}

bool GetStoreProperty(const StorePtr& store, std::string_view name, Variant& value) {
  value = Variant();
  if (!store) return false;
  try {
    value = store->GetPropertyByName(name);
  } catch (const ComError& e) {
    // Read as absent, as a key the job does not have, and the status line tells why.
    NoteFailure("The job value \"" + std::string(name) + "\" could not be read", e);
    return false;
  }
  return !value.IsEmpty();
}

bool SetStoreProperty(const StorePtr& store, std::string_view name, Variant& value, bool withUndo) {
  if (!store) return false;
  if (withUndo) value = Variant(std::vector<Variant>{value, Variant(true)});
  try {
    store->SetPropertyByName(name, value);
    return true;
  } catch (const ComError& e) {
    NoteFailure("The job could not be changed", e);
    return false;
  }
}

int32_t GetStoreUnitsSystem() {
  const StorePtr store = CreateJobStore();
  Variant value;
  if (!GetStoreProperty(store, "CAM_UnitsSystem", value)) return 1;
  try {
    return value.ToI4() & 3;
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 1;  // units that are no number: inches, as without the key
  }
}

namespace {

// The entries as the innermost WorkOffsetsReadOnce read them; null outside one.
thread_local std::optional<std::string>* t_workOffsets = nullptr;

std::string ReadWorkCoordOffsets() {
  const StorePtr store = CreateJobStore();
  if (!store) return {};
  Variant value;
  try {
    value = store->GetPropertyByName("CAM_WorkCoordOffsets");
  } catch (const ComError& e) {
    // A job without its G-code unit has no work offsets: the generator that lists them
    // refuses such a job. Any other refusal is told on the status line.
    if (store->GetGCodeUnit()) NoteFailure("The job's work offsets could not be read", e);
    return {};
  }
  if (!value.IsArray()) return {};
  const auto& items = value.ArrayRef();
  if (!std::all_of(items.begin(), items.end(), [](const Variant& v) { return v.IsString(); }))
    return {};
  std::string text;
  for (const Variant& v : items) text += v.StringRef() + "|";
  return text;
}

}  // namespace

void AppendWorkCoordOffsets(std::string& text) {
  if (!t_workOffsets) {
    text += ReadWorkCoordOffsets();
    return;
  }
  if (!*t_workOffsets) *t_workOffsets = ReadWorkCoordOffsets();
  text += **t_workOffsets;
}

WorkOffsetsReadOnce::WorkOffsetsReadOnce() : outer_(t_workOffsets) {
  t_workOffsets = &entries_;
}

WorkOffsetsReadOnce::~WorkOffsetsReadOnce() {
  t_workOffsets = outer_;
}

bool GetMachineProperty(const StorePtr& store, std::string_view name, Variant& value) {
  GetStoreProperty(store, name, value);
  if (value.IsEmpty()) value = Variant(int32_t{0});
  return true;
}

int32_t GetControlKind(const StorePtr& store) {
  Variant value;
  GetMachineProperty(store, "CAM_CNCControlKind", value);
  try {
    return value.ToI4();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // a kind that is no number: milling, as without the key
  }
}

namespace {

// Deselects the selected operation; false when the store failed.
bool DeselectCurrent(const StorePtr& store) {
  if (auto selected = store->GetSelectedBlockSet())
    store->SelectBlockSetByID(selected->ID(), Variant(false));
  return true;
}

}  // namespace

KeepDrawingMark::KeepDrawingMark()
    : host::KeepModifiedMark(host::Application::Instance()->ActiveDrawing()) {}

void SelectOnlyBlockSetByID(const StorePtr& store, int32_t id, bool select) {
  if (!store) return;
  try {
    const KeepDrawingMark browsing;
    if (select) DeselectCurrent(store);
    if (id != 0) store->SelectBlockSetByID(id, Variant(select));
  } catch (const ComError& e) {
    NoteFailure("The operation could not be selected", e);
  }
}

void SelectOnlyBlockSetByInd(const StorePtr& store, int32_t index, bool select) {
  if (!store) return;
  try {
    if (select) DeselectCurrent(store);
    if (index >= 0) store->SelectBlockSetByInd(index, Variant(select));
  } catch (const ComError& e) {
    NoteFailure("The operation could not be selected", e);
  }
}

// ---- host graphic routines ------------------------------------------------------------

HRESULT GetNamedGraphicSet(const DrawingPtr& drawing, std::string_view name,
                           const Variant& creationValue, GraphicSetPtr& set) {
  return Guarded([&] {
    const auto d = DrawingOrActive(drawing);
    if (!d) return com::E_FAIL;
    set = d->GraphicSets().Item(name);
    if (!set) set = d->GraphicSets().Add(name, creationValue);
    return set ? com::S_OK : com::E_FAIL;
  });
}

HRESULT AddToNamedGraphicSet(const host::GraphicPtr& graphic, std::string_view name) {
  return Guarded([&] {
    if (!graphic) return com::E_POINTER;
    GraphicSetPtr set;
    const HRESULT hr = GetNamedGraphicSet(nullptr, name, Variant(int32_t{1}), set);
    if (hr < 0) return hr;
    set->AddGraphic(graphic);
    return com::S_OK;
  });
}

HRESULT FindGraphicIDInSet(const GraphicSetPtr& set, int32_t id, int32_t& index) {
  index = -1;
  if (!set) return com::E_POINTER;
  const auto live = set->Live();
  for (size_t i = 0; i < live.size(); ++i)
    if (live[i]->ID() == id) {
      index = static_cast<int32_t>(i);
      break;
    }
  return com::S_OK;
}

HRESULT FindGraphicInSet(const GraphicSetPtr& set, const host::GraphicPtr& graphic,
                         int32_t& index) {
  index = -1;
  int32_t id = 0;
  const HRESULT hr = GetGraphicID(graphic, id);
  return hr < 0 ? hr : FindGraphicIDInSet(set, id, index);
}

HRESULT RemoveFromNamedGraphicSet(const host::GraphicPtr& graphic, std::string_view name) {
  return Guarded([&] {
    GraphicSetPtr set;
    HRESULT hr = GetNamedGraphicSet(nullptr, name, Variant(int32_t{1}), set);
    if (hr < 0) return hr;
    int32_t id = 0;
    if ((hr = GetGraphicID(graphic, id)) < 0) return hr;
    for (int32_t index = 0;;) {
      FindGraphicIDInSet(set, id, index);
      if (index < 0) break;
      set->Remove(index);
    }
    return com::S_OK;
  });
}

HRESULT ClearNamedGraphicSet(const DrawingPtr& drawing, std::string_view name) {
  return Guarded([&] {
    const auto d = DrawingOrActive(drawing);
    if (!d) return com::E_FAIL;
    if (auto set = d->GraphicSets().Item(name)) set->Clear();
    return com::S_OK;
  });
}

HRESULT RecordGraphicSetInUndo(const UndoRecordPtr& record, const GraphicSetPtr& set) {
  return Guarded([&] {
    if (!record || !set) return com::E_POINTER;
    // Every graphic held, marked ones included (the live view passes over them).
    for (const auto& g : set->All())
      if (g->InDrawing())
        record->AddGraphic(g, g->Deleted() ? host::UndoAction::Deleted : host::UndoAction::Added);
    return com::S_OK;
  });
}

HRESULT RecordGraphicInUndo(const UndoRecordPtr& record, const host::GraphicPtr& graphic) {
  return Guarded([&] {
    if (!record || !graphic) return com::E_POINTER;
    record->AddGraphic(graphic, host::UndoAction::Added);
    return com::S_OK;
  });
}

HRESULT GetActiveDrawingDispatch(DrawingPtr& drawing) {
  return Guarded([&] {
    drawing = common::GetActiveDrawing();
    return drawing ? com::S_OK : com::E_FAIL;
  });
}

HRESULT AddSmartTie(const host::GraphicPtr& first, const host::GraphicPtr& second,
                    std::string_view tieClass) {
  return Guarded([&] {
    if (!first || !second) return com::E_POINTER;
    const auto d = first->Drawing();
    if (!d) return com::E_FAIL;
    if (!com::ObjectFactory::Instance().IsRegistered(tieClass)) return com::REGDB_E_CLASSNOTREG;
    d->TieSets().Add(tieClass, first, second, 0, 0);
    return com::S_OK;
  });
}

HRESULT GetGraphicByID(const DrawingPtr& drawing, int32_t id, host::GraphicPtr& graphic) {
  return Guarded([&] {
    const auto d = DrawingOrActive(drawing);
    if (!d) return com::E_FAIL;
    graphic = d->GraphicByID(id);
    return graphic ? com::S_OK : com::E_FAIL;
  });
}

HRESULT GetGraphicParent(const host::GraphicPtr& graphic, host::GraphicPtr& parent) {
  return Guarded([&] {
    if (!graphic) return com::E_FAIL;
    parent = graphic->Parent();
    return parent ? com::S_OK : com::E_FAIL;
  });
}

HRESULT GetGraphicName(const host::GraphicPtr& graphic, char* buffer, int32_t length) {
  return Guarded([&] {
    if (!graphic || !buffer || length < 0) return com::E_FAIL;
    const std::string& name = graphic->Name();
    const size_t n = std::min(name.size(), static_cast<size_t>(length));
    std::memcpy(buffer, name.data(), n);
    if (n < static_cast<size_t>(length)) buffer[n] = '\0';
    return com::S_OK;
  });
}

HRESULT GetGraphicID(const host::GraphicPtr& graphic, int32_t& id) {
  if (!graphic) return com::E_POINTER;
  id = graphic->ID();
  return com::S_OK;
}

HRESULT DeleteGraphic(const host::GraphicPtr& graphic) {
  return Guarded([&] {
    if (!graphic) return com::E_POINTER;
    graphic->Delete();
    return com::S_OK;
  });
}

HRESULT SetGraphicDeleted(const host::GraphicPtr& graphic, int32_t flag) {
  return Guarded([&] {
    if (!graphic) return com::E_POINTER;
    graphic->SetDeleted(static_cast<int16_t>(flag & 0xFFFF) != 0);
    return com::S_OK;
  });
}

// ---- undo records ---------------------------------------------------------------------

namespace {

// A store call that failed in an edit the user made, told with its cause.
void WarnOfStoreFailure(std::string_view what, const std::exception& e) {
  ui::MessageBox(std::string(what) + com::CauseText(e), PanelText(text::kModify), ui::Buttons::OK,
                 ui::Icon::Warning);
}

}  // namespace

UndoRecordPtr OpenUndoRecord(const StorePtr& store, std::string_view name) {
  if (!store) return nullptr;
  try {
    return store->AddUndoRecord(name);
  } catch (const ComError& e) {
    NoteFailure("The undo step could not be opened", e);
    return nullptr;
  }
}

void CloseStoreUndoRecord(const StorePtr& store, const UndoRecordPtr& record) {
  if (!store) return;
  try {
    store->CloseUndoRecord(record);
  } catch (const ComError& e) {
    // The edit is made; that its undo step may not be whole is the user's to know.
    ui::MessageBox(host::UndoCloseFailureText(record ? record->Name() : std::string(), e), PanelText(text::kModify),
                   ui::Buttons::OK, ui::Icon::Warning);
  }
}

void DiscardUndoRecord(const StorePtr& store, const UndoRecordPtr& record) {
  if (!store) return;
  try {
    store->DeleteUndoRecord(record);
  } catch (const ComError& e) {
    // A record left open would take the user's next changes into this failed edit's step.
    WarnOfStoreFailure("The undo step could not be dropped: ", e);
  }
}

void RevertUndoRecordAndRestore(const StorePtr& store, const UndoRecordPtr& record,
                                const GraphicSetPtr& graphics) {
  if (!store) return;
  try {
    store->RevertUndoRecord(record);
    if (!graphics) return;
    // The revert has already put the kept graphics back; only a mark that outlived it is
    // cleared. Deleting the unmarked ones would lose the contours the revert restored.
    for (const auto& g : std::vector(graphics->All()))
      if (g->Deleted()) g->SetDeleted(false);
  } catch (const ComError& e) {
    // The drawing may keep part of what was to be taken back: the user reads why.
    WarnOfStoreFailure("The change cannot be taken back: ", e);
  }
}

namespace {

template <class Object, class Record>
void RecordForModify(const StorePtr& store, const UndoRecordPtr& record,
                     const std::shared_ptr<Object>& object, Record recordCall,
                     host::GraphicPtr* copy, host::GraphicPtr* graphic) {
  if (!store || !object) return;
  try {
    host::GraphicPtr saved;
    recordCall(saved);
    if (saved) AddToNamedGraphicSet(saved, kUndoSetName);
    if (copy) *copy = saved;
    const host::GraphicPtr own = object->GetGraphic();
    if (own) AddToNamedGraphicSet(own, kUndoSetName);
    if (graphic) *graphic = own;
  } catch (const ComError& e) {
    // The edit goes on; that its undo step may not hold the object is the user's to know.
    WarnOfStoreFailure("The undo step cannot hold the change: ", e);
  }
}

}  // namespace

void RecordBlockSetForModify(const StorePtr& store, const UndoRecordPtr& record,
                             const jobstore::CAMBlockSetPtr& blockSet, host::GraphicPtr* copy,
                             host::GraphicPtr* graphic) {
  RecordForModify(
      store, record, blockSet,
      [&](host::GraphicPtr& saved) { store->UndoAddBlockSetForModify(record, blockSet, saved); },
      copy, graphic);
}

void RecordPartForModify(const StorePtr& store, const UndoRecordPtr& record,
                         const jobstore::CAMPartPtr& part, host::GraphicPtr* copy,
                         host::GraphicPtr* graphic) {
  RecordForModify(
      store, record, part,
      [&](host::GraphicPtr& saved) { store->UndoAddPartForModify(record, part, saved); }, copy,
      graphic);
}

void RecordUndoSet(const StorePtr& store, const UndoRecordPtr& record) {
  GraphicSetPtr set;
  if (GetNamedGraphicSet(nullptr, kUndoSetName, Variant(int32_t{1}), set) >= 0 && set)
    RecordGraphicSetInUndo(record, set);
}

void DeleteBlockSetWithContours(const StorePtr& store, int32_t id, GraphicSetPtr* contours) {
  if (contours) *contours = nullptr;
  if (!store) return;
  UndoRecordPtr record;
  try {
    auto blockSet = store->GetBlockSetByID(id);
    if (!blockSet) return;
    record = OpenUndoRecord(store, "");
    const GraphicSetPtr set = blockSet->ContourGraphics();
    if (set) {
      for (const auto& g : set->Live()) {
        if (record) record->AddGraphic(g, host::UndoAction::Deleted);
        g->SetDeleted(true);
      }
    }
    if (contours) *contours = set;
    // The removal goes into the same record, so one Undo brings back the operation and
    // its contours together.
    store->RemoveBlockSetByID(id);
  } catch (const ComError& e) {
    WarnOfStoreFailure("The operation cannot be deleted: ", e);
  }
  try {
    if (record) record->Close();
  } catch (const ComError& e) {
    // The operation is deleted; that its undo step may not be whole is the user's to know.
    ui::MessageBox(host::UndoCloseFailureText(record->Name(), e), PanelText(text::kModify), ui::Buttons::OK,
                   ui::Icon::Warning);
  }
}

}  // namespace ncpanel
