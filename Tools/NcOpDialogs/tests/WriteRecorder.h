#pragma once
// Records, through the host model's change notifications, every property written to the
// graphics of one regeneration method, in the order written: a regeneration method
// registered under that name hears each write, whether or not the value changed. With each
// write it notes how many graphics the drawing's open undo record held then, which shows
// whether that write entered its graphic into the record.
#include <memory>
#include <string>
#include <vector>

#include "Drawing.h"
#include "Graphic.h"
#include "HostInterfaces.h"
#include "ObjectFactory.h"

namespace opdialogs::test {

class WriteRecorder {
 public:
  // One write: the name of the graphic written to, the property, and the number of
  // graphics in the open undo record as the write is made (-1: no record open).
  struct Write {
    std::string graphic, key;
    int undoEntries = -1;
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
  // Every write, in order.
  const std::vector<Write>& Writes() const { return *log_; }
  void Clear() { log_->clear(); }

 private:
  using Log = std::shared_ptr<std::vector<Write>>;
  struct Method : com::Object, host::IRegenMethod {
    explicit Method(Log log) : log_(std::move(log)) {}
    com::Variant OnPropertyChanged(const host::GraphicPtr& g, const com::Variant& id,
                                   const com::Variant&, const com::Variant&) override {
      int entries = -1;
      if (auto d = g ? g->Drawing() : nullptr)
        if (auto record = d->OpenUndoRecord()) entries = record->Count();
      log_->push_back({g ? g->Name() : std::string(), id.ToString(), entries});
      return {};
    }
    com::Variant Regen(const host::GraphicPtr&) override { return {}; }
    Log log_;
  };
  Log log_ = std::make_shared<std::vector<Write>>();
  com::ObjectFactory::ScopedRegistration registration_;
};

}  // namespace opdialogs::test
