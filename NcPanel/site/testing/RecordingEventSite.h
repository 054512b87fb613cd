#pragma once
// A palette event site for tests: every call, typed or late-bound, is kept with its
// arguments in order. All sites made while it is installed share one record.
#include <memory>
#include <string>
#include <vector>

#include "EventSite.h"
#include "ObjectFactory.h"

namespace ncpanel::testing {

struct SiteCall {
  std::string method;
  std::vector<int32_t> values;  // the numbers and flags, in argument order (booleans 0/1)
  std::shared_ptr<com::Object> object;  // the tool of OnSetCustomPanel
};

class RecordingEventSite : public EventSiteBase {
 public:
  explicit RecordingEventSite(std::shared_ptr<std::vector<SiteCall>> calls) : calls_(std::move(calls)) {}
  void OnAddPart(int32_t partID) override { Keep("OnAddPart", {partID}); }
  void OnAddBlockSet(int32_t newId, int32_t prevId) override { Keep("OnAddBlockSet", {newId, prevId}); }
  void OnChange(int32_t flags, int32_t value) override { Keep("OnChange", {flags, value}); }
  void OnSetCustomPanel(const std::shared_ptr<com::Object>& tool, int32_t window, bool set, bool show) override {
    Keep("OnSetCustomPanel", {window, set, show}, tool);
  }
  void OnSelectBlockSet(int32_t operationId, int32_t segmentGraphicId) override {
    Keep("OnSelectBlockSet", {operationId, segmentGraphicId});
  }
  void OnDeletePart(int32_t partID) override { Keep("OnDeletePart", {partID}); }
  void OnDeleteBlockSet(int32_t id) override { Keep("OnDeleteBlockSet", {id}); }
  void OnAddToolSet(int32_t id) override { Keep("OnAddToolSet", {id}); }
  void OnDeleteToolSet(int32_t id) override { Keep("OnDeleteToolSet", {id}); }

 private:
  void Keep(std::string method, std::vector<int32_t> values, std::shared_ptr<com::Object> object = nullptr) {
    calls_->push_back({std::move(method), std::move(values), std::move(object)});
  }
  std::shared_ptr<std::vector<SiteCall>> calls_;
};

// Registers the recording site under the site's ProgID and class id for its lifetime.
class ScopedRecordingSite {
 public:
  ScopedRecordingSite()
      : calls_(std::make_shared<std::vector<SiteCall>>()),
        registration_(jobstore::kDataStoreEventsSiteProgId, jobstore::kDataStoreEventsSiteClsid,
                      [calls = calls_] { return std::make_shared<RecordingEventSite>(calls); }) {}
  const std::vector<SiteCall>& Calls() const { return *calls_; }

 private:
  std::shared_ptr<std::vector<SiteCall>> calls_;
  com::ObjectFactory::ScopedRegistration registration_;
};

}  // namespace ncpanel::testing
