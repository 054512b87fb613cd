#pragma once
// The palette's event site as a test double: every call it gets, by name and its first two
// arguments, so a stock chain test can see which operations the palette is told about.
#include <string>
#include <string_view>
#include <vector>

#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace lathekit::testing {

class RecordingSite : public com::Object {
 public:
  std::string ClassName() const override { return jobstore::kDataStoreEventsSiteProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind,
                      std::vector<com::Variant>& args) override {
    calls.push_back({std::string(name), args.empty() ? -1 : args.at(0).ToI4(),
                     args.size() < 2 ? -1 : args.at(1).ToI4()});
    return {};
  }
  struct Call {
    std::string name;
    int32_t first, second;
  };
  std::vector<Call> calls;
};

}  // namespace lathekit::testing
