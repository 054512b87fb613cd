#include "StoreAccess.h"
#include "TryConvert.h"

#include "NcPostApi.h"
#include "NcToolDb.h"
#include "NcToolDbUi.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "OpDialogsTexts.h"

namespace opdialogs {

namespace {

std::shared_ptr<host::Application>& AppSlot() {
  static std::shared_ptr<host::Application> app;
  return app;
}

constexpr const char* kStoreFailure = "The job could not be read or changed";

// The collector of a sheet's failed writes in force on this thread; null outside one.
thread_local WriteFailures* g_failures = nullptr;

// Runs a store call and answers `fallback` when it throws, the user told why on the status
// line: the wrappers never throw.
template <class F, class R>
R Guard(F&& f, R fallback) {
  try {
    return f();
  } catch (const std::exception& e) {
    ReportFailure(kStoreFailure, e);
    return fallback;  // the caller's fallback stands for a value that cannot be had
  }
}

// A value read from a variant, or `fallback` where the variant does not convert (a text
// that is no number); any other failure is raised.
template <class F, class R>
R ValueOr(F&& f, R fallback) {
  try {
    return f();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return fallback;
  }
}

// A store call's failure, told with the key it read.
void ReportRead(std::string_view object, std::string_view name, const std::exception& e) {
  ReportFailure(std::string(object) + " value \"" + std::string(name) + "\" could not be read", e);
}

template <class T>
std::shared_ptr<T> Create(std::string_view progId) {
  try {
    return std::dynamic_pointer_cast<T>(com::ObjectFactory::Instance().Create(progId));
  } catch (const std::exception& e) {
    // Not registered, or refused: callers test for none and name what could not be made.
    // Inside a sheet's writes its one message names it; anywhere else the status line
    // tells why.
    if (!g_failures) ReportFailure("A job object could not be made", e);
    return nullptr;
  }
}

// The text after the first ':' (the whole text without one).
std::string OffsetName(const std::string& text) {
  auto colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

bool Is(const std::string& a, const char* b) {
  return a == b;
}

}  // namespace

std::shared_ptr<host::Application> ModuleApplication() {
  return AppSlot();
}
void SetModuleApplication(std::shared_ptr<host::Application> app) {
  AppSlot() = std::move(app);
}

// ---------------------------------------------------------------- objects

StorePtr CreateJobStore() {
  return Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

namespace {

// A new store object with a new free graphic of its own; null when either fails.
template <class T>
std::shared_ptr<T> CreateInitialized(std::string_view progId) {
  auto object = Create<T>(progId);
  if (!object) return nullptr;
  try {
    object->Init();
    return object;
  } catch (const std::exception& e) {
    ReportFailure("A new job object could not be made", e);
    return nullptr;  // an object that cannot start is none, which callers test
  }
}

}  // namespace

PartPtr CreatePartObject() {
  return CreateInitialized<jobstore::CAMPart>(jobstore::progid::kCAMPart);
}

ToolSetPtr CreateToolSetObject() {
  return CreateInitialized<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
}

ToolPtr CreateToolObject() {
  return CreateInitialized<jobstore::CAMTool>(jobstore::progid::kCAMTool);
}

SitePtr CreatePanelEventSite() {
  try {
    auto obj = com::ObjectFactory::Instance().Create(jobstore::kDataStoreEventsSiteClsid);
    return std::dynamic_pointer_cast<jobstore::INcJobStoreEvents>(obj);
  } catch (const com::ComError& e) {
    if (e.Hr() == com::REGDB_E_CLASSNOTREG) return nullptr;  // no palette to tell
    ReportFailure("The palette could not be told of the change", e);
    return nullptr;
  }
}

// ---------------------------------------------------------------- the store

int32_t JobStoreGetPartsCount(const StorePtr& store) {
  return store ? Guard([&] { return store->GetPartsCount(); }, 0) : 0;
}

PartPtr JobStoreGetPartByInd(const StorePtr& store, int32_t index) {
  return store ? Guard([&] { return store->GetPartByInd(index); }, PartPtr()) : nullptr;
}

PartPtr JobStoreGetSelectedPart(const StorePtr& store) {
  return store ? Guard([&] { return store->GetSelectedPart(); }, PartPtr()) : nullptr;
}

PartPtr JobStoreInsertPart(const StorePtr& store, const PartPtr& part) {
  if (!store || !part) return nullptr;
  return Guard(
      [&] { return store->InsertPart(part, com::Variant::Missing(), com::Variant::Missing()); },
      PartPtr());
}

ToolSetPtr JobStoreGetToolSet(const StorePtr& store) {
  return store ? Guard([&] { return store->GetToolSet(); }, ToolSetPtr()) : nullptr;
}

int32_t JobStoreAddToolSet(const StorePtr& store, const ToolSetPtr& toolSet) {
  if (!store || !toolSet) return 0;
  return Guard([&] { return store->AddToolSet(toolSet); }, 0);
}

int32_t JobStoreGetPartMaterialsList(const StorePtr& store, com::Variant& names,
                                     com::Variant& minHB, com::Variant& maxHB,
                                     com::Variant& defHB) {
  if (!store) return 0;
  return Guard([&] { return store->GetPartMaterialsList(names, minHB, maxHB, defHB); }, 0);
}

GCodeUnitPtr JobStoreGetGCodeUnit(const StorePtr& store) {
  return store ? Guard([&] { return store->GetGCodeUnit(); }, GCodeUnitPtr()) : nullptr;
}

bool GetStoreProperty(const StorePtr& store, std::string_view name, com::Variant& value) {
  value = com::Variant();
  if (!store) return false;
  try {
    value = store->GetPropertyByName(name);
  } catch (const com::ComError& e) {
    // Read as absent, and the caller is told false; the status line tells why.
    ReportRead("The job", name, e);
    value = com::Variant();
  }
  return !value.IsEmpty();
}

bool SetStoreProperty(const StorePtr& store, std::string_view name, const com::Variant& value,
                      bool undo) {
  bool ok = false;
  if (store) {
    try {
      ok = undo ? store->SetPropertyByName(
                      name, com::Variant(std::vector<com::Variant>{value, com::Variant(true)}))
                : store->SetPropertyByName(name, value);
    } catch (const com::ComError& e) {
      ok = false;  // told below with the job's other failed writes, and its cause here
      ReportFailure(kStoreFailure, e);
    }
  }
  if (!ok) WriteFailures::Add("Job", name);
  return ok;
}

bool JobStoreGetWorkCoordOffset(const StorePtr& store, std::string_view name,
                                WorkCoordOffset& offset) {
  if (!store) return false;
  return Guard([&] { return store->GetWorkCoordOffset(name, offset.X, offset.Y, offset.Z); },
               false);
}

bool JobStoreSetWorkCoordOffset(const StorePtr& store, std::string_view name,
                                const WorkCoordOffset& offset) {
  bool ok =
      store &&
      Guard([&] { return store->SetWorkCoordOffset(name, offset.X, offset.Y, offset.Z); }, false);
  if (!ok) WriteFailures::Add("Work offset", name);
  return ok;
}

UndoRecordPtr JobStoreAddUndoRecord(const StorePtr& store, std::string_view name) {
  return store ? Guard([&] { return store->AddUndoRecord(name); }, UndoRecordPtr()) : nullptr;
}

void JobStoreCloseUndoRecord(const StorePtr& store, const UndoRecordPtr& record) {
  if (!store || !record) return;
  try {
    store->CloseUndoRecord(record);
  } catch (const std::exception& e) {
    // The edit is made; that its undo step may not be whole is the user's to know.
    ui::MessageBox(host::UndoCloseFailureText(record->Name(), e), record->Name(), ui::Buttons::OK,
                   ui::Icon::Warning);
  }
}

// ---------------------------------------------------------------- objects' keys

bool GetPartProperty(const PartPtr& part, std::string_view name, com::Variant& value) {
  value = com::Variant();
  if (!part) return false;
  try {
    value = part->GetPropertyByName(name);
    return true;
  } catch (const com::ComError& e) {
    value = com::Variant();
    ReportRead("The part's", name, e);
    return false;  // read as absent: the caller is told false, the user why
  }
}

bool SetPartProperty(const PartPtr& part, std::string_view name, const com::Variant& value,
                     bool undo) {
  bool ok = false;
  if (part) {
    if (undo) RecordPartForUndo(part);
    ok = Guard([&] { return part->SetPropertyByName(name, value); }, false);
  }
  if (!ok) WriteFailures::Add("Part", name);
  return ok;
}

bool GetToolSetProperty(const ToolSetPtr& toolSet, std::string_view name, com::Variant& value) {
  value = com::Variant();
  if (!toolSet) return false;
  try {
    value = toolSet->GetPropertyByName(name);
    return true;
  } catch (const com::ComError& e) {
    value = com::Variant();
    ReportRead("The tool set's", name, e);
    return false;  // read as absent: the caller is told false, the user why
  }
}

bool SetToolSetProperty(const ToolSetPtr& toolSet, std::string_view name, const com::Variant& value,
                        bool undo) {
  bool ok = false;
  if (toolSet) {
    if (undo) RecordToolSetForUndo(toolSet);
    ok = Guard([&] { return toolSet->SetPropertyByName(name, value); }, false);
  }
  if (!ok) WriteFailures::Add("Tool set", name);
  return ok;
}

bool GetToolProperty(const ToolPtr& tool, std::string_view name, com::Variant& value) {
  value = com::Variant();
  if (!tool) return false;
  try {
    value = tool->GetPropByName(name);
  } catch (const com::ComError& e) {
    value = com::Variant();  // read as absent: the caller is told false, the user why
    ReportRead("The tool's", name, e);
  }
  return !value.IsEmpty();
}

bool SetToolProperty(const ToolPtr& tool, std::string_view name, const com::Variant& value) {
  bool ok = tool && Guard(
                        [&] {
                          tool->SetPropByName(name, value);
                          return true;
                        },
                        false);
  if (!ok) WriteFailures::Add("Tool", name);
  return ok;
}

bool GetGCodeUnitProperty(const GCodeUnitPtr& unit, std::string_view name, com::Variant& value) {
  value = com::Variant();
  if (!unit) return false;
  try {
    value = unit->GetPropertyByName(name);
  } catch (const com::ComError& e) {
    value = com::Variant();  // read as absent: the caller is told false, the user why
    ReportRead("The G-code unit's", name, e);
  }
  return !value.IsEmpty();
}

bool SetGCodeUnitProperty(const GCodeUnitPtr& unit, std::string_view name,
                          const com::Variant& value, bool undo) {
  bool ok = false;
  if (unit) {
    if (undo) RecordGCodeUnitForUndo(unit);
    ok = Guard([&] { return unit->SetPropertyByName(name, value); }, false);
  }
  if (!ok) WriteFailures::Add("G-code unit", name);
  return ok;
}

int32_t ToolSetGetToolCount(const ToolSetPtr& toolSet) {
  return toolSet ? Guard([&] { return toolSet->ToolCount(); }, 0) : 0;
}

ToolPtr ToolSetGetToolByInd(const ToolSetPtr& toolSet, int32_t index) {
  return toolSet ? Guard([&] { return toolSet->GetToolByInd(index); }, ToolPtr()) : nullptr;
}

ToolPtr ToolSetGetToolByPosition(const ToolSetPtr& toolSet, int32_t position) {
  return toolSet ? Guard([&] { return toolSet->GetToolByPosition(position); }, ToolPtr()) : nullptr;
}

bool ToolSetAddTool(const ToolSetPtr& toolSet, const ToolPtr& tool) {
  if (!toolSet || !tool) return false;
  return Guard(
      [&] {
        toolSet->AddTool(tool);
        return true;
      },
      false);
}

void ToolSetDelete(const ToolSetPtr& toolSet) {
  if (!toolSet) return;
  try {
    toolSet->Delete();
  } catch (const std::exception& e) {
    ReportFailure("The tool set could not be deleted", e);
  }
}

// ---------------------------------------------------------------- failures gone on without

void ReportFailure(std::string_view what, const std::exception& cause) {
  ui::ShowStatus(std::string(what) + ": " + com::CauseText(cause));
}

void DropScratchGraphic(const host::GraphicPtr& graphic) {
  if (!graphic) return;
  try {
    // Deleting a graphic that is gone already does nothing: a failure here is the drawing's.
    graphic->Delete();
  } catch (const std::exception& e) {
    ReportFailure("A graphic made only to read defaults could not be deleted and stays in the drawing", e);
  }
}

// ---------------------------------------------------------------- notifications

namespace {

template <class F>
void Notify(SitePtr site, F&& f) {
  if (!site) site = CreatePanelEventSite();
  if (!site) return;
  try {
    f(*site);
  } catch (const std::exception& e) {
    // The store holds the change; the palette shows it at its next refresh.
    ReportFailure("The palette could not be told of the change", e);
  }
}

}  // namespace

void NotifyPanelChanged(SitePtr site) {
  Notify(std::move(site), [](auto& s) { s.OnChange(1, 0); });
}
void NotifyToolsChanged(SitePtr site) {
  Notify(std::move(site), [](auto& s) { s.OnChange(2, 0); });
}
void NotifyPanelCommand(SitePtr site) {
  Notify(std::move(site), [](auto& s) { s.OnChange(4, 0); });
}
void NotifyPartAdded(SitePtr site, bool flag, const PartPtr& part) {
  if (!flag || !part) return;
  int32_t id = Guard([&] { return part->ID(); }, 0);
  Notify(std::move(site), [&](auto& s) { s.OnAddPart(id); });
}
void NotifyCustomPanel(SitePtr site, const std::shared_ptr<com::Object>& tool, int32_t window,
                       bool a, bool b) {
  Notify(std::move(site), [&](auto& s) { s.OnSetCustomPanel(tool, window, a, b); });
}

// ---------------------------------------------------------------- other services

int32_t GetStoreUnitsSystem() {
  auto store = CreateJobStore();
  com::Variant v;
  if (!GetStoreProperty(store, "CAM_UnitsSystem", v)) return 1;
  return ValueOr([&] { return v.ToI4() & 3; }, 1);
}

void SelectToolByPosition(int32_t position) {
  auto toolSet = JobStoreGetToolSet(CreateJobStore());
  if (!toolSet) return;
  if (Guard([&] { return toolSet->SelectToolByPosition(position); }, false)) NotifyToolsChanged();
}

int32_t GetCodeSystemList(std::vector<std::string>& list, int32_t kind) {
  com::Variant names;
  try {
    auto gen = com::ObjectFactory::Instance().Create(jobstore::kGCGeneratorClsid);
    std::vector<com::Variant> args{com::Variant(kind), com::Variant()};
    gen->Invoke("GetGSystems", com::InvokeKind::Method, args);
    names = args[1];
  } catch (const std::exception&) {
    // The generator serves only a job that has its G-code unit; a new job still needs the
    // list to choose its first machine, so the code-system library answers instead.
    std::vector<std::string> direct;
    try {
      gcGetGSystems(kind, direct);
    } catch (const std::exception& e) {
      ReportFailure("The code systems could not be listed", e);
      return 0;  // no code systems: the list the page shows is empty, the user told why
    }
    list.insert(list.end(), direct.begin(), direct.end());
    return static_cast<int32_t>(direct.size());
  }
  if (!names.IsArray()) return 0;
  for (const auto& n : names.ArrayRef())
    if (!n.IsString() && !n.IsEmpty() && !n.IsNull()) return 0;
  for (const auto& n : names.ArrayRef())
    list.push_back(n.IsString() ? n.StringRef() : std::string());
  return static_cast<int32_t>(names.ArrayRef().size());
}

void ConvertHardnessScale(double& brinell, double& rockwell) {
  try {
    auto calc = com::ObjectFactory::Instance().CreateAs<ncfeedcalc::_Calculator>(
        ncfeedcalc::kCalculatorClsid);
    calc->BrinellRockwell(brinell, rockwell);
  } catch (const std::exception& e) {
    // The hardness keeps the scale it was given in.
    ReportFailure("The hardness could not be converted between Brinell and Rockwell", e);
  }
}

std::string GetCNCControlName() {
  auto set = CreateToolSetObject();
  com::Variant v;
  GetToolSetProperty(set, "CAM_CNCControl", v);
  // The probe's free graphic would otherwise stay in the drawing and be saved with it.
  if (set) DropScratchGraphic(set->GetGraphic());
  if (v.IsEmpty()) return {};
  return ValueOr([&] { return v.ToString(); }, std::string());
}

// ---------------------------------------------------------------- work offsets

int32_t GetWorkCoordOffsetList(std::vector<std::string>& list,
                               std::vector<WorkCoordOffset>* offsets) {
  list.clear();
  if (offsets) offsets->clear();
  auto store = CreateJobStore();
  if (!store) return 0;
  com::Variant v;
  try {
    v = store->GetPropertyByName("CAM_WorkCoordOffsets");
  } catch (const com::ComError& e) {
    // A job without its G-code unit has no work offsets: the generator that lists them
    // refuses such a job. Any other refusal is told on the status line.
    if (store->GetGCodeUnit()) ReportRead("The job", "CAM_WorkCoordOffsets", e);
    return 0;
  }
  if (!v.IsArray()) return 0;
  for (const auto& e : v.ArrayRef())
    if (!e.IsString()) return 0;
  for (const auto& e : v.ArrayRef()) {
    list.push_back(e.StringRef());
    if (offsets) {
      WorkCoordOffset o;
      JobStoreGetWorkCoordOffset(store, OffsetName(e.StringRef()), o);
      offsets->push_back(o);
    }
  }
  return static_cast<int32_t>(list.size());
}

bool SetWorkCoordOffsetList(const std::vector<std::string>& list,
                            const std::vector<WorkCoordOffset>& offsets) {
  auto store = CreateJobStore();
  if (!store) return false;
  bool all = true;
  for (size_t i = 0; i < list.size(); ++i) {
    WorkCoordOffset o = i < offsets.size() ? offsets[i] : WorkCoordOffset();
    all = JobStoreSetWorkCoordOffset(store, OffsetName(list[i]), o) && all;
  }
  return all;
}

// ---------------------------------------------------------------- feeds and speeds

common::CWfcFSChecker& FeedSpeedChecker() {
  // No limits of its own: a limit of the checker would take the place of the machine's, and
  // only the job's machine limits are to count.
  static common::CWfcFSChecker checker;
  return checker;
}

// The calculator's safety correction of the table speeds.
constexpr double kFeedSpeedCorrection = 0.75;

namespace {

// The calculation of CalcToolFeedSpeed; a calculator, database or tool that fails raises.
bool CalculateToolFeedSpeed(const ToolPtr& tool, const std::string& material, double hardness,
                            bool show, double& feed, double& speed, double& power,
                            double workWidth) {
  feed = speed = power = 0;
  auto& factory = com::ObjectFactory::Instance();
  auto calc = factory.CreateAs<ncfeedcalc::_Calculator>(ncfeedcalc::kCalculatorClsid);
  auto db = factory.CreateAs<nctooldb::INcToolDbObj>(nctooldb::kToolDbClsid);
  db->OpenDefaultDataBase();
  if (!tool) return false;
  // The tool's own values, read from it: a tool that cannot be read has no feed and speed.
  std::string toolMaterial = common::calcGetToolMaterial(tool.get());
  auto text = [&](const char* key) {
    const com::Variant v = tool->GetPropByName(key);
    return ValueOr([&] { return v.IsEmpty() ? std::string() : v.ToString(); }, std::string());
  };
  auto number = [&](const char* key) {
    const com::Variant v = tool->GetPropByName(key);
    return ValueOr([&] { return v.IsEmpty() ? 0.0 : v.ToDouble(); }, 0.0);
  };
  const std::string measure = text("Measure");
  const std::string table = text("CAM_ToolDBTable");
  int32_t teeth = 1;
  std::string operation;
  db->GetPrimaryOpByTable(table, operation);
  if (operation.empty()) {
    ResMessageBox(str::kFeedSpeedUnavailable, ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  // A table's primary operation may name a second one after a comma ("End milling,Slit
  // milling"), which only the calculator's dialog offers: the first decides the kind.
  std::string kind = operation.substr(0, operation.find(','));
  while (!kind.empty() && kind.back() == ' ') kind.pop_back();
  const bool turning = Is(kind, "Turning");
  // A lathe tool cuts at the work's diameter: a threading insert has none of its own, which
  // left it no spindle speed.
  const bool lathe = table.rfind("LATHE_", 0) == 0;
  const bool latheThreading = lathe && Is(kind, "Threading");
  double diameter = turning || latheThreading ? workWidth
                                              : common::calcGetToolDiameter(tool.get());
  double feedPerTooth = 0;
  if (Is(kind, "Threading")) {
    feedPerTooth = number("CAM_ToolPitch");
    if (measure == "in" && feedPerTooth != 0) feedPerTooth = 1.0 / feedPerTooth;
  } else if (!Is(kind, "Drilling") && !Is(kind, "Reaming")) {
    const com::Variant v = tool->GetPropByName("Flutes_#");
    teeth = ValueOr([&] { return v.IsEmpty() ? 1 : v.ToI4(); }, 1);
  }
  double cutDepth = diameter;
  double radialDepth = turning ? number("CAM_ToolWidth") * 0.1 : diameter;
  double cuttingSpeed = 0;
  // The job's units as GetStoreUnitsSystem reads them, but a store that fails raises.
  const auto store = CreateJobStore();
  const com::Variant units = store ? store->GetPropertyByName("CAM_UnitsSystem") : com::Variant();
  const int32_t system = units.IsEmpty() ? 1 : ValueOr([&] { return units.ToI4() & 3; }, 1);
  const std::string drawingUnit = system == 1 ? "in" : "mm";
  double factor = 1;
  if (measure == "mm" && drawingUnit == "in") factor = 1 / 25.4;
  if (measure == "in" && drawingUnit == "mm") factor = 25.4;
  if (factor != 1) {
    if (!turning && !latheThreading) diameter *= factor;
    cutDepth *= factor;
    radialDepth *= factor;
    feedPerTooth *= factor;
  }
  const double inchToDrawing = drawingUnit == "mm" ? 25.4 : 1;
  if (turning) {
    // An insert's feed from its nose radius, not the drilling feed of the bar's diameter.
    const double toolToInch = measure == "mm" ? 1 / 25.4 : 1;
    feedPerTooth = common::InsertFeedPerRev(number("CAM_ToolCornerRadius") * toolToInch) * inchToDrawing;
  }
  const bool carbide = toolMaterial == "Carbide" || toolMaterial == "Coated carbide" || toolMaterial == "Ceramic";
  if (latheThreading && carbide) {
    if (const auto v = common::CarbideThreadTurningSpeed(*db, material, hardness, kFeedSpeedCorrection))
      cuttingSpeed = drawingUnit == "mm" ? *v * 0.3048 : *v;
  }
  std::string partMaterial = material;
  calc->Exec(kFeedSpeedCorrection, show ? 1 : 0, 1, drawingUnit, operation, toolMaterial, diameter,
             teeth, partMaterial, hardness, cutDepth, radialDepth, feedPerTooth, cuttingSpeed, feed,
             speed, power);
  // Milling kinds have no Z feed to keep; for other kinds the feed itself is checked.
  double zFeed = feed;
  if (Is(kind, "End milling") || Is(kind, "Face milling") || Is(kind, "Slit milling"))
    zFeed = 1e-07;
  try {
    FeedSpeedChecker().CheckCNCFeedSpeed(kind, feed, zFeed, speed, show ? 0 : 1,
                                         str::kFeedSpeedOverMachine);
  } catch (const std::exception& e) {
    // The values stand, but unchecked against the machine: the user reads why.
    ShowMessage("The feed and speed cannot be checked against the machine's limits: " + com::CauseText(e));
  }
  return speed != 0;
}

}  // namespace

bool CalcToolFeedSpeed(const ToolPtr& tool, const std::string& material, double hardness, bool show,
                       double& feed, double& speed, double& power, double workWidth) {
  try {
    return CalculateToolFeedSpeed(tool, material, hardness, show, feed, speed, power, workWidth);
  } catch (const std::exception& e) {
    // The caller keeps its own values when told false; the user reads why.
    feed = speed = power = 0;
    ReportFailure("The feed and speed could not be calculated", e);
    return false;
  }
}

bool CalcFeedSpeedForPart(const ToolPtr& tool, const PartPtr& part, bool show, double& feed,
                          double& speed, double& power) {
  std::string material = "Stainless steels, Martensitic";
  double hardness = 200.0, width = 5.0;
  if (part) {
    com::Variant v;
    if (GetPartProperty(part, "CAM_Material", v))
      material = ValueOr([&] { return v.ToString(); }, material);
    if (GetPartProperty(part, "CAM_Hardness", v))
      hardness = ValueOr([&] { return v.ToDouble(); }, hardness);
    if (GetPartProperty(part, "CAM_PartBlankBodyWidth", v))
      width = ValueOr([&] { return v.ToDouble(); }, width);
  }
  return CalcToolFeedSpeed(tool, material, hardness, show, feed, speed, power, width);
}

// ---------------------------------------------------------------- undo

void RecordGraphicForUndo(int32_t graphicId) {
  auto app = ModuleApplication();
  if (!app) return;
  try {
    auto d = app->ActiveDrawing();
    if (!d) return;
    auto record = d->OpenUndoRecord();
    if (!record || !record->IsOpen()) return;
    if (auto g = d->GraphicByID(graphicId)) record->AddGraphic(g, host::UndoAction::Modified);
  } catch (const std::exception& e) {
    // The edit goes on; that its undo step may not hold the object is the user's to know.
    ShowMessage("The undo step cannot hold the change: " + com::CauseText(e));
  }
}

void RecordPartForUndo(const PartPtr& part) {
  if (part) RecordGraphicForUndo(Guard([&] { return part->ID(); }, 0));
}

void RecordToolSetForUndo(const ToolSetPtr& toolSet) {
  if (!toolSet) return;
  int32_t id = Guard([&] { return toolSet->ID(); }, 0);
  if (id != 0) RecordGraphicForUndo(id);
}

void RecordGCodeUnitForUndo(const GCodeUnitPtr& unit) {
  if (unit) RecordGraphicForUndo(Guard([&] { return unit->ID(); }, 0));
}

CUndoScope::CUndoScope(StorePtr store, std::string_view name)
    : store_(store ? std::move(store) : CreateJobStore()) {
  record_ = JobStoreAddUndoRecord(store_, name);
}

CUndoScope::~CUndoScope() {
  JobStoreCloseUndoRecord(store_, record_);
}

WriteFailures::WriteFailures() : previous_(g_failures) {
  g_failures = this;
}
WriteFailures::~WriteFailures() {
  g_failures = previous_;
}

void WriteFailures::Add(std::string_view object, std::string_view key) {
  if (g_failures) g_failures->list_.push_back(std::string(object) + ": " + std::string(key));
}

void WriteFailures::Report() const {
  if (list_.empty()) return;
  std::string text = Text(str::kWritesFailed);
  for (const auto& f : list_) text += "\n" + f;
  ShowMessage(text, ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

}  // namespace opdialogs
