#include "PaletteNotices.h"

#include <exception>
#include <utility>
#include <string>
#include <vector>

#include "HostObjects.h"
#include "HostReport.h"
#include "NcJobStore.h"

namespace cmdkit {

namespace {

// Calls `member` on a site made for this one notice. No site: nothing to tell.
bool Notify(const std::shared_ptr<com::Object>& application, const std::string& member,
            std::vector<com::Variant> args) {
  auto site = host::CreateHostObject(application, jobstore::kDataStoreEventsSiteProgId);
  if (!site) return false;
  const std::string key = std::string(jobstore::kDataStoreEventsSiteProgId) + "." + member;
  try {
    site->Call(member, std::move(args));
  } catch (const std::exception& e) {
    // The palette only mirrors the drawing: its failure must not stop the command.
    ReportOnce(application, key, std::string(jobstore::kDataStoreEventsSiteProgId) + ": " + member + ": " + e.what());
    return false;
  }
  ClearReport(application, key);
  return true;
}

}  // namespace

bool NotifyChange(const std::shared_ptr<com::Object>& application, int32_t what, int32_t id) {
  return Notify(application, "OnChange", {com::Variant(what), com::Variant(id)});
}

bool NotifyBlockSetAdded(const std::shared_ptr<com::Object>& application, int32_t newId,
                         int32_t previousId) {
  return Notify(application, "OnAddBlockSet", {com::Variant(newId), com::Variant(previousId)});
}

}  // namespace cmdkit
