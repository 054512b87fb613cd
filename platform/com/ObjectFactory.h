#pragma once
#include <atomic>
#include <cstdint>
// Creation of objects by ProgID ("NcJobStore.CAMBlockSetImpl") or by class-id text
// ("{CA1C739E-1F5F-4ABC-B7BB-A38B95619DF3}"). Deliverables register their classes in one
// registration function each; tests register fakes with ScopedRegistration.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"

namespace com {

using Creator = std::function<std::shared_ptr<Object>()>;

struct ClassEntry {
  std::string progId;             // as registered, e.g. "NcSolidBool.Boolean3D.1"
  std::string clsid;              // canonical "{XXXXXXXX-...}", may be empty
  std::vector<std::string> aliases;  // further ProgIDs (version-independent ones ...)
  Creator create;
};

class ObjectFactory {
 public:
  static ObjectFactory& Instance();

  // Registers (or replaces) a class. The ProgID and aliases are matched without regard
  // to ASCII case, as automation does.
  void Register(std::string progId, std::string clsid, Creator create,
                std::vector<std::string> aliases = {});
  template <class T>
  void Register(std::string progId, std::string clsid, std::vector<std::string> aliases = {}) {
    Register(std::move(progId), std::move(clsid), [] { return std::make_shared<T>(); },
             std::move(aliases));
  }
  void Unregister(std::string_view progId);

  bool IsRegistered(std::string_view progIdOrClsid) const;
  // Changes with every registration and removal: an answer of IsRegistered stays true
  // while the revision is the same.
  uint64_t Revision() const { return revision_.load(std::memory_order_acquire); }
  // Creates by ProgID, version-independent ProgID or class id. An unknown name raises
  // REGDB_E_CLASSNOTREG naming it.
  std::shared_ptr<Object> Create(std::string_view progIdOrClsid) const;
  template <class T>
  std::shared_ptr<T> CreateAs(std::string_view progIdOrClsid) const {
    return QueryInterface<T>(Create(progIdOrClsid), progIdOrClsid);
  }

  std::optional<std::string> ClsidFromProgId(std::string_view progId) const;
  std::optional<std::string> ProgIdFromClsid(std::string_view clsid) const;

  // "{ABC...}" in upper case with braces, or empty when the text is not a class id.
  static std::string CanonicalClsid(std::string_view text);

  // Registers a class for the lifetime of the object and restores what was there before.
  class ScopedRegistration {
   public:
    ScopedRegistration(std::string progId, std::string clsid, Creator create);
    ~ScopedRegistration();
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

   private:
    std::string progId_;
    std::optional<ClassEntry> previous_;
  };

 private:
  const ClassEntry* Find(std::string_view name) const;  // caller holds the mutex
  std::optional<ClassEntry> Take(std::string_view progId);
  void Put(ClassEntry entry);

  mutable std::mutex mutex_;
  std::atomic<uint64_t> revision_{0};
  std::map<std::string, std::shared_ptr<ClassEntry>> byName_;   // lower-case names
  std::map<std::string, std::shared_ptr<ClassEntry>> byClsid_;  // canonical ids
};

}  // namespace com
