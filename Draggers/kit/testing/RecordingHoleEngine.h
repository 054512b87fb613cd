#pragma once
// A recording engine for the hole commands' tests, registered under a real engine's ProgID:
// it logs every SetParameter ("Diameter=6") and hands every call on to the real engine it
// wraps, unless told to refuse the computation or to throw inside it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ComError.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"

namespace cmdkit::testing {

enum class DoAnswer { Engine, False, Throw };

class RecordingHoleEngine : public engines::OperationEngine {
 public:
  using Maker = std::function<std::shared_ptr<engines::OperationEngine>()>;

  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static DoAnswer& Answer() {
    static DoAnswer answer = DoAnswer::Engine;
    return answer;
  }
  // The SetParameter names in the order given.
  static std::vector<std::string> ParameterNames() {
    std::vector<std::string> names;
    for (const auto& c : Calls())
      if (auto eq = c.find('='); eq != std::string::npos) names.push_back(c.substr(0, eq));
    return names;
  }

  explicit RecordingHoleEngine(std::shared_ptr<engines::OperationEngine> inner) : inner_(std::move(inner)) {}
  std::string ClassName() const override { return inner_->ClassName(); }

  bool SetParameter(const std::string& name, const com::Variant& v) override {
    Calls().push_back(name + "=" + (v.IsEmpty() ? std::string("(empty)") : v.ToString()));
    return inner_->SetParameter(name, v);
  }
  com::Variant GetParameter(const std::string& name) override { return inner_->GetParameter(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override { return inner_->SetParameters(bs); }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override { return inner_->CreateBlockSet(set); }
  bool Do(jobstore::CAMBlockSet& bs) override {
    Calls().push_back("Do");
    if (Answer() == DoAnswer::False) return false;
    if (Answer() == DoAnswer::Throw) throw com::ComError(com::E_FAIL, "the stand-in fails inside Do", "test");
    return inner_->Do(bs);
  }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool path) override { return inner_->UpdateBlockSet(bs, path); }
  com::Variant GetUseUndo() const override { return inner_->GetUseUndo(); }
  void SetUseUndo(const com::Variant& v) override { inner_->SetUseUndo(v); }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override {
    return inner_->Invoke(name, kind, args);
  }

  // Registers the stand-in under `progId` with an empty log and the engine's answers, for
  // the lifetime of the answer; `make` builds the real engine.
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register(const std::string& progId, Maker make) {
    Calls().clear();
    Answer() = DoAnswer::Engine;
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        progId, "", [make] { return std::make_shared<RecordingHoleEngine>(make()); });
  }

 private:
  std::shared_ptr<engines::OperationEngine> inner_;
};

}  // namespace cmdkit::testing
