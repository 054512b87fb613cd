#include "ObjectFactory.h"

#include <cctype>

#include "AsciiText.h"

namespace com {

namespace {

std::string Lower(std::string_view s) { return LowerAscii(s); }

}  // namespace

Variant Object::Invoke(std::string_view name, InvokeKind, std::vector<Variant>&) {
  throw ComError(DISP_E_UNKNOWNNAME, "Unknown name: " + std::string(name), ClassName());
}

ObjectFactory& ObjectFactory::Instance() {
  static ObjectFactory factory;
  return factory;
}

std::string ObjectFactory::CanonicalClsid(std::string_view text) {
  std::string_view t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36) return {};
  std::string out = "{";
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
    if (dash) {
      if (c != '-') return {};
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return {};
    }
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  out += "}";
  return out;
}

void ObjectFactory::Put(ClassEntry entry) {
  revision_.fetch_add(1, std::memory_order_acq_rel);
  auto e = std::make_shared<ClassEntry>(std::move(entry));
  byName_[Lower(e->progId)] = e;
  for (const auto& a : e->aliases) byName_[Lower(a)] = e;
  if (!e->clsid.empty()) byClsid_[e->clsid] = e;
}

std::optional<ClassEntry> ObjectFactory::Take(std::string_view progId) {
  revision_.fetch_add(1, std::memory_order_acq_rel);
  auto it = byName_.find(Lower(progId));
  if (it == byName_.end()) return std::nullopt;
  auto e = it->second;
  for (auto i = byName_.begin(); i != byName_.end();) {
    if (i->second == e) i = byName_.erase(i);
    else ++i;
  }
  if (!e->clsid.empty()) {
    auto c = byClsid_.find(e->clsid);
    if (c != byClsid_.end() && c->second == e) byClsid_.erase(c);
  }
  return *e;
}

void ObjectFactory::Register(std::string progId, std::string clsid, Creator create,
                             std::vector<std::string> aliases) {
  std::string canon = clsid.empty() ? std::string() : CanonicalClsid(clsid);
  if (!clsid.empty() && canon.empty())
    throw ComError(E_INVALIDARG, "Not a class id: " + clsid, progId);
  std::lock_guard lock(mutex_);
  Take(progId);
  Put(ClassEntry{std::move(progId), std::move(canon), std::move(aliases), std::move(create)});
}

void ObjectFactory::Unregister(std::string_view progId) {
  std::lock_guard lock(mutex_);
  Take(progId);
}

const ClassEntry* ObjectFactory::Find(std::string_view name) const {
  std::string canon = CanonicalClsid(name);
  if (!canon.empty()) {
    auto it = byClsid_.find(canon);
    return it == byClsid_.end() ? nullptr : it->second.get();
  }
  std::string key = Lower(name);
  auto it = byName_.find(key);
  if (it != byName_.end()) return it->second.get();
  // A version-independent ProgID ("A.B") finds the highest registered version "A.B.n".
  const ClassEntry* best = nullptr;
  long bestVersion = -1;
  std::string prefix = key + ".";
  for (auto i = byName_.lower_bound(prefix); i != byName_.end(); ++i) {
    if (i->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = i->first.substr(prefix.size());
    if (rest.empty() || rest.size() > 6) continue;
    bool digits = true;
    for (char c : rest) digits = digits && c >= '0' && c <= '9';
    if (!digits) continue;
    long v = std::stol(rest);
    if (v > bestVersion) {
      bestVersion = v;
      best = i->second.get();
    }
  }
  return best;
}

bool ObjectFactory::IsRegistered(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return Find(name) != nullptr;
}

std::shared_ptr<Object> ObjectFactory::Create(std::string_view name) const {
  Creator create;
  std::string progId;
  {
    std::lock_guard lock(mutex_);
    const ClassEntry* e = Find(name);
    if (!e)
      throw ComError(REGDB_E_CLASSNOTREG, "Class not registered: " + std::string(name), "ObjectFactory");
    create = e->create;
    progId = e->progId;
  }
  // Created outside the lock: a constructor may create further objects.
  auto obj = create();
  if (!obj) throw ComError(E_FAIL, "Creation returned nothing: " + progId, progId);
  return obj;
}

std::optional<std::string> ObjectFactory::ClsidFromProgId(std::string_view progId) const {
  std::lock_guard lock(mutex_);
  const ClassEntry* e = Find(progId);
  if (!e || e->clsid.empty()) return std::nullopt;
  return e->clsid;
}

std::optional<std::string> ObjectFactory::ProgIdFromClsid(std::string_view clsid) const {
  std::lock_guard lock(mutex_);
  std::string canon = CanonicalClsid(clsid);
  if (canon.empty()) return std::nullopt;
  auto it = byClsid_.find(canon);
  if (it == byClsid_.end()) return std::nullopt;
  return it->second->progId;
}

ObjectFactory::ScopedRegistration::ScopedRegistration(std::string progId, std::string clsid,
                                                      Creator create)
    : progId_(progId) {
  auto& f = Instance();
  // Refused before anything is taken, so a bad id leaves the earlier class in place.
  if (!clsid.empty() && CanonicalClsid(clsid).empty())
    throw ComError(E_INVALIDARG, "Not a class id: " + clsid, progId_);
  {
    std::lock_guard lock(f.mutex_);
    previous_ = f.Take(progId_);
  }
  f.Register(std::move(progId), std::move(clsid), std::move(create));
}

ObjectFactory::ScopedRegistration::~ScopedRegistration() {
  auto& f = Instance();
  std::lock_guard lock(f.mutex_);
  f.Take(progId_);
  if (previous_) f.Put(std::move(*previous_));
}

}  // namespace com
