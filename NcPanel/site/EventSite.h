#pragma once
// The palette's event site as the rest of the system reaches it: a com::Object with the
// ProgID "NcPanel.DataStoreEventsSite" that answers the nine methods of
// INcJobStoreEvents, typed and late-bound by name. Until the palette exists, the null site
// registered here stands in: it answers every call and does nothing, so commands and
// engines run headless. The palette later registers its real site under the same names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NcJobStore.h"
#include "Object.h"

namespace ncpanel {

// The base of every site: late-bound calls by method name reach the typed methods, with
// the arguments converted as automation does (integers of any kind, booleans as numbers).
class EventSiteBase : public com::Object, public jobstore::INcJobStoreEvents {
 public:
  std::string ClassName() const override { return jobstore::kDataStoreEventsSiteProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
};

// Answers all nine methods and does nothing.
class NullEventSite : public EventSiteBase {
 public:
  void OnAddPart(int32_t) override {}
  void OnAddBlockSet(int32_t, int32_t) override {}
  void OnChange(int32_t, int32_t) override {}
  void OnSetCustomPanel(const std::shared_ptr<com::Object>&, int32_t, bool, bool) override {}
  void OnSelectBlockSet(int32_t, int32_t) override {}
  void OnDeletePart(int32_t) override {}
  void OnDeleteBlockSet(int32_t) override {}
  void OnAddToolSet(int32_t) override {}
  void OnDeleteToolSet(int32_t) override {}
};

// Registers the null site under its ProgID and class id (unless a site is registered).
void RegisterNcPanelSite();

}  // namespace ncpanel
