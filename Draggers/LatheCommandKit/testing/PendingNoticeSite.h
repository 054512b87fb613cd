#pragma once
// The palette's event site as the lathe commands' tests register it for the lifetime of
// the object: at each OnChange 64 (the command places its panel) it notes how many
// properties the command's tool holds, so a test reads where among the rows it came.
#include <memory>
#include <string_view>
#include <vector>

#include "ObjectFactory.h"
#include "Tools.h"

namespace lathecmd::testing {

class PendingNoticeSite {
 public:
  explicit PendingNoticeSite(host::Tool& tool)
      : registration_("NcPanel.DataStoreEventsSite", "{42B4C5BD-97C6-4411-84F5-67406EC9CB08}",
                      [this, &tool] { return std::make_shared<Site>(tool, counts_); }) {}
  const std::vector<int32_t>& Counts() const { return counts_; }

 private:
  class Site : public com::Object {
   public:
    Site(host::Tool& tool, std::vector<int32_t>& counts) : tool_(tool), counts_(counts) {}
    com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<com::Variant>& args) override {
      if (name == "OnChange" && !args.empty() && args[0].ToI4() == kPanelPending)
        counts_.push_back(tool_.Properties().Count());
      return {};
    }

   private:
    static constexpr int32_t kPanelPending = 64;
    host::Tool& tool_;
    std::vector<int32_t>& counts_;
  };

  std::vector<int32_t> counts_;
  com::ObjectFactory::ScopedRegistration registration_;
};

}  // namespace lathecmd::testing
