// The fault points of a test program: a registry that counts the calls of each step and
// fails the one call a test armed. Engines may compute on several threads; the registry
// is guarded by one mutex, as its calls are few (one per step, never per point).
#include "FaultInjection.h"

#include <mutex>

#include "FaultPoint.h"

namespace com::faults {
namespace {

struct Registry {
  std::mutex mutex;
  bool counting = false;
  std::string armed;  // the step to fail; empty: none
  int armedCall = 0;
  bool tripped = false;
  Calls calls;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void Count() {
  Arm({}, 0);
}

void Arm(std::string_view step, int n) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.counting = true;
  r.armed = std::string(step);
  r.armedCall = n;
  r.tripped = false;
  r.calls.clear();
}

Calls Counted() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.calls;
}

bool Tripped() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.tripped;
}

std::string InjectedText(std::string_view step, int n) {
  return "injected failure of " + std::string(step) + " (call " + std::to_string(n) + ")";
}

Scope::~Scope() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.counting = false;
  r.armed.clear();
}

}  // namespace com::faults

namespace com {

std::optional<Failure> Fault(std::string_view step) {
  auto& r = faults::TheRegistry();
  std::lock_guard lock(r.mutex);
  if (!r.counting) return std::nullopt;
  auto it = r.calls.find(step);
  if (it == r.calls.end()) it = r.calls.emplace(std::string(step), 0).first;
  const int call = ++it->second;
  if (call != r.armedCall || step != r.armed) return std::nullopt;
  r.tripped = true;
  return Failure{E_FAIL, 0, faults::InjectedText(step, call), std::string(step)};
}

}  // namespace com
