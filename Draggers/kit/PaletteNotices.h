#pragma once
// The notices a command gives the palette: its event site ("NcPanel.DataStoreEventsSite"),
// made through the host for each notice, hears that a tool runs, places its panel or ends
// (OnChange with jobstore::sitechange flags) and that an operation was added
// (OnAddBlockSet). The palette is a bystander: without a site nothing is sent, and a
// notice that fails is reported once (HostReport.h) and stops nothing.
#include <cstdint>
#include <memory>

#include "Object.h"

namespace cmdkit {

// OnChange(what, id) on a fresh site; `what` is one of jobstore::sitechange (16 a tool
// runs, 32 it ends, 64 it places its setup panel). Answers whether the site heard it.
bool NotifyChange(const std::shared_ptr<com::Object>& application, int32_t what, int32_t id);
// OnAddBlockSet(newId, previousId) on a fresh site: `previousId` 0 appends the operation,
// otherwise it follows that operation. Answers whether the site heard it.
bool NotifyBlockSetAdded(const std::shared_ptr<com::Object>& application, int32_t newId,
                         int32_t previousId);

}  // namespace cmdkit
