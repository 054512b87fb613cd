// The tool-database dialogs object and its module (see NcToolDbUiObj.h).
#include "NcToolDbUiObj.h"

#include <iterator>
#include <mutex>

#include "ComError.h"
#include "Failure.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "ToolDbBridge.h"

namespace nctooldbui {

namespace {

using com::Variant;

// The ids are the keys used by the lookups below. In 57354 each file filter is a description and a
// pattern parted by a bar, with two bars at the end.
const lingo::Entry kStrings[] = {
    {kStrProjectName, "NcToolDbUi"},
    {kStrApplicationTitle, "Kelvor CAM"},
    {kStrAbsent, "Absent"},
    {kStrNoSelectionDialog, "the tool selection dialog is not available in this program"},
    {107, "Are you sure you want to update edited tool in DB?"},
    {108, "Are you sure you want to delete edited tool from DB?"},
    {109, "Update Tool"},
    {110, "Delete Tool"},
    {57345, "You should use unique 'Description' for each Tapping Head"},
    {57350, "Find"},
    {57351, "Remove from favorites"},
    {57352, "Add to favorites"},
    {57353, "Delete Tool..."},
    {57354, "WFC ToolTable (*.tdb)|*.tdb|All Files (*.*)|*.*||"},
    {57355, "Export Table As"},
    {57356, "Select folder for saving data base."},
    {57357, "Import Table"},
    {57358, "Select folder that contain exported tool's data."},
    {57370, "Copy Tool..."},
    {57376, "Please enter an integer between 1 and 5000."},
    {57346, "Feed/Speed values should not exceed max values from machine setup."},
    {57371, "The folder \"%s\" cannot be made."},
    {57372, "The table %s could not be exported to \"%s\":\n%s"},
    {57373, "%s: %d tools added, %d duplicates, %d lines skipped."},
    {57374, "  line %d: %s"},
    {57375, "\"%s\" could not be imported:\n%s"},
    {32884, "Please enter correct value."},
};

// Runs from the module registration and from the first use of either lookup function, so the same
// table may be registered more than once in a process.
void RegisterTexts() {
  lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings));
}

// Guards the runner that Runner() returns; both the exchange and the copy in RunToolSelection take
// it.
std::mutex runnerMutex;
// A local static is built on first use, so a runner can be set during another file's static
// initialization. The reference is to be used only under runnerMutex.
ToolSelectionRunner& Runner() {
  static ToolSelectionRunner runner;
  return runner;
}

// The general failure for calls that need a database and have none, and for a database that is
// null or a second one.
[[noreturn]] void Fail() {
  throw com::ComError(com::E_FAIL, kToolDbUiError, kToolDbUiProgId);
}

// The query and blank size a tool set gives: its control kind picks the query, and the first
// part's blank width replaces the caller's. Without a kind every tool type is offered; a part
// without a width keeps the caller's size. A tool set or part that fails the read fails the
// selection with its cause, rather than offering tools of the other machine kind.
void FromToolSet(const jobstore::CAMToolSetPtr& toolSet, std::string& query, double& blankSize) {
  // Cleared first, so a kind other than 0 or 1, or one that is not a 32-bit integer, ends with the
  // empty query.
  query.clear();
  const Variant kind = toolSet->GetPropertyByName("CAM_CNCControlKind");
  if (kind.Type() == com::VarType::I4) {
    if (kind.ToI4() == 0) query = kMillToolTypesQuery;
    if (kind.ToI4() == 1) query = kLatheToolTypesQuery;
  }
  auto part = GetFirstPart(CreateJobStore());
  if (!part) return;
  const Variant width = part->GetPropertyByName("CAM_PartBlankBodyWidth");
  // Only a width stored as a double counts; one held as text or as an integer leaves the caller's
  // size.
  if (width.Type() == com::VarType::R8) blankSize = width.ToDouble();
}

}  // namespace

// The static makes the registration happen once, on the first call and in a thread-safe way, so
// texts can be looked up before RegisterNcToolDbUi has run.
std::string ToolDbUiString(int32_t id) {
  static const bool registered = (RegisterTexts(), true);
  (void)registered;
  return lingo::LoadLangString(kComponent, id);
}

// Puts the failure and its cause in the status display instead of throwing, so the caller can
// carry on.
void TellNotShown(std::string_view what, const com::ComError& e) {
  ui::ShowStatus(std::string(what) + ": " + com::FailureOf(e).Text(), ToolDbUiString(kStrApplicationTitle));
}

// An unknown id returns false and leaves the caller's text as it was.
bool LoadLangString(std::string& text, int32_t id) {
  static const bool registered = (RegisterTexts(), true);
  (void)registered;
  auto found = lingo::TryLoadLangString(kComponent, id);
  if (!found) return false;
  text = *found;
  return true;
}

int LangMessageBox(int32_t id, uint32_t style) {
  return ui::MessageBox(ui::MessageBoxRequest::FromStyle(
      ToolDbUiString(id), ToolDbUiString(kStrApplicationTitle), style));
}

// Swapping under the lock hands back the former runner, which lets a caller put it back later.
// Setting an empty runner makes RunToolSelection fail as not implemented.
ToolSelectionRunner SetToolSelectionRunner(ToolSelectionRunner runner) {
  std::lock_guard lock(runnerMutex);
  std::swap(Runner(), runner);
  return runner;
}

CNcToolDbUiObj::CNcToolDbUiObj() {
  try {
    calculator_ = com::ObjectFactory::Instance().CreateAs<ncfeedcalc::_Calculator>(
        ncfeedcalc::kCalculatorClsid);
  } catch (const com::ComError& e) {
    // No calculator installed: the dialogs offer no cutting data. One that is there and
    // cannot be made fails with its cause.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) throw;
    // With a null calculator the panel's Calculate returns at once, and CalcToolCuttingData counts
    // the request as skipped.
    calculator_ = nullptr;
  }
}

// Fails on a null database and on every call after one was accepted, even with the same database.
void CNcToolDbUiObj::SetNcToolDb(const std::shared_ptr<nctooldb::INcToolDbObj>& pNcToolDb) {
  // The first database stays for the life of the process: every dialog talks to it.
  if (database_ || !pNcToolDb) Fail();
  database_ = pNcToolDb;
  profile_.AddToolTables(database_.get());
  profile_.LoadProfile();
}

// Stores the cutting context and the limits first, then builds the inputs and hands over to the
// runner. The context stays after the call, because later cutting data computations and the
// panel's machine factors read it.
void CNcToolDbUiObj::RunToolSelection(const jobstore::CAMToolSetPtr& pCAMToolSet,
                                      jobstore::CAMToolPtr& pCAMTool, WindowHandle hwndToolsSetList,
                                      WindowHandle hwndParent, const std::string* bstrStockMaterial,
                                      double fHardness, double fMachineSpeedOver,
                                      double fMachineFeedOver, double fMachineZFeedOver,
                                      double fMachineMaxFeed, double fMachineMaxZFeed,
                                      double fMachineMaxSpeed, const std::string* bstrToolTypeQuery,
                                      double PartBlankBodyWidh_Diam) {
  // A null pointer keeps the material of the last selection, while an empty string replaces it and
  // so means "not given".
  if (bstrStockMaterial) context_.StockMaterial = *bstrStockMaterial;
  context_.Hardness = fHardness;
  context_.MachineSpeedOver = fMachineSpeedOver;
  context_.MachineFeedOver = fMachineFeedOver;
  context_.MachineZFeedOver = fMachineZFeedOver;
  // A limit of 0 or less keeps the one from an earlier selection, whereas the hardness and the
  // factors above are replaced on every call.
  if (fMachineMaxFeed > 0) context_.MachineMaxFeed = fMachineMaxFeed;
  if (fMachineMaxZFeed > 0) context_.MachineMaxZFeed = fMachineMaxZFeed;
  if (fMachineMaxSpeed > 0) context_.MachineMaxSpeed = fMachineMaxSpeed;
  // The largest double is "no limit": the checker then asks the job's tool set.
  checker_.SetBounds(context_.MachineMaxSpeed, context_.MachineMaxFeed, context_.MachineMaxZFeed);
  if (!database_) Fail();

  ToolSelectionInputs inputs;
  inputs.owner = hwndParent;
  inputs.blankSize = PartBlankBodyWidh_Diam;
  // A tool set takes precedence: the caller's query is read only without one, even if the set's
  // control kind yields an empty query.
  if (pCAMToolSet)
    FromToolSet(pCAMToolSet, inputs.query, inputs.blankSize);
  else if (bstrToolTypeQuery)
    inputs.query = *bstrToolTypeQuery;
  inputs.toolsSetList = hwndToolsSetList;
  // Points at the caller's own reference, so a tool chosen by the runner reaches the caller
  // directly. The pointer is good only during this call.
  inputs.tool = &pCAMTool;

  ToolSelectionRunner runner;
  {
    // Copied under the lock and called without it. A selection may stay open for long, and a
    // runner that itself calls SetToolSelectionRunner would otherwise block on the mutex its own
    // thread holds.
    std::lock_guard lock(runnerMutex);
    runner = Runner();
  }
  if (!runner)
    throw com::ComError(com::E_NOTIMPL, ToolDbUiString(kStrNoSelectionDialog), kToolDbUiProgId);
  runner(*this, inputs);
}

int CNcToolDbUiObj::CalcToolCuttingData(const int32_t* mode, double& cuttingSpeed,
                                        double& feedPerTooth, CCAMToolInfo* record,
                                        int32_t speedOverride, int32_t feedOverride,
                                        std::string* operationType) {
  // The pointers are borrowed for this one call. The database and the calculator may be null; the
  // context is always there.
  CuttingDataServices services{database_.get(), calculator_.get(), &context_};
  return nctooldbui::CalcToolCuttingData(services, mode, cuttingSpeed, feedPerTooth, record,
                                         speedOverride, feedOverride, operationType);
}

// Unpacks the arguments of late-bound calls for the typed methods. The two names are matched
// exactly, and any other goes to the base class.
Variant CNcToolDbUiObj::Invoke(std::string_view name, com::InvokeKind kind,
                               std::vector<Variant>& a) {
  // The count must be exact, so all 14 arguments of RunToolSelection are passed, with empty values
  // for those left out.
  auto need = [&](size_t n) {
    if (a.size() != n)
      throw com::ComError(com::DISP_E_BADPARAMCOUNT,
                          std::string(name) + " takes " + std::to_string(n) + " arguments",
                          kToolDbUiProgId);
  };
  // A value that is no object gives null, and so do the casts below for an object of another type.
  // SetNcToolDb then fails, while RunToolSelection works without the tool set or tool.
  auto object = [&](size_t i) {
    return a[i].IsObject() ? a[i].ObjectRef() : std::shared_ptr<com::Object>();
  };
  // Keeps "no text" apart from an empty string: the first becomes a null pointer below, the second
  // a given but empty text.
  auto text = [&](size_t i) -> std::optional<std::string> {
    if (a[i].IsEmpty() || a[i].IsNull() || a[i].IsMissing()) return std::nullopt;
    return a[i].ToString();
  };
  if (name == "SetNcToolDb") {
    need(1);
    auto db = std::dynamic_pointer_cast<nctooldb::INcToolDbObj>(object(0));
    SetNcToolDb(db);
    return {};
  }
  if (name == "RunToolSelection") {
    need(14);
    auto toolSet = std::dynamic_pointer_cast<jobstore::CAMToolSet>(object(0));
    auto tool = std::dynamic_pointer_cast<jobstore::CAMTool>(object(1));
    auto material = text(4), query = text(12);
    // An empty value becomes 0, which for the three limits means that the earlier ones stay.
    auto number = [&](size_t i) { return a[i].IsEmpty() ? 0.0 : a[i].ToDouble(); };
    auto handle = [&](size_t i) -> WindowHandle { return a[i].IsEmpty() ? 0 : a[i].ToI4(); };
    // The material and query pointers refer to the local optionals, which outlive the call.
    RunToolSelection(toolSet, tool, handle(2), handle(3), material ? &*material : nullptr,
                     number(5), number(6), number(7), number(8), number(9), number(10), number(11),
                     query ? &*query : nullptr, number(13));
    // The second argument also carries the result: it receives the tool the selection left, or an
    // empty value if there is none.
    a[1] = tool ? Variant(std::static_pointer_cast<com::Object>(tool)) : Variant();
    return {};
  }
  return com::Object::Invoke(name, kind, a);
}

void RegisterNcToolDbUi() {
  RegisterTexts();
  // One object for the process: every creation hands out the same one, and releasing it never
  // destroys it.
  com::ObjectFactory::Instance().Register(kToolDbUiProgId, kToolDbUiClsid,
                                          [] {
                                            // Built at the first creation, not at registration, so
                                            // the calculator is looked up only then. If the
                                            // constructor throws, the static stays unset and the
                                            // next creation tries again.
                                            static const std::shared_ptr<CNcToolDbUiObj> object =
                                                std::make_shared<CNcToolDbUiObj>();
                                            return std::static_pointer_cast<com::Object>(object);
                                          },
                                          {kToolDbUiVersionIndependentProgId});
}

}  // namespace nctooldbui
