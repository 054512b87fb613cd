#pragma once
// Records, through the host model's change notifications, every property written to the
// graphics of one regeneration method, in the order written: a regeneration method
// registered under that name hears each write, whether or not the value changed.
#include <memory>
#include <string>
#include <vector>

#include "Graphic.h"
#include "HostInterfaces.h"
#include "ObjectFactory.h"

namespace opdialogs::test {

class WriteRecorder {
 public:
  // One write: the name of the graphic written to and the property.
  struct Write {
    std::string graphic, key;
    friend bool operator==(const Write&, const Write&) = default;
  };

  explicit WriteRecorder(const std::string& method)
      : registration_(method, "", [log = log_] { return std::make_shared<Method>(log); }) {}

  // The keys written to the graphic of that name, in order.
  std::vector<std::string> Keys(const std::string& graphic) const {
    std::vector<std::string> out;
    for (const auto& w : *log_)
      if (w.graphic == graphic) out.push_back(w.key);
    return out;
  }
  // The keys written to any graphic of the method, in order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    for (const auto& w : *log_) out.push_back(w.key);
    return out;
  }
  void Clear() { log_->clear(); }

 private:
  using Log = std::shared_ptr<std::vector<Write>>;
  struct Method : com::Object, host::IRegenMethod {
    explicit Method(Log log) : log_(std::move(log)) {}
    com::Variant OnPropertyChanged(const host::GraphicPtr& g, const com::Variant& id,
                                   const com::Variant&, const com::Variant&) override {
      log_->push_back({g ? g->Name() : std::string(), id.ToString()});
      return {};
    }
    com::Variant Regen(const host::GraphicPtr&) override { return {}; }
    Log log_;
  };
  Log log_ = std::make_shared<std::vector<Write>>();
  com::ObjectFactory::ScopedRegistration registration_;
};

}  // namespace opdialogs::test
