/*
 * Passes store and tool notices on to the attached palette window and tracks which host tool is
 * awaited or running. The mutex guards the target pointer and the two tool numbers; it is released
 * before the window is called. Without a target the notices do nothing to a window, and the tool
 * numbers are still tracked. RegisterPanelSite puts the single site in the factory, which hands it
 * out only while a target is attached.
 */
#include "PanelSite.h"

#include "ComError.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace ncpanel {

namespace {

namespace change = jobstore::sitechange;

// The job store the notice's object is read from.
std::shared_ptr<jobstore::NcJobStore> NewStore() {
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  // A missing store becomes a ComError too, so the callers' one catch covers both a failed
  // creation and an object of the wrong type.
  if (!store) throw com::ComError(com::E_NOINTERFACE, "no job store to read the notice's object from", "NcPanel");
  return store;
}

}  // namespace

// Made on the first call and kept by the static for the life of the process, so the tool numbers
// outlast a window unless Detach clears them.
std::shared_ptr<CNcPanelSite> CNcPanelSite::Instance() {
  static const auto site = std::make_shared<CNcPanelSite>();
  return site;
}

void CNcPanelSite::Attach(IPaletteTarget* target) {
  std::lock_guard lock(mutex_);
  target_ = target;
}

void CNcPanelSite::Detach(IPaletteTarget* target) {
  std::lock_guard lock(mutex_);
  // Only the current target can detach. After Attach(A) and Attach(B), a late Detach(A) leaves B
  // attached and the tool numbers as they were.
  if (target_ == target) {
    target_ = nullptr;
    running_ = awaited_ = 0;
  }
}

bool CNcPanelSite::HasTarget() const {
  return Target() != nullptr;
}

IPaletteTarget* CNcPanelSite::Target() const {
  std::lock_guard lock(mutex_);
  return target_;
}

int32_t CNcPanelSite::RunningTool() const {
  std::lock_guard lock(mutex_);
  return running_;
}

int32_t CNcPanelSite::AwaitedTool() const {
  std::lock_guard lock(mutex_);
  return awaited_;
}

com::Variant CNcPanelSite::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  // Answered before the base sees the name, since the base would pass it to com::Object. Neither
  // `kind` nor the arguments matter here.
  if (name != "ChosenOperations") return EventSiteBase::Invoke(name, kind, args);
  IPaletteTarget* target = Target();
  std::vector<com::Variant> ids;
  if (target)
    for (int32_t id : target->ChosenOperations()) ids.emplace_back(id);
  return com::Variant(std::move(ids));
}

void CNcPanelSite::OnAddPart(int32_t partId) {
  IPaletteTarget* target = Target();
  if (!target) return;
  try {
    // A part the store does not know gets neither a node nor a refresh of the parts box.
    if (!NewStore()->GetPartByID(partId)) return;
  } catch (const com::ComError&) {
    // The store cannot say whether the part is there: the palette's refresh, which reads
    // the store itself and tells what it cannot, is asked for now instead of a node.
    target->PostRefresh();
    return;
  }
  target->AddPartNode(partId);
  target->RefreshPartsBox();
}

void CNcPanelSite::OnAddBlockSet(int32_t newId, int32_t prevId) {
  IPaletteTarget* target = Target();
  if (!target) return;
  try {
    if (!NewStore()->GetBlockSetByID(newId)) return;
  } catch (const com::ComError&) {
    target->PostRefresh();  // as above
    return;
  }
  target->AddOperationNode(newId, prevId);
}

// The bits are independent and handled in this fixed order: flags 3 show the group name and then
// refresh the tools box. `value` is an operation ID for kRefreshOperation and a tool number for
// the three tool bits.
void CNcPanelSite::OnChange(int32_t flags, int32_t value) {
  IPaletteTarget* target = Target();
  if (!target) return;
  if (flags & change::kGroupName) target->ShowGroupName();
  if (flags & change::kToolsBox) target->RefreshToolsBox();
  if (flags & change::kRefresh) target->PostRefresh();
  if (flags & change::kRefreshOperation) target->RefreshOperationNode(value);
  if (flags & (change::kToolRuns | change::kToolEnds | change::kPanelPending))
    PendingOperation(flags, value);
}

void CNcPanelSite::PendingOperation(int32_t flags, int32_t value) {
  IPaletteTarget* target = nullptr;
  bool runPanel = false;
  {
    std::lock_guard lock(mutex_);
    target = target_;
    // Compared whole, not bit by bit: flags 17 (1 + 16) get here from OnChange but match no
    // branch, so the tracking stays unchanged.
    if (flags == change::kPanelPending) {
      awaited_ = value;
    } else if (flags == change::kToolRuns) {
      running_ = value;
      // True only when the tool that starts is the awaited one. The notices (64, 7), (16, 7) run
      // the panel; (64, 7), (16, 8) do not. The test against 0 keeps "none awaited" from matching
      // a tool number of 0.
      runPanel = awaited_ != 0 && awaited_ == value;
      // Cleared whether it matched or not, so a second start of the same tool does not run the
      // panel again.
      awaited_ = 0;
    } else if (flags == change::kToolEnds) {
      running_ = awaited_ = 0;
    }
  }
  // The panel is asked outside the lock: the window may call back into the site.
  if (runPanel && target && target->HasPanel()) {
    // The command is waited for, so the panel has handled it before Apply starts.
    target->SendPanelCommand(kPanelRunCommand);
    target->Apply();
  }
}

void CNcPanelSite::OnSetCustomPanel(const std::shared_ptr<com::Object>& tool, int32_t window,
                                    bool set, bool show) {
  if (IPaletteTarget* target = Target()) target->PanelChange(tool, window, set, show);
}

void CNcPanelSite::OnSelectBlockSet(int32_t operationId, int32_t segmentGraphicId) {
  if (IPaletteTarget* target = Target())
    target->SelectOperationAndCodeLine(operationId, segmentGraphicId);
}

void CNcPanelSite::OnDeletePart(int32_t partId) {
  IPaletteTarget* target = Target();
  if (!target) return;
  // The result is not used: the parts box is refreshed even when no node had this ID. The store is
  // not asked either, as a deleted part need not be there any more.
  target->RemovePartNode(partId);
  target->RefreshPartsBox();
}

void CNcPanelSite::OnDeleteBlockSet(int32_t operationId) {
  if (IPaletteTarget* target = Target()) target->RemoveOperationNode(operationId);
}

// The ID is not needed, because the whole tools box is filled again.
void CNcPanelSite::OnAddToolSet(int32_t) {
  if (IPaletteTarget* target = Target()) target->RefreshToolsBox();
}

void CNcPanelSite::OnDeleteToolSet(int32_t) {
  if (IPaletteTarget* target = Target()) target->RefreshToolsBox();
}

void RegisterPanelSite() {
  auto& factory = com::ObjectFactory::Instance();
  // The null site may hold the name already, so it is removed first. A later RegisterNcPanelSite
  // finds the name taken and leaves this site in place.
  factory.Unregister(jobstore::kDataStoreEventsSiteProgId);
  factory.Register(jobstore::kDataStoreEventsSiteProgId, jobstore::kDataStoreEventsSiteClsid,
                   []() -> std::shared_ptr<com::Object> {
                     auto site = CNcPanelSite::Instance();
                     // Checked at each creation. A caller that kept the site from earlier can
                     // still call it after the detach; the methods then find no target and return.
                     if (!site->HasTarget())
                       throw com::ComError(com::E_FAIL, "The palette is not open.",
                                           jobstore::kDataStoreEventsSiteProgId);
                     return site;
                   });
}

}  // namespace ncpanel
