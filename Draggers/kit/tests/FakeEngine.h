#pragma once
// An operation engine for the kit's tests: parameters in a map, and the answers of
// CreateBlockSet and Do as the test sets them.
#include <map>
#include <string>

#include "OperationEngine.h"

namespace cmdkit::testing {

class FakeEngine : public engines::OperationEngine {
 public:
  std::map<std::string, com::Variant> parameters;

  bool SetParameter(const std::string& name, const com::Variant& value) override {
    parameters[name] = value;
    return true;
  }
  com::Variant GetParameter(const std::string& name) override {
    auto it = parameters.find(name);
    return it == parameters.end() ? com::Variant() : it->second;
  }
  bool SetParameters(jobstore::CAMBlockSet&) override { return true; }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet&) override { return nullptr; }
  bool Do(jobstore::CAMBlockSet&) override { return false; }
  bool UpdateBlockSet(jobstore::CAMBlockSet&, bool) override { return false; }
  com::Variant GetUseUndo() const override { return com::Variant(false); }
  void SetUseUndo(const com::Variant&) override {}
};

}  // namespace cmdkit::testing
